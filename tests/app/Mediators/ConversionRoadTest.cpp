// The road of a conversion through the real objects, as a user takes it: the main window, the
// mediators, the file list, the presets controller and the engine with its worker. Files are added
// to the window, a preset is chosen in the browser, Convert runs, and the outputs are probed. The
// desktop's end-of-run actions (sound, file manager, power) are recorded through their seams.
#include "../../platform/conversion/ConversionTestSupport.h"

#include "TestEnvironment.h"
#include "Application/ConverterApplication.h"
#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"
#include "MainWindow/MainForm.h"
#include "Mediators/DestinationDirectoryMediator.h"
#include "Mediators/Mediator.h"
#include "Mediators/TranscoderMediator.h"
#include "Presets/PresetGroupType.h"
#include "Presets/PresetsController.h"
#include "Presets/PresetsWidget.h"
#include "engine/EngineSettings.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/SettingsManager.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QSignalSpy>
#include <QTime>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace Brenic;
using ConversionTest::MakeClip;
using ConversionTest::Probe;
using Test::WaitUntil;

namespace {

std::shared_ptr<Transcoder> g_transcoder;

std::shared_ptr<App::ISettingsManager> Store()
{
    return App::Application::Instance()->GetSettingsManager();
}

// What the end of a run asked of the desktop.
struct Desktop {
    QStringList sounds;
    std::vector<std::pair<QString, QStringList>> shown;  // folder, files
    int shutDowns = 0;
    int hibernations = 0;
    bool powerRefused = false;

    TranscoderMediator::SystemActions Actions()
    {
        TranscoderMediator::SystemActions a;
        a.playSound = [this](const QString& path) { sounds << path; };
        a.exploreFile = [this](const ioPath& folder, const PathList& files) {
            QStringList names;
            for (const ioPath& f : files)
                names << QFileInfo(f.ToQString()).fileName();
            names.sort();
            shown.push_back({folder.ToQString(), names});
            return true;
        };
        a.turnOffSystem = [this] { ++shutDowns; return !powerRefused; };
        a.hibernateSystem = [this] { ++hibernations; return !powerRefused; };
        return a;
    }
};

class ConversionRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(in.isValid() && out.isValid());
        Store()->Remove(Settings::targetHistory);
        Store()->Remove(Settings::overWriteExistingFiles);
        Store()->SetBool(Settings::playSoundAfterConversion, true);
        Store()->SetBool(Settings::openFoldersAfterConversion, true);
        App::AlertBox::SetAnswerProvider([this](App::AlertBox& box) {
            // Stop asks before it cancels; it is answered yes and is no report of the run.
            if (box.button(QMessageBox::Yes))
                return QMessageBox::Yes;
            boxes << box.text();
            return QMessageBox::Ok;
        });
        window = std::make_unique<MainForm>();
        mediator = std::make_unique<Mediator>(*window, g_transcoder);
        conversion = mediator->GetTranscoderMediator();
        conversion->SetSystemActions(desktop.Actions());
        list = conversion->GetListModel();
        conversion->GetDestinationMediator()->SetDestinationDirectory(out.path());
    }
    void TearDown() override
    {
        mediator.reset();
        window.reset();
        App::AlertBox::SetAnswerProvider(nullptr);
    }

    QString Clip(const QString& name, double seconds, const QString& size = "320x240")
    {
        const QString path = in.filePath(name);
        MakeClip(path, size, seconds);
        return path;
    }
    // Adds the files as the window's Add command does and waits until every row is analysed.
    void Add(const QStringList& files)
    {
        window->AddFiles(files);
        ASSERT_TRUE(WaitUntil([&] {
            if (list->GetItemCount() != size_t(files.size()))
                return false;
            for (size_t i = 0; i < list->GetItemCount(); ++i)
                if (list->GetItem(list->GetUidByIndex(i + (list->IsJoinRowShown() ? 1 : 0))).GetStatus() ==
                    ITranscoderDataItemInfo::STATUS_ANALYSING)
                    return false;
            return true;
        }));
    }
    // Chooses the preset in the browser, as a click on its entry does.
    void Choose(const std::string& presetId)
    {
        PresetsController& presets = *conversion->GetPresetsController();
        const SP<const Conf::IPreset> preset = presets.GetPresetStorage()->GetPreset(presetId);
        ASSERT_TRUE(preset);
        window->GetPresetsWidget()->SetCurrentPreset(preset, PresetGroupType::Video);
        ASSERT_TRUE(g_transcoder->GetModel().GetGeneralPreset());
        ASSERT_EQ(g_transcoder->GetModel().GetGeneralPreset()->GetId(), presetId);
    }
    TranscoderDataItemInfo ItemNamed(const QString& fileName) const
    {
        for (const std::string& uid : g_transcoder->GetModel().GetItemUids()) {
            const TranscoderDataItemInfo item = g_transcoder->GetModel().GetItem(uid);
            if (QFileInfo(item.GetSourcePath().ToQString()).fileName() == fileName)
                return item;
        }
        return TranscoderDataItemInfo();
    }
    QStringList Outputs() const
    {
        return QDir(out.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Presses Convert and waits for the run's end.
    void Convert()
    {
        QSignalSpy completed(window.get(), &MainForm::AllTranscodingCompleted);
        window->OnConvertStartClicked();
        ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1; })) << boxes.join(" | ").toStdString();
    }
    // The output name the row of the input shows.
    std::string Shown(const std::string& uid) const
    {
        return list->data(list->GetIndexByUid(uid), OutputFileNameRole).toString().toStdString();
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir in, out;
    Desktop desktop;
    QStringList boxes;
    std::unique_ptr<MainForm> window;
    std::unique_ptr<Mediator> mediator;
    TranscoderMediator* conversion = nullptr;
    MediaFileListModel* list = nullptr;
};

} // namespace

