// The main window's conversion controls: the window's states for the engine's status bits, the
// Convert, Stop, Pause and Resume commands with their questions, progress, remaining time, the
// tray's progress picture, the end of a run, the join option, the upload menu and the row popups'
// placement. Runs on the program's own application object (it keeps the after-conversion mode).
#include "Application/ConverterApplication.h"
#include "MainWindow/MainForm.h"
#include "MainWindow/TrayProgressPicture.h"
#include "MainWindowFixtures.h"
#include "List/DragDropListView.h"
#include "Presets/OutputPathEditor.h"
#include "Presets/OutputSizeSlider.h"
#include "Presets/PresetsWidget.h"
#include "TestEnvironment.h"
#include "app/List/RowFixtures.h"
#include "engine/EngineSettings.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/ConfirmationAlertBox.h"
#include "framework/SettingsManager.h"
#include "support/DarkTheme.h"

#include <QAction>
#include <QCheckBox>
#include <QLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

// A missing child is reported but does not stop the test, and the null pointer is returned, so the
// name has to be right wherever the result is used directly.
template <class T = QWidget>
T* Child(const QObject& form, const char* name)
{
    T* child = form.findChild<T*>(name);
    EXPECT_TRUE(child) << name;
    return child;
}

// The menus' actions, made here where the menus have not built them.
QAction* Action(MainForm& form, const char* name)
{
    QAction* action = form.findChild<QAction*>(name);
    if (!action) {
        action = new QAction(&form);
        // The object name lets later lookups find this same action instead of making another, and
        // the window owns it as its parent.
        action->setObjectName(name);
    }
    return action;
}

// isHidden looks at the widget's own flag. isVisible would be false for every child here, because
// the window itself is not shown in most of these tests.
bool Shown(const QWidget* widget)
{
    return !widget->isHidden();
}

// Answers every alert box and counts them.
class Answers {
public:
    // The provider captures this object, so it works only while the object lives. A newer instance
    // takes the boxes over from an older one.
    explicit Answers(QMessageBox::StandardButton answer, bool check = false)
    {
        App::AlertBox::SetAnswerProvider([this, answer, check](App::AlertBox& box) {
            m_texts << box.text();
            // The button's text is kept so that a test can check how the "yes to all" choice is
            // worded.
            if (QAbstractButton* all = box.button(QMessageBox::YesToAll))
                m_yesToAll = all->text();
            if (auto* confirmation = qobject_cast<App::ConfirmationAlertBox*>(&box)) {
                m_names << confirmation->objectName();
                // Sets the "don't show again" box before the answer is returned, as a user would
                // tick it before pressing a button.
                confirmation->SetChecked(check);
            }
            return answer;
        });
    }
    // Removes the provider altogether and does not bring back an earlier one. Tests use blocks to
    // end one set of answers before the next.
    ~Answers() { App::AlertBox::SetAnswerProvider(nullptr); }
    int Count() const { return m_texts.size(); }
    QStringList m_texts;
    QStringList m_names;
    QString m_yesToAll;
};

ConverterApplication& Program()
{
    return *ConverterApplication::Instance();
}

class ConvertControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mode and the two settings live in the application and not in the window, so a test
        // that changes them would affect the next one if they were not set back here.
        Program().SetCurrentWhenCompleteMode(WHEN_COMPLETE_DO_NOTHING);
        Program().GetSettingsManager()->SetBool(Settings::confirmTrancodingCancel, true);
        // NoButton stands for no remembered answer, so the question before converting is asked
        // again.
        Program().GetSettingsManager()->SetInt("dont_ask_for_inavailable_export", int(QMessageBox::NoButton));
        // Made before any status arrives, so that the window finds these actions by name and
        // switches them.
        for (const char* name : {"actionConvert", "actionStop", "actionPause", "actionWatch_Folder", "actionRemove",
                                 "actionRemove_All"})
            Action(m_form, name);
    }
    MainForm m_form;
};

} // namespace

