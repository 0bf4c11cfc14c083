// Creates the effect controller and wires the effect editor together: the effects tool bar and
// settings pages of the player window, the main window's requests, the player's control panel and
// the controller. The controller is made at once (it hears of the items' rotations from the first
// item on); the player window's parts are joined to it when that window is built. The player mediator reaches the editor through its signals; it also holds the
// panel's end of the subtitles conversation with the rows (the conversion mediator joins it to
// the list's delegate).
#pragma once

#include "Application/Constants.h"
#include "List/SubtitlesRelay.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

namespace Brenic {

class EffectController;
class EffectsToolBar;
class EffectsWidget;
class MainForm;
class PlayerControlPanel;
class PlayerWidget;
class Transcoder;

class EffectMediator : public QObject {
    Q_OBJECT
public:
    EffectMediator(MainForm& form, const std::shared_ptr<Transcoder>& transcoder);
    ~EffectMediator() override;
    EffectMediator(const EffectMediator&) = delete;
    EffectMediator& operator=(const EffectMediator&) = delete;

    const std::shared_ptr<EffectController>& GetEffectController() const { return m_effectController; }

    // Joins the player window's effects tool bar, settings pages and control panel to the
    // controller; once per mediator (a second call does nothing).
    void AttachPlayerWindow(PlayerWidget& player);
    bool IsPlayerWindowAttached() const { return m_attached; }

    // The panel's end of the subtitles conversation.
    SubtitlesRelay& Subtitles() { return m_subtitles; }

    // The editor opens on an item whose sound is low: the adjust-audio page warns of it.
    void SetLowVolume(bool lowVolume);
    bool GetLowVolume() const { return m_lowVolume; }

    // Asked before the player window closes: a pending edit is applied or discarded as the user
    // answers; false when the question was dismissed (the edit stays and the window stays open).
    bool CanClosePlayer();

public slots:
    // The player window was closed: a pending edit is applied or discarded.
    void OnPlayerClose();
    // Trim shows the cut markers and hides Apply; any other effect hides the markers (and shows
    // Apply, except for subtitles).
    void OnEffectActivated(Brenic::GUIEffectId effectId);

signals:
    void PausePlayback();
    void NeedRebuildNet();
    void VisibleChangesApplied(std::string itemUid, bool forceRebuildNet);
    void EffectActivated(Brenic::GUIEffectId effectId);
    void HideCutMarkers();
    void ShowCutMarkers();
    void ShowPlayerPreviewLabel(bool show);
    void DoneClicked();
    void ResendActiveEffectSettings();
    void SubtitlesListClearRequested();
    void GotSubtitlesList(QStringList list);
    void SubtitlesIndexSelected(int index);
    void EncodingSelected(QString encoding);
    void SubtitlesIndexChangedForItem(int index, std::string itemUid);
    void EncodingChangedForItem(QString encoding, std::string itemUid);
    void SubtitlesUpdateRequestedForItem(std::string itemUid);

private:
    PlayerControlPanel* Panel() const;

    MainForm& m_form;
    std::shared_ptr<Transcoder> m_transcoder;
    std::shared_ptr<EffectController> m_effectController;
    EffectsWidget* m_effectsWidget = nullptr;
    EffectsToolBar* m_effectsToolBar = nullptr;
    PlayerControlPanel* m_panel = nullptr;
    bool m_attached = false;
    SubtitlesRelay m_subtitles;
    bool m_lowVolume = false;
};

} // namespace Brenic
