/*
 * Runs the preferences dialog: it loads stored options into the controls, follows the user's
 * changes in memory and writes the differences back on OK. UpdateSettings reads everything twice
 * over, into m_choices, which the slots then edit, and into m_loaded, which stays as the baseline.
 * Save compares the two and writes only what differs, so a load has to come before a save. The
 * acceleration boxes work differently: their state comes from the codec policies, and Save edits
 * those policies, stores them and hands them to the core. Nothing reaches a store or a policy
 * before OK, so Cancel needs no undoing.
 */
#include "Preferences/SettingsDialog.h"

#include "Application/ApplicationResources.h"
#include "Application/Constants.h"
#include "Application/ThemeScopes.h"
#include "Preferences/AccelerationHelper.h"
#include "core/CallStack.h"
#include "engine/EngineSettings.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/CodecPolicyController.h"
#include "framework/ICustomizationManager.h"
#include "framework/ILookAndFeelManager.h"
#include "framework/ISettingsManager.h"
#include "media/CoreManager.h"
#include "media/Localization.h"
#include "widgets/WidgetStyle.h"

#include "ui_SettingsAccelerationPage.h"
#include "ui_SettingsConvertPage.h"
#include "ui_SettingsDialog.h"
#include "ui_SettingsGeneralPage.h"

#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolTip>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/throw_exception.hpp>
#include <glog/logging.h>

namespace Brenic {

namespace AccelerationHelper = App::AccelerationHelper;

namespace {

using AccelerationHelper::AcceleratorType;
using Conf::IFormatCodecVideo;

// Four types but three boxes: the two NVIDIA types share one, and LoadAcceleration merges their
// answers.
const AcceleratorType kAcceleratorTypes[] = {IFormatCodecVideo::ACCELERATOR_NVIDIA,
                                             IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER,
                                             IFormatCodecVideo::ACCELERATOR_INTEL_HW,
                                             IFormatCodecVideo::ACCELERATOR_INTEL_SW};

// Writes a switch only when the user changed it, so that an untouched option keeps what the store
// holds (or its default, when the store holds nothing).
void WriteChanged(const std::shared_ptr<App::ISettingsManager>& store, const std::string& key, bool value, bool loaded)
{
    // Without a store the value is dropped silently, matching the load, which falls back to
    // defaults.
    if (store && value != loaded)
        store->SetBool(key, value);
}

} // namespace

// The order matters: the outer form creates the tabs that the three page forms fill, and the
// controls must exist before they are connected. With a filling other than Now, the controls hold
// no stored values until UpdateSettings is called.
SettingsDialog::SettingsDialog(QWidget* parent, Filling filling)
    : QDialog(parent),
      m_ui(std::make_unique<Ui_SettingsDialog>()),
      m_general(std::make_unique<Ui_SettingsGeneralPage>()),
      m_convert(std::make_unique<Ui_SettingsConvertPage>()),
      m_acceleration(std::make_unique<Ui_SettingsAccelerationPage>())
{
    // The theme draws the dialog's check boxes with pictures of the application's resources.
    InitializeApplicationResources();
    const Core::CoreManager& core = Core::CoreManager::Instance();
    // Fetched here and not again in UpdateSettings: LoadAcceleration reads the box states from
    // these two objects, and Save edits the same ones.
    m_encoderPolicy = core.GetEncoderPolicy();
    m_decoderPolicy = core.GetDecoderPolicy();

    m_ui->setupUi(this);
    m_general->setupUi(m_ui->generalTab);
    m_convert->setupUi(m_ui->convertTab);
    m_acceleration->setupUi(m_ui->accelerationTab);
    App::ApplyThemeScope(*this, ThemeScopes::Preferences);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Connected before the first load, because loading relies on slots too:
    // EnableParallelEncoding, for one, runs when the NVIDIA box gets its state.
    ConnectControls();
    if (filling == Filling::Now)
        UpdateSettings();
}

// Defined here, where the form classes are complete, as the unique_ptr members need in order to
// delete them.
SettingsDialog::~SettingsDialog() = default;

// Called once, from the constructor; a second call would connect every slot twice.
void SettingsDialog::ConnectControls()
{
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &SettingsDialog::OnOKButtonClicked);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    // The button for renaming has no entry: the overwrite button going off stores that choice. The
    // parallel box has none either, since Save reads it directly.
    const std::pair<QAbstractButton*, void (SettingsDialog::*)(bool)> values[] = {
        {m_convert->multicoreCheckBox, &SettingsDialog::OnMultiCoreSupportChanged},
        {m_convert->fileOverwriteRadioButton, &SettingsDialog::OnOverwriteChanged},
        {m_convert->openFolderCheckBox, &SettingsDialog::OnOpenFolderChanged},
        {m_convert->playSoundCheckBox, &SettingsDialog::OnPlaySoundChanged},
        {m_general->detectVolumeCheckBox, &SettingsDialog::OnDetectVolumeChanged},
        {m_acceleration->losslessConversionCheckBox, &SettingsDialog::OnLosslessConversionChanged},
        {m_convert->automaticDeinterlaceCheckbox, &SettingsDialog::OnAutoDeinterlaceChanged},
        {m_general->autoUpdateCheckBox, &SettingsDialog::OnAutoUpdateChanged},
        {m_general->statisticsCheckBox, &SettingsDialog::OnSendStatisticsChanged},
        {m_general->autoDetectCheckBox, &SettingsDialog::OnAutoDetectChanged},
        {m_general->watchFolderCheckBox, &SettingsDialog::OnWatchFolderChanged},
    };
    for (const auto& v : values)
        connect(v.first, &QAbstractButton::toggled, this, v.second);

