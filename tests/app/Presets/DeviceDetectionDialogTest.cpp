// The device detection dialog over the real catalogue: one device or a choice of several, the
// preset's name and parameter line, "Don't show..." only for automatic detection, and what
// accepting and closing give back.
#include "Presets/DeviceDetectionDialog.h"

#include "media/CoreManager.h"
#include "media/Localization.h"
#include "support/TestCatalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <gtest/gtest.h>

#include <functional>

using namespace Brenic;

namespace {

// Runs the device detection dialog modally against the shared catalogue and checks it from inside
// its own event loop. Each interactive test passes the fixture a callback; the fixture queues it,
// opens the dialog, and the callback reads child widgets and clicks buttons while the dialog is
// up. Once the dialog has closed, the test looks at the result code, the device given back and any
// "don't show" signals. Two of the sample devices share a name and ids but differ in preset, which
// is what the tests of duplicate names rely on.
const Device iphone{"05AC", "12A8", "iphone_720p", "iPhone 6"};
const Device iphoneFullHd{"05AC", "12A8", "iphone_1080p", "iPhone 6"};
const Device tablet{"0500", "0A0B", "ipad_720p", "Tablet"};

// Takes the codec's display text from the core's message domain, so expected parameter lines
// follow the active translation instead of fixed spellings.
std::string CodecText(const char* codecId)
{
    return Core::GetLocalizationManagerForDomain(Core::CoreManager::MESSAGE_DOMAIN).Translate(codecId);
}

class Dialog : public ::testing::Test {
protected:
    // Runs ShowDialog; act sees the open dialog, then the dialog is left to what act did (closed
    // by Close when act leaves it open).
    int Show(std::vector<Device> devices, bool automatic, const std::function<void(DeviceDetectionDialog&)>& act)
    {
        // Guards against an empty pass: if the dialog returned before the timer fired, none of the
        // checks in act would have run.
        bool acted = false;
        // Must be queued before ShowDialog, which blocks until the dialog closes; the zero timer
        // then fires from the dialog's event loop. Capturing by reference works because this frame
        // is still waiting in ShowDialog at that point.
        QTimer::singleShot(0, [&] {
            acted = true;
            auto* open = qobject_cast<DeviceDetectionDialog*>(QApplication::activeModalWidget());
            EXPECT_EQ(open, &dialog);
            if (!open)
                return;
            act(*open);
            // An act that clicked a button has already hidden the dialog. Otherwise this click
            // ends the modal loop, which would keep the test waiting forever.
            if (open->isVisible())
                QTest::mouseClick(Child<QPushButton>("closeButton"), Qt::LeftButton);
        });
        const int result = dialog.ShowDialog(std::move(devices), automatic);
        EXPECT_TRUE(acted);
        return result;
    }
    // Looks up by object name and type; a mismatch gives null, and callers dereference the result
    // directly, so names here must match those in the dialog.
    template <class T>
    T* Child(const char* name) { return dialog.findChild<T*>(name); }
    QString Text(const char* label) { return Child<QLabel>(label)->text(); }
    QStringList ComboEntries()
    {
        QStringList entries;
        for (int i = 0; i < Child<QComboBox>("devicesComboBox")->count(); ++i)
            entries << Child<QComboBox>("devicesComboBox")->itemText(i);
        return entries;
    }

    // Declared before the dialog because members are initialised in order and the dialog is built
    // from it.
    SP<ClientAPI::PresetStorage> store = Brenic::Test::Catalogue();
    DeviceDetectionDialog dialog{store, nullptr};
};

} // namespace