TEST_F(ConversionRoad, TwoClipsConvertTheBrokenFileFailsAndTheRunEndsAsAsked)
{
    const QString first = Clip("first.mp4", 1.0), second = Clip("second.mp4", 1.5);
    const QString broken = in.filePath("broken.mp4");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }
    Add({first, second, broken});
    Choose("webm_vp9_original");

    const TranscoderDataItemInfo failed = ItemNamed("broken.mp4");
    ASSERT_FALSE(failed.GetUid().empty());
    EXPECT_EQ(failed.GetStatus(), ITranscoderDataItemInfo::STATUS_CANNOT_OPEN);
    // The row's own record follows the engine's through a queued event: wait for the row to tell why.
    QString errorText;
    EXPECT_TRUE(WaitUntil([&] {
        errorText = list->data(list->GetIndexByUid(failed.GetUid()), ErrorMessageRole).toString();
        return !errorText.isEmpty();
    })) << "the broken row shows why it fails";

    QSignalSpy progress(list, &MediaFileListModel::TotalProgressChanged);
    QSignalSpy completed(window.get(), &MainForm::AllTranscodingCompleted);
    emit window->WhenCompleteModeChanged(WHEN_COMPLETE_SHUT_DOWN);
    window->OnConvertStartClicked();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1; })) << boxes.join(" | ").toStdString();

    EXPECT_EQ(Outputs(), (QStringList{"first.webm", "second.webm"}));
    for (const QString& name : Outputs()) {
        const ConversionTest::FileFacts facts = Probe(QDir(out.path()).filePath(name).toStdString());
        ASSERT_TRUE(facts.opened) << name.toStdString();
        ASSERT_TRUE(facts.First(AVMEDIA_TYPE_VIDEO) && facts.First(AVMEDIA_TYPE_AUDIO)) << name.toStdString();
        EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->codec, "vp9");
        EXPECT_EQ(facts.First(AVMEDIA_TYPE_AUDIO)->codec, "opus");
    }
    EXPECT_EQ(ItemNamed("broken.mp4").GetStatus(), ITranscoderDataItemInfo::STATUS_CANNOT_OPEN);
    EXPECT_EQ(list->data(list->GetIndexByUid(failed.GetUid()), ErrorMessageRole).toString(), errorText);

    ASSERT_GT(progress.count(), 0);
    EXPECT_EQ(progress.last().at(0).value<Progress>().percent, 100);

    // The folder is shown once with both files, the success sound plays and the computer goes off.
    EXPECT_EQ(desktop.sounds, QStringList{":/Sounds/TranscodingSuccess.wav"});
    ASSERT_EQ(desktop.shown.size(), 1u);
    EXPECT_EQ(QDir(desktop.shown[0].first).canonicalPath(), QDir(out.path()).canonicalPath());
    EXPECT_EQ(desktop.shown[0].second, (QStringList{"first.webm", "second.webm"}));
    EXPECT_EQ(desktop.shutDowns, 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    // The sounds it would play are in the program.
    for (const char* sound : {":/Sounds/TranscodingSuccess.wav", ":/Sounds/TranscodingError.wav"}) {
        QFile file(sound);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sound;
        const QByteArray head = file.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE"));
        EXPECT_GT(file.size(), 10000);
    }
    // The folder entered the history.
    EXPECT_NE(Store()->GetString(Settings::targetHistory, std::string()).find(QDir::toNativeSeparators(out.path()).toStdString()),
              std::string::npos);
}

