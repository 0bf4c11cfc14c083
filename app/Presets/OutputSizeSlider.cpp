/*
 * Lets a user choose an item's output size by slider or by typed size, both reduced to one value,
 * the selected bitrate of the stream being sized. SetItemUid loads the item, its limits and a
 * working copy of its preset, and has to succeed before the controls mean anything. Each control's
 * handler sets the bitrate and refreshes the other control with signals blocked, so the two do not
 * answer each other. Accept writes the bitrate into the working copy and hands it to the model,
 * while Reset drops the item's customised preset and reloads.
 */
#include "Presets/OutputSizeSlider.h"

#include "engine/ItemOutputBitrate.h"
#include "engine/TranscoderModel.h"
#include "presets/IFormatCodec.h"
#include "presets/IPreset.h"
#include "presets/PresetStorage.h"
#include "ui_OutputSizeSlider.h"
#include "util/FormatBitrate.h"
#include "util/FormatFileSize.h"

#include <QEvent>
#include <QSignalBlocker>

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <algorithm>
#include <stdexcept>

namespace Brenic {

const std::string OutputSizeSlider::TAG_OUTPUT_QUALITY = "output_quality_value";

// --- slider positions and bitrates

void OutputSizeSlider::SliderTicksBitrateConverter::Initialize(int minPosition, int maxPosition, long long minBitrate,
                                                               long long maxBitrate, long long defaultBitrate)
{
    // The scale is piecewise linear, with knots m_p0 to m_p3 meant for a quarter, a half, one and
    // two times the default bitrate. For positions 0 to 1200, bitrates 100000 to 10000000 and a
    // default of 2000000 they lie at 200, 400, 600 and 900. A minimum of at least a quarter of the
    // default moves the first knot to the start, and one of at least a half moves the second there
    // too.
    m_lowest = minPosition;
    m_highest = maxPosition;
    m_minBitrate = minBitrate;
    m_maxBitrate = maxBitrate;
    m_d = defaultBitrate;
    const int span = maxPosition - minPosition;
    m_p2 = minPosition + span / 2;
    if (double(minBitrate) >= 0.25 * double(m_d)) {
        m_p0 = minPosition;
        m_p1 = double(minBitrate) >= 0.5 * double(m_d) ? minPosition : minPosition + span / 4;
    } else {
        const int q = span / 6;
        m_p0 = minPosition + q;
        m_p1 = minPosition + 2 * q;
    }
    // When twice the default reaches the maximum, one segment runs from the middle to the end:
    // with a maximum of 3000000 in the example, positions 600 to 1200 cover 2000000 to 3000000.
    m_p3 = 2 * m_d < maxBitrate ? m_p2 + span / 4 : maxPosition;
}

// Adds the position's distance from its segment's base, times the slope, to the bitrate at that
// base. In the example position 300 lies 100 beyond the knot at 200, with 2500 bit/s per position:
// 500000 + 250000 = 750000.
long long OutputSizeSlider::SliderTicksBitrateConverter::GetBitrate(int position) const
{
    if (position <= m_lowest)
        return m_minBitrate;
    if (position >= m_highest)
        return m_maxBitrate;
    // Each segment is entered only with its end above its base, so no slope divides by zero.
    const double d = double(m_d);
    int base = 0;
    double value = 0;
    double slope = 0;
    if (position <= m_p0) {
        base = m_lowest;
        value = double(m_minBitrate);
        slope = (0.25 * d - double(m_minBitrate)) / double(m_p0 - m_lowest);
    } else if (position <= m_p1) {
        base = m_p0;
        value = double(GetBitrate(m_p0));
        slope = (0.5 * d - value) / double(m_p1 - m_p0);
    } else if (position <= m_p2) {
        base = m_p1;
        value = double(GetBitrate(m_p1));
        slope = (d - value) / double(m_p2 - m_p1);
    } else if (position < m_p3) {
        // The strict comparison matters: GetBitrate(m_p3) is answered by the last segment or by
        // the maximum, whereas with <= it would call itself without end.
        base = m_p2;
        value = d;
        // A whole number of bit/s per position, as the stored sizes were computed.
        slope = double((GetBitrate(m_p3) - m_d) / (long long)(m_p3 - m_p2));
    } else {
        base = m_p3;
        value = 2.0 * d;
        slope = (double(m_maxBitrate) - 2.0 * d) / double(m_highest - m_p3);
    }
    return (long long)(double(position - base) * slope + value + 0.5);
}

// The bitrate's ratio to the default picks the segment, and the distance divided by the slope
// gives the offset from its base. In the example 750000 has the ratio 0.375, so 250000 / 2500
// leads 100 positions past 200, to 300.
int OutputSizeSlider::SliderTicksBitrateConverter::GetPosition(long long bitrate) const
{
    if (bitrate <= m_minBitrate)
        return m_lowest;
    if (bitrate >= m_maxBitrate)
        return m_highest;
    const double d = double(m_d);
    const double r = double(bitrate) / d;
    int base = 0;
    double distance = 0;
    double slope = 0;
    if (r < 0.25) {
        base = m_lowest;
        distance = double(bitrate - m_minBitrate);
        slope = m_p0 == m_lowest ? 0 : double(GetBitrate(m_p0) - m_minBitrate) / double(m_p0 - m_lowest);
    } else if (r < 0.5) {
        base = m_p0;
        distance = double(bitrate) - 0.25 * d;
        slope = m_p1 == m_p0 ? 0 : double(GetBitrate(m_p1) - GetBitrate(m_p0)) / double(m_p1 - m_p0);
    } else if (r < 1) {
        base = m_p1;
        distance = double(bitrate) - 0.5 * d;
        slope = m_p2 == m_p1 ? 0 : double(GetBitrate(m_p2) - GetBitrate(m_p1)) / double(m_p2 - m_p1);
    } else if (r < 2) {
        base = m_p2;
        distance = double(bitrate) - d;
        slope = m_p3 == m_p2 ? 0 : double(GetBitrate(m_p3) - GetBitrate(m_p2)) / double(m_p3 - m_p2);
    } else {
        base = m_p3;
        distance = double(bitrate) - 2.0 * d;
        slope = m_highest == m_p3 ? 0 : double(m_maxBitrate - GetBitrate(m_p3)) / double(m_highest - m_p3);
    }
    // Only spans too short for the knots reach a flat segment; its base is the answer there.
    if (slope == 0)
        return base;
    const double position = distance / slope + double(base) + 0.5;
    return int(std::clamp(position, double(m_lowest), double(m_highest)));
}

// --- the popup

OutputSizeSlider::OutputSizeSlider(TranscoderModel& model, const SP<ClientAPI::PresetStorage>& presetStorage,
                                   QWidget* parent)
    : QWidget(parent), m_ui(new Ui_OutputSizeSlider), m_model(model), m_presetStorage(presetStorage)
{
    m_ui->setupUi(this);
    m_ui->fileSizeSpin->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The quality and bitrate come from the preset and the item; they are shown as they are.
    m_ui->qualityLabel->setTextFormat(Qt::PlainText);
    m_ui->bitrateLabel->setTextFormat(Qt::PlainText);
    connect(m_ui->okButton, &QPushButton::clicked, this, &OutputSizeSlider::Accept);
    connect(m_ui->resetButton, &QPushButton::clicked, this, &OutputSizeSlider::Reset);
    connect(m_ui->qualitySlider, &QSlider::valueChanged, this, &OutputSizeSlider::OnSliderValueChanged);
    connect(m_ui->fileSizeSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &OutputSizeSlider::OnFileSizeChanged);
    connect(m_ui->fileSizeSpin, &QDoubleSpinBox::editingFinished, this, &OutputSizeSlider::OnFileSizeEditFinished);
}

OutputSizeSlider::~OutputSizeSlider()
{
    delete m_ui;
}

bool OutputSizeSlider::SetItemUid(const std::string& uid)
{
    m_item = m_model.GetItem(uid);
    if (m_item.GetUid().empty()) {
        LOG(ERROR) << "Data item with uid " << uid << " is ivalid";
        Clear();
        hide();
        return false;
    }
    try {
        LoadDefaults();
    } catch (const std::exception& e) {
        LOG(ERROR) << "An exception has been caught while loading bitrate information. Output file size slider will "
                      "be inaccessible. Details: "
                   << boost::diagnostic_information(e);
        Clear();
        hide();
        return false;
    }
    UpdateWarningMessage();
    UpdateFileSizeEdit(false);
    UpdateSliderValue();
    UpdateLabels();
    UpdateResetButtonStatus();
    // Read back from the field, hence with its rounding, because OnFileSizeChanged compares it
    // with a value obtained the same way. It has to follow UpdateFileSizeEdit.
    m_sizeAtLoad = GetUiFileSize();
    return true;
}

void OutputSizeSlider::Clear()
{
    // Nothing of an item that failed to load may be applied to it, nor what the last one showed.
    m_item = TranscoderDataItemInfo();
    m_workingPreset.reset();
    m_streamSource.reset();
    m_streamIndex = s_invalidPresetStreamIndex;
    m_changed = false;
}

void OutputSizeSlider::LoadDefaults()
{
    m_changed = false;
    const SP<const Conf::IPreset> preset = m_item.GetPreset();
    if (!preset)
        throw std::logic_error("the item has no preset");
    // Changes go into a clone, so closing without Accept leaves the item's preset as it was. The
    // tags are added as well because UpdateResetButtonStatus looks for IS_TEMPORARY there.
    m_workingPreset = preset->Clone();
    for (const std::string& tag : preset->GetTags())
        m_workingPreset->AddTag(tag);

    const OutputBitratePlan plan = GetOutputBitratePlan(m_item);
    m_streamIndex = plan.streamIndex;
    if (plan.streamIndex != s_invalidPresetStreamIndex) {
        m_streamType = plan.streamType;
        m_streamSource = plan.source;
    }
    m_bitrateModeSupported = plan.bitrateModeSupported;
    m_automaticBitrate = plan.automaticBitrate;
    m_presetBitrate = plan.presetBitrate;
    m_selectedBitrate = m_presetBitrate;
    if (plan.streamIndex != s_invalidPresetStreamIndex) {
        m_minimumBitrate = plan.minimumBitrate;
        m_maximumBitrate = plan.maximumBitrate;
        m_converter.Initialize(m_ui->qualitySlider->minimum(), m_ui->qualitySlider->maximum(), m_minimumBitrate,
                               m_maximumBitrate, m_automaticBitrate);
    }

    // Milliseconds from here on. Bitrate times milliseconds divided by 8000 is bytes: 8 bits to a
    // byte and 1000 ms to a second.
    m_duration = m_model.GetMediaDuration(m_item.GetUid()) / 1000;
    // A total of 4192000 bit/s with 4000000 selected leaves 192000 for the other streams, which
    // over 60000 ms is 1440000 bytes.
    const long long total = GetTranscoderDataItemTotalOutputBitrate(m_item).second;
    // The other streams never take less than nothing, even when the whole output's estimate lies
    // below the sized stream's bitrate.
    m_otherStreamsSize = std::max(0LL, (total - m_selectedBitrate) * m_duration / 8000);
    // The size field's lower limit: the other streams plus this one at its lowest bitrate.
    m_minimumFileSize = m_otherStreamsSize + std::max(0LL, m_duration * m_minimumBitrate / 8000);
}

const std::string& OutputSizeSlider::CodecKey() const
{
    return m_streamType == Conf::IPreset::STREAM_TYPE_AUDIO ? Conf::IPreset::KEY_FILTER_AUDIO_CODEC
                                                            : Conf::IPreset::KEY_FILTER_VIDEO_CODEC;
}

void OutputSizeSlider::UpdateWarningMessage()
{
    const bool noStream = m_streamIndex == s_invalidPresetStreamIndex;
    const bool blocked = noStream || !m_bitrateModeSupported;
    m_ui->warningLabel->setVisible(blocked);
    if (noStream)
        m_ui->warningLabel->setText(tr("<b>The are no media streams in output file</b>"));
    else if (!m_bitrateModeSupported)
        m_ui->warningLabel->setText(tr("<b>Sorry, You can not change output size for such format</b>"));
    m_ui->content->setEnabled(!blocked);
    // Without a duration no typed size can become a bitrate; the slider still chooses one.
    m_ui->fileSizeSpin->setEnabled(m_duration > 0);
    m_ui->content->adjustSize();
    adjustSize();
}

long long OutputSizeSlider::EstimateFileSize(long long durationMs, long long bitrate, long long otherStreamsSize)
{
    return durationMs * bitrate / 8000 + otherStreamsSize;
}

long long OutputSizeSlider::BitrateForFileSize(long long size, long long otherStreamsSize, long long durationMs,
                                               long long minimum, long long maximum)
{
    // A still image or media of unknown length: no size stands for a bitrate.
    if (durationMs <= 0 || size <= otherStreamsSize)
        return std::min(minimum, maximum);
    // The division comes before the factor 1000, so the result is a whole multiple of 1000 bit/s:
    // 16440000 bytes with 1440000 for other streams over 60000 ms give 2000 * 1000 = 2000000.
    const long long bitrate = ((size - otherStreamsSize) * 8 / durationMs) * 1000;
    // The maximum wins if the limits are crossed, as in the early return; std::clamp would be
    // undefined for such limits.
    return std::min(std::max(bitrate, minimum), maximum);
}

long long OutputSizeSlider::GetEstimatedFileSize() const
{
    return EstimateFileSize(m_duration, m_selectedBitrate, m_otherStreamsSize);
}

void OutputSizeSlider::UpdateFileSizeEdit(bool force)
{
    // A field with the focus may be in the middle of typing and is not rewritten unless forced.
    if (!force && m_ui->fileSizeSpin->hasFocus())
        return;
    const QString text = Util::FormatFileSize(GetEstimatedFileSize(), 2, 0, 1000);
    const QStringList parts = text.split(' ', Qt::KeepEmptyParts, Qt::CaseSensitive);
    const QString unit = parts.last();
    const double multiplier = double(Util::SizeSuffixToMultipler(unit));
    // Unblocked, setValue or a raised minimum would reach OnFileSizeChanged, which would derive a
    // new bitrate from the rounded size and mark the item as changed.
    const QSignalBlocker blocker(m_ui->fileSizeSpin);
    // The decimals first: the spin box rounds what it is given to the decimals it has.
    m_ui->fileSizeSpin->setDecimals(multiplier > 1024 ? 1 : 0);
    m_ui->fileSizeSpin->setMinimum(double(m_minimumFileSize) / multiplier);
    m_ui->fileSizeSpin->setValue(parts.first().toDouble());
    m_ui->sizeSuffix->setText(unit);
}

void OutputSizeSlider::UpdateSliderValue()
{
    // One position can stand for many bitrates; without the blocker OnSliderValueChanged would
    // replace a typed bitrate by the one computed for that position.
    const QSignalBlocker blocker(m_ui->qualitySlider);
    m_ui->qualitySlider->setValue(m_converter.GetPosition(m_selectedBitrate));
}

void OutputSizeSlider::UpdateLabels()
{
    m_ui->bitrateLabel->setText(Util::FormatBitrate(m_selectedBitrate));
    const bool original = m_item.GetTranscodingFeatures() == ITranscoderDataItemInfo::FEATURE_RAPIDCOPY && !m_resetEnabled;
    m_ui->qualityLabel->setText(original ? tr("Original") : GetQuality());
}

void OutputSizeSlider::UpdateResetButtonStatus()
{
    // There is something to reset when the preset carries the tag an earlier Accept added, or when
    // the bitrate was changed since loading.
    m_resetEnabled = (m_workingPreset && m_workingPreset->HasTag(Conf::IPreset::IS_TEMPORARY)) || m_changed;
    m_ui->resetButton->setEnabled(m_resetEnabled);
}

long long OutputSizeSlider::GetUiFileSize() const
{
    return (long long)(double(Util::SizeSuffixToMultipler(m_ui->sizeSuffix->text())) * m_ui->fileSizeSpin->value());
}

int OutputSizeSlider::GetQualityLevel() const
{
    return QualityLevelForBitrates(m_selectedBitrate, m_automaticBitrate);
}

QString OutputSizeSlider::GetQuality() const
{
    return GetQuality(GetQualityLevel());
}

int OutputSizeSlider::GetQualityLevel(TranscoderModel& model, const std::string& uid)
{
    return GetItemQualityLevel(model, uid);
}

QString OutputSizeSlider::GetQuality(int level)
{
    return GetQualityLevelName(level);
}

void OutputSizeSlider::OnSliderValueChanged(int value)
{
    m_selectedBitrate = m_converter.GetBitrate(value);
    m_changed = true;
    UpdateLabels();
    UpdateFileSizeEdit(false);
    UpdateResetButtonStatus();
}

void OutputSizeSlider::OnFileSizeChanged(double)
{
    const long long size = GetUiFileSize();
    // Until the first change, a value equal to the loaded size is not taken as a choice. After
    // one, returning to it counts like other input.
    if (size == m_sizeAtLoad && !m_changed)
        return;
    m_selectedBitrate = BitrateForFileSize(size, m_otherStreamsSize, m_duration, m_minimumBitrate, m_maximumBitrate);
    m_changed = true;
    UpdateLabels();
    UpdateSliderValue();
    UpdateFileSizeEdit(false);
    UpdateResetButtonStatus();
}

void OutputSizeSlider::OnFileSizeEditFinished()
{
    // The bitrate limits may have moved the result away from the typed number; the field now shows
    // the size estimated for the bitrate in use.
    UpdateFileSizeEdit(true);
}

void OutputSizeSlider::Accept()
{
    if (!m_changed || m_streamIndex == s_invalidPresetStreamIndex || m_item.GetUid().empty() || !m_workingPreset) {
        Close();
        return;
    }
    try {
        Core::Property stream = m_workingPreset->GetStream(size_t(m_streamIndex));
        Core::Property& codec = stream[CodecKey()];
        // CBR is set along with the bitrate because the size estimate, duration times bitrate,
        // presumes a constant one.
        codec.SetChild(Core::Property(Conf::IFormatCodec::TAG_BITRATE_MODE, Conf::IFormatCodec::TAG_BITRATE_MODE_CBR));
        codec.SetChildT<long long>(Conf::IFormatCodec::TAG_BITRATE, m_selectedBitrate);
        codec.SetChildT<long long>(TAG_OUTPUT_QUALITY, GetQualityLevel());
        m_workingPreset->ReplaceStream(size_t(m_streamIndex), stream);

        // The name and base id come from the item's individual preset if it has one, then its
        // general preset, then whatever GetPreset returns.
        SP<const Conf::IPreset> base = m_item.GetIndividualPreset();
        if (!base)
            base = m_item.GetGeneralPreset();
        if (!base)
            base = m_item.GetPreset();
        m_workingPreset->SetName(ClientAPI::PresetStorage::UserPresetName(base));
        // The statistics compare a customised preset with the one it was made from.
        if (base && Conf::BasePresetId(*m_workingPreset).empty())
            m_workingPreset->AddTag(Conf::BASE_PRESET_TAG_PREFIX + base->GetId());
        // IS_TEMPORARY makes Reset available when the item is loaded again. The default-preset tag
        // may have been copied with the others and must not pass to a customised preset.
        m_workingPreset->AddTag(Conf::IPreset::KEY_USER_PRESET);
        m_workingPreset->AddTag(Conf::IPreset::IS_TEMPORARY);
        m_workingPreset->RemoveTag(Conf::IPreset::KEY_DEFAULT_PRESET);
        m_model.UpdateCustomizedPresetForItem(m_item.GetUid(), m_workingPreset);
    } catch (const std::exception& e) {
        LOG(ERROR) << "Could not give the item its chosen output size. Details: " << boost::diagnostic_information(e);
    }
    Close();
}

void OutputSizeSlider::Reset()
{
    // UpdateFileSizeEdit(false) skips a focused field, so the focus goes first; otherwise the
    // reload would leave the old size standing.
    m_ui->fileSizeSpin->clearFocus();
    // A copy, since SetItemUid overwrites m_item while still using its argument.
    const std::string uid = m_item.GetUid();
    if (!uid.empty()) {
        m_model.ResetCustomizedPresetForItem(uid);
        // SetItemUid refreshes the quality label before it recomputes this flag, and the label
        // depends on it.
        m_resetEnabled = false;
        SetItemUid(uid);
    }
    Close();
}

void OutputSizeSlider::Close()
{
    hide();
    clearFocus();
    setFocusProxy(nullptr);
}

void OutputSizeSlider::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // retranslateUi puts the form's texts back, so the warning has to be set again afterwards.
        UpdateWarningMessage();
    }
    QWidget::changeEvent(event);
}

} // namespace Brenic
