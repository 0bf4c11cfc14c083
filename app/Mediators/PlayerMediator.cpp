#include "Mediators/PlayerMediator.h"

#include "MainWindow/MainForm.h"
#include "Effect/EffectController.h"
#include "Mediators/EffectMediator.h"
#include "Player/PlayerWidget.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"

#include <QCoreApplication>

namespace Brenic {

PlayerMediator::PlayerMediator(MainForm& mainWindow, const std::shared_ptr<Transcoder>& transcoder,
                               const std::shared_ptr<App::HotkeyManager>& hotkeys)
    : m_mainWindow(mainWindow), m_transcoder(transcoder), m_hotkeys(hotkeys),
      m_effectMediator(std::make_shared<EffectMediator>(transcoder ? &transcoder->GetModel() : nullptr))
{
    // The effect controller hears of the rotations the model finds in the sources.
    if (m_transcoder)
        m_transcoder->GetModel().RegisterEventHandler(m_effectMediator->GetEffectController().get());
}

PlayerMediator::~PlayerMediator()
{
    if (m_transcoder)
        m_transcoder->GetModel().UnregisterEventHandler(m_effectMediator->GetEffectController().get());
}

void PlayerMediator::UpdatePlayerWindowTitle()
{
    const std::shared_ptr<PlayerWidget> player = m_mainWindow.GetPlayerWidget();
    if (!player)
        return;
    QString title = QCoreApplication::translate("PlayerMediator", "Input Preview");
    if (!m_currentItem.empty() && m_transcoder) {
        const std::string name = m_transcoder->GetModel().GetItem(m_currentItem).GetTitle();
        if (!name.empty())
            title += " - " + QString::fromStdString(name);
    }
    player->setWindowTitle(title);
}

void PlayerMediator::Update()
{
    if (m_currentItem.empty())
        return;
    UpdatePlayerWindowTitle();
}

void PlayerMediator::OnItemChange(const std::string& itemUid)
{
    if (itemUid == m_currentItem)
        UpdatePlayerWindowTitle();
}

void PlayerMediator::OnItemClicked(const std::string& itemUid)
{
    OnCurrentItemChanged(itemUid);
}

void PlayerMediator::OnSelectedItemsChanged(QList<std::string> selectedItems)
{
    m_selectedItems = std::move(selectedItems);
}

void PlayerMediator::OnCurrentItemChanged(const std::string& itemUid)
{
    m_currentItem = itemUid;
    UpdatePlayerWindowTitle();
}

void PlayerMediator::OnPresetConfigured()
{
    Update();
}

} // namespace Brenic
