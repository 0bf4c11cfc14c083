/*
 * Lets the user pick the subtitle stream, its encoding and how the text is drawn. Stream and
 * encoding changes leave as signals carrying m_itemUid, and the answer refills the page through
 * Clear, AddItems and the SetCurrent calls. Alignment, position and offset travel as one drawer
 * property: OnValueChanged builds it from the controls, and OnEffectSettingsChanged writes a
 * received one back with the page's signals blocked. m_choices keeps the list's order, which can
 * differ from the screen's, and indices in both directions count in it. AddItems appends, so Clear
 * has to come before a new list.
 */
#include "EffectPanels/SubtitlesSettingsWidget.h"

#include "Effect/EffectController.h"
#include "proc/FilterSettings.h"

#include "ui_SubtitlesSettingsWidget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Brenic {

namespace {

// text is marked for translation here and goes through tr when the combo is filled; data becomes
// the item data, which no translation touches, so a choice can be found again after a language
// change.
struct EncodingEntry {
    const char* text;
    const char* data;
};

// The encodings a user can choose ("Auto" leaves it to the reader).
const EncodingEntry kEncodings[] = {
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Auto"), ""},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "UTF-8"), "utf-8"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Windows-1251"), "cp1251"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Western European Languages with Euro (ISO-8859-15)"), "ISO-8859-15"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Central and Eastern European (Windows-1250)"), "Windows-1250"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Esperanto, Galician, Maltese, Turkish (ISO-8859-3)"), "ISO-8859-3"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Modern Greek (ISO-8859-7)"), "ISO-8859-7"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Turkish (ISO-8859-9)"), "ISO-8859-9"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Baltic (ISO-8859-13)"), "ISO-8859-13"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Hebrew charsets (ISO-8859-8)"), "ISO-8859-8"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Russian (KOI8-R)"), "KOI8-R"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Ukrainian, Belarusian (KOI8-U/RU)"), "KOI8-U"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Simplified Chinese charset (CP936)"), "CP936"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Traditional Chinese charset (BIG5)"), "BIG5"},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Japanese charsets (SHIFT-JIS/CP932)"), "CP932"},
};

using Drawer = Proc::SettingsSubtitleDrawer;

struct AlignmentEntry {
    const char* text;
    int horizontal;
    int vertical;
};

// The alignment choices, by their position (also their item data), with the drawer's codes.
const AlignmentEntry kAlignments[] = {
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Default"), Drawer::H_DEFAULT, Drawer::V_DEFAULT},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Top"), Drawer::H_DEFAULT, Drawer::V_TOP},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Vertical center"), Drawer::H_DEFAULT, Drawer::V_CENTER},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Bottom"), Drawer::H_DEFAULT, Drawer::V_BOTTOM},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Left"), Drawer::H_LEFT, Drawer::V_DEFAULT},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Horizontal center"), Drawer::H_CENTER, Drawer::V_DEFAULT},
    {QT_TRANSLATE_NOOP("SubtitlesSettingsWidget", "Right"), Drawer::H_RIGHT, Drawer::V_DEFAULT},
};
constexpr int kAlignmentCount = int(sizeof(kAlignments) / sizeof(kAlignments[0]));

// The alignment choice that shows the drawer's codes (the vertical code decides first), -1 when
// none does.
int AlignmentIndex(int horizontal, int vertical)
{
    // The numbers returned are positions in kAlignments, so a change of that table's order has to
    // be made here too. Bottom with left gives 3, because the horizontal code is looked at under
    // V_DEFAULT alone; default with left gives 4.
    switch (vertical) {
    case Drawer::V_CENTER: return 2;
    case Drawer::V_BOTTOM: return 3;
    case Drawer::V_TOP: return 1;
    case Drawer::V_DEFAULT:
        switch (horizontal) {
        case Drawer::H_CENTER: return 5;
        case Drawer::H_LEFT: return 4;
        case Drawer::H_RIGHT: return 6;
        case Drawer::H_DEFAULT: return 0;
        default: return -1;
        }
    default: return -1;
    }
}

constexpr double kMicroseconds = 1000000.0;

} // namespace

