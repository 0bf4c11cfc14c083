/*
 * Turns the effects stored in an item into a popup of labelled rows. Rows scans the item's effect
 * lists into a map from row id to title, Build wraps each pair in a widget action, and Show runs
 * the menu and then destroys it. The map gives the rows both their order and their uniqueness,
 * since a second effect of the same kind finds its id already taken. Each row widget filters the
 * events of its own button and turns them into a style tag.
 */
#include "Effect/AppliedEffectsMenu.h"

#include "Effect/CaptionsGenerator.h"
#include "engine/ITranscoderDataItemInfo.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"
#include "proc/FilterSettings.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>

namespace Brenic {

namespace {

QString Title(const char* text)
{
    return QCoreApplication::translate("EffectController", text);
}

// Maps the settings packed inside one video container entry to rows. Transpose and flip share the
// id "rotate", so a picture both turned and mirrored gets one row; a setting of another class adds
// none.
void AddVideoContainerRows(const Core::Property& container, std::map<QString, QString>& rows)
{
    for (const Core::Property& setting : Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(container)) {
        const std::string& id = setting.GetName();
        if (id == Proc::SettingsEffectTranspose::CLASS_ID || id == Proc::SettingsEffectFlip::CLASS_ID)
            rows.emplace("rotate", Title("Transform video"));
        else if (id == Proc::IEffectMagicEnhance::CLASS_ID)
            rows.emplace("adjust", Title("Adjust video"));
        else if (id == Proc::IResize::CLASS_ID)
            rows.emplace("crop", Title("Crop"));
        else if (id == Proc::SettingsEffectStabilizer::CLASS_ID)
            rows.emplace("stabilize", Title("Stabilize Video"));
    }
}

// The class id alone does not decide it: a mixer entry counts as a watermark when it also carries
// the marker child.
bool IsWatermarkMixer(const Core::Property& effect)
{
    return effect.GetName() == Proc::IFilterVideoMixer::CLASS_ID &&
           effect.ChildExists(Proc::IFilterWatermark::IS_WATERMARK);
}

} // namespace

namespace AppliedEffectsMenu {

std::map<QString, QString> Rows(const ITranscoderDataItemInfo& item)
{
    std::map<QString, QString> rows;
    const auto videoStreams = item.GetEnabledVideoStreams();
    if (!videoStreams.empty()) {
        for (const Core::Property& effect : item.GetVideoEffectList()) {
            if (effect.GetName() == Proc::IFilterApplyEffectsVideo::CLASS_ID) {
                AddVideoContainerRows(effect, rows);
                continue;
            }
            CaptionsGenerator captions;
            captions.Initialize(item.GetCaptionsSettings());
            if (IsWatermarkMixer(effect) || !captions.GetText().isEmpty())
                rows.emplace("watermark", Title("Watermark"));
        }
    }
    if (!item.GetEnabledAudioStreams().empty()) {
        for (const Core::Property& effect : item.GetAudioEffectList())
            if (effect.GetName() == Proc::IFilterAudioVolume::CLASS_ID ||
                effect.GetName() == Proc::IFilterApplyEffectsAudio::CLASS_ID)
                rows.emplace("adjust_audio", Title("Adjust audio"));
    }
    // The cut is looked up whichever streams are enabled, unlike the video and audio rows above.
    if (ClientAPI::FindEffectInList(item.GetGlobalEffectList(), Proc::SettingsFilterCutController::CLASS_ID))
        rows.emplace("trimmed", Title("Trimmed"));
    for (const auto& stream : videoStreams) {
        if (!stream)
            continue;
        // A drawer entry alone gives no row. It needs the settings child, which
        // EffectController::ApplySubtitlesEffect removes when the subtitles go back to their
        // defaults.
        const auto drawer = ClientAPI::FindEffectInList(stream->GetEffectList(), Proc::IFilterSubtitleDrawer::CLASS_ID);
        if (drawer && drawer->ChildExists(Proc::SettingsSubtitleDrawer::CLASS_ID))
            rows.emplace("subtitles", Title("Subtitles"));
    }
    return rows;
}

QMenu* Build(const std::map<QString, QString>& rows)
{
    if (rows.empty())
        return nullptr;
    auto* menu = new QMenu();
    menu->setProperty("styleTag", QString("effectsMenu"));
    for (const auto& [id, title] : rows) {
        auto* action = new QWidgetAction(menu);
        // The action takes ownership of the widget and the menu owns the action, so deleting the
        // menu frees its rows too.
        action->setDefaultWidget(new MenuItemWidget(title, id));
        menu->addAction(action);
    }
    return menu;
}

void Show(const ITranscoderDataItemInfo& item)
{
    // The menu has no parent, so this pointer is its owner. exec blocks until the menu closes,
    // which keeps the menu alive for as long as it is on screen.
    std::unique_ptr<QMenu> menu(Build(Rows(item)));
    if (menu)
        menu->exec(QCursor::pos());
}

} // namespace AppliedEffectsMenu

// The id is both the object name of the row and the style tag of its button, so a style sheet can
// tell the kinds of rows apart.
MenuItemWidget::MenuItemWidget(const QString& title, const QString& id) : QFrame(nullptr)
{
    setObjectName(id);
    button = new QToolButton();
    button->setProperty("styleTag", id);
    button->setText(title);
    // A fully transparent icon still takes up its 16 by 16 place beside the text.
    QPixmap blank(16, 16);
    blank.fill(QColor(0, 0, 0, 0));
    button->setIcon(QIcon(blank));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without tracking Qt drops the moves of a button that no mouse button holds before any filter.
    button->setMouseTracking(true);
    // With no margins or spacing the button covers the whole row, so the mouse events go to it and
    // the frame has to watch them there.
    button->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    setStateTag("normal");
}

void MenuItemWidget::setStateTag(const QString& tag)
{
    // Mouse moves mostly repeat the current tag; leaving here spares the polishing of all the
    // widgets.
    if (property("stateTag").toString() == tag)
        return;
    setProperty("stateTag", tag);
    // Style-sheet rules keyed on the tag apply only after the widgets are polished again.
    QList<QWidget*> widgets = findChildren<QWidget*>();
    // findChildren returns descendants without the row itself, so the row is added by hand.
    widgets << this;
    for (QWidget* widget : widgets) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

// Keeps cursorInside and the tag in step with the button's mouse events. The base filter's result
// is passed on, so the button still receives the events itself.
bool MenuItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // buttons() holds what is down at this moment, so a right click alone shows "hover", not
        // "pressed".
        setStateTag(mouse->buttons() & Qt::LeftButton ? "pressed" : "hover");
        break;
    }
    case QEvent::MouseButtonRelease:
        // A release carries on from the last known position: press inside, drag out, release, and
        // the row ends as "normal".
        setStateTag(cursorInside ? "hover" : "normal");
        break;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // QRect takes its bottom right corner as inclusive, hence the minus 1: a row 100 wide
        // starting at screen x 200 covers 200 to 299.
        const QRect global(mapToGlobal(QPoint(0, 0)), mapToGlobal(QPoint(width() - 1, height() - 1)));
        if (global.contains(mouse->screenPos().toPoint())) {
            cursorInside = true;
            setStateTag(mouse->buttons() & Qt::LeftButton ? "pressed" : "hover");
        } else {
            cursorInside = false;
            // A button that is held down keeps getting moves after the cursor has left it. They
            // show "hover" until the release picks the final look.
            setStateTag("hover");
        }
        break;
    }
    case QEvent::Enter:
        cursorInside = true;
        setStateTag("hover");
        break;
    case QEvent::Leave:
        cursorInside = false;
        setStateTag("normal");
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace Brenic
