/*
 * Builds the effects panel in two stages and switches its stack to the page of the active effect.
 * The constructor makes the form with empty pages and records which stack index belongs to which
 * effect id; the settings widgets follow one by one through MakeNextPage, or all at once when a
 * getter needs one. m_madePages drives this: it is both the count of finished pages and the number
 * of the next. User choices on the subtitles page are passed on as the panel's own signals, while
 * changes that come from outside are written into that page with its signals blocked.
 */
#include "EffectPanels/EffectsWidget.h"

#include "Application/ThemeScopes.h"
#include "EffectPanels/AdjustAudioSettingsWidget.h"
#include "EffectPanels/AdjustVideoSettingsWidget.h"
#include "EffectPanels/CropSettingsWidget.h"
#include "EffectPanels/EffectIcons.h"
#include "EffectPanels/RotateSettingsWidget.h"
#include "EffectPanels/StabilizerSettingsWidget.h"
#include "EffectPanels/SubtitlesSettingsWidget.h"
#include "EffectPanels/TrimSettingsWidget.h"
#include "EffectPanels/WatermarkWidget.h"
#include "framework/ILookAndFeelManager.h"
#include "ui_EffectsWidget.h"

#include <QEvent>
#include <QGridLayout>
#include <QSignalBlocker>

namespace Brenic {

EffectsWidget::EffectsWidget(QWidget* parent) : QWidget(parent), m_ui(new Ui_EffectsWidget)
{
    // The panel's own rules before its children exist: each child then takes its style once, as it
    // is made, where a sheet set afterwards would style every child made so far a second time.
    App::ApplyThemeScope(*this, ThemeScopes::EffectsPanel);
    m_ui->setupUi(this);
    m_ui->appliedEffectIcon->setPixmap(EffectIcons::MakePixmap(EffectIcons::Kind::Applied, 18));

    QStackedWidget* stack = m_ui->effectSettingsStackedWidget;
    // Each page's index is where the stack holds the page, whatever order the form gives them.
    const int watermark = stack->indexOf(m_ui->watermarkPage);
    // Two ids share the watermark page, so nine ids lead to eight pages. PageIndex reads this
    // table, and it needs only the form's pages, not their settings widgets.
    m_pages = {{GUI_EFFECT_ROTATE, stack->indexOf(m_ui->rotatePage)},
               {GUI_EFFECT_WATERMARK, watermark},
               {GUI_EFFECT_CAPTIONS, watermark},
               {GUI_EFFECT_ADJUST_COLORS, stack->indexOf(m_ui->adjustVideoPage)},
               {GUI_EFFECT_ADJUST_AUDIO, stack->indexOf(m_ui->adjustAudioPage)},
               {GUI_EFFECT_CROP, stack->indexOf(m_ui->cropPage)},
               {GUI_EFFECT_STABILIZER, stack->indexOf(m_ui->stabilizerPage)},
               {GUI_EFFECT_TRIM, stack->indexOf(m_ui->trimPage)},
               {GUI_EFFECT_SUBTITLES, stack->indexOf(m_ui->subtitlesPage)}};

    connect(m_ui->applyToAllCheckBox, &QCheckBox::toggled, this, &EffectsWidget::ApplyToAllWasTriggered);
    stack->setCurrentIndex(0);
}

EffectsWidget::~EffectsWidget()
{
    // Frees the form object only; the pages and the settings widgets in them are owned by their
    // parent widgets.
    delete m_ui;
}

namespace {

// Puts a page's settings widget in its page's layout. A page that is already on screen (the pages
// are made late, when the panel is shown first) shows it too, as a form's child would be.
template <class Settings>
Settings* MakeSettings(QWidget* page, QLayout* layout, const char* name)
{
    // The page becomes the parent and so the owner; the pointers kept in the panel must not be
    // deleted.
    auto* settings = new Settings(page);
    settings->setObjectName(QString::fromUtf8(name));
    // Only a grid takes a cell, here the first one; the box layouts of the trim and subtitles
    // pages fail the cast and get the widget appended.
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addWidget(settings, 0, 0, 1, 1);
    else
        layout->addWidget(settings);
    // Qt keeps a child hidden when it is added to a parent already on screen, until it is shown
    // itself. On a hidden page nothing is needed, as the child appears together with the page.
    if (page->isVisible())
        settings->show();
    return settings;
}

} // namespace

// Makes one page per call, so that a caller can spread the work over time. The first call makes
// the rotate page, sets the count to 1 and returns true; the eighth makes the subtitles page and
// returns false, and so does each later call, through the default branch, without making anything.
bool EffectsWidget::MakeNextPage()
{
    // In the stack's order, so that the focus moves through the pages as it always has.
    switch (m_madePages) {
    case 0:
        m_rotate = MakeSettings<RotateSettingsWidget>(m_ui->rotatePage, m_ui->gridLayout_4, "effectRotateSettingsWidget");
        break;
    case 1:
        m_watermark = MakeSettings<WatermarkWidget>(m_ui->watermarkPage, m_ui->gridLayout_7, "effectWatermarkWidget");
        break;
    case 2:
        m_adjustVideo = MakeSettings<AdjustVideoSettingsWidget>(m_ui->adjustVideoPage, m_ui->gridLayout_8,
                                                                "effectAdjustVideoSettingsWidget");
        break;
    case 3:
        m_adjustAudio = MakeSettings<AdjustAudioSettingsWidget>(m_ui->adjustAudioPage, m_ui->gridLayout_9,
                                                                "effectAdjustAudioSettingsWidget");
        break;
    case 4:
        m_crop = MakeSettings<CropSettingsWidget>(m_ui->cropPage, m_ui->gridLayout_10, "effectCropSettingsWidget");
        break;
    case 5:
        m_stabilizer = MakeSettings<StabilizerSettingsWidget>(m_ui->stabilizerPage, m_ui->gridLayout_11,
                                                              "effectStabilizerSettingsWidget");
        break;
    case 6:
        m_trim = MakeSettings<TrimSettingsWidget>(m_ui->trimPage, m_ui->horizontalLayout_2, "effectTrimWidget");
        break;
    case 7:
        m_subtitles = MakeSettings<SubtitlesSettingsWidget>(m_ui->subtitlesPage, m_ui->verticalLayout_4,
                                                            "effectSubtitlesWidget");
        // These signals can be connected only once the page exists. They go straight on to signals
        // of the panel, so other code can connect to the panel before the page is made.
        connect(m_subtitles, &SubtitlesSettingsWidget::currentIndexChangedForItem, this,
                &EffectsWidget::SubtitlesIndexChangedForItem);
        connect(m_subtitles, &SubtitlesSettingsWidget::encodingChangedForItem, this,
                &EffectsWidget::EncodingChangedForItem);
        connect(m_subtitles, &SubtitlesSettingsWidget::requestDataUpdateForItem, this,
                &EffectsWidget::SubtitlesUpdateRequestedForItem);
        break;
    default:
        return false;
    }
    // Counted only after the page is made and its pointer stored: if making it throws, the next
    // call tries the same page again.
    ++m_madePages;
    return !HasAllPages();
}

void EffectsWidget::MakeAllPages()
{
    // The work is done in the condition. With three pages made, it runs five times, and the fifth
    // call ends the loop.
    while (MakeNextPage()) {
    }
}

bool EffectsWidget::HasAllPages() const
{
    // Has to equal the number of cases in MakeNextPage. With a ninth case and 8 left here, the
    // loop would stop early and the getter of the new page would return null.
    return m_madePages == 8;
}

// Lets the const getters make the missing pages on first use, so they do not return a null page.
// The cast requires that the panel object itself was not declared const. The first such call can
// be slow, since it makes all the missing pages and not just the one asked for.
const EffectsWidget& EffectsWidget::Made() const
{
    if (!HasAllPages())
        const_cast<EffectsWidget*>(this)->MakeAllPages();
    return *this;
}

// The three button getters read the form directly and make no page, so they can be used early
// without that cost.
QAbstractButton* EffectsWidget::GetActionResetEffect() const { return m_ui->effectResetButton; }
QAbstractButton* EffectsWidget::GetActionApplyEffect() const { return m_ui->effectApplyButton; }
QAbstractButton* EffectsWidget::GetActionDone() const { return m_ui->doneButton; }
RotateSettingsWidget* EffectsWidget::GetRotateSettingsWidget() const { return Made().m_rotate; }
WatermarkWidget* EffectsWidget::GetWatermarkWidget() const { return Made().m_watermark; }
AdjustVideoSettingsWidget* EffectsWidget::GetAdjustVideoSettingsWidget() const { return Made().m_adjustVideo; }
AdjustAudioSettingsWidget* EffectsWidget::GetAdjustAudioSettingsWidget() const { return Made().m_adjustAudio; }
CropSettingsWidget* EffectsWidget::GetCropSettingsWidget() const { return Made().m_crop; }
StabilizerSettingsWidget* EffectsWidget::GetStabilizerSettingsWidget() const { return Made().m_stabilizer; }
TrimSettingsWidget* EffectsWidget::GetTrimSettingsWidget() const { return Made().m_trim; }
SubtitlesSettingsWidget* EffectsWidget::GetSubtitlesSettingsWidget() const { return Made().m_subtitles; }

int EffectsWidget::PageIndex(const GUIEffectId& effectId) const
{
    const auto it = m_pages.find(effectId);
    // An id without an entry gets index 0, the page the constructor also starts with.
    return it == m_pages.end() ? 0 : it->second;
}

int EffectsWidget::CurrentPageIndex() const
{
    return m_ui->effectSettingsStackedWidget->currentIndex();
}

void EffectsWidget::ShowEffectSettings(const GUIEffectId& effectId)
{
    // Makes no settings widget: a page chosen too early is shown empty, and MakeSettings shows the
    // widget when it arrives.
    m_ui->effectSettingsStackedWidget->setCurrentIndex(PageIndex(effectId));
}

void EffectsWidget::UpdateApplyControl(bool enabled)
{
    m_ui->effectApplyButton->setEnabled(enabled);
}

void EffectsWidget::UpdateResetControl(bool enabled)
{
    m_ui->effectResetButton->setEnabled(enabled);
}

void EffectsWidget::UpdateLabelState(bool visible)
{
    m_ui->appliedEffectLabel->setVisible(visible);
    m_ui->appliedEffectIcon->setVisible(visible);
}

void EffectsWidget::ToggleApplyToAllVisibility(bool visible)
{
    m_ui->applyToAllCheckBox->setVisible(visible);
}

namespace {

// Runs a change of the subtitles page with its signals blocked, and gives them back their former
// state also when the change throws.
template <class Change>
void WithSignalsBlocked(QObject* page, Change change)
{
    // Blocks the signals of the page object alone. Its child controls still emit, so connections
    // inside the page go on working, but nothing the page itself emits reaches the panel.
    const QSignalBlocker blocker(page);
    change();
}

} // namespace

void EffectsWidget::OnSubtitlesListClearRequested()
{
    // Like the three methods below, this goes through the getter, so a change that arrives before
    // the panel was ever shown makes the pages first and is not lost.
    SubtitlesSettingsWidget* page = GetSubtitlesSettingsWidget();
    WithSignalsBlocked(page, [page] { page->Clear(); });
}

void EffectsWidget::OnGotSubtitlesList(const QStringList& list)
{
    SubtitlesSettingsWidget* page = GetSubtitlesSettingsWidget();
    // The capture by reference is sound because the change runs before the call returns and is not
    // stored.
    WithSignalsBlocked(page, [&] { page->AddItems(list); });
}

void EffectsWidget::OnSubtitlesIndexSelected(int index)
{
    SubtitlesSettingsWidget* page = GetSubtitlesSettingsWidget();
    WithSignalsBlocked(page, [&] { page->SetCurrentIndex(index); });
}

void EffectsWidget::OnEncodingSelected(const QString& encoding)
{
    SubtitlesSettingsWidget* page = GetSubtitlesSettingsWidget();
    WithSignalsBlocked(page, [&] { page->SetCurrentEncoding(encoding); });
}

void EffectsWidget::changeEvent(QEvent* event)
{
    // Covers the texts of the panel's own form. Qt passes the language change on to child widgets,
    // so the settings widgets translate theirs in their own handlers.
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace Brenic