SubtitlesSettingsWidget::SubtitlesSettingsWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui_SubtitlesSettingsWidget)
{
    ui->setupUi(this);
    ui->syncSpin->setAttribute(Qt::WA_MacShowFocusRect, false);
    ui->verticalSpin->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Both combos are filled before the signals are connected: the first item added to an empty
    // combo changes its current index, which would otherwise run OnValueChanged during
    // construction.
    RefillEncodingCombo();
    RefillAligmentCombo();
    // activated comes from the user's picks alone, so SetCurrentEncoding and a refill report no
    // encoding change; the alignment combo below uses currentIndexChanged, which also fires when
    // code sets the index.
    connect(ui->encodingCombo, QOverload<int>::of(&QComboBox::activated), this,
            &SubtitlesSettingsWidget::OnEncodingChanged);
    connect(ui->addButton, &QToolButton::clicked, this, &SubtitlesSettingsWidget::OnAddSubtitle);
    connect(ui->syncSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double seconds) {
        OnValueChanged();
        UpdateOffsetNote(seconds);
    });
    connect(ui->verticalSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SubtitlesSettingsWidget::OnValueChanged);
    connect(ui->aligmentCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SubtitlesSettingsWidget::OnValueChanged);
    connect(ui->verticalSlider, &QSlider::valueChanged, ui->verticalSpin, &QSpinBox::setValue);
}

SubtitlesSettingsWidget::~SubtitlesSettingsWidget()
{
    delete ui;
}

void SubtitlesSettingsWidget::setEffectController(EffectController* controller)
{
    connect(controller, &EffectController::ItemUidChanged, this, &SubtitlesSettingsWidget::SetItem);
    connect(controller, &EffectController::EffectSettingsChanged, this, &SubtitlesSettingsWidget::OnEffectSettingsChanged);
    connect(this, &SubtitlesSettingsWidget::ChangeEffectSettings, controller,
            QOverload<const Core::Property&>::of(&EffectController::ChangeEffectSettings));
}

void SubtitlesSettingsWidget::SetItem(const std::string& itemUid)
{
    m_itemUid = itemUid;
}

std::vector<QRadioButton*> SubtitlesSettingsWidget::Choices() const
{
    std::vector<QRadioButton*> out;
    for (const QPointer<QRadioButton>& choice : m_choices) {
        if (choice)
            out.push_back(choice);
    }
    return out;
}

void SubtitlesSettingsWidget::RefillEncodingCombo()
{
    const QFontMetrics metrics(ui->encodingCombo->font());
    ui->encodingCombo->clear();
    for (const EncodingEntry& entry : kEncodings)
        ui->encodingCombo->addItem(metrics.elidedText(tr(entry.text), Qt::ElideMiddle, 240), QString(entry.data));
}

void SubtitlesSettingsWidget::RefillAligmentCombo()
{
    const QFontMetrics metrics(ui->aligmentCombo->font());
    ui->aligmentCombo->clear();
    for (int i = 0; i < kAlignmentCount; ++i)
        ui->aligmentCombo->addItem(metrics.elidedText(tr(kAlignments[i].text), Qt::ElideMiddle, 200), i);
}

void SubtitlesSettingsWidget::UpdateOffsetNote(double seconds)
{
    ui->hastLabel->setText(seconds < 0 ? tr("(Hastened)") : seconds > 0 ? tr("(Delayed)") : QString());
}

void SubtitlesSettingsWidget::OnValueChanged()
{
    // The whole drawer is built anew from the controls, whichever one changed; horizontalPosition
    // has no control here and goes out as 0.
    Drawer drawer;
    drawer.verticalPosition = 0;
    drawer.horizontalPosition = 0;
    drawer.timeShift = 0;
    drawer.horizontalAlignment = Drawer::H_DEFAULT;
    drawer.verticalAlignment = Drawer::V_DEFAULT;
    // The fraction of a microsecond is cut towards zero: 1.5 s becomes 1500000 and -0.25 s becomes
    // -250000.
    drawer.timeShift = avTime(std::trunc(ui->syncSpin->value() * kMicroseconds));
    drawer.verticalPosition = ui->verticalSpin->value();
    // With no current item the data is an invalid QVariant and toInt gives 0, the Default entry;
    // the range check protects the table lookup.
    const int alignment = ui->aligmentCombo->currentData().toInt();
    if (alignment >= 0 && alignment < kAlignmentCount) {
        drawer.horizontalAlignment = kAlignments[alignment].horizontal;
        drawer.verticalAlignment = kAlignments[alignment].vertical;
    }
    emit ChangeEffectSettings(Proc::Settings2Property(drawer));
}

