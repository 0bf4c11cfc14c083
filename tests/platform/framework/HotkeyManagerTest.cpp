// The hotkey manager over a small window: the commands' default keys, a shared key held by one
// command only, a loaded table, switching off, and keys pressed in another window.
#include "framework/HotkeyManager.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

// A window with three commands, one of them offered twice: as a menu action and as a button. The
// widget is the parent of the other objects and deletes them, so it must be declared before them.
struct Window {
    QWidget widget;
    QAction* convert = new QAction("Convert", &widget);
    QPushButton* start = new QPushButton("CONVERT", &widget);
    QAction* addVideo = new QAction("Add Video", &widget);
    QAction* help = new QAction("FAQ", &widget);

    Window()
    {
        // The manager finds its commands by these two dynamic properties. The action and the
        // button carry the same id and the same key on purpose, and the FAQ command has an id but
        // no default key.
        for (auto [object, id, key] : {std::tuple<QObject*, const char*, const char*>{convert, "Convert", "Ctrl+F5"},
                                       {start, "Convert", "Ctrl+F5"},
                                       {addVideo, "AddVideo", "Ctrl+O"},
                                       {help, "#FAQ", ""}}) {
            object->setProperty("actionId", id);
            object->setProperty("hotkey", key);
        }
        widget.addAction(convert);
        widget.addAction(addVideo);
    }
};

// Builds a key table in the form LoadHotkeys takes: one child per command id, with the key as its
// text.
Core::Property Table(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    Core::Property table("hotkeys");
    for (const auto& [id, key] : keys)
        table.SetChildT<std::string>(id, key);
    return table;
}

} // namespace

TEST(HotkeyManager, CommandsGetTheirKeysAndASharedKeyIsHeldOnce)
{
    Window w;
    App::HotkeyManager manager;
    // This call only collects the commands and their default keys. Shortcuts are set on the
    // objects by Enable(true) and cleared by Enable(false).
    manager.InitHotkeysFromQWidget(&w.widget);
    EXPECT_TRUE(w.addVideo->shortcut().isEmpty()) << "no key before the manager is enabled";
    manager.Enable(true);
    EXPECT_EQ(w.addVideo->shortcut(), QKeySequence("Ctrl+O"));
    // Two holders of one key in a window would make it ambiguous: the action holds it.
    EXPECT_EQ(w.convert->shortcut(), QKeySequence("Ctrl+F5"));
    // The button gives up its shortcut because Qt triggers neither holder of an ambiguous key.
    EXPECT_TRUE(w.start->shortcut().isEmpty());
    EXPECT_TRUE(manager.GetHotkey("#FAQ").isEmpty());

    // The manager is already enabled, so the new key must reach the action at once. The table also
    // names an id that no object carries, which must not disturb the others.
    manager.LoadHotkeys(Table({{"AddVideo", "Ctrl+Shift+O"}, {"Unknown", "F2"}}), false);
    EXPECT_EQ(w.addVideo->shortcut(), QKeySequence("Ctrl+Shift+O"));
    EXPECT_EQ(w.convert->shortcut(), QKeySequence("Ctrl+F5")) << "ids the table does not name keep their keys";

    manager.Enable(false);
    EXPECT_TRUE(w.addVideo->shortcut().isEmpty());
    EXPECT_TRUE(w.convert->shortcut().isEmpty());
}

TEST(HotkeyManager, KeysPressedInAnotherWatchedWindowRunTheCommand)
{
    Window w;
    QWidget player;
    App::HotkeyManager manager;
    manager.InitHotkeysFromQWidget(&w.widget);
    manager.Enable(true);
    // The player window has no commands and was never scanned. Its keys reach the manager only
    // through this event filter, which matches them against the commands of the other window.
    player.installEventFilter(&manager);
    QSignalSpy converted(w.convert, &QAction::triggered);

    // Ctrl+F5 belongs to both the action and the button, yet one press must trigger the action
    // exactly once.
    QTest::keyClick(&player, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(converted.count(), 1);
    QTest::keyClick(&player, Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(converted.count(), 1) << "other keys pass";

    w.convert->setEnabled(false);
    QTest::keyClick(&player, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(converted.count(), 1) << "a disabled command does not run";

    // The command is enabled again so that the unchanged count below can only come from the
    // manager being switched off.
    w.convert->setEnabled(true);
    manager.Enable(false);
    QTest::keyClick(&player, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(converted.count(), 1) << "switched off, no key runs a command";
}