TEST_F(ConversionRoad, RefusedShutDownIsShownAndDoNothingCancelsIt)
{
    Add({Clip("one.mp4", 0.5)});
    Choose("mp4");
    desktop.powerRefused = true;
    emit window->WhenCompleteModeChanged(WHEN_COMPLETE_HIBERNATE);
    QSignalSpy completed(window.get(), &MainForm::AllTranscodingCompleted);
    window->OnConvertStartClicked();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1; }));
    EXPECT_EQ(desktop.hibernations, 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "The computer could not be hibernated after the conversion.");

    // "Do nothing" chosen before the next run: the computer stays on.
    emit window->WhenCompleteModeChanged(WHEN_COMPLETE_DO_NOTHING);
    window->OnConvertStartClicked();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 2; }));
    EXPECT_EQ(desktop.hibernations, 1);
    EXPECT_EQ(desktop.shutDowns, 0);
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(ConversionRoad, PauseResumeAndStopMidRun)
{
    Add({Clip("long.mp4", 60.0, "640x480")});
    Choose("webm_vp9_original");
    TranscoderModel& model = g_transcoder->GetModel();
    QSignalSpy progress(list, &MediaFileListModel::TotalProgressChanged);
    QSignalSpy aborted(window.get(), &MainForm::AllTranscodingAborted);

    window->OnConvertStartClicked();
    ASSERT_TRUE(WaitUntil([&] { return (model.GetStatus() & TranscoderModel::STATUS_RUNNING) != 0; }));
    window->OnConvertPauseClicked();
    ASSERT_TRUE(WaitUntil([&] { return (model.GetStatus() & TranscoderModel::STATUS_PAUSED) != 0; }));
    window->OnConvertResumeClicked();
    ASSERT_TRUE(WaitUntil([&] { return (model.GetStatus() & TranscoderModel::STATUS_PAUSED) == 0; }));
    window->OnConvertPauseClicked();
    ASSERT_TRUE(WaitUntil([&] { return (model.GetStatus() & TranscoderModel::STATUS_PAUSED) != 0; }));
    window->OnConvertResumeClicked();
    // The run goes on after resuming: progress arrives with work still left.
    ASSERT_TRUE(WaitUntil([&] {
        return progress.count() > 0 && progress.last().at(0).value<Progress>().percent > 0;
    }));
    ASSERT_LT(progress.last().at(0).value<Progress>().percent, 100);
    EXPECT_EQ(conversion->GetPauseCount(), 2u);

    window->OnConvertStopClicked();
    ASSERT_TRUE(WaitUntil([&] { return aborted.count() == 1; }));
    EXPECT_TRUE(Outputs().isEmpty()) << Outputs().join(", ").toStdString();
    EXPECT_TRUE(desktop.sounds.isEmpty()) << "an aborted run plays nothing";
    EXPECT_TRUE(desktop.shown.empty());
}

