// The effects panel: the stack of settings pages with the applied note, "Apply to all files" and the
// Reset, Apply and Done buttons. It holds no effect state: the effect controller decides what it
// shows, and the effect mediator connects it.
#pragma once

#include "Application/Constants.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <string>

class QAbstractButton;
class Ui_EffectsWidget;

namespace Brenic {

class AdjustAudioSettingsWidget;
class AdjustVideoSettingsWidget;
class CropSettingsWidget;
class RotateSettingsWidget;
class StabilizerSettingsWidget;
class SubtitlesSettingsWidget;
class TrimSettingsWidget;
class WatermarkWidget;

class EffectsWidget : public QWidget {
    Q_OBJECT
public:
    // The panel is made with its pages empty: each page's settings widget is made by MakeNextPage,
    // in the stack's order, or all that are missing at once by MakeAllPages, which every getter of
    // a page and every change of the subtitles page calls first.
    explicit EffectsWidget(QWidget* parent = nullptr);
    ~EffectsWidget() override;

    // Makes the settings widget of the first page without one; true while a page is left without.
    bool MakeNextPage();
    void MakeAllPages();
    bool HasAllPages() const;

    QAbstractButton* GetActionResetEffect() const;
    QAbstractButton* GetActionApplyEffect() const;
    QAbstractButton* GetActionDone() const;
    RotateSettingsWidget* GetRotateSettingsWidget() const;
    // The watermark and captions page.
    WatermarkWidget* GetWatermarkWidget() const;
    AdjustVideoSettingsWidget* GetAdjustVideoSettingsWidget() const;
    AdjustAudioSettingsWidget* GetAdjustAudioSettingsWidget() const;
    CropSettingsWidget* GetCropSettingsWidget() const;
    StabilizerSettingsWidget* GetStabilizerSettingsWidget() const;
    TrimSettingsWidget* GetTrimSettingsWidget() const;
    SubtitlesSettingsWidget* GetSubtitlesSettingsWidget() const;

    // The stack index of the effect's page (the rotate page for an id without one).
    int PageIndex(const GUIEffectId& effectId) const;
    int CurrentPageIndex() const;

    // Changes of the subtitles page that come from the conversion model, made with the page's
    // signals blocked, so that they never return as the user's choice.
    void OnSubtitlesListClearRequested();
    void OnGotSubtitlesList(const QStringList& list);
    void OnSubtitlesIndexSelected(int index);
    void OnEncodingSelected(const QString& encoding);

signals:
    void ApplyToAllWasTriggered(bool state);
    void SubtitlesIndexChangedForItem(int index, const std::string& itemUid);
    void EncodingChangedForItem(const QString& encoding, const std::string& itemUid);
    void SubtitlesUpdateRequestedForItem(const std::string& itemUid);

public slots:
    void ShowEffectSettings(const Brenic::GUIEffectId& effectId);
    void UpdateApplyControl(bool enabled);
    void UpdateResetControl(bool enabled);
    void UpdateLabelState(bool visible);
    void ToggleApplyToAllVisibility(bool visible);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The panel with every page made, for the getters.
    const EffectsWidget& Made() const;

    Ui_EffectsWidget* m_ui;
    std::map<std::string, int> m_pages;
    int m_madePages = 0;
    RotateSettingsWidget* m_rotate = nullptr;
    WatermarkWidget* m_watermark = nullptr;
    AdjustVideoSettingsWidget* m_adjustVideo = nullptr;
    AdjustAudioSettingsWidget* m_adjustAudio = nullptr;
    CropSettingsWidget* m_crop = nullptr;
    StabilizerSettingsWidget* m_stabilizer = nullptr;
    TrimSettingsWidget* m_trim = nullptr;
    SubtitlesSettingsWidget* m_subtitles = nullptr;
};

} // namespace Brenic
