// The minimal Qt Widgets program the start-up benchmark measures the whole program against: a main
// window with a label, linked against Qt Widgets only (no library of the program, no FFmpeg).
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("Hello"));
    window.resize(1000, 700);
    app.installEventFilter(new StartupBench::FirstPaintReporter(&window));
    window.show();
    return app.exec();
}