TEST_F(ConversionRoad, TheConversionPagesButtonsPauseResumeAndStopTheRun)
{
    Add({Clip("long.mp4", 60.0, "640x480")});
    Choose("webm_vp9_original");
    TranscoderModel& model = g_transcoder->GetModel();
    QSignalSpy aborted(window.get(), &MainForm::AllTranscodingAborted);
    window->show();
    // The idle window has no conversion page; the Convert button's run brings it.
    ASSERT_FALSE(window->findChild<QWidget*>("stopPage"));
    auto* start = window->findChild<QPushButton*>("start");
    ASSERT_TRUE(start);
    ASSERT_TRUE(WaitUntil([&] { return start->isEnabled(); }));
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return (model.GetStatus() & TranscoderModel::STATUS_RUNNING) != 0; }));
    auto* bottom = window->findChild<QStackedWidget*>("bottomPanel");
    ASSERT_TRUE(bottom && bottom->currentWidget());
    ASSERT_TRUE(WaitUntil([&] { return bottom->currentWidget()->objectName() == "stopPage"; }));
    auto* pause = window->findChild<QPushButton*>("pause");
    auto* resume = window->findChild<QPushButton*>("resume");
    auto* stop = window->findChild<QPushButton*>("stop");
    ASSERT_TRUE(pause && resume && stop);
    ASSERT_TRUE(WaitUntil([&] { return pause->isVisible() && stop->isVisible() && stop->isEnabled(); }));

    QTest::mouseClick(pause, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return (model.GetStatus() & TranscoderModel::STATUS_PAUSED) != 0; }));
    EXPECT_TRUE(resume->isVisible());
    EXPECT_FALSE(pause->isVisible());
    QTest::mouseClick(resume, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return (model.GetStatus() & TranscoderModel::STATUS_PAUSED) == 0; }));
    EXPECT_EQ(conversion->GetPauseCount(), 1u);

    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return aborted.count() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return bottom->currentWidget()->objectName() == "startPage"; }));
    EXPECT_TRUE(Outputs().isEmpty()) << Outputs().join(", ").toStdString();
}

TEST_F(ConversionRoad, TheRemainingTimeOfTheRunAppearsAndFalls)
{
    // Long enough that an idle machine still shows a few seconds to fall from.
    Add({Clip("one.mp4", 60.0, "640x480"), Clip("two.mp4", 60.0, "640x480")});
    Choose("mp4_h265_original");
    QSignalSpy completed(window.get(), &MainForm::AllTranscodingCompleted);
    QSignalSpy aborted(window.get(), &MainForm::AllTranscodingAborted);
    // The labels come with the conversion page, which the start builds.
    QLabel* text = nullptr;
    QLabel* time = nullptr;
    // The label's "HH:mm:ss" in seconds; -1 while it is hidden.
    auto shown = [&]() -> int {
        if (time->isHidden() || text->isHidden())
            return -1;
        const QTime t = QTime::fromString(time->text(), "HH:mm:ss");
        return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -1;
    };

    window->OnConvertStartClicked();
    text = window->findChild<QLabel*>("remainingTimeTextLabel");
    time = window->findChild<QLabel*>("remainingTimeLabel");
    ASSERT_TRUE(text && time);
    EXPECT_EQ(shown(), -1) << "nothing is known before the first progress";
    // The label is watched until it shows less than the most it showed so far. The verdict does
    // not depend on the machine's speed: a busy machine may raise the estimate for a while, but
    // it falls as the run nears its end at the latest.
    int peak = 0;
    bool fell = false;
    QString caption;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const int value = shown();
        if (value <= 0)
            return;
        if (value > peak) {
            peak = value;
            caption = text->text();
        } else if (value < peak) {
            fell = true;
        }
    });
    sampler.start(20);
    // Two minutes of H.265 take a while on a busy machine: the wait may take many rounds.
    for (int round = 0; round < 25 && !fell && completed.isEmpty(); ++round)
        WaitUntil([&] { return fell || !completed.isEmpty(); });
    sampler.stop();
    ASSERT_TRUE(fell) << (peak > 0 ? "it never fell below " + std::to_string(peak) + " s"
                                   : std::string("it was never shown"))
                      << (completed.isEmpty() ? "" : "; the run ended first");
    EXPECT_EQ(caption, "Remaining time:");

    window->OnConvertStopClicked();
    ASSERT_TRUE(WaitUntil([&] { return aborted.count() == 1 || completed.count() == 1; }));
}