TEST_F(ConvertControls, StatusBitsSwitchTheWindowBetweenIdleAndRunning)
{
    struct Case {
        uint bits;
        bool items, running, start, pause, busy;
    };
    // The rows show the bits one by one. 0x01 means there are items, 0x04 allows a start, 0x10
    // means running, 0x20 forbids the pause and 0x02 shows the busy cursor. So 0x05 enables
    // Convert, 0x15 adds running and turns Convert off but Pause on, and 0x35 is the same run
    // without Pause.
    const Case cases[] = {
        {0x00, false, false, false, false, false}, {0x01, true, false, false, false, false},
        {0x05, true, false, true, false, false},   {0x15, true, true, false, true, false},
        {0x35, true, true, false, false, false},   {0x02, false, false, false, false, true},
        {0x07, true, false, true, false, true},    {0x1F, true, true, false, true, true},
    };
    QSignalSpy block(&m_form, &MainForm::BlockInterfaceSignal);
    // The conversion page comes with the first running status; the idle statuses before it build nothing.
    bool ranBefore = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        block.clear();
        m_form.OnTranscoderModelStatusChanged(c.bits);
        // Once built, the conversion page stays, so this flag never goes back to false even when a
        // later row is idle.
        ranBefore = ranBefore || c.running;
        EXPECT_EQ(m_form.findChild<QWidget*>("stopPage") != nullptr, ranBefore);
        EXPECT_EQ(Child<QStackedWidget>(m_form, "filePanel")->currentWidget(),
                  Child(m_form, c.items ? "nonemptyPage" : "emptyPage"));
        EXPECT_EQ(Child<QStackedWidget>(m_form, "bottomPanel")->currentWidget(),
                  Child(m_form, c.running ? "stopPage" : "startPage"));
        EXPECT_EQ(Child(m_form, "start")->isEnabled(), c.start);
        EXPECT_EQ(Action(m_form, "actionConvert")->isEnabled(), c.start);
        // The Stop button lives on the conversion page, so looking it up earlier would fail.
        if (ranBefore) {
            EXPECT_EQ(Child(m_form, "stop")->isEnabled(), c.running);
        }
        EXPECT_EQ(Action(m_form, "actionStop")->isEnabled(), c.running);
        EXPECT_EQ(Action(m_form, "actionPause")->isEnabled(), c.pause);
        // The start page is disabled during a run as well as hidden, and the list is locked
        // through its viewport rather than as a whole.
        for (const char* name : {"presetsPanel", "startPage", "addMediaButton", "settingsButton", "watchFolderButton",
                                 "minimizePanelButton"})
            EXPECT_EQ(Child(m_form, name)->isEnabled(), !c.running) << name;
        EXPECT_EQ(m_form.GetListView()->viewport()->isEnabled(), !c.running);
        EXPECT_EQ(Action(m_form, "actionWatch_Folder")->isEnabled(), !c.running);
        EXPECT_EQ(Action(m_form, "actionRemove_All")->isEnabled(), !c.running);
        // Each status gives exactly one block signal, also when the running state has not changed
        // since the one before.
        ASSERT_EQ(block.count(), 1);
        EXPECT_EQ(block.at(0).at(0).toBool(), c.running);
        EXPECT_EQ(m_form.cursor().shape(), c.busy ? Qt::BusyCursor : Qt::ArrowCursor);
    }
}

TEST(ConvertControlsLook, TheWindowKeepsItsLayoutWhenTheConversionPageComes)
{
    // In the program's theme, as the program draws it.
    Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());
    MainForm form;
    form.show();
    QApplication::processEvents();
    // Layout changes are normally applied later from the event loop. Activating the layout settles
    // the positions now, so that the two measurements can be compared.
    form.centralWidget()->layout()->activate();
    auto* bottom = Child<QStackedWidget>(form, "bottomPanel");
    QWidget* files = Child(form, "filePanel");
    const QRect bottomPlace = bottom->geometry();
    const QRect filesPlace = files->geometry();
    form.OnTranscoderModelStatusChanged(0x15);
    QApplication::processEvents();
    form.centralWidget()->layout()->activate();
    ASSERT_EQ(bottom->currentWidget(), Child(form, "stopPage"));
    // A stacked widget asks for room for its largest page, so a conversion page that is taller
    // than the start page would push the file list up.
    EXPECT_EQ(bottom->geometry(), bottomPlace);
    EXPECT_EQ(files->geometry(), filesPlace);
}

