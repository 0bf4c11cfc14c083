// The browser's construction, pages, tab buttons, scrolling, current preset entry and tips. The
// popups, the search and the context menu are in PresetsWidgetPopups.cpp.
#include "Presets/PresetsWidget.h"

#include "Application/Constants.h"
#include "Presets/AccelerationCapabilitiesHandler.h"
#include "Presets/GroupListEventFilter.h"
#include "Presets/InGroupItemDelegate.h"
#include "Presets/PresetItemCreator.h"
#include "Presets/PresetItemDelegate.h"
#include "Presets/PresetItemRole.h"
#include "Presets/PresetPictures.h"
#include "Presets/PresetsListEventFilter.h"
#include "Presets/ToolTipWidget.h"
#include "core/CallStack.h"
#include "framework/Application.h"
#include "ui_PresetsWidget.h"
#include "util/Pictures.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QListWidget>
#include <QScrollBar>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/throw_exception.hpp>
#include <glog/logging.h>

#include <stdexcept>

namespace Brenic {

// Runs a tabbed browser in which one page number selects the tab button, the stacked page and the
// slot in m_pageLists. Construction makes the shared delegate and event filters first, then sets
// up the Popular strip with them. Later strips come from BuildPageList when SetDisplayMode or
// GetListWidgetByGroup needs one, and PageBuilt lets a receiver fill them. Initialize must supply
// the store before a preset can be made current, because ReplaceCurrentItem reads the localized
// name from it. The current entry lives outside the strips, is owned by m_currentItem and goes out
// through CurrentPresetChanged.
PresetsWidget::PresetsWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PresetsWidget>()), m_itemCreator(std::make_unique<PresetItemCreator>()),
      m_accelerationHandler(std::make_shared<AccelerationCapabilitiesHandler>(this))
{
    InitializePresetPictures();
    m_ui->setupUi(this);

    // The button ids are the page numbers, so idClicked delivers a page directly and
    // SetDisplayMode finds the button to check with m_tabs->button(page).
    m_tabs = new QButtonGroup(this);
    m_tabs->addButton(m_ui->featuredTabButton, int(PresetGroupType::Popular));
    m_tabs->addButton(m_ui->devicesTabButton, int(PresetGroupType::Devices));
    m_tabs->addButton(m_ui->videoTabButton, int(PresetGroupType::Video));
    m_tabs->addButton(m_ui->audioTabButton, int(PresetGroupType::Audio));
    m_tabs->addButton(m_ui->imagesTabButton, int(PresetGroupType::Images));
    m_tabs->addButton(m_ui->usersTabButton, int(PresetGroupType::Users));

    // The other pages are made when first shown: most runs show one or two of them.
    m_pageLists = {m_ui->featuredListWidget, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Must come before Connect: that sets up the Popular list at once, and SetUpPageList hands it
    // m_tileDelegate, which would still be null.
    BuildPopups();
    Connect();

    // The arrows show whether there is more to scroll to, which the style's generated dimming of
    // a light picture does not.
    for (const auto& [button, name] : {std::pair<QPushButton*, QString>{m_ui->scrollLeftButton, "scroll_left"},
                                       {m_ui->scrollRightButton, "scroll_right"}}) {
        // Made on the program's PNG icon engine directly, as QIcon's own search of the icon plugins
        // would give it.
        QIcon arrow = Util::PictureIcon(QString(":/PresetsWidget/%1.png").arg(name));
        arrow.addFile(QString(":/PresetsWidget/%1_disabled.png").arg(name), QSize(), QIcon::Disabled);
        button->setIcon(arrow);
    }

    // Needs m_pageLists and m_tabs filled. The two arrow calls after it override the states it has
    // just worked out; they hold until a resize runs RefreshPresetsList, which reads the real
    // scroll range.
    SetDisplayMode(Popular);
    m_ui->scrollLeftButton->setEnabled(false);
    m_ui->scrollRightButton->setEnabled(true);
    SetDetectButtonTooltip();
    m_ui->search->setAttribute(Qt::WA_MacShowFocusRect, false);
}

// This body runs while m_ui still exists; the members go next, and the child widgets last, in
// QWidget's destructor. Deleting a filter object detaches it from the widgets it watches, so late
// hide events no longer reach ClearSelection, which reads the form.
PresetsWidget::~PresetsWidget()
{
    // Qt hides the children while it destroys them; the filters would then report hide events to
    // a browser whose form is gone.
    qDeleteAll(findChildren<PresetsListEventFilter*>());
    qDeleteAll(findChildren<GroupListEventFilter*>());
}

// Makes the helpers that the lists share. The filters are wired to the browser once, here, so a
// list made later only has to install them.
void PresetsWidget::BuildPopups()
{
    // The popups themselves are made when first opened (GroupPopup, GetSearchList).
    auto* outside = new GroupListEventFilter(this);
    m_outsideFilter = outside;
    auto* listEvents = new PresetsListEventFilter(this);
    m_listEvents = listEvents;

    m_tileDelegate = new PresetItemDelegate(this);
    m_tileDelegate->SetTileSize(PresetItemDelegate::TILE_SIZE);
    m_tileDelegate->SetExtraWidth(0);

    // Qt runs slots in the order of connection: an outside click first hides the popups, then
    // clears the selections. Hiding a popup is itself reported through hided, so ClearSelection
    // may run several times for one click and must stay repeatable.
    connect(outside, &GroupListEventFilter::mouseClickedOutside, this, &PresetsWidget::OnMouseClickedOutside);
    connect(outside, &GroupListEventFilter::mouseClickedOutside, this, &PresetsWidget::ClearSelection);
    connect(listEvents, &PresetsListEventFilter::mouseRightButtonClicked, this, &PresetsWidget::ClearSelection);
    connect(listEvents, &PresetsListEventFilter::hided, this, &PresetsWidget::ClearSelection);
}

QListWidget* PresetsWidget::GroupPopup()
{
    if (m_groupPopup)
        return m_groupPopup;
    m_groupPopup = new QListWidget(this);
    // A popup is a window of its own even with a parent, so it is placed in global coordinates.
    // The parent still owns it and deletes it with the browser.
    m_groupPopup->setWindowFlags(Qt::Popup);
    m_groupPopup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt asks the filter installed last first: m_listEvents sees an event before m_outsideFilter,
    // and what it consumes does not get through to the other.
    m_groupPopup->installEventFilter(m_outsideFilter);
    m_groupPopup->installEventFilter(m_listEvents);
    m_groupPopup->setObjectName("m_popupPresetsList");
    connect(m_groupPopup, &QListWidget::itemClicked, this, &PresetsWidget::OnPresetItemActivated);
    return m_groupPopup;
}

// ShowSearchList and outside callers get the same widget, so the rows a receiver adds here are the
// rows a search later filters.
QListWidget* PresetsWidget::GetSearchList()
{
    if (m_searchList)
        return m_searchList;
    m_searchList = new QListWidget(this);
    m_searchList->setWindowFlags(Qt::Popup);
    m_searchList->installEventFilter(m_outsideFilter);
    m_searchList->setAttribute(Qt::WA_ShowWithoutActivating);
    m_searchList->setAttribute(Qt::WA_Hover);
    m_searchList->installEventFilter(m_listEvents);
    m_searchList->setObjectName("m_searchPresetsList");
    connect(m_searchList, &QListWidget::itemClicked, this, &PresetsWidget::OnPresetItemActivated);
    return m_searchList;
}

void PresetsWidget::Connect()
{
    connect(m_tabs, &QButtonGroup::idClicked, this, &PresetsWidget::OnTabGroupClicked);
    // The form has already made this list, so it is set up here; the other pages get the same
    // treatment from BuildPageList.
    SetUpPageList(Popular, m_ui->featuredListWidget);
    connect(m_ui->search, &QLineEdit::returnPressed, this, &PresetsWidget::OnSearchButtonClicked);
    connect(m_ui->searchButton, &QToolButton::clicked, this, &PresetsWidget::OnSearchButtonClicked);
    connect(m_ui->scrollLeftButton, &QPushButton::clicked, this, &PresetsWidget::ScrollLeft);
    connect(m_ui->scrollRightButton, &QPushButton::clicked, this, &PresetsWidget::ScrollRight);
    // The bool that clicked carries is the button's checked state. It is ignored, and true is sent
    // in its place.
    connect(m_ui->deviceDetectButton, &QPushButton::clicked, this, [this](bool) { emit DeviceDetectButtonClicked(true); });
}

void PresetsWidget::SetUpPageList(int page, QListWidget* list)
{
    // A view does not take ownership of its delegate. All strips share this one, so a change of
    // its extra width applies to every page at their next layout.
    list->setItemDelegate(m_tileDelegate);
    list->setAttribute(Qt::WA_Hover);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    if (page == Popular || page == Users) {
        // Pages of presets: a click chooses, the context menu removes or deletes.
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // Qt emits this signal only under the custom policy set above. For a list, the position is
        // in viewport coordinates, which OnShowItemContextMenu relies on.
        connect(list, &QWidget::customContextMenuRequested, this, &PresetsWidget::OnShowItemContextMenu);
        connect(list, &QListWidget::itemClicked, this, &PresetsWidget::OnPresetItemActivated);
    } else {
        // Pages of groups: a click opens the group's popup.
        list->installEventFilter(m_listEvents);
        // Leaving such a page hides its list; the filter installed above reports that as hided,
        // and ClearSelection resets the tiles.
        connect(list, &QListWidget::itemClicked, this, &PresetsWidget::OnGroupItemActivated);
    }
}

// Builds the strip inside the empty page of the stacked widget. The caller must have checked that
// the page is in range and has no list yet, since neither is tested here.
QListWidget* PresetsWidget::BuildPageList(int page)
{
    static const char* const names[] = {"featured", "devices", "video", "audio", "images", "users"};
    // names is indexed by page number, so a page added to the enum after Users, with Users no
    // longer last, needs a name here as well.
    static_assert(sizeof(names) / sizeof(names[0]) == Users + 1, "one name per page");
    // As the form makes the Popular page: a grid without margins holding a strip of tiles.
    QWidget* holder = m_ui->stackedWidget->widget(page);
    auto* layout = new QGridLayout(holder);
    layout->setSpacing(0);
    layout->setObjectName(QString::fromLatin1("%1PageLayout").arg(names[page]));
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget(holder);
    list->setObjectName(QString::fromLatin1("%1ListWidget").arg(names[page]));
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setDragEnabled(false);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setProperty("showDropIndicator", QVariant(false));
    list->setIconSize(QSize(120, 120));
    list->setMovement(QListView::Static);
    list->setFlow(QListView::LeftToRight);
    list->setProperty("isWrapping", QVariant(false));
    // Icon mode would by default wrap the tiles and let them be moved. Qt keeps the flow, wrapping
    // and movement that were set explicitly before, so the tiles stay in one fixed row.
    list->setViewMode(QListView::IconMode);
    layout->addWidget(list, 0, 0, 1, 1);
    SetUpPageList(page, list);
    // A new widget goes to the end of the window's tab chain: put it where the form would have,
    // after the page lists before it.
    for (int before = page - 1; before >= 0; --before) {
        // Takes the nearest earlier page that has a list. With only Popular made, Audio (3) tries
        // 2 and 1, finds null, and is placed after page 0.
        if (m_pageLists[before]) {
            QWidget::setTabOrder(m_pageLists[before], list);
            break;
        }
    }
    // Stored before the announcement: a receiver that asks GetListWidgetByGroup for this page
    // during PageBuilt gets this list instead of starting a second build.
    m_pageLists[page] = list;
    emit PageBuilt(page);
    // As the browser's resize lays out the lists it has.
    list->scrollToItem(list->item(0));
    // Done after PageBuilt so that tiles added during the emission are laid out too. If the list
    // is still empty, item(0) is null and the scroll has no target.
    list->doItemsLayout();
    return list;
}

void PresetsWidget::Initialize(SP<ClientAPI::PresetStorage> storage)
{
    // The check precedes the assignment, so a rejected call leaves an earlier store in place.
    // While m_storage is null, ShowPresetGroup, RetranslateCurrentPreset and OnDeletePresetClicked
    // return early.
    if (!storage)
        BOOST_THROW_EXCEPTION(AddStack(std::invalid_argument("Preset storage is not set")));
    m_storage = std::move(storage);
    m_itemCreator->SetAccelerationHandler(m_accelerationHandler);
}

// Asking can have effects: a missing page is built on the spot, and PageBuilt goes out before this
// returns. Use BuiltListWidget to look without building.
QListWidget* PresetsWidget::GetListWidgetByGroup(PresetGroupType group)
{
    const int page = int(group);
    if (page >= 0 && page < m_pageLists.size())
        return m_pageLists[page] ? m_pageLists[page] : BuildPageList(page);
    if (group == PresetGroupType::None)
        return new QListWidget();
    return nullptr;
}

QListWidget* PresetsWidget::BuiltListWidget(PresetGroupType group) const
{
    const int page = int(group);
    return page >= 0 && page < m_pageLists.size() ? m_pageLists[page] : nullptr;
}

// Throws instead of returning null because its callers use the result unchecked. An index of -1,
// which a stacked widget without pages reports, throws too.
QListWidget* PresetsWidget::GetCurrentListWidget() const
{
    const int page = m_ui->stackedWidget->currentIndex();
    // The shown page's list is always made (SetDisplayMode).
    if (page < 0 || page >= m_pageLists.size() || !m_pageLists[page])
        BOOST_THROW_EXCEPTION(AddStack(std::logic_error("Unhandled case")));
    return m_pageLists[page];
}

// Unlike GetCurrentListWidget it does not throw: an index outside the pages becomes None.
PresetGroupType PresetsWidget::ShownGroup() const
{
    const int page = m_ui->stackedWidget->currentIndex();
    return page >= 0 && page < m_pageLists.size() ? PresetGroupType(page) : PresetGroupType::None;
}

void PresetsWidget::UpdateUserPresetsTab()
{
    // Without user presets the page may not have been made.
    QListWidget* users = m_pageLists[Users];
    // A list that was never made counts as empty, so the tab is hidden in both cases. The shown
    // page is not changed here; SetDisplayMode is what replaces an empty Users page with Popular.
    const bool any = users && users->count() > 0;
    m_ui->usersTabButton->setVisible(any);
    if (!users)
        return;
    users->setVisible(any);
    users->doItemsLayout();
}

void PresetsWidget::SetLastUsedPresetsList(std::vector<std::string> ids)
{
    // Read when the context menu opens, so a new set of ids takes effect with the next menu.
    m_protectedIds = std::move(ids);
}

// Needs m_storage and a preset; both are used unchecked. The new entry is complete before the old
// one is replaced, so an exception while making it keeps the old entry. The assignment deletes the
// old entry before the signal goes out, so a pointer kept from an earlier emission is invalid by
// then.
void PresetsWidget::ReplaceCurrentItem(SP<const Conf::IPreset> preset, PresetGroupType group)
{
    std::unique_ptr<QListWidgetItem> item(m_itemCreator->CreatePresetItem(preset, m_storage->LocalizedName(preset), group));
    m_currentItem = std::move(item);
    emit CurrentPresetChanged(m_currentItem.get());
}

void PresetsWidget::SetCurrentPreset(SP<const Conf::IPreset> preset, PresetGroupType group)
{
    if (!preset)
        return;
    // Carries the shown page, which need not be the page of the group passed in.
    emit TabIndexChanged(m_ui->stackedWidget->currentIndex());
    ReplaceCurrentItem(preset, group);
}

void PresetsWidget::CreateDevicePresetItem(SP<const Conf::IPreset> preset)
{
    if (!preset)
        return;
    ReplaceCurrentItem(preset, PresetGroupType::None);
}

void PresetsWidget::SetDisplayMode(DisplayMode mode)
{
    m_ui->scrollLeftButton->setVisible(true);
    m_ui->scrollRightButton->setVisible(true);
    // Runs while the old page is still shown, so that page's current tile is the one that gets
    // unchecked.
    ClearSelection();
    int page = int(mode);
    if (page < 0 || page >= m_pageLists.size())
        page = Popular;
    // Tested before any building, so an unmade Users page is not built from here: mode 5 without
    // user presets ends as page 0. Whoever has user presets to show must first get the list
    // through GetListWidgetByGroup.
    if (page == Users && (!m_pageLists[Users] || m_pageLists[Users]->count() == 0))
        page = Popular;
    // The list must exist before the page is shown, since UpdateScrollButtons and ClearSelection
    // go through GetCurrentListWidget, which throws for a page without one.
    if (!m_pageLists[page])
        BuildPageList(page);
    m_ui->stackedWidget->setCurrentIndex(page);
    UpdateScrollButtons();
    // Uses the page after the fallbacks, so the checked tab matches what is shown even when
    // another was asked for.
    if (QAbstractButton* button = m_tabs->button(page))
        button->setChecked(true);
}

// Derives both arrows from the shown strip. With a range of 0 to 300, value 0 turns only the left
// arrow off, 300 only the right, and 120 leaves both on; an empty range turns both off.
void PresetsWidget::UpdateScrollButtons()
{
    const QScrollBar* bar = GetCurrentListWidget()->horizontalScrollBar();
    const bool scrollable = bar->minimum() != bar->maximum();
    m_ui->scrollLeftButton->setEnabled(scrollable);
    m_ui->scrollRightButton->setEnabled(scrollable);
    if (bar->value() == bar->minimum())
        m_ui->scrollLeftButton->setEnabled(false);
    if (bar->value() == bar->maximum())
        m_ui->scrollRightButton->setEnabled(false);
}

void PresetsWidget::OnTabGroupClicked(int id)
{
    // Both signals carry the clicked tab and go out before the page changes, so they can name
    // Users even where SetDisplayMode falls back to Popular.
    emit TabIndexChanged(id);
    emit DevicesTabClicked(id);
    // In an exclusive group the checked button stays checked; SetDisplayMode checks the shown one.
    m_tabs->setExclusive(false);
    for (QAbstractButton* button : m_tabs->buttons())
        button->setChecked(false);
    // Restored before SetDisplayMode, so that checking the shown page's button again excludes the
    // others.
    m_tabs->setExclusive(true);
    SetDisplayMode(DisplayMode(id));
}

void PresetsWidget::ScrollLeft()
{
    Scroll(false);
}

void PresetsWidget::ScrollRight()
{
    Scroll(true);
}

void PresetsWidget::Scroll(bool forward)
{
    QScrollBar* bar = GetCurrentListWidget()->horizontalScrollBar();
    // The bar moves at once and stops at its ends, so the value read below is the new one. With a
    // range of 0 to 300 and a page step of 200, two steps forward give 200 and then 300, and the
    // second turns the right arrow off.
    bar->triggerAction(forward ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
    (forward ? m_ui->scrollLeftButton : m_ui->scrollRightButton)->setEnabled(true);
    if (bar->value() == (forward ? bar->maximum() : bar->minimum()))
        (forward ? m_ui->scrollRightButton : m_ui->scrollLeftButton)->setEnabled(false);
}

void PresetsWidget::SetState(Qt::WindowStates state)
{
    // Only stored: the tiles are spread at the next RefreshPresetsList. A tip made later gets the
    // state from Tooltip().
    m_state = state;
    if (m_tooltip)
        m_tooltip->SetParentWidgetState(state);
}

void PresetsWidget::RefreshPresetsList()
{
    const auto relayout = [this] {
        for (QListWidget* list : m_pageLists) {
            if (!list)
                continue;
            list->scrollToItem(list->item(0));
            list->doItemsLayout();
        }
    };
    relayout();
    int extra = 0;
    // An exact comparison: a state that combines maximized with another flag gets no extra width.
    if (m_state == Qt::WindowMaximized) {
        const int width = GetCurrentListWidget()->width();
        const int fit = width / 128;
        // Shares the left-over pixels among the tiles that fit. A width of 1000 gives fit 7 and a
        // remainder of 104, so 14 extra each; rounding down keeps the sum within the strip. Below
        // 128 nothing fits, and the test avoids dividing by zero.
        extra = fit == 0 ? 0 : (width % 128) / fit;
    }
    m_tileDelegate->SetExtraWidth(extra);
    // The new tile width takes effect only with another layout, and the scroll range read below
    // depends on it.
    relayout();
    // The layout has just scrolled the strips back to their first tile, so there is nothing to the
    // left and only the range matters for the right arrow.
    m_ui->scrollLeftButton->setEnabled(false);
    const QScrollBar* bar = GetCurrentListWidget()->horizontalScrollBar();
    m_ui->scrollRightButton->setEnabled(bar->minimum() != bar->maximum());
}

void PresetsWidget::resizeEvent(QResizeEvent* event)
{
    RefreshPresetsList();
    QWidget::resizeEvent(event);
}

void PresetsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // This text is set in code, so it has to be translated again here.
        SetDetectButtonTooltip();
        // A refill that fails must not unwind through Qt's event dispatch.
        try {
            // The lists are refilled before the current entry is rebuilt. If the refill throws,
            // the entry keeps its old text, and the base class still gets the event.
            emit NeedToRefillPresets();
            RetranslateCurrentPreset();
        } catch (const std::exception& e) {
            LOG(ERROR) << "The preset lists could not be rebuilt in the new language. Details: "
                       << boost::diagnostic_information(e);
        }
    }
    QWidget::changeEvent(event);
}