TEST_F(ConversionRoad, JoinMakesOneFileAsLongAsItsInputs)
{
    Add({Clip("a.mp4", 1.0), Clip("b.mp4", 2.0)});
    Choose("mp4");
    QSignalSpy completed(window.get(), &MainForm::AllTranscodingCompleted);
    window->OnJoin(true);
    ASSERT_TRUE(list->IsJoinRowShown());
    window->OnConvertStartClicked();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1; })) << boxes.join(" | ").toStdString();
    ASSERT_EQ(Outputs().size(), 1) << Outputs().join(", ").toStdString();
    const ConversionTest::FileFacts facts = Probe(QDir(out.path()).filePath(Outputs()[0]).toStdString());
    ASSERT_TRUE(facts.opened);
    EXPECT_NEAR(facts.duration, 3.0, 0.1);
}

// A first row that cannot be opened is left out of the join: the joined row shows the name the run
// gives the joined file (after the first part it joins) and the length of the parts it joins,
// before and after the run.
TEST_F(ConversionRoad, TheJoinedRowShowsTheNameTheRunGivesWhenTheFirstRowIsLeftOut)
{
    const QString broken = in.filePath("broken.mp4");
    Write(broken, QByteArray(4096, '\x5a'));
    Add({broken, Clip("a.mp4", 1.0), Clip("b.mp4", 2.0)});
    Choose("mp4");
    ASSERT_EQ(ItemNamed("broken.mp4").GetStatus(), ITranscoderDataItemInfo::STATUS_CANNOT_OPEN);
    window->OnJoin(true);
    ASSERT_TRUE(list->IsJoinRowShown());
    const auto joinedRow = [&](int role) { return list->data(list->index(0), role); };
    EXPECT_TRUE(WaitUntil([&] { return joinedRow(OutputFileNameRole).toString() == "a.mp4"; }))
        << joinedRow(OutputFileNameRole).toString().toStdString();
    EXPECT_NEAR(joinedRow(DurationRole).toLongLong() / 1e6, 3.0, 0.1);
    EXPECT_GT(joinedRow(OutputSizeRole).value<SizePair>().second, 100000u) << "estimated from the parts it joins";

    Convert();
    ASSERT_EQ(Outputs(), QStringList{"a.mp4"});
    EXPECT_NEAR(Probe(QDir(out.path()).filePath("a.mp4").toStdString()).duration, 3.0, 0.15);
    EXPECT_TRUE(WaitUntil([&] { return joinedRow(OutputFileNameRole).toString() == "a.mp4"; }))
        << joinedRow(OutputFileNameRole).toString().toStdString();
}

// The joined output takes the name given on its row: the run writes it under that name (a free
// one when it is taken) and the row shows what was written; the inputs keep their own names.
TEST_F(ConversionRoad, TheJoinedOutputIsWrittenUnderTheNameGivenOnItsRow)
{
    Add({Clip("a.mp4", 1.0), Clip("b.mp4", 2.0)});
    Choose("mp4");
    window->OnJoin(true);
    ASSERT_TRUE(list->IsJoinRowShown());
    const auto joinedName = [&] { return list->data(list->index(0), OutputFileNameRole).toString(); };
    ASSERT_TRUE(list->setData(list->index(0), QString("Holiday trip"), OutputFileNameRole));
    EXPECT_TRUE(WaitUntil([&] { return joinedName() == "Holiday trip.mp4"; })) << joinedName().toStdString();

    Convert();
    ASSERT_EQ(Outputs(), QStringList{"Holiday trip.mp4"});
    EXPECT_NEAR(Probe(QDir(out.path()).filePath("Holiday trip.mp4").toStdString()).duration, 3.0, 0.15);
    EXPECT_TRUE(WaitUntil([&] { return joinedName() == "Holiday trip.mp4"; })) << joinedName().toStdString();

    // Again: the name is taken now, so the next free one.
    QSignalSpy completed(window.get(), &MainForm::AllTranscodingCompleted);
    window->OnConvertStartClicked();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1; })) << boxes.join(" | ").toStdString();
    EXPECT_EQ(Outputs(), (QStringList{"Holiday trip(1).mp4", "Holiday trip.mp4"}));
    EXPECT_TRUE(WaitUntil([&] { return joinedName() == "Holiday trip(1).mp4"; })) << joinedName().toStdString();

    window->OnJoin(false);
    for (const char* input : {"a.mp4", "b.mp4"})
        EXPECT_EQ(Shown(ItemNamed(input).GetUid()), input);
}

