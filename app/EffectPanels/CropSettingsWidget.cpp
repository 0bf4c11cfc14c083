/*
 * Edits the crop frame's size and aspect choice and exchanges them with the controller as a crop
 * tree. The spinners' handlers derive the other side from m_aspectRatio while the ratio is kept,
 * then UpdateEffectInController gathers the controls and emits. Settings and video size coming in
 * are written to the controls with the page's own signals blocked: the handlers still run, but
 * their emit goes nowhere. ApplyBounds needs both the video size and the ratio, so it runs after
 * either one arrives.
 */
#include "EffectPanels/CropSettingsWidget.h"

#include "Application/Constants.h"
#include "Effect/EffectItemCrop.h"
#include "ui_CropSettingsWidget.h"
#include "widgets/WidgetStyle.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace Brenic {

CropSettingsWidget::CropSettingsWidget(QWidget* parent) : QWidget(parent), m_ui(new Ui_CropSettingsWidget)
{
    m_ui->setupUi(this);
    QFont title = m_ui->titleLabel->font();
    title.setPointSizeF(title.pointSizeF() * 1.25);
    m_ui->titleLabel->setFont(title);
    // An invalid size stands for "not known yet"; ApplyBounds and WriteOriginalSize do nothing
    // until OnVideoResolutionChanged replaces it.
    m_videoSize = QSize(-1, -1);
    m_ui->widthSpinner->setFixedWidth(112);
    m_ui->heightSpinner->setFixedWidth(112);
    connect(m_ui->widthSpinner, qOverload<int>(&QSpinBox::valueChanged), this, &CropSettingsWidget::OnWidthSpinnerChanged);
    connect(m_ui->heightSpinner, qOverload<int>(&QSpinBox::valueChanged), this, &CropSettingsWidget::OnHeightSpinnerChanged);
    connect(m_ui->aspectRatioCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CropSettingsWidget::UpdateEffectInController);
    connect(m_ui->keepAspectRatio, &QCheckBox::stateChanged, this, &CropSettingsWidget::UpdateEffectInController);
    connect(m_ui->keepAspectRatio, &QCheckBox::toggled, m_ui->aspectRatioCombo, &QComboBox::setEnabled);
    {
        // Filling the combo is not an edit.
        const bool former = m_ui->aspectRatioCombo->blockSignals(true);
        RefillAspectComboBox();
        m_ui->aspectRatioCombo->blockSignals(former);
    }
    // toggled fires only on a change, so the combo's starting state has to be set by hand.
    m_ui->aspectRatioCombo->setEnabled(m_ui->keepAspectRatio->isChecked());
    setProperty("platform", "mac");
    Util::RemoveMacFocusBorder(m_ui->widthSpinner);
    Util::RemoveMacFocusBorder(m_ui->heightSpinner);
}

CropSettingsWidget::~CropSettingsWidget()
{
    delete m_ui;
}

// Each item carries its mode number as data, and the tree exchanges that number, not the position
// or the translated text. Clearing and adding move the current index, so callers block the combo's
// signals around this.
void CropSettingsWidget::RefillAspectComboBox()
{
    m_ui->aspectRatioCombo->clear();
    m_ui->aspectRatioCombo->addItem(QIcon(), tr("Original"), int(EffectItemCrop::RATIO_SOURCE));
    m_ui->aspectRatioCombo->addItem(QIcon(), tr("16:9"), int(EffectItemCrop::RATIO_16_9));
    m_ui->aspectRatioCombo->addItem(QIcon(), tr("4:3"), int(EffectItemCrop::RATIO_4_3));
    m_ui->aspectRatioCombo->addItem(QIcon(), tr("3:2"), int(EffectItemCrop::RATIO_3_2));
}

void CropSettingsWidget::ApplyBounds()
{
    // Until the playing video's size is known there is nothing to bound by.
    if (!m_videoSize.isValid() || m_videoSize.isEmpty() || !(m_aspectRatio > 0) || !std::isfinite(m_aspectRatio))
        return;
    const int w = m_videoSize.width();
    const int h = m_videoSize.height();
    // The largest frame of this ratio that fits the video: for 1920 x 1080 and 1.33 the width
    // stops at 1436 (1080 * 1.33 = 1436.4), while the height may use the full 1080, since 1920 /
    // 1.33 exceeds it. Lowering a maximum can clamp a spinner and run its handler, hence the
    // blocked page signals in both callers.
    const int maxWidth = int(std::min<double>(w, std::floor(h * m_aspectRatio)));
    const int maxHeight = int(std::min<double>(h, std::floor(w / m_aspectRatio)));
    m_ui->widthSpinner->setMaximum(maxWidth);
    m_ui->heightSpinner->setMaximum(maxHeight);
}

void CropSettingsWidget::OnWidthSpinnerChanged()
{
    // Recursive because UpdateEffectInController takes the same lock again on this thread.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_ui->keepAspectRatio->isChecked()) {
        // Without the block the height's handler would recompute the width being edited: at 1.33 a
        // width of 1000 gives a height of 751, which would turn the width into 998.
        const bool former = m_ui->heightSpinner->blockSignals(true);
        m_ui->heightSpinner->setValue(int(m_ui->widthSpinner->value() / m_aspectRatio));
        m_ui->heightSpinner->blockSignals(former);
    }
    UpdateEffectInController();
}