// Rebuilds the entry from the id and group stored in the old one, both read before it is replaced.
// If the store returns no preset for the id, SetCurrentPreset leaves the entry as it is.
void PresetsWidget::RetranslateCurrentPreset()
{
    if (!m_currentItem || !m_storage)
        return;
    const QVariant id = m_currentItem->data(PresetItemIdRole);
    if (!id.isValid())
        return;
    SetCurrentPreset(m_storage->GetPreset(id.toString().toStdString()),
                     PresetGroupType(m_currentItem->data(PresetItemGroupTypeRole).toInt()));
}

void PresetsWidget::SetDetectButtonTooltip()
{
    m_ui->deviceDetectButton->setToolTip(tr("Connect your SmartPhone or Tablet to USB and click here to autodetect the best "
                                            "conversion settings for this device."));
}

QString PresetsWidget::ConnectLinkText() const
{
    // "Connect link" names the text for the translations; English has no translation file, so the
    // key would be shown as it is.
    const QString text = tr("Connect link");
    return text == QLatin1String("Connect link") ? tr("How device detection works") : text;
}

// The tip functions call this first and then use m_tooltip directly, which is null until this has
// run once.
ToolTipWidget& PresetsWidget::Tooltip()
{
    if (!m_tooltip) {
        m_tooltip = new ToolTipWidget(m_ui->deviceDetectButton);
        m_tooltip->SetParentWidgetState(m_state);
    }
    return *m_tooltip;
}