TEST_F(ConvertControls, RunningClearsTheSelectionAndRemoveFollowsIt)
{
    QStandardItemModel rows(3, 1);
    // The model is a local object while the window is a fixture member that outlives it, so the
    // view is given no model at the end of the test.
    m_form.GetListView()->setModel(&rows);
    QItemSelectionModel* selection = m_form.GetListView()->selectionModel();
    selection->select(rows.index(1, 0), QItemSelectionModel::Select);
    m_form.OnTranscoderModelStatusChanged(0x05);
    EXPECT_TRUE(Action(m_form, "actionRemove")->isEnabled());
    // A run drops the selection and does not bring it back, so Remove stays off in the idle status
    // that follows.
    m_form.OnTranscoderModelStatusChanged(0x15);
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_FALSE(Action(m_form, "actionRemove")->isEnabled());
    m_form.OnTranscoderModelStatusChanged(0x05);
    EXPECT_FALSE(Action(m_form, "actionRemove")->isEnabled()) << "nothing is selected any more";
    m_form.GetListView()->setModel(nullptr);
}

TEST_F(ConvertControls, ConvertStartsWithTheProgressingLook)
{
    // Pausing and then stopping leaves the buttons disabled with a wait cursor and the paused
    // label showing. The start below has to undo all of that, as a second run begins on the same
    // widgets.
    m_form.OnConvertPauseClicked();
    {
        Answers answers(QMessageBox::Yes);
        m_form.OnConvertStopClicked();
    }
    QSignalSpy started(&m_form, &MainForm::ConvertStartClicked);
    // Puts 40 percent on the bar first, so the zero expected after the start comes from a reset
    // and not from an untouched bar.
    m_form.OnTotalProgressChanged(Progress{40, 0, 5000000, 1.0});
    m_form.OnConvertStartClicked();
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(Shown(Child(m_form, "pause")));
    EXPECT_FALSE(Shown(Child(m_form, "resume")));
    EXPECT_TRUE(Shown(Child(m_form, "progressLabel")));
    EXPECT_FALSE(Shown(Child(m_form, "pausedLabel")));
    for (const char* name : {"stop", "pause", "resume"}) {
        EXPECT_TRUE(Child(m_form, name)->isEnabled()) << name;
        EXPECT_EQ(Child(m_form, name)->cursor().shape(), Qt::ArrowCursor) << name;
    }
    EXPECT_EQ(Child<QProgressBar>(m_form, "progressBar")->value(), 0);
    EXPECT_EQ(Child<QLabel>(m_form, "totalProgressLabel")->text(), "0%");
    EXPECT_FALSE(Shown(Child(m_form, "remainingTimeLabel")));
    EXPECT_FALSE(Shown(Child(m_form, "remainingTimeTextLabel")));
}

TEST_F(ConvertControls, PauseAndResumeTakeTurns)
{
    QSignalSpy paused(&m_form, &MainForm::ConvertPauseClicked);
    QSignalSpy resumed(&m_form, &MainForm::ConvertResumeClicked);
    m_form.OnConvertStartClicked();
    // Two pairs swap together here, the Pause and Resume buttons and the progress and paused
    // labels, with one of each pair showing at a time.
    m_form.OnConvertPauseClicked();
    EXPECT_EQ(paused.count(), 1);
    EXPECT_FALSE(Shown(Child(m_form, "pause")));
    EXPECT_TRUE(Shown(Child(m_form, "resume")));
    EXPECT_FALSE(Shown(Child(m_form, "progressLabel")));
    EXPECT_TRUE(Shown(Child(m_form, "pausedLabel")));
    m_form.OnConvertResumeClicked();
    EXPECT_EQ(resumed.count(), 1);
    EXPECT_TRUE(Shown(Child(m_form, "pause")));
    EXPECT_FALSE(Shown(Child(m_form, "resume")));
    EXPECT_TRUE(Shown(Child(m_form, "progressLabel")));
    EXPECT_FALSE(Shown(Child(m_form, "pausedLabel")));
}

