// The program's file and folder dialogs as shown (no answer provider): where they open and what
// their name field holds.
#include "widgets/StandardDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using Brenic::Gui::StandardDialogs;

namespace {

// What was seen of a dialog. The flag tells a dialog with an empty name field from one that never
// came up.
struct Seen {
    QString folder;
    QString name;
    bool shown = false;
};

// Runs the dialog that `open` shows, notes its folder and name field once it is up, and cancels it.
Seen Look(const std::function<void()>& open)
{
    Seen seen;
    // open() does not return while the dialog is up, so the look has to happen from a timer that
    // fires in the dialog's own event loop. Ticks that come before the dialog is there do nothing,
    // and the next follows 10 ms later.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.shown = true;
        seen.folder = QDir(dialog->directory()).absolutePath();
        // The object name Qt gives the name field in its own file dialog. A native dialog has no
        // such child, which is why the callers pass DontUseNativeDialog.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            seen.name = name->text();
        // Ends the dialog's event loop, so that open() returns and the notes can be handed back.
        dialog->reject();
    });
    look.start();
    open();
    return seen;
}

} // namespace

TEST(StandardDialogs, OpenAndFolderDialogsStartInAnExistingFolderWithAnEmptyName)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    // On Unix Qt takes the home folder from HOME, so the dialogs fall back to this temporary
    // folder and not to the real one. The old value is put back at the end.
    qputenv("HOME", home.path().toUtf8());
    // Only Videos is created; Pictures stays a path to nothing, for the missing-folder case.
    QDir(home.path()).mkdir("Videos");
    const QString missing = QDir(home.path()).filePath("Pictures");
    const QString present = QDir(home.path()).filePath("Videos");
    const QFileDialog::Options widgets = QFileDialog::DontUseNativeDialog;

    const struct {
        const char* what;
        std::function<void(const QString&)> open;
    } dialogs[] = {
        {"open file",
         [&](const QString& at) { StandardDialogs::getOpenFileName(nullptr, "Open File", at, "Images (*.png)", nullptr, widgets); }},
        {"open files",
         [&](const QString& at) { StandardDialogs::getOpenFileNames(nullptr, "Add", at, "All (*)", nullptr, widgets); }},
        {"folder",
         [&](const QString& at) { StandardDialogs::getExistingDirectory(nullptr, "Choose Directory", at, widgets | QFileDialog::ShowDirsOnly); }},
    };
    for (const auto& dialog : dialogs) {
        // The missing path ends in "Pictures", which a file dialog could take for a file name to
        // propose; the folder must be home and the name field empty.
        Seen seen = Look([&] { dialog.open(missing); });
        ASSERT_TRUE(seen.shown) << dialog.what;
        EXPECT_EQ(seen.folder.toStdString(), QDir(home.path()).absolutePath().toStdString()) << dialog.what << ": a missing folder starts at home";
        EXPECT_EQ(seen.name.toStdString(), "") << dialog.what << ": the missing folder's name is no file to choose";

        seen = Look([&] { dialog.open(present); });
        EXPECT_EQ(seen.folder.toStdString(), present.toStdString()) << dialog.what;
        EXPECT_EQ(seen.name.toStdString(), "") << dialog.what;
    }

    // A save dialog keeps its proposed name, which does not exist yet.
    const Seen save = Look([&] {
        // The path joins an existing folder and a new file name, and the dialog has to split it
        // into the two.
        StandardDialogs::getSaveFileName(nullptr, "Save", QDir(present).filePath("snapshot.png"), "PNG (*.png)", nullptr, widgets);
    });
    EXPECT_EQ(save.folder.toStdString(), present.toStdString());
    EXPECT_EQ(save.name.toStdString(), "snapshot.png");
    qputenv("HOME", oldHome);
}