void PresetsWidget::ShowAutoDetectTooltip()
{
    QString url;
    if (App::Application* app = App::Application::Instance())
        url = app->GetUrl(DEVICE_DETECT_MORE_URL);
    Tooltip().SetHeaderText(tr("Converting for a phone or tablet?"));
    // The address is escaped for the href attribute, and the three values go in with a single arg
    // call: a sequence such as %20 inside the address is then not taken for a placeholder.
    QString body = tr("Connect the device via USB to automatically detect the best output settings for this device");
    // Without a page to point at, the tip offers no link.
    if (!url.isEmpty())
        body += QString("<p><a href=\"%1\" style=\"%2\">%3</a></p>")
                    .arg(url.toHtmlEscaped(), "color: #24946C; font-size: 14px;", ConnectLinkText());
    m_tooltip->SetBodyText(body);
    m_tooltip->Show();
}

void PresetsWidget::ShowDeviceNotFoundTooltip()
{
    Tooltip().SetHeaderText(tr("No known device found"));
    m_tooltip->SetBodyText(tr("Could not recognize any devices to choose a suitable output format automatically"));
    m_tooltip->Show();
}

AccelerationCapabilitiesHandler* PresetsWidget::GetAccelerationHandler()
{
    return m_accelerationHandler.get();
}

} // namespace Brenic