    // A click on a box's label clicks the box (the multi-core label excepted).
    const std::pair<Gui::ExtendedLabel*, QCheckBox*> labels[] = {
        {m_general->autoUpdateLabel, m_general->autoUpdateCheckBox},
        {m_general->statisticsLabel, m_general->statisticsCheckBox},
        {m_general->detectVolumeLabel, m_general->detectVolumeCheckBox},
        {m_general->autoDetectLabel, m_general->autoDetectCheckBox},
        {m_general->softwareOpenglLabel, m_general->softwareOpenglCheckBox},
        {m_general->watchFolderLabel, m_general->watchFolderCheckBox},
        {m_convert->openFolderLabel, m_convert->openFolderCheckBox},
        {m_convert->playSoundLabel, m_convert->playSoundCheckBox},
        {m_convert->automaticDeinterlaceLabel, m_convert->automaticDeinterlaceCheckbox},
        {m_acceleration->losslessConversionLabel, m_acceleration->losslessConversionCheckBox},
        {m_acceleration->intelHWConversionLabel, m_acceleration->intelHWConversionCheckBox},
        {m_acceleration->intelSWConversionLabel, m_acceleration->intelSWConversionCheckBox},
        {m_acceleration->nvidiaConversionLabel, m_acceleration->nvidiaConversionCheckBox},
        {m_acceleration->parallelNvidiaLabel, m_acceleration->parallelNvidiaCheckBox},
    };
    // click acts like a press by the user and does nothing on a disabled box, so the label of an
    // unsupported accelerator cannot switch it on.
    for (const auto& l : labels)
        connect(l.first, &Gui::ExtendedLabel::clicked, l.second, &QAbstractButton::click);

    // A partially checked box counts as on for toggled, so a partly enabled NVIDIA type also
    // enables the parallel switch.
    connect(m_acceleration->nvidiaConversionCheckBox, &QAbstractButton::toggled, this,
            &SettingsDialog::EnableParallelEncoding);
    // stateChanged is needed because going from partially checked to checked emits no toggled. The
    // user's first click on a partial box moves it from 1 to 2, the slot ends the third state, and
    // later clicks go between 0 and 2. During a load the slot must hold back: ending the third
    // state on a partial box would make it read as checked at once.
    for (QCheckBox* box : {m_acceleration->nvidiaConversionCheckBox, m_acceleration->intelHWConversionCheckBox,
                           m_acceleration->intelSWConversionCheckBox}) {
        connect(box, &QCheckBox::stateChanged, this, [this, box] {
            // A load shows a partly enabled type as partially checked; only the user's click ends that.
            if (!m_loading)
                DisableTristateForCheckBox(box);
        });
    }
    // Shows the tool tip at once on a click, without the hover delay; showText expects global
    // coordinates.
    connect(m_general->lowVolumeInfo, &QPushButton::clicked, this, [this] {
        QToolTip::showText(m_general->lowVolumeInfo->mapToGlobal(QPoint(0, 0)), m_general->lowVolumeInfo->toolTip(),
                           m_general->lowVolumeInfo);
    });
}

// Null when no application object exists; callers then read defaults and write nothing.
std::shared_ptr<App::ISettingsManager> SettingsDialog::MainStore() const
{
    const App::Application* app = App::Application::Instance();
    return app ? app->GetSettingsManager() : nullptr;
}

// Holds the update switch, the statistics switch and the language; the other options live in the
// main store.
std::shared_ptr<App::ISettingsManager> SettingsDialog::ProductStore() const
{
    const App::Application* app = App::Application::Instance();
    return app ? app->GetProductSettingsManager() : nullptr;
}

