// The custom preset editor over the real catalogue and a user presets folder: its choices follow
// the container and the encoders, Save stores a user preset that a new store reads back, and that
// preset converts a generated clip to the size and codecs chosen.
#include "widgets/PresetDialog.h"

#include "platform/conversion/ConversionTestSupport.h"
#include "presets/MakeOutputSettings.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <gtest/gtest.h>

using namespace Brenic;
using namespace ConversionTest;

namespace {

// Collects one data role from the rows, in row order. The default, Qt::UserRole, is also the role
// findData searches in Choose, so the tests compare stored codes such as "libx264" and not the
// labels a user reads.
QStringList Entries(QComboBox* combo, int role = Qt::UserRole)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemData(i, role).toString();
    return entries;
}

// Picks a row by its stored value. findData gives -1 when the value is not offered, and the
// assertion stops there with the list of what is offered, because setCurrentIndex(-1) would clear
// the choice. ASSERT leaves only this helper: the calling test runs on with the old choice.
void Choose(QComboBox* combo, const QVariant& data)
{
    const int index = combo->findData(data);
    ASSERT_GE(index, 0) << data.toString().toStdString() << " among " << Entries(combo).join(", ").toStdString();
    combo->setCurrentIndex(index);
}

// Gives each test a user folder of its own and a store loaded from it and the standard presets, so
// what one test saves is not seen by the next. Tests act on the dialog's child widgets, found by
// object name, and then ask the dialog or the store what came of it.
class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a real temporary folder the store would be given a useless path, so setup stops
        // here.
        ASSERT_TRUE(userFolder.isValid());
        store = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), UserFolder());
        store->LoadPresets();
    }
    ioPath UserFolder() const { return ioPath().innerFrom(userFolder.path()); }
    // Opens the editor on the preset with this id, together with the presets that share its first
    // tag. The id must name a loaded preset with at least one tag, as both are used unchecked.
    // show() returns at once, unlike exec(), so the test can go on to work the widgets and read
    // result() later.
    std::unique_ptr<Gui::PresetDialog> Open(const std::string& id)
    {
        SP<const Conf::IPreset> current = store->GetPreset(id);
        auto dialog = std::make_unique<Gui::PresetDialog>(store, store->GetPresetsByTag(current->GetTags().front()), current,
                                                          false, nullptr);
        dialog->show();
        return dialog;
    }
    // Finds a widget by type and object name. Callers use the pointer straight away, so the names
    // and widget types in the dialog are part of what these tests depend on; the name is printed
    // when a lookup fails.
    template <class T>
    static T* Child(Gui::PresetDialog& dialog, const char* name)
    {
        T* child = dialog.findChild<T*>(name);
        EXPECT_TRUE(child) << name;
        return child;
    }
    // Asks the button box for its standard Save button, which does not depend on the button's text
    // or language.
    static QPushButton* Save(Gui::PresetDialog& dialog)
    {
        return Child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Save);
    }

    // Declared before the store, so it is destroyed after it and the folder outlives the store
    // that works in it.
    QTemporaryDir userFolder;
    SP<ClientAPI::PresetStorage> store;
};

} // namespace