// The joined file is named after the first input; once Join is unticked, every input converts
// under a name of its own again, never under another input's or the joined file's.
TEST_F(ConversionRoad, AfterAJoinEachInputConvertsUnderItsOwnName)
{
    Add({Clip("a.mp4", 1.0), Clip("b.mp4", 2.0), Clip("c.mp4", 1.0)});
    Choose("mp4");
    QSignalSpy completed(window.get(), &MainForm::AllTranscodingCompleted);
    window->OnJoin(true);
    window->OnConvertStartClicked();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1; })) << boxes.join(" | ").toStdString();
    ASSERT_EQ(Outputs(), QStringList{"a.mp4"});
    EXPECT_NEAR(Probe(QDir(out.path()).filePath("a.mp4").toStdString()).duration, 4.0, 0.15);

    window->OnJoin(false);
    ASSERT_FALSE(list->IsJoinRowShown());
    list->SelectAllItems(true);
    auto shown = [&](const QString& input) {
        return list->data(list->GetIndexByUid(ItemNamed(input).GetUid()), OutputFileNameRole).toString().toStdString();
    };
    // Each row offers its own name before the run.
    EXPECT_EQ(shown("b.mp4"), "b.mp4");
    EXPECT_EQ(shown("c.mp4"), "c.mp4");
    window->OnConvertStartClicked();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 2; })) << boxes.join(" | ").toStdString();
    EXPECT_EQ(Outputs().join(", ").toStdString(), "a(1).mp4, a.mp4, b.mp4, c.mp4");
    EXPECT_NEAR(Probe(QDir(out.path()).filePath("a.mp4").toStdString()).duration, 4.0, 0.15) << "the joined file stays";
    EXPECT_NEAR(Probe(QDir(out.path()).filePath("a(1).mp4").toStdString()).duration, 1.0, 0.15);
    EXPECT_NEAR(Probe(QDir(out.path()).filePath("b.mp4").toStdString()).duration, 2.0, 0.15);
    EXPECT_EQ(shown("a.mp4"), "a(1).mp4");
    EXPECT_EQ(shown("b.mp4"), "b.mp4");
}

