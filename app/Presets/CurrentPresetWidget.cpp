/*
 * Fills a detail panel from the data roles of one preset entry and picks the acceleration page
 * that fits the entry's mark. Entries without a preset id are refused before anything changes, so
 * the panel keeps showing the last valid one. That entry is remembered and read again after a
 * language change. Button clicks leave as signals, except for the tip buttons, which show their
 * explanation on the spot.
 */
#include "Presets/CurrentPresetWidget.h"

#include "Presets/PresetItemRole.h"
#include "ui_CurrentPresetWidget.h"

#include <QEvent>
#include <QIcon>
#include <QListWidgetItem>
#include <QStyle>
#include <QToolTip>

namespace Brenic {

namespace {
constexpr int ICON_SIZE = 150;
constexpr int MARK_SIZE = 16;

// A missing id role converts to an empty string, so an entry that never got an id is refused just
// like one with an empty id.
bool HoldsPreset(const QListWidgetItem* item)
{
    return item && !item->data(PresetItemIdRole).toString().isEmpty();
}
} // namespace

CurrentPresetWidget::CurrentPresetWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_CurrentPresetWidget>())
{
    m_ui->setupUi(this);
    // The marks the browser's tiles show, and the desktop's help picture on the tip buttons.
    const std::pair<QLabel*, const char*> marks[] = {{m_ui->nvidiaIconLabel, ":/presets/nvenc_ready.png"},
                                                     {m_ui->intelIconLabel, ":/presets/intel_hw_ready.png"},
                                                     {m_ui->rapidcopyIconLabel, ":/presets/lossless_ready.png"}};
    // The pictures are set once here; later changes of the preset only switch between pages in
    // SetAccelerationDescription.
    for (const auto& mark : marks)
        mark.first->setPixmap(QIcon(mark.second).pixmap(MARK_SIZE, MARK_SIZE));
    const QIcon help = style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    for (QToolButton* tip : {m_ui->nvidiaTooltipButton, m_ui->intelTooltipButton, m_ui->rapidcopyTooltipButton}) {
        tip->setIcon(help);
        // Auto-raise keeps the button flat until the mouse is over it.
        tip->setAutoRaise(true);
    }
    connect(m_ui->customizeButton, &QPushButton::clicked, this, &CurrentPresetWidget::SettingsButtonClicked);
    connect(m_ui->allFormatsButton, &QPushButton::clicked, this, &CurrentPresetWidget::AllFormatsButtonClicked);
    connect(m_ui->intelTooltipButton, &QToolButton::clicked, this, [this] {
        ShowTip(m_ui->intelTooltipButton, "Tooltip in PresetsWidget for Intel Acceleration");
    });
    connect(m_ui->nvidiaTooltipButton, &QToolButton::clicked, this, [this] {
        ShowTip(m_ui->nvidiaTooltipButton, "Tooltip in PresetsWidget for Nvidia Acceleration");
    });
    connect(m_ui->rapidcopyTooltipButton, &QToolButton::clicked, this, [this] {
        ShowTip(m_ui->rapidcopyTooltipButton, "Tooltip in PresetsWidget for Rapidcopy Acceleration");
    });
}

CurrentPresetWidget::~CurrentPresetWidget() = default;

// The text passed in is a translation key, looked up at each click, so the tip follows the current
// language. Without a matching translation Qt shows the key itself. The tip is placed at the
// button's top left corner, converted to screen coordinates.
void CurrentPresetWidget::ShowTip(QWidget* button, const char* text)
{
    QToolTip::showText(button->mapToGlobal(QPoint(0, 0)), tr(text), button);
}

void CurrentPresetWidget::SetCurrentPresetItem(QListWidgetItem* item)
{
    if (!HoldsPreset(item))
        return;
    SetPresetName(item->data(PresetItemNameRole).toString());
    SetGroupName(GetPresetTypeName(item->data(PresetItemGroupTypeRole).toInt()));
    SetFormatName(item->data(PresetItemFormatRole).toString());
    SetResolution(item->data(PresetItemResolutionRole).toString());
    SetVideoCodecName(item->data(PresetItemVideoRole).toString());
    SetAudioCodecName(item->data(PresetItemAudioRole).toString());
    SetAccelerationDescription(item);
    // Remembered only after the check at the top, so m_item is either null or an entry that held a
    // preset id when it was shown.
    m_item = item;
}

// Runs the whole fill again with the remembered entry; before the first entry is shown it does
// nothing.
void CurrentPresetWidget::RefillCurrentPresetItem()
{
    if (m_item)
        SetCurrentPresetItem(m_item);
}

void CurrentPresetWidget::SetPresetName(const QString& text) { m_ui->presetNameLabel->setText(text); }
void CurrentPresetWidget::SetGroupName(const QString& text) { m_ui->groupNameLabel->setText(text); }
void CurrentPresetWidget::SetFormatName(const QString& text) { m_ui->formatNameLabel->setText(text); }
void CurrentPresetWidget::SetResolution(const QString& text) { m_ui->resolutionValueLabel->setText(text); }
void CurrentPresetWidget::SetVideoCodecName(const QString& text) { m_ui->videoCodecLabel->setText(text); }
void CurrentPresetWidget::SetAudioCodecName(const QString& text) { m_ui->audioCodecLabel->setText(text); }

void CurrentPresetWidget::SetPresetIcon(const QIcon& icon)
{
    m_ui->presetIcon->setPixmap(icon.pixmap(ICON_SIZE, ICON_SIZE));
}

// The type is used as an index, so the order of the captions must match the numbering of the group
// types: 2 gives "Video", while -1 and 6 lie outside the six captions and give an empty string.
// The lookup uses the translation context "PresetsWidget", so a caption is translated under that
// name and not under this class.
QString CurrentPresetWidget::GetPresetTypeName(int type)
{
    // The captions of the browser's tab buttons.
    static const char* const captions[] = {"Popular", "Devices", "Video", "Audio", "Images", "Users"};
    if (type < 0 || type >= int(sizeof(captions) / sizeof(captions[0])))
        return QString();
    return QCoreApplication::translate("PresetsWidget", captions[type]);
}

void CurrentPresetWidget::SetAccelerationDescription(QListWidgetItem* item)
{
    // A null entry is treated like one that has no mark stored.
    const QVariant mark = item ? item->data(PresetItemAdditionalIconRole) : QVariant();
    if (!mark.isValid())
        return;
    switch (mark.toInt()) {
    // Both Nvidia marks share one page.
    case PresetItemCudaIconRole:
    case PresetItemNvencIconRole:
        m_ui->accelerationStackedWidget->setCurrentWidget(m_ui->nvidiaPage);
        break;
    case PresetItemLosslessIconRole:
        m_ui->accelerationStackedWidget->setCurrentWidget(m_ui->rapidcopyPage);
        break;
    case PresetItemIntelIconRole:
        m_ui->accelerationStackedWidget->setCurrentWidget(m_ui->intelPage);
        break;
    // An entry marked with PresetItemNoIconRole arrives here, unlike one with no mark at all,
    // which has already returned above.
    default:
        m_ui->accelerationStackedWidget->setCurrentWidget(m_ui->defaultPage);
        break;
    }
}

void CurrentPresetWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // The refill comes after retranslateUi, which can overwrite the labels, and also renews
        // the group caption in the new language.
        RefillCurrentPresetItem();
    }
    QWidget::changeEvent(event);
}

} // namespace Brenic
