// Joins the main window's preview player to the list: which item the player shows follows the
// conversion mediator's item, selection and preset signals. Makes the effect mediator.
#pragma once

#include <QList>
#include <QObject>
#include <memory>
#include <string>

namespace Brenic {

namespace App {
class HotkeyManager;
}
class EffectMediator;
class MainForm;
class Transcoder;

class PlayerMediator : public QObject {
    Q_OBJECT
public:
    PlayerMediator(MainForm& mainWindow, const std::shared_ptr<Transcoder>& transcoder,
                   const std::shared_ptr<App::HotkeyManager>& hotkeys);
    ~PlayerMediator() override;

    const std::shared_ptr<EffectMediator>& GetEffectMediator() const { return m_effectMediator; }
    // The item the player shows; empty when none.
    const std::string& GetCurrentItem() const { return m_currentItem; }

    // Retitles the player window in the current language.
    void UpdatePlayerWindowTitle();
    // The preset changed: the item shown is loaded again.
    void Update();

public slots:
    void OnItemChange(const std::string& itemUid);
    void OnItemClicked(const std::string& itemUid);
    void OnSelectedItemsChanged(QList<std::string> selectedItems);
    void OnCurrentItemChanged(const std::string& itemUid);
    void OnPresetConfigured();

signals:
    void NeedToTrackShowPlayer(bool editorMode);

private:
    MainForm& m_mainWindow;
    std::shared_ptr<Transcoder> m_transcoder;
    std::shared_ptr<App::HotkeyManager> m_hotkeys;
    std::shared_ptr<EffectMediator> m_effectMediator;
    std::string m_currentItem;
    QList<std::string> m_selectedItems;
};

} // namespace Brenic