// A download broken off: the file's index announces 4 s, but its data stops before half of them.
// It opens and converts up to where it stops, and the run says that the output misses the rest,
// whether its packets are copied or converted; a whole file beside it finishes without a word.
TEST_F(ConversionRoad, AFileCutShortConvertsWhatItHoldsWithAWarning)
{
    const QString whole = in.filePath("whole.mp4"), cut = in.filePath("cut.mp4");
    ASSERT_TRUE(ConversionTest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=4", "-f", "lavfi",
                                           "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-c:v", "libx264",
                                           "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags",
                                           "+faststart", whole}));
    {
        QFile from(whole), to(cut);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly));
        const QByteArray bytes = from.readAll();
        to.write(bytes.left(bytes.size() * 45 / 100));
    }
    Add({whole, cut});
    TranscoderModel& model = g_transcoder->GetModel();
    model.SetLosslessConversionEnabled(true);
    QSignalSpy completed(window.get(), &MainForm::AllTranscodingCompleted);
    // MP4 of the same codecs copies the packets; MP3 decodes the sound.
    for (const auto& [preset, extension] : {std::pair<std::string, QString>{"mp4", "mp4"}, {"mp3_128", "mp3"}}) {
        SCOPED_TRACE(preset);
        for (const QString& name : Outputs())
            ASSERT_TRUE(QFile::remove(QDir(out.path()).filePath(name)));
        Choose(preset);
        if (preset == "mp4") {
            model.SelectAllItems(true);
            for (const TranscoderRun::Task& task : BuildTranscoderTasks(model))
                ASSERT_EQ(task.job.mode, Media::ConversionMode::Remux) << "the packets are copied";
        }
        Brenic::Test::LogCapture log(google::GLOG_WARNING);
        window->OnConvertStartClicked();
        const int runs = completed.count();
        ASSERT_TRUE(WaitUntil([&] { return completed.count() == runs + 1; })) << boxes.join(" | ").toStdString();

        EXPECT_EQ(ItemNamed("whole.mp4").GetStatus(), ITranscoderDataItemInfo::STATUS_FINISHED);
        EXPECT_EQ(ItemNamed("cut.mp4").GetStatus(), ITranscoderDataItemInfo::STATUS_FINISHED_WITH_WARNINGS);
        // The row shows both as finished; the log says what the cut one misses.
        EXPECT_TRUE(log.Has(cut.toStdString(), "ends after")) << log.Text();
        EXPECT_FALSE(log.Has(whole.toStdString())) << log.Text();
        ASSERT_EQ(Outputs(), (QStringList{"cut." + extension, "whole." + extension}));
        const ConversionTest::FileFacts kept = Probe(QDir(out.path()).filePath("cut." + extension).toStdString());
        ASSERT_TRUE(kept.opened);
        EXPECT_GT(kept.duration, 1.0) << "what the file holds is converted";
        EXPECT_LT(kept.duration, 2.5);
        EXPECT_NEAR(Probe(QDir(out.path()).filePath("whole." + extension).toStdString()).duration, 4.0, 0.15);
    }
}

// "Automatically rename files", the default: an existing file keeps its name and bytes, the output
// takes a free name and the row shows it. "Overwrite existing file": the output replaces the file
// and the row shows the plain name.
TEST_F(ConversionRoad, AnExistingFileGetsAFreeNameBesideItOrIsReplacedWhenOverwriteIsOn)
{
    Add({Clip("a.mp4", 2.0)});
    Choose("mp4");
    const std::string uid = ItemNamed("a.mp4").GetUid();
    const QString old = QDir(out.path()).filePath("a.mp4");
    Write(old, "the old file");

    Convert();
    EXPECT_EQ(Outputs().join(", ").toStdString(), "a(1).mp4, a.mp4");
    EXPECT_EQ(Read(old), "the old file");
    EXPECT_NEAR(Probe(QDir(out.path()).filePath("a(1).mp4").toStdString()).duration, 2.0, 0.15);
    EXPECT_EQ(Shown(uid), "a(1).mp4");

    // The same row again, its name back to the plain one, now with overwriting on.
    QFile::remove(QDir(out.path()).filePath("a(1).mp4"));
    Store()->SetBool(Settings::overWriteExistingFiles, true);
    TranscoderModel& model = g_transcoder->GetModel();
    model.SetDestinationFileNameForItem(uid, "a");
    list->SelectAllItems(true);
    ASSERT_TRUE(WaitUntil([&] { return Shown(uid) == "a.mp4"; })) << Shown(uid);
    Convert();
    EXPECT_EQ(Outputs().join(", ").toStdString(), "a.mp4");
    EXPECT_EQ(ItemNamed("a.mp4").GetStatus(), ITranscoderDataItemInfo::STATUS_FINISHED);
    EXPECT_NEAR(Probe(old.toStdString()).duration, 2.0, 0.15) << "the old file is replaced";
    EXPECT_EQ(Shown(uid), "a.mp4");
}