TEST_F(Dialog, OneDeviceIsNamedWithItsPresetAndAcceptingGivesItBack)
{
    const int result = Show({iphone}, true, [&](DeviceDetectionDialog&) {
        EXPECT_EQ(Child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), "oneDevicePage");
        EXPECT_EQ(Text("deviceLabel"), "Device: iPhone 6");
        EXPECT_EQ(Text("presetNameLabel"), QString::fromStdString(store->GetPreset("iphone_720p")->GetName()));
        // The line runs format, size limit, video codec, audio codec, separated by single spaces.
        EXPECT_EQ(Text("presetParamsLabel").toStdString(), "mp4 up to 1280x720 " + CodecText("h264") + " " + CodecText("aac"));
        EXPECT_TRUE(Child<QCheckBox>("dontShowCheckBox")->isVisible());
        EXPECT_EQ(dialog.windowTitle(), "Device Detection");
        QTest::mouseClick(Child<QPushButton>("okButton"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const Device chosen = dialog.GetDevice();
    EXPECT_EQ(chosen.presetID, "iphone_720p");
    EXPECT_EQ(chosen.displayName, "iPhone 6");
    EXPECT_EQ(chosen.vendorID, "05AC");
}

TEST_F(Dialog, SeveralDevicesAreChosenByNameAndTheLastEntryOfANameWins)
{
    std::vector<std::string> disabled;
    QObject::connect(&dialog, &DeviceDetectionDialog::DontShowDeviceAgain, &dialog,
                     [&](const Device& d) { disabled.push_back(d.presetID); });
    // Three devices give two entries: the first and third are both "iPhone 6".
    const int result = Show({iphone, tablet, iphoneFullHd}, false, [&](DeviceDetectionDialog&) {
        EXPECT_EQ(Child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), "multipleDevicePage");
        EXPECT_EQ(ComboEntries(), (QStringList{"iPhone 6", "Tablet"})) << "one entry per name, in order of appearance";
        EXPECT_EQ(Text("presetNameLabel"), QString::fromStdString(store->GetPreset("iphone_720p")->GetName()))
            << "first the first entry's preset";
        EXPECT_FALSE(Child<QCheckBox>("dontShowCheckBox")->isVisible()) << "asked for by the user";
        Child<QComboBox>("devicesComboBox")->setCurrentIndex(1);
        EXPECT_EQ(Text("deviceLabel"), "Device: Tablet");
        EXPECT_EQ(Text("presetNameLabel"), QString::fromStdString(store->GetPreset("ipad_720p")->GetName()));
        // Going to entry 1 and back is needed, since setting the index it already has would signal
        // no change. The return picks the preset by name, so it now shows iphone_1080p where the
        // dialog opened with iphone_720p.
        Child<QComboBox>("devicesComboBox")->setCurrentIndex(0);
        EXPECT_EQ(Text("presetNameLabel"), QString::fromStdString(store->GetPreset("iphone_1080p")->GetName()));
        Child<QCheckBox>("dontShowCheckBox")->setChecked(true);  // hidden, so it must not count
        QTest::mouseClick(Child<QPushButton>("okButton"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.GetDevice().presetID, "iphone_1080p");
    EXPECT_TRUE(disabled.empty()) << "a detection the user asked for disables nothing";
}

TEST_F(Dialog, DontShowTakesEffectOnlyWithUseTheseSettings)
{
    std::vector<Device> disabled;
    QObject::connect(&dialog, &DeviceDetectionDialog::DontShowDeviceAgain, &dialog, [&](const Device& d) {
        EXPECT_TRUE(dialog.isVisible()) << "reported before the dialog closes";
        disabled.push_back(d);
    });
    EXPECT_EQ(Show({tablet}, true, [&](DeviceDetectionDialog&) {
                  Child<QCheckBox>("dontShowCheckBox")->setChecked(true);
                  QTest::mouseClick(Child<QPushButton>("closeButton"), Qt::LeftButton);
              }),
              QDialog::Rejected);
    EXPECT_TRUE(disabled.empty());
    EXPECT_EQ(dialog.GetDevice().presetID, "") << "nothing chosen";

    // Same dialog object as the first showing, where the box was left ticked, so this proves the
    // tick is reset.
    EXPECT_EQ(Show({tablet}, true, [&](DeviceDetectionDialog&) {
                  EXPECT_FALSE(Child<QCheckBox>("dontShowCheckBox")->isChecked()) << "unticked for every showing";
                  Child<QCheckBox>("dontShowCheckBox")->setChecked(true);
                  QTest::mouseClick(Child<QPushButton>("okButton"), Qt::LeftButton);
              }),
              QDialog::Accepted);
    // Stops the test here if nothing was reported, as front() on an empty vector is undefined. One
    // entry covers both showings.
    ASSERT_EQ(disabled.size(), 1u);
    EXPECT_EQ(disabled.front().displayName, "Tablet");
}

TEST_F(Dialog, TheParameterLineNamesFormatSizeAndCodecsEvenWhereOneIsMissing)
{
    // With no picture size, two spaces stand between the format and "No video".
    EXPECT_EQ(dialog.FillPresetParams(store->GetPreset("mp3_128")), "mp3  No video " + CodecText("mp3"));
    const std::string mp4 = dialog.FillPresetParams(store->GetPreset("mp4"));
    // rfind from position 0 can match only at the start, so this is a prefix check; the size text
    // in between is left open.
    EXPECT_EQ(mp4.rfind("mp4 ", 0), 0u) << mp4;
    EXPECT_NE(mp4.find(" " + CodecText("h264") + " " + CodecText("aac")), std::string::npos) << mp4;
    EXPECT_EQ(dialog.FillPresetParams(nullptr), "");
    // Called directly because Show expects its callback to run, and an empty list throws instead
    // of opening the dialog.
    EXPECT_THROW(dialog.ShowDialog({}, true), std::logic_error);
}

TEST_F(Dialog, ADeviceWhosePresetIsGoneIsShownWithoutOne)
{
    const Device stale{"0001", "0001", "no_such_preset", "Old phone"};
    // The callback closes nothing, so Show clicks Close and the result is Rejected.
    const int result = Show({stale}, true, [&](DeviceDetectionDialog&) {
        EXPECT_EQ(Text("deviceLabel"), "Device: Old phone");
        EXPECT_EQ(Text("presetNameLabel"), "");
    });
    EXPECT_EQ(result, QDialog::Rejected);
}