TEST_F(Editor, StartsFromTheCurrentPresetAndOffersOnlyWhatTheContainerTakes)
{
    auto dialog = Open("mp4");
    QComboBox* container = Child<QComboBox>(*dialog, "containerCombo");
    QComboBox* video = Child<QComboBox>(*dialog, "videoCodecCombo");
    QComboBox* audio = Child<QComboBox>(*dialog, "audioCodecCombo");
    EXPECT_EQ(container->currentData().toString(), "mp4");
    EXPECT_EQ(video->currentData().toString(), "libx264");
    EXPECT_EQ(audio->currentData().toString(), "aac");
    EXPECT_EQ(Child<QLineEdit>(*dialog, "nameEdit")->text().toStdString(),
              ClientAPI::PresetStorage::UserPresetName(store->GetPreset("mp4")));

    // Changing the container refills both encoder lists. The AAC chosen for MP4 is no longer
    // offered, so the dialog has to move to an encoder that is in the new list.
    Choose(container, "webm");
    for (const QString& encoder : Entries(video))
        EXPECT_TRUE(encoder.startsWith("libvpx") || encoder.contains("av1")) << encoder.toStdString();
    EXPECT_FALSE(Entries(audio).contains("aac"));
    EXPECT_TRUE(Entries(audio).contains(audio->currentData().toString())) << "an offered encoder is chosen";

    Choose(container, "mp3");
    EXPECT_TRUE(Child<QGroupBox>(*dialog, "videoBox")->isHidden()) << "MP3 holds no picture";
    EXPECT_EQ(Entries(audio), QStringList{"libmp3lame"});
    QComboBox* bitrate = Child<QComboBox>(*dialog, "audioBitrateCombo");
    EXPECT_EQ(bitrate->count(), 14) << "the MP3 bitrate steps";
    // MP3 goes no higher than 48 kHz, so 96000 must not be among the choices.
    EXPECT_FALSE(Entries(Child<QComboBox>(*dialog, "sampleRateCombo")).contains("96000"));
    // Reads the preset the widgets describe without saving it. The test adds an id and a tag
    // itself before Validate checks the result.
    SP<Conf::Preset> described = dialog->DescribedPreset();
    EXPECT_EQ(described->GetFormat(), "mp3");
    EXPECT_TRUE(described->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_VIDEO).empty());
    described->SetId("x");
    described->AddTag("custom_x");
    EXPECT_NO_THROW(ClientAPI::PresetStorage::Validate(*described));
}

TEST_F(Editor, RateControlFollowsTheEncoder)
{
    auto dialog = Open("mkv_h264_480p");
    QComboBox* mode = Child<QComboBox>(*dialog, "rateModeCombo");
    QSpinBox* quality = Child<QSpinBox>(*dialog, "qualitySpin");
    // Chosen explicitly, so the checks start from a known encoder whatever the opened preset uses.
    // The quality limit then has to move from 51 to 63 when VP9 is picked.
    Choose(Child<QComboBox>(*dialog, "videoCodecCombo"), "libx264");
    EXPECT_EQ(Entries(mode), (QStringList{"quality", "bitrate"}));
    EXPECT_EQ(quality->maximum(), 51);
    Choose(Child<QComboBox>(*dialog, "videoCodecCombo"), "libvpx-vp9");
    EXPECT_EQ(Entries(mode), QStringList{"quality"}) << "VP9 here runs at constant quality only";
    EXPECT_EQ(quality->maximum(), 63);
    EXPECT_FALSE(quality->isHidden());
    EXPECT_TRUE(Child<QSpinBox>(*dialog, "videoBitrateSpin")->isHidden());
}

TEST_F(Editor, CancelStoresNothingAndAnEmptyNameCannotBeSaved)
{
    {
        // The inner block destroys the dialog before the store is searched, so closing it is
        // covered too.
        auto dialog = Open("mp4");
        // Spaces alone count as an empty name.
        Child<QLineEdit>(*dialog, "nameEdit")->setText("   ");
        EXPECT_FALSE(Save(*dialog)->isEnabled());
        Child<QDialogButtonBox>(*dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog->GetConvertationPreset());
    }
    // The user folder started empty, so a user preset found here could only have come from the
    // dialog.
    for (const SP<const Conf::IPreset>& preset : store->GetPresets())
        EXPECT_FALSE(store->IsUserPreset(preset->GetId()));
}

TEST_F(Editor, AFailedSaveIsShownAndTheDialogStaysOpen)
{
    // A store whose user folder is a file: nothing can be written there.
    const QString blocker = userFolder.path() + "/not-a-folder";
    // Opening for writing creates the file; the temporary QFile closes it again at the end of the
    // statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    // The user folder lies below a plain file, so it cannot be created whatever rights the test
    // runs with. The standard presets still load, which Open needs.
    store = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), ioPath().innerFrom(blocker + "/presets"));
    store->LoadPresets();
    auto dialog = Open("mp4");
    Save(*dialog)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->GetConvertationPreset());
    EXPECT_FALSE(Child<QLabel>(*dialog, "errorLabel")->isHidden());
    EXPECT_TRUE(Child<QLabel>(*dialog, "errorLabel")->text().startsWith("The preset could not be saved"));
}