TEST_F(ConvertControls, UploadQuestionOnlyWhenUploadingBeforeAShutDown)
{
    QWidget exporter;
    QWidget inner(&exporter);
    // The check box sits two levels below the installed widget, so the window has to search all
    // descendants for it and not just direct children.
    auto* upload = new QCheckBox("Upload", &inner);
    m_form.InstallExportWidgets({&exporter});
    QMenu* menu = Child<QPushButton>(m_form, "uploadToButton")->menu();
    ASSERT_EQ(menu, Child<QMenu>(m_form, "m_uploadToMenu"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_TRUE(qobject_cast<QWidgetAction*>(menu->actions().at(0)));
    // A module whose widget is the check box itself.
    QCheckBox bare("Add to media library");

    struct Case {
        bool checked;
        WhenCompleteMode mode;
        QMessageBox::StandardButton answer;
        int questions, starts;
    };
    // The question needs both a ticked upload and a mode that ends the session. Uploading with
    // nothing to do afterwards, or shutting down without an upload, starts at once. When the
    // question is asked, Cancel gives no start and Ok gives one.
    const Case cases[] = {
        {true, WHEN_COMPLETE_DO_NOTHING, QMessageBox::Cancel, 0, 1},
        {false, WHEN_COMPLETE_SHUT_DOWN, QMessageBox::Cancel, 0, 1},
        {true, WHEN_COMPLETE_SHUT_DOWN, QMessageBox::Cancel, 1, 0},
        {true, WHEN_COMPLETE_HIBERNATE, QMessageBox::Cancel, 1, 0},
        {true, WHEN_COMPLETE_HIBERNATE, QMessageBox::Ok, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        upload->setChecked(c.checked);
        Program().SetCurrentWhenCompleteMode(c.mode);
        // Brings the window back to idle with Convert enabled, since the case before may have left
        // it on the conversion page.
        m_form.OnTranscoderModelStatusChanged(0x05);
        Answers answers(c.answer);
        QSignalSpy started(&m_form, &MainForm::ConvertStartClicked);
        m_form.OnConvertStartClicked();
        EXPECT_EQ(answers.Count(), c.questions);
        EXPECT_EQ(started.count(), c.starts);
        if (c.questions) {
            EXPECT_EQ(answers.m_names, QStringList{"confirmDialogBeforeConvert"});
        }
        // After a refusal the window must still be on the start page, ready for another try.
        if (!c.starts) {
            EXPECT_EQ(Child<QStackedWidget>(m_form, "bottomPanel")->currentWidget(), Child(m_form, "startPage"));
            EXPECT_TRUE(Child(m_form, "start")->isEnabled());
        }
    }
    // "Don't show again" with Ok: the next Convert asks nothing.
    {
        Answers answers(QMessageBox::Ok, true);
        m_form.OnConvertStartClicked();
        EXPECT_EQ(answers.Count(), 1);
    }
    // This answer would prevent the start if the question came, so one start with no box shown
    // proves that the remembered Ok was used.
    Answers answers(QMessageBox::Cancel);
    QSignalSpy started(&m_form, &MainForm::ConvertStartClicked);
    m_form.OnConvertStartClicked();
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(started.count(), 1);

    // Installing again leaves the modules their widgets.
    m_form.InstallExportWidgets({&bare});
    EXPECT_EQ(menu->actions().size(), 1);
    // Forgets the remembered answer, or the question for the new widget would not come.
    Program().GetSettingsManager()->SetInt("dont_ask_for_inavailable_export", int(QMessageBox::NoButton));
    bare.setChecked(true);
    // From here on the boxes go to this object, so its count starts at zero apart from the one
    // above.
    Answers again(QMessageBox::Cancel);
    m_form.OnConvertStartClicked();
    EXPECT_EQ(again.Count(), 1);
    // The widgets are local objects and end before the window does, so they are taken out of the
    // menu first.
    m_form.InstallExportWidgets({});
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST_F(ConvertControls, StopAsksUntilAlwaysYes)
{
    m_form.OnConvertStartClicked();
    QSignalSpy stopped(&m_form, &MainForm::ConvertStopClicked);
    {
        // No leaves everything as it was: no signal is sent and the buttons stay usable.
        Answers answers(QMessageBox::No);
        m_form.OnConvertStopClicked();
        EXPECT_EQ(answers.m_texts, QStringList{"Are you sure you want to cancel conversion?"});
        EXPECT_EQ(answers.m_yesToAll, "&Always Yes");
        EXPECT_EQ(stopped.count(), 0);
        for (const char* name : {"stop", "pause", "resume"})
            EXPECT_TRUE(Child(m_form, name)->isEnabled()) << name;
    }
    {
        Answers answers(QMessageBox::Yes);
        m_form.OnConvertStopClicked();
        EXPECT_EQ(stopped.count(), 1);
        // The run ends only when the engine has stopped, so until then the buttons are locked and
        // show the wait cursor, which keeps a second command from being given.
        for (const char* name : {"stop", "pause", "resume"}) {
            EXPECT_FALSE(Child(m_form, name)->isEnabled()) << name;
            EXPECT_EQ(Child(m_form, name)->cursor().shape(), Qt::WaitCursor) << name;
        }
        // The default is the opposite of the expected value, so a missing setting fails the check.
        // The same holds for the read after "Always Yes" below.
        EXPECT_TRUE(Program().GetSettingsManager()->GetBool(Settings::confirmTrancodingCancel, false));
    }
    {
        Answers answers(QMessageBox::YesToAll);
        m_form.OnConvertStopClicked();
        EXPECT_EQ(stopped.count(), 2);
        EXPECT_FALSE(Program().GetSettingsManager()->GetBool(Settings::confirmTrancodingCancel, true));
    }
    // With the question switched off this No is never asked for, and the third stop goes through.
    Answers answers(QMessageBox::No);
    m_form.OnConvertStopClicked();
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(stopped.count(), 3);
}

TEST_F(ConvertControls, ProgressAndRemainingTime)
{
    m_form.OnConvertStartClicked();
    m_form.UpdateRemainingTime();  // -1 before the first report
    EXPECT_FALSE(Shown(Child(m_form, "remainingTimeLabel")));

    // The remaining time is in microseconds: 3725 seconds are one hour, two minutes and five
    // seconds, shown as 01:02:05.
    m_form.OnTotalProgressChanged(Progress{50, 0, 3725LL * 1000000, 1.0});
    EXPECT_EQ(Child<QProgressBar>(m_form, "progressBar")->value(), 50);
    EXPECT_EQ(Child<QLabel>(m_form, "totalProgressLabel")->text(), "50%");
    EXPECT_EQ(Child(m_form, "progressBar")->toolTip(), "50%");
    // The label follows the timer, not the report.
    EXPECT_FALSE(Shown(Child(m_form, "remainingTimeLabel")));
    m_form.UpdateRemainingTime();
    EXPECT_TRUE(Shown(Child(m_form, "remainingTimeLabel")));
    EXPECT_TRUE(Shown(Child(m_form, "remainingTimeTextLabel")));
    EXPECT_EQ(Child<QLabel>(m_form, "remainingTimeLabel")->text(), "01:02:05");

    // Anything below one full second hides both labels: 0, 999999 microseconds, which would read
    // 00:00:00, and -1 for an unknown time. The labels were visible before the loop, so hiding is
    // really tested.
    for (avTime remaining : {avTime(0), avTime(999999), avTime(-1)}) {
        m_form.OnTotalProgressChanged(Progress{60, 0, remaining, 1.0});
        m_form.UpdateRemainingTime();
        EXPECT_FALSE(Shown(Child(m_form, "remainingTimeLabel"))) << remaining;
        EXPECT_FALSE(Shown(Child(m_form, "remainingTimeTextLabel"))) << remaining;
    }
}

TEST(TrayProgressPicture, BarRisesWithThePercent)
{
    struct Case {
        int percent;
        QRectF bar;
    };
    // The bar takes the middle 40 percent of the width: for 32 pixels it starts at 9.6 and is 12.8
    // wide. Its top is the height less the whole pixels of the percentage: at 99 percent 31.68
    // becomes 31, so the top is 1. The height is one pixel more than the filled part, which is why
    // 0 percent still gives a bar of height 1 that lies below the picture.
    const Case cases[] = {
        {50, QRectF(9.6, 16, 12.8, 17)},
        {99, QRectF(9.6, 1, 12.8, 32)},
        {0, QRectF(9.6, 32, 12.8, 1)},  // just below the picture
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayProgressBar(QSize(32, 32), c.percent), c.bar) << c.percent;

    QPixmap icon(32, 32);
    icon.fill(Qt::blue);
    // At 100 percent the icon comes back without a bar, as the run is over.
    EXPECT_EQ(DrawTrayProgress(icon, 100).toImage(), icon.toImage());
    EXPECT_EQ(DrawTrayProgress(icon, 0).toImage(), icon.toImage()) << "the bar lies outside the picture";
    const QImage half = DrawTrayProgress(icon, 50).toImage();
    // The three points lie inside the bar, above its top at 16, and to the left of its edge at
    // 9.6. Only the first one may change colour.
    EXPECT_EQ(half.pixelColor(16, 24), QColor("#FFFF7F"));
    EXPECT_EQ(half.pixelColor(16, 8), QColor(Qt::blue));
    EXPECT_EQ(half.pixelColor(2, 24), QColor(Qt::blue));
}

TEST_F(ConvertControls, JoinBoxFollowsWhetherJoiningIsPossible)
{
    auto* join = Child<QCheckBox>(m_form, "joinCheckBox");
    QSignalSpy toggled(&m_form, &MainForm::JoinToggled);
    m_form.OnUpdateJoinState(true);
    EXPECT_TRUE(join->isEnabled());
    EXPECT_FALSE(join->isChecked());
    join->setChecked(true);
    // Drops the signal caused by ticking the box above, so that the count below belongs to the
    // state change alone.
    toggled.clear();
    // The box is unticked through its normal signal, so listeners learn that joining is off. Just
    // disabling it would leave them with the old choice.
    m_form.OnUpdateJoinState(false);
    EXPECT_FALSE(join->isChecked());
    EXPECT_FALSE(join->isEnabled());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    m_form.OnUpdateJoinState(true);
    EXPECT_FALSE(join->isChecked()) << "a possible join never checks the box";
}

TEST_F(ConvertControls, EndOfRunShowsAHiddenWindow)
{
    QSignalSpy restored(&m_form, &MainForm::RestoredFromTray);
    ASSERT_FALSE(m_form.isVisible());
    m_form.OnAllTranscodingCompleted(true, {});
    // The hidden window comes back by itself at the end of a run, and the first argument decides
    // how: true minimised, false in its normal state so that the failure is seen.
    EXPECT_TRUE(m_form.isVisible());
    EXPECT_TRUE(m_form.isMinimized()) << "a successful run with no tray icon shows the window minimised";
    EXPECT_EQ(restored.count(), 1);

    m_form.hide();
    m_form.OnAllTranscodingCompleted(false, {});
    EXPECT_TRUE(m_form.isVisible());
    EXPECT_FALSE(m_form.isMinimized()) << "a failed run shows the window normally";
    EXPECT_EQ(restored.count(), 2);

    // The window is still visible from the failed run, so nothing is restored and the count stays
    // at 2.
    m_form.OnAllTranscodingCompleted(true, {});
    EXPECT_EQ(restored.count(), 2) << "a visible window is left as it is";
}

TEST_F(ConvertControls, EffectListRequestSelectsTheRow)
{
    QStandardItemModel rows(3, 1);
    m_form.GetListView()->setModel(&rows);
    QSignalSpy requested(&m_form, &MainForm::WidgetModelItemEffectListRequested);
    // Row 0 is selected first, so the check shows that the request replaces the selection and does
    // not add row 2 to it.
    m_form.GetListView()->selectionModel()->select(rows.index(0, 0), QItemSelectionModel::Select);
    m_form.OnEffectListRequested("item-2", QPersistentModelIndex(rows.index(2, 0)));
    EXPECT_EQ(m_form.GetListView()->selectionModel()->selectedIndexes(), QModelIndexList{rows.index(2, 0)});
    EXPECT_EQ(m_form.GetListView()->currentIndex(), rows.index(2, 0));
    ASSERT_EQ(requested.count(), 1);
    // The item's id is passed on unchanged, after the row was selected and made current.
    EXPECT_EQ(requested.at(0).at(0).value<std::string>(), "item-2");
    m_form.GetListView()->setModel(nullptr);
}

namespace {

// A window initialised on a real engine holding one analysed clip.
class ConvertControlsWithEngine : public RowFixtures::ModelFixture {
protected:
    void SetUp() override
    {
        RowFixtures::ModelFixture::SetUp();
        // A skip or a failed assertion in the base only leaves the base's own SetUp, so it has to
        // be checked here before the clips are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_transcoder = std::make_shared<Transcoder>();
        TranscoderModel& model = m_transcoder->GetModel();
        model.SetDestinationDirectoryPath(s_clips->Path("out"));
        model.AddItem(s_clips->Path("clip.mp4"), model.GetDestinationDirectoryPath(), "",
                      RowFixtures::CataloguePreset("mp4"));
        // Analysis runs in the background, and the tests need the clip's details to be ready when
        // they ask for a popup.
        model.WaitForAnalysis();
        m_uid = model.GetItemUids().front();
        m_form = std::make_unique<MainForm>();
        m_form->resize(900, 600);
        m_form->Initialize(m_transcoder, RowFixtures::Catalogue());
        m_form->show();
        m_requester = new QWidget(m_form->GetListView());
        // A fixed place and size for the widget that asks for popups, so that the expected popup
        // position can be worked out from it.
        m_requester->setGeometry(200, 40, 30, 20);
        m_requester->show();
    }
    void TearDown() override
    {
        // The window goes before the engine it was initialised with, and the base fixture's share
        // is cleaned up last.
        m_form.reset();
        m_transcoder.reset();
        RowFixtures::ModelFixture::TearDown();
    }
    // Gives the requester's bottom right corner on the screen. With its size of 30 by 20 this is
    // the local point (30, 20).
    QPoint Anchor() const
    {
        return m_requester->mapToGlobal(QPoint(m_requester->width(), m_requester->height()));
    }

    std::shared_ptr<Transcoder> m_transcoder;
    std::unique_ptr<MainForm> m_form;
    std::string m_uid;
    QWidget* m_requester = nullptr;
};

} // namespace

TEST_F(ConvertControlsWithEngine, InitializeAppliesTheModelsStatusAndThePopupsComeAtTheirFirstRequest)
{
    // The engine already held a clip when the window was initialised, so the window has to read
    // the current status itself instead of waiting for the next change.
    EXPECT_EQ(Child<QStackedWidget>(*m_form, "filePanel")->currentWidget(), Child(*m_form, "nonemptyPage"));
    EXPECT_TRUE(Child(*m_form, "start")->isEnabled());
    EXPECT_EQ(m_form->GetListView()->selectionBehavior(), QAbstractItemView::SelectRows);
    // Not built with the window: the window's start does not pay for them.
    EXPECT_EQ(m_form->findChild<OutputSizeSlider*>(), nullptr);
    EXPECT_EQ(m_form->findChild<OutputPathEditor*>(), nullptr);

    QSignalSpy built(m_form.get(), &MainForm::PopupBuilt);
    m_form->OnOutputSizeSliderRequested(m_uid, m_requester);
    m_form->OnOutputPathEditorRequested(m_uid, m_requester);
    auto* size = m_form->findChild<OutputSizeSlider*>();
    auto* name = m_form->findChild<OutputPathEditor*>();
    ASSERT_TRUE(size && name);
    // Qt::Popup is made of several bits, so the masked flags are compared with the whole value. A
    // test for non-zero would also accept an ordinary window.
    EXPECT_EQ(size->windowFlags() & Qt::Popup, Qt::Popup);
    EXPECT_EQ(name->windowFlags() & Qt::Popup, Qt::Popup);
    // One signal for each popup, in the order of the requests, carrying the new widget so that
    // others can connect to it.
    ASSERT_EQ(built.count(), 2);
    EXPECT_EQ(built.at(0).at(0).value<QWidget*>(), size);
    EXPECT_EQ(built.at(1).at(0).value<QWidget*>(), name);
    EXPECT_TRUE(name->isVisible());

    // Built once: later requests reuse them.
    name->hide();
    // The second request shows the same editor again, and neither the signal count nor the number
    // of editors grows.
    m_form->OnOutputPathEditorRequested(m_uid, m_requester);
    EXPECT_EQ(built.count(), 2);
    EXPECT_EQ(m_form->findChildren<OutputPathEditor*>().size(), 1);
    EXPECT_TRUE(name->isVisible());
}

TEST_F(ConvertControlsWithEngine, PopupsHangBelowTheirRequester)
{
    // An empty id returns before the popup is built, so not even a hidden one exists afterwards.
    m_form->OnOutputSizeSliderRequested("", m_requester);
    EXPECT_EQ(m_form->findChild<OutputSizeSlider*>(), nullptr) << "nothing asked for, nothing shown";
    m_form->OnOutputSizeSliderRequested(m_uid, m_requester);
    auto* size = m_form->findChild<OutputSizeSlider*>();
    ASSERT_TRUE(size);
    ASSERT_TRUE(size->isVisible());
    // The popup's right edge is lined up with the requester's right edge: for an anchor at x 500
    // and a width of 200 it starts at 300.
    EXPECT_EQ(size->pos(), QPoint(Anchor().x() - size->width(), Anchor().y()));
    size->hide();

    m_form->OnOutputPathEditorRequested(m_uid, m_requester);
    auto* name = m_form->findChild<OutputPathEditor*>();
    ASSERT_TRUE(name);
    ASSERT_TRUE(name->isVisible());
    EXPECT_EQ(name->pos(), QPoint(Anchor().x() - name->width(), Anchor().y()));
    name->hide();
    // The object name decides the placement. For this requester the popup is centred under the
    // anchor, so in the same example it would start at 400.
    m_requester->setObjectName("joinedOutputicon");
    m_form->OnOutputPathEditorRequested(m_uid, m_requester);
    EXPECT_EQ(name->pos(), QPoint(Anchor().x() - name->width() / 2, Anchor().y()));
    name->hide();

    // An item the engine does not hold shows neither popup.
    m_form->OnOutputPathEditorRequested("not-held", m_requester);
    EXPECT_FALSE(name->isVisible());
    m_form->OnOutputSizeSliderRequested("not-held", m_requester);
    EXPECT_FALSE(size->isVisible());
}

TEST_F(ConvertControlsWithEngine, OutputFolderChangeReachesTheEngine)
{
    const QString folder = QString::fromStdString(s_clips->Path("elsewhere").utf8string());
    // The second argument says whether output goes beside the source. It is switched separately
    // from the folder, so both are checked.
    m_form->OnDestinationDirectoryChanged(folder, false);
    EXPECT_EQ(m_transcoder->GetModel().GetDestinationDirectoryPath().ToQString(), folder);
    EXPECT_FALSE(m_transcoder->GetModel().IsDestinationTheSameAsSource());
    m_form->OnDestinationDirectoryChanged(folder, true);
    EXPECT_TRUE(m_transcoder->GetModel().IsDestinationTheSameAsSource());
}

int main(int argc, char** argv)
{
    Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    // The window's tests need this application class and not just its base, since Program() uses
    // its instance for the mode after conversion.
    ConverterApplication app(argc, argv, nullptr);
    // The settings manager has to be in place before the tests run, because the fixture's SetUp
    // writes to it.
    app.SetSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithTest", "Brenic", false));
    return RUN_ALL_TESTS();
}

TEST(ConvertControlsLook, TheJoinAndUploadBoxesShowTheirIndicatorsInTheDarkTheme)
{
    Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());
    MainForm form;
    form.show();
    // The indicator is measured from pixels, so the window must really be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* join = Child<QCheckBox>(form, "joinCheckBox");
    // The box has to be enabled for this part, as a disabled one is drawn dimmer and is held to a
    // lower limit further down.
    form.OnUpdateJoinState(true);
    for (bool on : {false, true}) {
        join->setChecked(on);
        EXPECT_GT(Brenic::Test::IndicatorContrast(*join), 90) << (on ? "ticked" : "not ticked");
    }
    // Unavailable (as in the first window, before any file): dimmer, yet still a box on the bar.
    form.OnUpdateJoinState(false);
    EXPECT_GT(Brenic::Test::IndicatorContrast(*join), 25) << "unavailable";

    // The media library's option, as its module gives it: the check box itself in the upload menu.
    QCheckBox library("Add to media library");
    form.InstallExportWidgets({&library});
    QMenu* menu = Child<QMenu>(form, "m_uploadToMenu");
    // popup returns at once, while exec would block the test until the menu was closed.
    menu->popup(form.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (bool on : {false, true}) {
        library.setChecked(on);
        EXPECT_GT(Brenic::Test::IndicatorContrast(library), 90) << (on ? "ticked" : "not ticked");
    }
    menu->hide();
    // The check box is a local object that ends before the window does, so the menu gives it back
    // first.
    form.InstallExportWidgets({});
}
