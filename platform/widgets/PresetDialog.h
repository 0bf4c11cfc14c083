// The editor of a custom preset: container, video codec with its quality or bitrate, frame size and
// rate, audio codec with its bitrate, sample rate and channels, and a name. Its choices are only
// those the container and this FFmpeg's encoders accept. Save stores the result in the preset
// store as a user preset.
#pragma once

#include "presets/CodecChoices.h"
#include "presets/IPreset.h"
#include "presets/Preset.h"
#include "presets/PresetStorage.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class PresetDialog;
}

namespace Brenic {
namespace Gui {

class PresetDialog : public QDialog {
    Q_OBJECT

public:
    // presets are offered as starting points; the fields start from currentPreset. With
    // replaceCurrent, Save replaces currentPreset when it is a user preset; otherwise (and for a
    // standard preset) Save adds a new user preset.
    PresetDialog(SP<ClientAPI::PresetStorage> storage, std::vector<SP<const Conf::IPreset>> presets,
                 SP<const Conf::IPreset> currentPreset, bool replaceCurrent, QWidget* parent);
    ~PresetDialog() override;

    // Group tags the saved preset also gets, as long as its container stays the current preset's.
    void SetTagList(std::vector<std::string> tags);
    // The preset stored by Save; empty until then.
    SP<const Conf::IPreset> GetConvertationPreset() const { return m_saved; }

    // The preset the fields describe (without id and tags).
    SP<Conf::Preset> DescribedPreset() const;

private slots:
    void OnBasedOnChanged(int index);
    void OnContainerChanged(int index);
    void OnVideoCodecChanged(int index);
    void OnAudioCodecChanged(int index);
    void OnRateModeChanged();
    void OnFrameSizeChanged();
    void OnSave();

private:
    void FillContainers();
    void LoadPreset(const SP<const Conf::IPreset>& preset);
    // The codec choices of the chosen container; the encoder kept when it is still offered.
    void FillCodecs(const std::string& videoEncoder, const std::string& audioEncoder);
    const Conf::CodecChoice* ChosenVideo() const;
    const Conf::CodecChoice* ChosenAudio() const;
    std::string ChosenContainer() const;
    void ShowRow(QWidget* label, QWidget* field, bool shown);
    void UpdateSaveButton();

    std::unique_ptr<Ui::PresetDialog> m_ui;
    SP<ClientAPI::PresetStorage> m_storage;
    std::vector<SP<const Conf::IPreset>> m_presets;
    SP<const Conf::IPreset> m_current;
    bool m_replaceCurrent;
    std::vector<std::string> m_tags;
    std::vector<Conf::CodecChoice> m_videoChoices;
    std::vector<Conf::CodecChoice> m_audioChoices;
    SP<const Conf::IPreset> m_saved;
    bool m_loading = false;
};

} // namespace Gui
} // namespace Brenic