void CropSettingsWidget::OnHeightSpinnerChanged()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_ui->keepAspectRatio->isChecked()) {
        const bool former = m_ui->widthSpinner->blockSignals(true);
        // The fraction is cut: a height of 601 at 1.78 gives 1069. The spinner then limits the
        // result to its own range.
        m_ui->widthSpinner->setValue(int(m_ui->heightSpinner->value() * m_aspectRatio));
        m_ui->widthSpinner->blockSignals(former);
    }
    UpdateEffectInController();
}

void CropSettingsWidget::UpdateEffectInController()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Core::Property settings(GUI_EFFECT_CROP);
    settings.SetChildT(EffectItemCrop::FRAME_WIDTH, (long long)m_ui->widthSpinner->value());
    settings.SetChildT(EffectItemCrop::FRAME_HEIGHT, (long long)m_ui->heightSpinner->value());
    // With no current item the data is an invalid QVariant, and toInt gives 0.
    settings.SetChildT(EffectItemCrop::ASPECT_RATIO_MODE, (long long)m_ui->aspectRatioCombo->currentData().toInt());
    settings.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, m_ui->keepAspectRatio->isChecked());
    m_ui->aspectRatioCombo->setEnabled(m_ui->keepAspectRatio->isChecked());
    emit ChangeEffectSettings(settings);
}

void CropSettingsWidget::OnEffectSettingsChanged(const Core::Property& settings)
{
    if (settings.GetName() != GUI_EFFECT_CROP)
        return;
    // Blocks the page, not its controls: their handlers still run and keep the page consistent,
    // but no edit goes back to the controller.
    const bool former = blockSignals(true);
    const Core::Property* width = settings.FindChild(EffectItemCrop::FRAME_WIDTH);
    const Core::Property* height = settings.FindChild(EffectItemCrop::FRAME_HEIGHT);
    // While either spinner has the focus both keep their values, so an incoming tree does not
    // overwrite a number being typed.
    if (width && height && !m_ui->widthSpinner->hasFocus() && !m_ui->heightSpinner->hasFocus()) {
        m_ui->widthSpinner->setValue(int(EffectGeometry::ReadInteger(*width)));
        m_ui->heightSpinner->setValue(int(EffectGeometry::ReadInteger(*height)));
    }
    if (const Core::Property* keep = settings.FindChild(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO)) {
        m_ui->keepAspectRatio->setChecked(keep->GetBool());
        m_ui->aspectRatioCombo->setEnabled(keep->GetBool());
    }
    if (const Core::Property* mode = settings.FindChild(EffectItemCrop::ASPECT_RATIO_MODE)) {
        const int index = m_ui->aspectRatioCombo->findData(int(mode->GetInt64()));
        // findData gives -1 for a mode the list does not have; the former choice then stays.
        if (index >= 0)
            m_ui->aspectRatioCombo->setCurrentIndex(index);
    }
    if (const Core::Property* ratio = settings.FindChild(GUI_EFFECT_WORK_RECT_ASPECT_RATIO)) {
        // Kept to hundredths: 1.7778 becomes 1.78. A ratio below 0.005 rounds to 0 and is refused,
        // since the handlers and ApplyBounds divide by it.
        const double r = std::round(ratio->GetDouble() * 100.0) / 100.0;
        if (r > 0 && std::isfinite(r))
            m_aspectRatio = r;
    }
    ApplyBounds();
    m_ui->aspectRatioCombo->setEnabled(m_ui->keepAspectRatio->isChecked());
    blockSignals(former);
}

void CropSettingsWidget::WriteOriginalSize()
{
    if (m_videoSize.isValid())
        m_ui->originalSizeLabel->setText(tr("Original size: %1x%2").arg(m_videoSize.width()).arg(m_videoSize.height()));
}

void CropSettingsWidget::OnVideoResolutionChanged(const QSize& size)
{
    const bool former = blockSignals(true);
    // Stored first, because both calls below read it.
    m_videoSize = size;
    ApplyBounds();
    WriteOriginalSize();
    blockSignals(former);
}

void CropSettingsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The refill clears the selection. The list is rebuilt in the same order, so the saved
        // index finds the same mode under its new name.
        const int index = m_ui->aspectRatioCombo->currentIndex();
        m_ui->retranslateUi(this);
        blockSignals(true);
        const bool comboFormer = m_ui->aspectRatioCombo->blockSignals(true);
        RefillAspectComboBox();
        m_ui->aspectRatioCombo->setCurrentIndex(index);
        m_ui->aspectRatioCombo->blockSignals(comboFormer);
        // Written again because the size in this label is put in at run time and is not part of
        // the form's own texts.
        WriteOriginalSize();
        blockSignals(false);
    }
    QWidget::changeEvent(event);
}

} // namespace Brenic
