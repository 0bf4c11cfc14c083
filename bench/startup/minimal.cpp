// The minimal Qt Widgets program the start-up benchmark measures the whole program against: a main
// window with a label, linked against Qt Widgets only (no library of the program, no FFmpeg). With
// "--raster-widgets" its windows are made without OpenGL support, as the whole program makes its own
// (Qt's default readies every top-level widget window for OpenGL, which under X loads the GL driver).
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--raster-widgets")
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("Hello"));
    window.resize(1000, 700);
    app.installEventFilter(new StartupBench::FirstPaintReporter(&window));
    window.show();
    return app.exec();
}
