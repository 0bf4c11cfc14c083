// The preset browser in the lower part of the main window: tab buttons over one strip of tiles
// per page (Popular, Devices, Video, Audio, Images, Users), a popup with the presets of a clicked
// group tile, a search list of matching presets, the device-detection tips and the current preset
// entry. It is a view: the presets controller fills its lists and answers its signals. A page's
// list is made when the page is first shown or asked for (PageBuilt), the Popular page's at once.
#pragma once

#include "Presets/PresetGroupType.h"
#include "presets/IPreset.h"
#include "presets/PresetStorage.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class PresetItemDelegate;
class QButtonGroup;
class QListWidget;
class QListWidgetItem;

namespace Ui {
class PresetsWidget;
}

namespace Brenic {

class AccelerationCapabilitiesHandler;
class InGroupItemDelegate;
class PresetItemCreator;
class ToolTipWidget;

class PresetsWidget : public QWidget {
    Q_OBJECT

public:
    // The pages, numbered as PresetGroupType.
    enum DisplayMode { Popular = 0, Devices = 1, Video = 2, Audio = 3, Images = 4, Users = 5 };

    explicit PresetsWidget(QWidget* parent);
    ~PresetsWidget() override;

    // Throws std::invalid_argument for an empty store.
    void Initialize(SP<ClientAPI::PresetStorage> storage);

    // The page list of a group, made now if it was not yet (see PageBuilt); for None a new empty
    // list that the caller owns; null otherwise.
    QListWidget* GetListWidgetByGroup(PresetGroupType group);
    // The page list of a group when it has been made, else null.
    QListWidget* BuiltListWidget(PresetGroupType group) const;
    // Made at the first call, as the group popup is at its first opening.
    QListWidget* GetSearchList();
    // The Popular list's Remove is disabled for these ids.
    void SetLastUsedPresetsList(std::vector<std::string> ids);

    // Makes a new current preset entry and announces it (TabIndexChanged with the shown page
    // first); an empty preset changes nothing.
    void SetCurrentPreset(SP<const Conf::IPreset> preset, PresetGroupType group);
    // The same for a detected device's preset: group None and no TabIndexChanged.
    void CreateDevicePresetItem(SP<const Conf::IPreset> preset);
    // Fills the group popup with the presets, top to bottom, and opens it above the tile
    // (itemRect in the shown page list's coordinates).
    void ShowPresetGroup(const std::vector<std::string>& presetIds, const QRect& itemRect);
    void SetDisplayMode(DisplayMode mode);
    void ShowAutoDetectTooltip();
    // The text of the tip's link.
    QString ConnectLinkText() const;
    void ShowDeviceNotFoundTooltip();

    // The main window's state changes (maximized windows spread the tiles).
    void SetState(Qt::WindowStates state);
    void RefreshPresetsList();

    // Owned by the browser; the engine's capability manager gets its adapter.
    AccelerationCapabilitiesHandler* GetAccelerationHandler();

signals:
    // The entry belongs to the browser and goes with the next one: read it during the emission.
    void CurrentPresetChanged(QListWidgetItem* item);
    void TabIndexChanged(int page);
    void GroupItemActivated(QListWidgetItem* item);
    void NeedToRefillPresets();
    void PresetIsChosen();
    void RemoveFromFeaturedClicked(std::string presetId);
    void DevicesTabClicked(int tab);
    void DeviceDetectButtonClicked(bool showMsgAnyway);
    // Right before the search list is filtered and shown: a receiver that fills it only on demand
    // fills it now.
    void SearchListNeeded();
    // A page's list has just been made, empty: a receiver that fills the pages fills it now.
    void PageBuilt(int page);

public slots:
    void UpdateUserPresetsTab();
    void ClearSelection();

private slots:
    void OnPresetItemActivated(QListWidgetItem* item);
    void OnGroupItemActivated(QListWidgetItem* item);
    void OnTabGroupClicked(int id);
    void OnSearchButtonClicked();
    void OnDeletePresetClicked();
    void OnMouseClickedOutside();
    void OnShowItemContextMenu(QPoint pos);
    void ScrollLeft();
    void ScrollRight();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildPopups();
    QListWidget* GroupPopup();
    void Connect();
    // Makes the page's list as the form makes the Popular page's, announces it and lays it out.
    QListWidget* BuildPageList(int page);
    // What every page list gets: the tile delegate, the event filters and the item connections.
    void SetUpPageList(int page, QListWidget* list);
    QListWidget* GetCurrentListWidget() const;
    PresetGroupType ShownGroup() const;
    void ShowSearchList(const QString& text);
    void RetranslateCurrentPreset();
    void ReplaceCurrentItem(SP<const Conf::IPreset> preset, PresetGroupType group);
    void ResetSearchButton();
    void UpdateScrollButtons();
    // One page step of the shown strip, and the arrows that then apply.
    void Scroll(bool forward);
    void SetDetectButtonTooltip();
    void AddRow(QListWidget* list, SP<const Conf::IPreset> preset, PresetGroupType group);
    // The screen's last pixel column, for the popups' alignment.
    int ScreenRight() const;

    std::unique_ptr<Ui::PresetsWidget> m_ui;
    // The detect button's tip, made when first shown (a child of the button).
    ToolTipWidget& Tooltip();
    ToolTipWidget* m_tooltip = nullptr;
    InGroupItemDelegate* m_groupDelegate = nullptr;
    PresetItemDelegate* m_tileDelegate = nullptr;
    // By page; null until made.
    QList<QListWidget*> m_pageLists;
    QObject* m_listEvents = nullptr;
    QObject* m_outsideFilter = nullptr;
    QListWidget* m_groupPopup = nullptr;
    QListWidget* m_searchList = nullptr;
    QListWidgetItem* m_rememberedGroupTile = nullptr;
    QButtonGroup* m_tabs = nullptr;
    SP<ClientAPI::PresetStorage> m_storage;
    std::vector<std::string> m_protectedIds;
    std::unique_ptr<QListWidgetItem> m_currentItem;
    std::unique_ptr<PresetItemCreator> m_itemCreator;
    std::shared_ptr<AccelerationCapabilitiesHandler> m_accelerationHandler;
    Qt::WindowStates m_state;
};

} // namespace Brenic