// Loads or reloads the whole dialog. LoadChoices has to run first among the loaders, because it
// replaces m_choices and m_loaded as a whole: run later, it would wipe the locale set by
// FillLanguages and the parallel value set by LoadAcceleration. ShowChoices needs its result as
// well.
void SettingsDialog::UpdateSettings()
{
    // Keeps the state handlers of the acceleration boxes from ending the partial state while the
    // boxes are being filled.
    m_loading = true;
    m_ui->tabWidget->setCurrentWidget(m_ui->generalTab);
    // Stays false through the load, because ShowChoices sets the box to the value m_choices
    // already holds and OnWatchFolderChanged sees no difference.
    m_watchFolderChoiceChanged = false;

    // Options this platform does not offer.
    for (QWidget* w : std::initializer_list<QWidget*>{m_convert->label, m_convert->multicoreCheckBox, m_convert->multicoreLabel,
                                                      m_convert->deinterlaceFrame, m_convert->lineSecond,
                                                      m_general->softwareOpenglCheckBox, m_general->softwareOpenglLabel})
        w->hide();
    // setWindowFlags hides a window that is showing, so it is called only when the flags really
    // change.
    const Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;
    if (flags != windowFlags())
        setWindowFlags(flags);

    LoadChoices();
    FillLanguages();
    ShowChoices();
    LoadAcceleration();
    ShowLosslessLink();

    Util::ApplyWidgetStyle(m_ui->buttonBox->button(QDialogButtonBox::Ok), "styleHint", "activeButton");
    Util::ApplyWidgetStyle(m_ui->buttonBox->button(QDialogButtonBox::Cancel), "styleHint", "rejectButton");
    m_loading = false;

    // The size a previous showing fixed is released, so that rows shown or hidden now fit; the
    // dialog is never narrower than its texts, even where the screen is small.
    layout()->invalidate();
    // The width is at least 450: a layout minimum of 380x300 gives 450x300, and one of 520x300
    // gives 520x300. When the resize event arrives, resizeEvent fixes the new size again.
    setMinimumSize(QSize(450, 0).expandedTo(layout()->totalMinimumSize()));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
}

// Reads the stored options into one fresh set. The locale and the parallel switch are not read
// here; FillLanguages and LoadAcceleration add them to both copies afterwards.
void SettingsDialog::LoadChoices()
{
    const auto main = MainStore();
    const auto product = ProductStore();
    // A missing store reads as its defaults.
    const auto read = [](const std::shared_ptr<App::ISettingsManager>& store, const std::string& key, bool fallback) {
        return store ? store->GetBool(key, fallback) : fallback;
    };
    Choices c;
    c.multiCore = read(main, Settings::enableMultiCoreSupport, Settings::enableMultiCoreSupportDefault);
    c.overwrite = read(main, Settings::overWriteExistingFiles, Settings::overWriteExistingFilesDefault);
    c.openFolder = read(main, Settings::openFoldersAfterConversion, Settings::openFoldersAfterConversionDefault);
    c.detectVolume = read(main, Settings::detectLowVolume, Settings::detectLowVolumeDefault);
    c.playSound = read(main, Settings::playSoundAfterConversion, Settings::playSoundAfterConversionDefault);
    c.lossless = read(main, Settings::losslessConversion, Settings::losslessConversionDefault);
    c.autoDeinterlace = read(main, Settings::enableAutoDeinterlace, Settings::enableAutoDeinterlaceDefault);
    c.autoDetect = read(main, Settings::deviceAutoDetect, Settings::deviceAutoDetectDefault);
    c.autoUpdate = read(product, App::ISettingsManager::KEY_AUTOUPDATE, App::ISettingsManager::DEFAULT_AUTOUPDATE);
    c.sendStatistics = read(product, App::ISettingsManager::KEY_STATISTICS, App::ISettingsManager::DEFAULT_STATISTICS);
    c.deinterlaceMethod = main ? main->GetString(Settings::deinterlaceMethod, Settings::deinterlaceMethodDefault)
                               : Settings::deinterlaceMethodDefault;
    const int closeAction =
        main ? main->GetInt(Settings::selectedCloseAction, Settings::selectedCloseActionDefault)
             : Settings::selectedCloseActionDefault;
    // Only 0 ticks the box; a stored 1 or any other number shows it unticked. Save writes 0 for
    // ticked and 1 for unticked.
    c.minimizeToWatchFolder = closeAction == 0;
    // An empty or missing folder hides the row in ShowChoices and keeps Save from writing the
    // close action.
    m_watchFolderConfigured = main && !main->GetString(Settings::watchFolderDirectory, std::string()).empty();
    // Both copies start equal, so an OK without changes finds no switch to write.
    m_choices = c;
    m_loaded = c;
}

