#include "List/FixedParts.h"

#include "List/EmptyBackgrounds.h"
#include "List/StateHash.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include <cstring>

namespace Brenic {

namespace {

using StateHash::Mixed;

template <typename T>
std::uint64_t MixedValue(std::uint64_t hash, const T& value)
{
    return Mixed(hash, &value, int(sizeof(value)));
}

// The style sheet's rules follow a widget's class, name and dynamic properties (not the ones the
// style sheet itself keeps on it, "_q_...").
std::uint64_t MixedNames(std::uint64_t hash, const QWidget* widget)
{
    hash = Mixed(hash, widget->objectName());
    hash = MixedValue(hash, static_cast<const void*>(widget->metaObject()));
    for (const QByteArray& property : widget->dynamicPropertyNames()) {
        if (property.startsWith("_q_"))
            continue;
        hash = Mixed(hash, property.constData(), property.size());
        hash = Mixed(hash, widget->property(property.constData()).toString());
    }
    return hash;
}

// What decides a font's glyphs, without building its description string.
std::uint64_t MixedFont(std::uint64_t hash, const QFont& font)
{
    hash = Mixed(hash, font.family());
    hash = Mixed(hash, font.styleName());
    const qreal sizes[] = {font.pointSizeF(), font.letterSpacing(), font.wordSpacing()};
    hash = MixedValue(hash, sizes);
    const int looks[] = {font.pixelSize(), font.weight(), int(font.style()), font.underline() ? 1 : 0,
                         font.strikeOut() ? 1 : 0, font.overline() ? 1 : 0, font.fixedPitch() ? 1 : 0,
                         font.kerning() ? 1 : 0, font.stretch(), int(font.letterSpacingType()),
                         int(font.capitalization()), int(font.hintingPreference()), int(font.styleStrategy()),
                         int(font.styleHint())};
    return MixedValue(hash, looks);
}

// Whether a container of a part draws nothing in this render: a plain widget without a
// background of its own, or a plain frame that EmptyBackgrounds keeps from painting.
bool DrawsNothing(const QWidget* widget, const EmptyBackgrounds& empty)
{
    if (widget->autoFillBackground())
        return false;
    const QMetaObject* const type = widget->metaObject();
    if (type == &QWidget::staticMetaObject)
        return !widget->testAttribute(Qt::WA_StyledBackground);
    if (type == &QFrame::staticMetaObject || type == &QStackedWidget::staticMetaObject)
        return empty.Silenced(widget);
    return false;
}

// Each shown widget of the stamp with its place in the stamp's coordinates.
void CollectPlaces(QWidget* parent, const QPoint& offset, QVector<QPair<const QWidget*, QRect>>* places)
{
    for (QObject* const child : parent->children()) {
        if (!child->isWidgetType())
            continue;
        auto* const widget = static_cast<QWidget*>(child);
        if (widget->isHidden() || widget->isWindow())
            continue;
        const QRect place = widget->geometry().translated(offset);
        places->append({widget, place});
        CollectPlaces(widget, place.topLeft(), places);
    }
}

} // namespace

bool FixedParts::PaintStop::eventFilter(QObject* watched, QEvent* event)
{
    return event->type() == QEvent::Paint && silenced.contains(watched);
}

std::uint64_t FixedParts::KeyOf(QWidget* part, QWidget* stamp, const QRect& place, QRgb backdrop, QRgb frame,
                                const EmptyBackgrounds& empty, qreal ratio, QHash<const QWidget*, std::uint64_t>* names)
{
    // Nothing but the row's colour and its frame underneath: each container up to the stamp draws
    // nothing and holds the whole part.
    for (QObject* const child : part->children())
        if (child->isWidgetType())
            return 0;
    std::uint64_t key = StateHash::Start;
    key = MixedNames(key, part);
    QPoint at = part->pos();
    for (QWidget* container = part->parentWidget(); container != stamp; container = container->parentWidget()) {
        if (!container || container->isHidden() || !DrawsNothing(container, empty))
            return 0;
        if (!QRect(QPoint(), container->size()).contains(QRect(at, part->size())))
            return 0;
        at += container->pos();
        auto known = names->constFind(container);
        if (known == names->constEnd())
            known = names->insert(container, MixedNames(StateHash::Start, container));
        key = MixedValue(key, *known);
    }
    // The current row's frame (two pixels along the row's edges) lies under a part near an edge:
    // that part's pixels follow its place in the row and the frame's colour too.
    if (qAlpha(frame) != 0 && !stamp->rect().adjusted(3, 3, -3, -3).contains(place)) {
        key = MixedValue(key, place);
        key = MixedValue(key, stamp->size());
    }
    key = MixedValue(key, frame);
    auto known = names->constFind(stamp);
    if (known == names->constEnd())
        known = names->insert(stamp, MixedNames(StateHash::Start, stamp));
    key = MixedValue(key, *known);
    // The part's own state.
    key = MixedValue(key, place.size());
    key = MixedValue(key, backdrop);
    key = MixedValue(key, ratio);
    const unsigned flags = (part->isEnabled() ? 1 : 0) | (part->isActiveWindow() ? 2 : 0) |
                           (part->underMouse() ? 4 : 0) | (part->hasFocus() ? 8 : 0) |
                           (part->layoutDirection() == Qt::RightToLeft ? 16 : 0);
    key = MixedValue(key, flags);
    key = MixedValue(key, part->palette().cacheKey());
    key = MixedValue(key, static_cast<const void*>(part->style()));
    key = MixedFont(key, part->font());
    // What it shows.
    if (const auto* const button = qobject_cast<const QAbstractButton*>(part)) {
        key = Mixed(key, button->text());
        key = MixedValue(key, button->icon().cacheKey());
        key = MixedValue(key, button->iconSize());
        const unsigned states = (button->isCheckable() ? 1 : 0) | (button->isChecked() ? 2 : 0) |
                                (button->isDown() ? 4 : 0);
        key = MixedValue(key, states);
        const auto* const tool = qobject_cast<const QToolButton*>(part);
        if (!tool)
            return 0;
        const int looks[] = {int(tool->toolButtonStyle()), int(tool->arrowType()), tool->autoRaise() ? 1 : 0,
                             int(tool->popupMode()), tool->menu() ? 1 : 0};
        key = MixedValue(key, looks);
        return key;
    }
    if (const auto* const label = qobject_cast<const QLabel*>(part)) {
        if (label->metaObject() != &QLabel::staticMetaObject || label->movie())
            return 0;
        key = Mixed(key, label->text());
        key = MixedValue(key, label->pixmap(Qt::ReturnByValue).cacheKey());
        const int looks[] = {int(label->alignment()), label->margin(), label->indent(), label->wordWrap() ? 1 : 0,
                             int(label->textFormat()), label->hasScaledContents() ? 1 : 0};
        key = MixedValue(key, looks);
        return key;
    }
    return 0;
}

void FixedParts::Prepare(QWidget* stamp, const QVector<QWidget*>& parts, QRgb backdrop, QRgb frame,
                         const EmptyBackgrounds& empty, qreal ratio)
{
    m_pending.clear();
    m_paintStop.silenced.clear();
    if (!stamp || qAlpha(backdrop) != 255)
        return;
    QVector<QPair<const QWidget*, QRect>> places;
    CollectPlaces(stamp, QPoint(), &places);
    // The names of the containers the parts share, worked out once.
    QHash<const QWidget*, std::uint64_t> names;
    for (QWidget* const part : parts) {
        if (!part)
            continue;
        QRect place;
        for (const auto& entry : places)
            if (entry.first == part)
                place = entry.second;
        // Not shown, or empty.
        if (place.isEmpty())
            continue;
        // Nothing else is drawn over it or under it (its containers were looked at above).
        bool alone = true;
        for (const auto& entry : places) {
            if (!entry.second.intersects(place) || entry.first == part || entry.first->isAncestorOf(part))
                continue;
            alone = false;
            break;
        }
        const std::uint64_t key = alone ? KeyOf(part, stamp, place, backdrop, frame, empty, ratio, &names) : 0;
        if (key == 0) {
            m_kept.remove(part);
            continue;
        }
        const auto kept = m_kept.constFind(part);
        const bool copy = kept != m_kept.constEnd() && kept->key == key &&
                          kept->pixels.size() == place.size() * ratio;
        if (copy) {
            if (!m_watched.contains(part)) {
                part->installEventFilter(&m_paintStop);
                m_watched.append(part);
            }
            m_paintStop.silenced.append(part);
        }
        m_pending.append({part, place, key, copy});
    }
}

void FixedParts::Finish(QPixmap* picture)
{
    m_paintStop.silenced.clear();
    if (!picture || m_pending.isEmpty())
        return;
    const qreal ratio = picture->devicePixelRatio();
    // The parts drawn now: their pixels are kept for the next pictures.
    for (const Pending& pending : qAsConst(m_pending)) {
        if (pending.copy || !pending.part)
            continue;
        const QRect pixels(pending.place.topLeft() * ratio, pending.place.size() * ratio);
        Kept& kept = m_kept[pending.part];
        kept.key = pending.key;
        kept.pixels = picture->copy(pixels);
        kept.pixels.setDevicePixelRatio(ratio);
    }
    QPainter painter(picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const Pending& pending : qAsConst(m_pending)) {
        if (!pending.copy || !pending.part)
            continue;
        painter.drawPixmap(pending.place.topLeft(), m_kept.value(pending.part).pixels);
        ++m_copied;
    }
    m_pending.clear();
}

void FixedParts::Forget()
{
    m_kept.clear();
    m_pending.clear();
    m_paintStop.silenced.clear();
}

} // namespace Brenic