// Overwriting on never replaces an input, nor another row's output of the same run, and a
// conversion that fails leaves the old file as it was.
TEST_F(ConversionRoad, OverwriteNeverReplacesAnInputOrAnotherRowsOutputAndAFailureKeepsTheOldFile)
{
    Store()->SetBool(Settings::overWriteExistingFiles, true);
    ASSERT_TRUE(QDir(in.path()).mkdir("other"));
    const QString input = Clip("a.mp4", 1.0), twin = Clip("other/a.mp4", 2.0), gone = Clip("gone.mp4", 1.0);
    Add({input, twin, gone});
    Choose("mp4");
    const std::string first = ItemNamed("a.mp4").GetUid(), gonesUid = ItemNamed("gone.mp4").GetUid();
    std::string second;
    for (const std::string& uid : g_transcoder->GetModel().GetItemUids())
        if (g_transcoder->GetModel().GetItem(uid).GetSourcePath().ToQString() == twin)
            second = uid;
    ASSERT_FALSE(second.empty());
    const QByteArray inputBytes = Read(input);
    Write(QDir(out.path()).filePath("a.mp4"), "old a");
    Write(QDir(out.path()).filePath("a(1).mp4"), "old a(1)");
    Write(QDir(out.path()).filePath("gone.mp4"), "old gone");
    // This input fails as it converts: it is gone by then.
    ASSERT_TRUE(QFile::remove(gone));

    Convert();
    // One of the two rows of the name replaces the old file, the other takes a free name (the
    // existing a(1).mp4 is no output of the run and stays too).
    EXPECT_EQ(Outputs().join(", ").toStdString(), "a(1).mp4, a(2).mp4, a.mp4, gone.mp4");
    EXPECT_EQ(Read(QDir(out.path()).filePath("a(1).mp4")), "old a(1)");
    const std::string firstName = Shown(first), secondName = Shown(second);
    EXPECT_EQ(std::set<std::string>({firstName, secondName}), std::set<std::string>({"a.mp4", "a(2).mp4"}));
    EXPECT_NEAR(Probe(QDir(out.path()).filePath(QString::fromStdString(firstName)).toStdString()).duration, 1.0, 0.15);
    EXPECT_NEAR(Probe(QDir(out.path()).filePath(QString::fromStdString(secondName)).toStdString()).duration, 2.0, 0.15);
    EXPECT_EQ(g_transcoder->GetModel().GetItem(gonesUid).GetStatus(), ITranscoderDataItemInfo::STATUS_FAILED);
    EXPECT_EQ(Read(QDir(out.path()).filePath("gone.mp4")), "old gone");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).size(), 4)
        << "no temporary file is left";

    // Into the first input's own folder, the same name and container, for both rows: neither
    // replaces the input (the twin's wanted name is that input's), each takes a free name.
    g_transcoder->GetModel().SelectAllItems(false);
    conversion->GetDestinationMediator()->SetDestinationDirectory(in.path());
    for (const std::string& uid : {first, second}) {
        g_transcoder->GetModel().SelectItem(uid, true);
        g_transcoder->GetModel().SetDestinationFileNameForItem(uid, "a");
    }
    EXPECT_EQ(g_transcoder->GetModel().GetItem(second).GetDestinationFilePath().ToQString(), input);
    Convert();
    EXPECT_EQ(Read(input), inputBytes) << "the input keeps its bytes";
    EXPECT_EQ(QDir(in.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(", ").toStdString(),
              "a(1).mp4, a(2).mp4, a.mp4");
    EXPECT_EQ(std::set<std::string>({Shown(first), Shown(second)}), std::set<std::string>({"a(1).mp4", "a(2).mp4"}));
    EXPECT_NEAR(Probe(in.filePath(QString::fromStdString(Shown(first))).toStdString()).duration, 1.0, 0.15);
    EXPECT_NEAR(Probe(in.filePath(QString::fromStdString(Shown(second))).toStdString()).duration, 2.0, 0.15);
}

int main(int argc, char** argv)
{
    Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    g_transcoder = std::make_shared<Transcoder>();
    g_transcoder->SetWorkerProgram(REELSMITH_CONVERT_PATH);
    int result = 0;
    {
        ConverterApplication app(argc, argv, g_transcoder);
        app.SetSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithTest", "Brenic", false));
        app.SetProductSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithTestProduct", "Brenic", false));
        result = RUN_ALL_TESTS();
    }
    g_transcoder.reset();
    return result;
}