void SubtitlesSettingsWidget::OnEffectSettingsChanged(const Core::Property& prop)
{
    if (prop.GetName() != Drawer::CLASS_ID)
        return;
    const Drawer drawer = Proc::Property2SettingsSubtitleDrawer(prop);
    // Blocking the page silences its own signals, not those of the controls: OnValueChanged still
    // runs as the values are set, but its ChangeEffectSettings goes nowhere, so half-filled
    // settings are not echoed. UpdateOffsetNote runs as well and keeps the note in step.
    const bool wasBlocked = blockSignals(true);
    ui->verticalSlider->setValue(drawer.verticalPosition);
    ui->verticalSpin->setValue(drawer.verticalPosition);
    ui->syncSpin->setValue(double(drawer.timeShift) / kMicroseconds);
    const int alignment = AlignmentIndex(drawer.horizontalAlignment, drawer.verticalAlignment);
    // An alignment without an entry in the table leaves the combo as it was.
    if (alignment >= 0)
        ui->aligmentCombo->setCurrentIndex(alignment);
    blockSignals(wasBlocked);
}

void SubtitlesSettingsWidget::Clear()
{
    // Taken off the page at once; deleted once the event that may have come from one of them is
    // over.
    for (const QPointer<QRadioButton>& choice : m_choices) {
        if (!choice)
            continue;
        ui->streamsChBoxLayout->removeWidget(choice);
        choice->hide();
        // Leaving the parent takes the button out of the auto-exclusive group, so it can't uncheck
        // a choice added next. It has no owner from here on, and deleteLater is what frees it.
        choice->setParent(nullptr);
        choice->deleteLater();
    }
    m_choices.clear();
}

void SubtitlesSettingsWidget::AddItems(const QStringList& list)
{
    if (list.isEmpty())
        return;
    // With two streams the list is S1, S2, none, add: the add index is 3 and the first three
    // entries become choices 0 to 2.
    m_addIndex = list.size() - 1;
    // A list of two holds the no-subtitles and add entries alone, so there are no streams for the
    // line to set apart.
    ui->line->setVisible(list.size() != 2);
    QRadioButton* last = nullptr;
    for (int i = 0; i + 1 < list.size(); ++i) {
        auto* choice = new QRadioButton(list[i], ui->scrollAreaWidget);
        choice->setAutoExclusive(true);
        connect(choice, &QRadioButton::toggled, this, &SubtitlesSettingsWidget::OnStateChanged);
        ui->streamsChBoxLayout->addWidget(choice);
        m_choices.push_back(choice);
        last = choice;
    }
    // The no-subtitles choice goes on top, above the line; the streams stay below it in order.
    if (last) {
        ui->streamsChBoxLayout->removeWidget(last);
        ui->streamsChBoxLayout->insertWidget(0, last);
    }
    FitChoicesList();
    UpdateControls();
}