TEST_F(Editor, ASavedPresetSurvivesARestartAndConvertsToWhatWasChosen)
{
    auto dialog = Open("mp4");
    // The container comes first because the encoder lists follow it, and the encoder comes before
    // the rate mode, whose entries follow the encoder. In another order a later choice could
    // replace an earlier one.
    Choose(Child<QComboBox>(*dialog, "containerCombo"), "mkv");
    Choose(Child<QComboBox>(*dialog, "videoCodecCombo"), "libx264");
    Choose(Child<QComboBox>(*dialog, "rateModeCombo"), "bitrate");
    Child<QSpinBox>(*dialog, "videoBitrateSpin")->setValue(800);
    // 320x180 has the same 16:9 shape as the 640x360 clip made below, so stretching halves both
    // sides without distorting the picture.
    Choose(Child<QComboBox>(*dialog, "frameSizeCombo"), "Custom");
    Child<QSpinBox>(*dialog, "widthSpin")->setValue(320);
    Child<QSpinBox>(*dialog, "heightSpin")->setValue(180);
    Choose(Child<QComboBox>(*dialog, "resizeModeCombo"), "stretch");
    Choose(Child<QComboBox>(*dialog, "frameRateCombo"), "25/1");
    Choose(Child<QComboBox>(*dialog, "audioCodecCombo"), "libopus");
    Choose(Child<QComboBox>(*dialog, "audioBitrateCombo"), QVariant::fromValue<qlonglong>(96000));
    Choose(Child<QComboBox>(*dialog, "sampleRateCombo"), 48000);
    Choose(Child<QComboBox>(*dialog, "channelsCombo"), 1);
    Child<QLineEdit>(*dialog, "nameEdit")->setText("Small MKV");
    Save(*dialog)->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const SP<const Conf::IPreset> saved = dialog->GetConvertationPreset();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(store->IsUserPreset(saved->GetId()));

    // The next start reads the user folder anew.
    SP<ClientAPI::PresetStorage> next = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), UserFolder());
    next->LoadPresets();
    const SP<const Conf::IPreset> reread = next->GetPreset(saved->GetId());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->GetName(), "Small MKV");
    // The saved preset must also be reachable the way a list would find it: through the custom
    // group's tags and then by tag, not only by its id.
    EXPECT_FALSE(next->GetGroupTags(ClientAPI::PresetStorage::PresetGroupCustom).empty());
    EXPECT_FALSE(next->GetPresetsByTag(next->GetGroupTags(ClientAPI::PresetStorage::PresetGroupCustom).front()).empty());

    QTemporaryDir work;
    const std::string clip = MakeClip(work.path() + "/clip.mp4", "640x360", 1.0, 30);
    const Media::OutputSettings settings = Conf::MakeOutputSettings(*reread);
    Media::ConversionJob job;
    job.settings = settings;
    job.inputs.push_back(Input(clip));
    const QString out = work.path() + "/out." + QString::fromStdString(settings.extension);
    job.outputPath = ioPath(out.toStdString());
    // The worker writes straight to the final path, so the file probed below is the one it made,
    // with no rename between.
    job.temporaryOutputPath = job.outputPath;
    const WorkerResult result = RunWorker(job, work.path() + "/job");
    ASSERT_FALSE(result.crashed) << result.errors;
    // Exit codes 0 and 1 both pass; a higher one stops the test with the worker's own messages.
    ASSERT_LE(result.exitCode, 1) << result.errors;

    const FileFacts facts = Probe(out.toStdString());
    ASSERT_TRUE(facts.opened);
    // A prefix test: rfind from position 0 can match only at the start. FFmpeg reports this
    // container as "matroska,webm", so comparing the whole name would fail.
    EXPECT_EQ(facts.container.rfind("matroska", 0), 0u) << facts.container;
    const StreamFacts* video = facts.First(AVMEDIA_TYPE_VIDEO);
    const StreamFacts* audio = facts.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->height, 180);
    // The rate is a fraction, so it is compared as a number with a small tolerance.
    EXPECT_NEAR(av_q2d(video->frameRate), 25.0, 0.01);
    EXPECT_EQ(audio->codec, "opus");
    EXPECT_EQ(audio->sampleRate, 48000);
    EXPECT_EQ(audio->channels, 1);
}