// Each entry shows the translated name and carries the locale code as its data; Save reads the
// code back from there.
void SettingsDialog::FillLanguages()
{
    QComboBox* combo = m_general->languageComboBox;
    combo->clear();
    const App::Application* app = App::Application::Instance();
    const auto lookAndFeel = app ? app->GetLookAndFeel() : nullptr;
    if (lookAndFeel) {
        const Core::DomainLocalizationManager& names =
            Core::GetLocalizationManagerForDomain(Core::CoreManager::MESSAGE_DOMAIN);
        for (const std::string& code : lookAndFeel->GetLocales())
            combo->addItem(QString::fromUtf8(names.Translate(code).c_str()), QString::fromUtf8(code.c_str()));
        // findData gives -1 when the current locale is not in the list, and the box then shows no
        // selection.
        combo->setCurrentIndex(combo->findData(QString::fromUtf8(lookAndFeel->GetCurrentLocale().c_str()),
                                               Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // With no selection both copies get an empty locale. Save checks the index again, so this
    // empty value is not written.
    const int index = combo->currentIndex();
    m_loaded.locale = m_choices.locale = index >= 0 ? combo->itemData(index).toString().toUtf8().toStdString() : std::string();
}

// Works from a copy, since the setChecked calls below run slots that write to m_choices while its
// values are still being shown.
void SettingsDialog::ShowChoices()
{
    // The controls' slots store the same values again.
    const Choices c = m_choices;
    m_convert->multicoreCheckBox->setChecked(c.multiCore);
    (c.overwrite ? m_convert->fileOverwriteRadioButton : m_convert->fileAutoRenameRadioButton)->setChecked(true);
    m_convert->openFolderCheckBox->setChecked(c.openFolder);
    m_general->detectVolumeCheckBox->setChecked(c.detectVolume);
    m_convert->playSoundCheckBox->setChecked(c.playSound);
    m_acceleration->losslessConversionCheckBox->setChecked(c.lossless);
    m_general->watchFolderCheckBox->setChecked(c.minimizeToWatchFolder);
    for (QWidget* w : std::initializer_list<QWidget*>{m_general->watchFolderCheckBox, m_general->watchFolderLine,
                                                      m_general->watchFolderLabel})
        w->setVisible(m_watchFolderConfigured);

    // Set directly as well as through the slot: setChecked emits toggled only on a change, so a
    // box already in the right state would leave the frame as it was.
    m_convert->deinterlaceOptionsFrame->setEnabled(c.autoDeinterlace);
    m_convert->automaticDeinterlaceCheckbox->setChecked(c.autoDeinterlace);
    // Any other stored method leaves the radio buttons as they are.
    if (c.deinterlaceMethod == Settings::deinterlaceMethodStandard)
        m_convert->standardDeinterlace->setChecked(true);
    else if (c.deinterlaceMethod == Settings::deinterlaceMethodDoubleFps)
        m_convert->doubleFpsDeinterlace->setChecked(true);

    m_general->autoUpdateCheckBox->setChecked(c.autoUpdate);
    m_general->statisticsCheckBox->setChecked(c.sendStatistics);
    m_general->autoDetectCheckBox->setChecked(c.autoDetect);
}

// Two answers shape each box: an unavailable type is hidden, and an available one that this
// machine cannot run is shown disabled. The policies then decide the check state, which is
// recorded as the baseline for Save.
void SettingsDialog::LoadAcceleration()
{
    const App::Application* app = App::Application::Instance();
    const auto customization = app ? app->GetCustomizationManager() : nullptr;
    // The customization switch makes every type count as unavailable, so all the boxes, and in the
    // end the whole section, are hidden.
    const bool switchedOff = customization && customization->IsHardwareAccelerationDisabled();
    std::map<AcceleratorType, bool> available, supported;
    bool anyShown = false;
    for (AcceleratorType t : kAcceleratorTypes) {
        available[t] = !switchedOff && AccelerationHelper::IsAcceleratorAvailable(t);
        supported[t] = AccelerationHelper::IsAcceleratorSupported(t);
        anyShown = anyShown || (available[t] && supported[t]);
    }
    // Either NVIDIA type is enough to enable the shared box, and likewise for showing it below.
    const bool nvidiaSupported =
        supported[IFormatCodecVideo::ACCELERATOR_NVIDIA] || supported[IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER];
    const bool nvidiaAvailable =
        available[IFormatCodecVideo::ACCELERATOR_NVIDIA] || available[IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER];
    const bool intelAvailable =
        available[IFormatCodecVideo::ACCELERATOR_INTEL_HW] || available[IFormatCodecVideo::ACCELERATOR_INTEL_SW];
    Ui_SettingsAccelerationPage& a = *m_acceleration;

    // Every load starts from plain unchecked boxes; the policies then give the supported ones their state.
    for (QCheckBox* box : {a.nvidiaConversionCheckBox, a.intelHWConversionCheckBox, a.intelSWConversionCheckBox}) {
        box->setTristate(false);
        box->setCheckState(Qt::Unchecked);
    }
    a.nvidiaConversionCheckBox->setEnabled(nvidiaSupported);
    a.nvidiaConversionLabel->setEnabled(nvidiaSupported);
    // Disabled until the NVIDIA box goes on. That box was just reset to unchecked, so a partial or
    // full state set below emits toggled, and EnableParallelEncoding then enables the switch.
    a.parallelNvidiaCheckBox->setEnabled(false);
    a.parallelNvidiaLabel->setEnabled(false);
    a.intelHWConversionCheckBox->setEnabled(supported[IFormatCodecVideo::ACCELERATOR_INTEL_HW]);
    a.intelHWConversionLabel->setEnabled(supported[IFormatCodecVideo::ACCELERATOR_INTEL_HW]);
    a.intelSWConversionCheckBox->setEnabled(supported[IFormatCodecVideo::ACCELERATOR_INTEL_SW]);
    a.intelSWConversionLabel->setEnabled(supported[IFormatCodecVideo::ACCELERATOR_INTEL_SW]);

    for (QWidget* w : std::initializer_list<QWidget*>{a.nvidiaConversionCheckBox, a.nvidiaConversionLabel,
                                                      a.nvidiaConversionPicture, a.parallelNvidiaCheckBox,
                                                      a.parallelNvidiaLabel})
        w->setVisible(nvidiaAvailable);
    for (QWidget* w : std::initializer_list<QWidget*>{a.intelHWConversionCheckBox, a.intelHWConversionLabel,
                                                      a.intelHWConversionPicture})
        w->setVisible(available[IFormatCodecVideo::ACCELERATOR_INTEL_HW]);
    for (QWidget* w : std::initializer_list<QWidget*>{a.intelSWConversionCheckBox, a.intelSWConversionLabel,
                                                      a.intelSWConversionPicture})
        w->setVisible(available[IFormatCodecVideo::ACCELERATOR_INTEL_SW]);
    a.line_IM_CUDA->setVisible(available[IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER] && intelAvailable);
    // No web address is known for these two, and a link that leads nowhere is not shown.
    a.nvidiaConversionLinkLabel->hide();
    a.intelMediaConversionLinkLabel->hide();

    const auto main = MainStore();
    // Without a supported NVIDIA type or a main store the switch loads as off, whatever is stored.
    // Both copies get the same value, so only the user's change counts as one.
    m_loaded.parallel = m_choices.parallel =
        nvidiaSupported && main &&
        main->GetBool(Settings::parallelGPUAcceleration, Settings::parallelGPUAccelerationDefault);
    a.parallelNvidiaCheckBox->setChecked(m_choices.parallel);

    // The results 0, 1 and 2 match unchecked, partially checked and checked. With 3 of 5
    // implementations enabled the result is 1, and the box shows as partially checked.
    const auto stateOf = [this](AcceleratorType t) {
        return static_cast<Qt::CheckState>(AccelerationHelper::IsAcceleratorEnabled(t, m_encoderPolicy, m_decoderPolicy));
    };
    // The order decides who wins the shared box: when both NVIDIA types are supported, the second
    // call overwrites the first, and the box shows the state of ACCELERATOR_NVIDIA. The key chosen
    // for m_acceleratorBoxes below follows the same preference.
    if (supported[IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER])
        a.nvidiaConversionCheckBox->setCheckState(stateOf(IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER));
    if (supported[IFormatCodecVideo::ACCELERATOR_NVIDIA])
        a.nvidiaConversionCheckBox->setCheckState(stateOf(IFormatCodecVideo::ACCELERATOR_NVIDIA));
    if (supported[IFormatCodecVideo::ACCELERATOR_INTEL_HW])
        a.intelHWConversionCheckBox->setCheckState(stateOf(IFormatCodecVideo::ACCELERATOR_INTEL_HW));
    if (supported[IFormatCodecVideo::ACCELERATOR_INTEL_SW])
        a.intelSWConversionCheckBox->setCheckState(stateOf(IFormatCodecVideo::ACCELERATOR_INTEL_SW));

    // One entry per box; the key is the type whose implementations Save switches when that box
    // changes.
    m_acceleratorBoxes = {
        {supported[IFormatCodecVideo::ACCELERATOR_NVIDIA] ? IFormatCodecVideo::ACCELERATOR_NVIDIA
                                                          : IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER,
         a.nvidiaConversionCheckBox},
        {IFormatCodecVideo::ACCELERATOR_INTEL_HW, a.intelHWConversionCheckBox},
        {IFormatCodecVideo::ACCELERATOR_INTEL_SW, a.intelSWConversionCheckBox},
    };
    // Taken after the policies have set the boxes, so a later difference comes from the user. An
    // unsupported box stays unchecked and disabled and so never differs.
    m_loadedAcceleratorStates.clear();
    for (const auto& entry : m_acceleratorBoxes)
        m_loadedAcceleratorStates[entry.first] = entry.second->checkState();

    // Where nothing can run on this machine there is nothing to choose.
    a.accelerationWidget->setVisible(anyShown);
}

void SettingsDialog::ShowLosslessLink()
{
    QLabel* link = m_acceleration->losslessConversionLinkLabel;
    const App::Application* app = App::Application::Instance();
    // Without an application, or with no address for this key, the link stays empty and is hidden
    // below.
    const QString url = app ? app->GetUrl(LOSSLESS_ENCODING_MORE_URL_settings) : QString();
    const QString style = (app ? app->property("linkStyle").toString() : QString()) + "; font-size: 10px;";
    // One arg call with three values fills the markers in a single pass. Chained calls would also
    // replace a marker-like sequence inside the address, such as the %2 of an escaped %20. The
    // escaping keeps quotes in the values from ending the attributes.
    link->setText(QString("<a href=\"%1\" style=\"%2\">%3</a>")
                      .arg(url.toHtmlEscaped(), style.toHtmlEscaped(), tr("Learn more").toHtmlEscaped()));
    link->setVisible(!url.isEmpty());
}

// These slots change only m_choices; the stores are written in Save. After a Cancel the edited
// values remain in memory until the next UpdateSettings replaces them.
void SettingsDialog::OnMultiCoreSupportChanged(bool state) { m_choices.multiCore = state; }
void SettingsDialog::OnOverwriteChanged(bool state) { m_choices.overwrite = state; }
void SettingsDialog::OnOpenFolderChanged(bool state) { m_choices.openFolder = state; }
void SettingsDialog::OnPlaySoundChanged(bool state) { m_choices.playSound = state; }
void SettingsDialog::OnDetectVolumeChanged(bool state) { m_choices.detectVolume = state; }
void SettingsDialog::OnLosslessConversionChanged(bool state) { m_choices.lossless = state; }
void SettingsDialog::OnAutoUpdateChanged(bool state) { m_choices.autoUpdate = state; }
void SettingsDialog::OnSendStatisticsChanged(bool state) { m_choices.sendStatistics = state; }
void SettingsDialog::OnAutoDetectChanged(bool state) { m_choices.autoDetect = state; }

// The two method buttons are usable only while automatic deinterlacing is on.
void SettingsDialog::OnAutoDeinterlaceChanged(bool state)
{
    m_choices.autoDeinterlace = state;
    m_convert->deinterlaceOptionsFrame->setEnabled(state);
}

// The flag is not cleared when the user goes back: ticking and then unticking the box still counts
// as a choice, and Save then writes the close action even though the value equals the loaded one.
void SettingsDialog::OnWatchFolderChanged(bool state)
{
    if (state != m_choices.minimizeToWatchFolder)
        m_watchFolderChoiceChanged = true;
    m_choices.minimizeToWatchFolder = state;
}

// Changes only whether the switch can be used, not whether it is ticked; Save reads the tick even
// while the switch is disabled.
void SettingsDialog::EnableParallelEncoding(bool enable)
{
    m_acceleration->parallelNvidiaCheckBox->setEnabled(enable);
    m_acceleration->parallelNvidiaLabel->setEnabled(enable);
}

// Once the third state is off, the user can no longer click back to partially checked.
void SettingsDialog::DisableTristateForCheckBox(QWidget* checkbox)
{
    if (auto* box = qobject_cast<QCheckBox*>(checkbox))
        box->setTristate(false);
}

void SettingsDialog::OnOKButtonClicked()
{
    // Nothing may leave a slot into Qt's event handling: a failure is reported and the dialog stays open.
    try {
        // accept is reached only when Save returns normally.
        Save();
    } catch (...) {
        // Works only inside the handler, as it describes the exception being handled.
        LOG(ERROR) << "Saving the preferences failed: " << boost::current_exception_diagnostic_information();
        App::AlertBox::Exec(1, QString(), tr("The preferences could not be saved."), QMessageBox::Ok, this,
                            Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        return;
    }
    accept();
}

// Writes the plain switches, then edits and applies the codec policies, then writes the remaining
// options. m_loaded is not updated, so a second OK after a failure writes the changed switches
// again, and a reused dialog needs UpdateSettings first.
void SettingsDialog::Save()
{
    // Checked before anything is written, so that a failure leaves the stores as they were.
    CheckPolicies();
    // Must come after the check, since it dereferences both policies, and before the box loop,
    // which edits them in place. ApplyCodecPolicy compares against it to see whether anything
    // changed.
    m_policiesBefore = PolicySnapshot();
    // Set again by OnAccelerationStateChanged when the NVIDIA box was changed in this save.
    m_nvidiaApplied = false;
    const auto main = MainStore();
    const auto product = ProductStore();
    m_choices.parallel = m_acceleration->parallelNvidiaCheckBox->isChecked();

    WriteChanged(main, Settings::enableMultiCoreSupport, m_choices.multiCore, m_loaded.multiCore);
    WriteChanged(main, Settings::overWriteExistingFiles, m_choices.overwrite, m_loaded.overwrite);
    WriteChanged(main, Settings::openFoldersAfterConversion, m_choices.openFolder, m_loaded.openFolder);
    WriteChanged(main, Settings::detectLowVolume, m_choices.detectVolume, m_loaded.detectVolume);
    WriteChanged(main, Settings::playSoundAfterConversion, m_choices.playSound, m_loaded.playSound);
    WriteChanged(main, Settings::losslessConversion, m_choices.lossless, m_loaded.lossless);
    WriteChanged(main, Settings::parallelGPUAcceleration, m_choices.parallel, m_loaded.parallel);

    // Only a type whose box the user changed: an untouched box, partially checked ones included,
    // leaves its implementations as they are.
    for (const auto& entry : m_acceleratorBoxes) {
        // Compares the full check state, not just on or off: going from partially checked to
        // checked is a change, and it enables the implementations that were still disabled.
        if (entry.second->checkState() != m_loadedAcceleratorStates[entry.first])
            OnAccelerationStateChanged(entry.first);
    }

    // Runs only for a choice the user made, because it also turns off the close question.
    // Otherwise a plain OK would silence that question for someone who never touched the box.
    if (main && m_watchFolderConfigured && m_watchFolderChoiceChanged) {
        main->SetBool(Settings::dontShowCloseDialog, true);
        main->SetInt(Settings::selectedCloseAction, m_choices.minimizeToWatchFolder ? 0 : 1);
    }

    // Has to follow the box loop, as it depends on the policy edits and on m_nvidiaApplied from
    // there.
    ApplyCodecPolicy();

    // Stays empty when automatic deinterlacing is off or neither button is checked. The stored
    // method is then left alone, so switching deinterlacing off and on again brings back the
    // earlier method.
    std::string method;
    if (m_choices.autoDeinterlace && m_convert->standardDeinterlace->isChecked())
        method = Settings::deinterlaceMethodStandard;
    else if (m_choices.autoDeinterlace && m_convert->doubleFpsDeinterlace->isChecked())
        method = Settings::deinterlaceMethodDoubleFps;
    m_choices.deinterlaceMethod = method;
    WriteChanged(main, Settings::enableAutoDeinterlace, m_choices.autoDeinterlace, m_loaded.autoDeinterlace);
    if (main && !method.empty() && method != m_loaded.deinterlaceMethod)
        main->SetString(Settings::deinterlaceMethod, method);

    WriteChanged(product, App::ISettingsManager::KEY_AUTOUPDATE, m_choices.autoUpdate, m_loaded.autoUpdate);
    // Unticking stops the usage statistics at once; ticking takes effect at the next start.
    WriteChanged(product, App::ISettingsManager::KEY_STATISTICS, m_choices.sendStatistics, m_loaded.sendStatistics);
    WriteChanged(main, Settings::deviceAutoDetect, m_choices.autoDetect, m_loaded.autoDetect);

    // Without a current language the stored one stays: the locale is never erased.
    const int index = m_general->languageComboBox->currentIndex();
    if (product && index >= 0) {
        m_choices.locale = m_general->languageComboBox->itemData(index).toString().toUtf8().toStdString();
        if (m_choices.locale != m_loaded.locale)
            product->SetString(App::ILookAndFeelManager::locale, m_choices.locale);
    }
}

// Enables or disables all encoders and decoders of one type in the policies in memory.
// ApplyCodecPolicy stores the result afterwards.
void SettingsDialog::OnAccelerationStateChanged(int acceleratorType)
{
    const auto type = static_cast<AcceleratorType>(acceleratorType);
    const auto box = m_acceleratorBoxes.find(type);
    // A type without a box of its own is ignored, such as ACCELERATOR_NVIDIA_DECODER when the
    // shared box stands for ACCELERATOR_NVIDIA.
    if (box == m_acceleratorBoxes.end())
        return;
    // Tells ApplyCodecPolicy to set the exclusive flags again, even if the parallel switch itself
    // did not change.
    if (type == IFormatCodecVideo::ACCELERATOR_NVIDIA || type == IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER)
        m_nvidiaApplied = true;
    // A partially checked box counts as checked.
    const bool enabled = box->second->checkState() != Qt::Unchecked;
    std::vector<std::string> codecs;
    IFormatCodecVideo::GetAcceleratedEncoderCodecs(type, codecs);
    for (const std::string& codec : codecs)
        m_encoderPolicy->SetEnabled(IFormatCodecVideo::GetAcceleratedEncoder(type, codec), enabled);
    IFormatCodecVideo::GetAcceleratedDecoderCodecs(type, codecs);
    for (const std::string& codec : codecs)
        m_decoderPolicy->SetEnabled(IFormatCodecVideo::GetAcceleratedDecoder(type, codec), enabled);
}

// Throws when either policy is missing; OnOKButtonClicked catches this, reports it and keeps the
// dialog open.
void SettingsDialog::CheckPolicies() const
{
    if (!m_encoderPolicy)
        BOOST_THROW_EXCEPTION(AddStack(std::logic_error("Can not apply empty encoder policy")));
    if (!m_decoderPolicy)
        BOOST_THROW_EXCEPTION(AddStack(std::logic_error("Can not apply empty decoder policy")));
}

// Sets the exclusive flags of the NVIDIA encoders, then stores and publishes both policies if
// anything differs from the snapshot Save took.
void SettingsDialog::ApplyCodecPolicy()
{
    CheckPolicies();
    const bool parallel = m_acceleration->parallelNvidiaCheckBox->isChecked();
    std::vector<AcceleratorType> nvidia;
    for (AcceleratorType t : {IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER, IFormatCodecVideo::ACCELERATOR_NVIDIA})
        if (AccelerationHelper::IsAcceleratorSupported(t))
            nvidia.push_back(t);
    // The parallel switch follows the user's NVIDIA choices; untouched ones leave the policy alone.
    const bool nvidiaChosen = parallel != m_loaded.parallel || m_nvidiaApplied;
    // Collects the encoder codecs of the supported NVIDIA types, or none when the user left the
    // NVIDIA choices alone, which makes the loop below do nothing. A codec listed by both types
    // appears twice; the repeat just sets the same flags again.
    std::vector<std::string> codecs;
    for (AcceleratorType t : nvidiaChosen ? nvidia : std::vector<AcceleratorType>()) {
        std::vector<std::string> more;
        IFormatCodecVideo::GetAcceleratedEncoderCodecs(t, more);
        codecs.insert(codecs.end(), more.begin(), more.end());
    }
    for (const std::string& codec : codecs) {
        for (AcceleratorType t : nvidia) {
            const std::string encoder = IFormatCodecVideo::GetAcceleratedEncoder(t, codec);
            // Every collected codec is tried with every supported type, so a type may have no
            // encoder for a codec that came from the other one; the empty name is skipped. With
            // the parallel switch ticked the encoder becomes non-exclusive, otherwise exclusive.
            if (!encoder.empty())
                m_encoderPolicy->SetExclusive(encoder, !parallel);
        }
    }

    // Compared only now, so that the exclusive flags set above count too. Edits that end in the
    // same sets neither touch the store nor reach the core's setters.
    if (PolicySnapshot() == m_policiesBefore)
        return;
    // A missing store only skips the saving; the core still gets the policies for this run.
    if (const auto main = MainStore()) {
        App::CodecPolicyController::SaveToSettings(*m_decoderPolicy, App::CodecPolicyController::PREFIX_DECODER, *main);
        App::CodecPolicyController::SaveToSettings(*m_encoderPolicy, App::CodecPolicyController::PREFIX_ENCODER, *main);
    }
    Core::CoreManager& core = Core::CoreManager::Instance();
    core.SetDecoderPolicy(m_decoderPolicy);
    core.SetEncoderPolicy(m_encoderPolicy);
}

// Returns its own sets, so later edits of the policies do not change an earlier snapshot. The
// order is fixed so that comparing two snapshots matches like with like. Both policies must exist.
std::vector<std::set<std::string>> SettingsDialog::PolicySnapshot() const
{
    return {m_decoderPolicy->GetDisabled(), m_encoderPolicy->GetDisabled(), m_decoderPolicy->GetExclusive(),
            m_encoderPolicy->GetExclusive()};
}

// Fixing the size to the one just received asks for no further resize, so the handler does not set
// itself off again.
void SettingsDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The user cannot resize the dialog; UpdateSettings releases the size before the next showing.
    setFixedSize(event->size());
}

void SettingsDialog::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed. The forms set their texts
    // again on the existing widgets, so the user's unsaved choices stay.
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        m_general->retranslateUi(m_ui->generalTab);
        m_convert->retranslateUi(m_ui->convertTab);
        m_acceleration->retranslateUi(m_ui->accelerationTab);
    }
    QDialog::changeEvent(event);
}

} // namespace Brenic