void SubtitlesSettingsWidget::FitChoicesList()
{
    // The list is as high as its choices need, so that a few are shown whole without a scroll bar
    // (the page's stretch below would otherwise keep the room), from its least height up to twice
    // that; a longer list scrolls. Counted from the choices' own heights: those just added are
    // shown only on a later turn, and until then the layout leaves them out.
    if (m_listLeastHeight < 0)
        m_listLeastHeight = ui->scrollArea->minimumHeight();
    QVBoxLayout* column = ui->streamsChBoxLayout;
    const QMargins margins = column->contentsMargins();
    int needed = margins.top() + margins.bottom();
    int shown = 0;
    for (int i = 0; i < column->count(); ++i) {
        QWidget* w = column->itemAt(i)->widget();
        // A button that was just added counts as hidden too, but nobody has hidden it explicitly;
        // that attribute tells it from a widget switched off with setVisible(false), which takes
        // no room.
        if (!w || (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        // Spacing goes between widgets, not before the first: three of 20 pixels with a spacing of
        // 6 need 72, plus margins.
        needed += w->sizeHint().height() + (shown++ ? column->spacing() : 0);
    }
    const int frame = 2 * ui->scrollArea->frameWidth();
    // This overwrites the minimum that m_listLeastHeight was read from, so that value is read once
    // and kept; reading it again would let the limits grow. A least height of 80 gives a range of
    // 80 to 160.
    ui->scrollArea->setMinimumHeight(std::clamp(needed + frame, m_listLeastHeight, 2 * m_listLeastHeight));
}

void SubtitlesSettingsWidget::SetCurrentIndex(int index)
{
    const std::vector<QRadioButton*> choices = Choices();
    // Checking a choice that was off runs OnStateChanged just as a click does; an index out of
    // range leaves the choice as it is.
    if (index >= 0 && index < int(choices.size()))
        choices[size_t(index)]->setChecked(true);
    QTimer::singleShot(0, this, &SubtitlesSettingsWidget::OnValueChanged);
    UpdateControls();
}

void SubtitlesSettingsWidget::SetCurrentEncoding(QString encoding)
{
    for (int i = 0; i < ui->encodingCombo->count(); ++i) {
        if (ui->encodingCombo->itemData(i).toString() == encoding) {
            ui->encodingCombo->setCurrentIndex(i);
            return;
        }
    }
}

void SubtitlesSettingsWidget::OnEncodingChanged(int index)
{
    emit encodingChangedForItem(ui->encodingCombo->itemData(index).toString(), m_itemUid);
}

void SubtitlesSettingsWidget::OnStateChanged(bool on)
{
    // toggled comes from the choice going off as well as from the one coming on, and sender tells
    // which. A button already dropped by Clear, or a call without a sender, is not found and is
    // ignored.
    auto* button = qobject_cast<QRadioButton*>(sender());
    const std::vector<QRadioButton*> choices = Choices();
    const auto found = std::find(choices.begin(), choices.end(), button);
    if (found == choices.end())
        return;
    const int index = int(found - choices.begin());
    // A single choice can be clicked off: one choice always stays on.
    if (!on && CountOfCheckedItems() == 0)
        button->setChecked(true);
    emit currentIndexChangedForItem(index, m_itemUid);
    QTimer::singleShot(0, this, &SubtitlesSettingsWidget::OnValueChanged);
    UpdateControls();
}

int SubtitlesSettingsWidget::CountOfCheckedItems() const
{
    int count = 0;
    for (QRadioButton* choice : Choices())
        count += choice->isChecked() ? 1 : 0;
    return count;
}

void SubtitlesSettingsWidget::UpdateControls()
{
    const std::vector<QRadioButton*> choices = Choices();
    // The last choice in list order is the no-subtitles one, although it is shown on top; while it
    // is checked, or with no choices, there is nothing to adjust.
    const bool enabled = !choices.empty() && !choices.back()->isChecked();
    ui->aligmentCombo->setEnabled(enabled);
    ui->encodingCombo->setEnabled(enabled);
    ui->syncSpin->setEnabled(enabled);
    ui->verticalSlider->setEnabled(enabled);
    ui->verticalSpin->setEnabled(enabled);
}

void SubtitlesSettingsWidget::OnAddSubtitle()
{
    // The list is asked for 100 ms later, and the uid is read then, so an item change in between
    // asks for the new item's list.
    emit currentIndexChangedForItem(m_addIndex, m_itemUid);
    // The row answers with its list again, the added stream in it.
    QTimer::singleShot(100, this, [this] { emit requestDataUpdateForItem(m_itemUid); });
}

void SubtitlesSettingsWidget::showEvent(QShowEvent* event)
{
    emit requestDataUpdateForItem(m_itemUid);
    QWidget::showEvent(event);
}

void SubtitlesSettingsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // New texts only: the choices the user made stay, and nothing is sent for them.
        const QVariant encoding = ui->encodingCombo->currentData();
        const int alignment = ui->aligmentCombo->currentIndex();
        ui->retranslateUi(this);
        {
            // Refilling moves the current index, and without the blocker the alignment combo would
            // send drawer settings from half-filled controls.
            const QSignalBlocker encodingBlocker(ui->encodingCombo);
            const QSignalBlocker alignmentBlocker(ui->aligmentCombo);
            RefillEncodingCombo();
            RefillAligmentCombo();
            const int encodingIndex = ui->encodingCombo->findData(encoding);
            ui->encodingCombo->setCurrentIndex(encodingIndex >= 0 ? encodingIndex : 0);
            ui->aligmentCombo->setCurrentIndex(alignment >= 0 ? alignment : 0);
        }
        // The note's text is made at run time, so it is built again in the new language, after
        // retranslateUi.
        UpdateOffsetNote(ui->syncSpin->value());
    }
    QWidget::changeEvent(event);
}

} // namespace Brenic
