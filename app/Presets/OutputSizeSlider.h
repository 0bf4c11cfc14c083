// The popup under a row's size and quality control: for one item it shows the output bitrate of
// the sized stream (video before audio), the estimated file size and the quality level, and lets
// the user choose another bitrate with a slider or by typing the wished size. Apply gives the
// item a customised preset with that constant bitrate; Reset drops it. The static operations give
// the quality level and its name that every row shows.
#pragma once

#include "core/RefCount.h"
#include "engine/ItemQuality.h"
#include "engine/TranscoderDataItemInfo.h"

#include <QString>
#include <QWidget>

#include <string>

class Ui_OutputSizeSlider;

namespace Brenic {

namespace ClientAPI {
class PresetStorage;
}
namespace Conf {
class IPreset;
}
class TranscoderModel;

class OutputSizeSlider : public QWidget {
    Q_OBJECT
public:
    // Maps slider positions to bitrates and back, piecewise linear around a reference bitrate D:
    // the middle position is D, and four knots carry D/4, D/2, D and 2*D between the minimum
    // (lowest position) and the maximum (highest position). Needs a span of 6 positions or more.
    class SliderTicksBitrateConverter {
    public:
        void Initialize(int minPosition, int maxPosition, long long minBitrate, long long maxBitrate,
                        long long defaultBitrate);
        long long GetBitrate(int position) const;
        int GetPosition(long long bitrate) const;

        int P0() const { return m_p0; }
        int P1() const { return m_p1; }
        int P2() const { return m_p2; }
        int P3() const { return m_p3; }

    private:
        int m_p0 = 0;
        int m_p1 = 0;
        int m_p2 = 0;
        int m_p3 = 0;
        int m_lowest = 0;
        int m_highest = 0;
        long long m_d = 0;
        long long m_minBitrate = 0;
        long long m_maxBitrate = 0;
    };

    static constexpr long long s_minVideoBitrate = kMinVideoBitrate;
    static constexpr long long s_minAudioBitrate = kMinAudioBitrate;
    static constexpr long long s_maxVideoBitrate = kMaxVideoBitrate;
    static constexpr long long s_maxAudioBitrate = kMaxAudioBitrate;
    static constexpr int s_invalidPresetStreamIndex = -1;
    enum { VAL_QUALITY_LOW = 1, VAL_QUALITY_NORMAL, VAL_QUALITY_GOOD, VAL_QUALITY_HIGH, VAL_QUALITY_BEST };
    static const std::string TAG_OUTPUT_QUALITY;

    OutputSizeSlider(TranscoderModel& model, const SP<ClientAPI::PresetStorage>& presetStorage, QWidget* parent);
    ~OutputSizeSlider() override;

    // Loads the item and fills the popup. false (the popup hidden and emptied, nothing to apply)
    // when the model does not hold it or its bitrates cannot be read.
    bool SetItemUid(const std::string& uid);

    // The level the popup shows for the item right after loading it; -1 for an unknown item or
    // one without a sized stream. Needs no widget (see engine/ItemQuality.h).
    static int GetQualityLevel(TranscoderModel& model, const std::string& uid);
    static QString GetQuality(int level);

    // The bitrate a wished file size stands for: what the size leaves beside the other streams
    // over the duration, in steps of 1000 bit/s, within the bounds; the minimum when nothing is
    // left or the duration is unknown (0).
    static long long BitrateForFileSize(long long size, long long otherStreamsSize, long long durationMs,
                                        long long minimum, long long maximum);
    // Bytes an output takes: the sized stream at the bitrate over the duration, and the others.
    static long long EstimateFileSize(long long durationMs, long long bitrate, long long otherStreamsSize);

    // The popup's current state, for the tests and the window.
    long long GetSelectedBitrate() const { return m_selectedBitrate; }
    long long GetAutomaticBitrate() const { return m_automaticBitrate; }
    long long GetMinimumBitrate() const { return m_minimumBitrate; }
    long long GetMaximumBitrate() const { return m_maximumBitrate; }
    long long GetOtherStreamsSize() const { return m_otherStreamsSize; }
    long long GetDurationMs() const { return m_duration; }
    // Bytes the output is expected to take at the selected bitrate.
    long long GetEstimatedFileSize() const;
    int GetQualityLevel() const;
    QString GetQuality() const;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void Accept();
    void Reset();
    void OnSliderValueChanged(int value);
    void OnFileSizeChanged(double value);
    void OnFileSizeEditFinished();

private:
    void Clear();
    void LoadDefaults();
    void UpdateWarningMessage();
    void UpdateFileSizeEdit(bool force);
    void UpdateSliderValue();
    void UpdateLabels();
    void UpdateResetButtonStatus();
    long long GetUiFileSize() const;
    void Close();
    const std::string& CodecKey() const;

    Ui_OutputSizeSlider* m_ui;
    TranscoderModel& m_model;
    SP<ClientAPI::PresetStorage> m_presetStorage;
    TranscoderDataItemInfo m_item;
    SP<const ClientAPI::StreamInfoBase> m_streamSource;
    SP<Conf::IPreset> m_workingPreset;
    int m_streamIndex = s_invalidPresetStreamIndex;
    std::string m_streamType;
    long long m_automaticBitrate = 0;
    long long m_presetBitrate = 0;
    long long m_selectedBitrate = 0;
    long long m_minimumBitrate = 0;
    long long m_maximumBitrate = 0;
    long long m_otherStreamsSize = 0;
    long long m_duration = 0;
    bool m_changed = false;
    bool m_bitrateModeSupported = false;
    SliderTicksBitrateConverter m_converter;
    long long m_sizeAtLoad = 0;
    long long m_minimumFileSize = 0;
    bool m_resetEnabled = false;
};

} // namespace Brenic
