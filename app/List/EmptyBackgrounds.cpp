#include "List/EmptyBackgrounds.h"
#include "List/StateHash.h"

#include <QByteArray>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QVariant>

namespace Brenic {

namespace {

using StateHash::Mixed;

constexpr unsigned Enabled = 1;
constexpr unsigned UnderMouse = 2;
constexpr unsigned Focused = 4;
constexpr unsigned RightToLeft = 8;
constexpr unsigned ActiveWindow = 16;

} // namespace

void EmptyBackgrounds::Forget()
{
    Restore();
    m_findings.clear();
}

void EmptyBackgrounds::SetAside(QWidget* top, qreal ratio)
{
    Restore();
    if (!top)
        return;
    // Findings of widgets that are gone are dropped now and then.
    if (m_findings.size() > 64 && m_findings.size() > 2 * top->children().size()) {
        for (auto it = m_findings.begin(); it != m_findings.end();)
            it = it.value().widget ? std::next(it) : m_findings.erase(it);
    }
    const QWidget* const window = top->window();
    const unsigned windowFlags = window && window->isActiveWindow() ? ActiveWindow : 0;
    Visit(top, Mixed(StateHash::Start, top->objectName()), windowFlags, ratio);
    // Cleared once every widget was looked at, so that each was drawn as it is to find out.
    for (const Aside& aside : m_setAside)
        if (aside.styled)
            aside.widget->setAttribute(Qt::WA_StyledBackground, false);
}

void EmptyBackgrounds::Visit(QWidget* parent, std::uint64_t inherited, unsigned windowFlags, qreal ratio)
{
    for (QObject* const child : parent->children()) {
        if (!child->isWidgetType())
            continue;
        auto* const widget = static_cast<QWidget*>(child);
        // Hidden widgets and windows are not rendered with their parent.
        if (widget->isHidden() || widget->isWindow())
            continue;
        // The style sheet's rules follow a widget's class, name and dynamic properties and its
        // ancestors' (not the properties the style sheet itself keeps on a widget, "_q_...").
        std::uint64_t names = Mixed(inherited, widget->objectName());
        const void* const type = widget->metaObject();
        names = Mixed(names, &type, int(sizeof(type)));
        for (const QByteArray& property : widget->dynamicPropertyNames()) {
            if (property.startsWith("_q_"))
                continue;
            names = Mixed(names, property.constData(), property.size());
            names = Mixed(names, widget->property(property.constData()).toString());
        }
        const bool plainFrame = type == &QFrame::staticMetaObject || type == &QStackedWidget::staticMetaObject;
        const bool styled = widget->testAttribute(Qt::WA_StyledBackground) &&
                            !widget->testAttribute(Qt::WA_OpaquePaintEvent) &&
                            !widget->testAttribute(Qt::WA_NoSystemBackground);
        if (styled || plainFrame) {
            State state;
            state.size = widget->size();
            state.flags = windowFlags | (widget->isEnabled() ? Enabled : 0) | (widget->underMouse() ? UnderMouse : 0) |
                          (widget->hasFocus() ? Focused : 0) |
                          (widget->layoutDirection() == Qt::RightToLeft ? RightToLeft : 0);
            state.palette = widget->palette().cacheKey();
            state.style = widget->style();
            state.names = names;
            if (plainFrame) {
                const auto* const frame = static_cast<const QFrame*>(widget);
                state.frame = frame->frameStyle() ^ (frame->lineWidth() << 16) ^ (frame->midLineWidth() << 24);
            }
            Finding& finding = m_findings[widget];
            // A finding holds for the state it was drawn in, at the size it was drawn at or within it.
            const bool holds = finding.widget == widget && finding.state.flags == state.flags &&
                               finding.state.palette == state.palette && finding.state.style == state.style &&
                               finding.state.names == state.names && finding.state.frame == state.frame &&
                               state.size.width() <= finding.state.size.width() &&
                               state.size.height() <= finding.state.size.height();
            if (!holds) {
                if (finding.widget != widget)
                    finding.watched = false;
                finding.widget = widget;
                finding.state = state;
                finding.empty = DrawsNothing(widget, plainFrame, ratio);
            }
            if (finding.empty) {
                if (plainFrame) {
                    if (!finding.watched) {
                        widget->installEventFilter(&m_paintStop);
                        finding.watched = true;
                    }
                    m_paintStop.silenced.append(widget);
                }
                m_setAside.append({widget, styled});
            }
        }
        Visit(widget, names, windowFlags, ratio);
    }
}

bool EmptyBackgrounds::PaintStop::eventFilter(QObject* watched, QEvent* event)
{
    return event->type() == QEvent::Paint && silenced.contains(watched);
}

bool EmptyBackgrounds::DrawsNothing(QWidget* widget, bool plainFrame, qreal ratio)
{
    const QSize size = widget->size();
    if (size.width() < 2 || size.height() < 2)
        return false;
    QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return false;
    picture.setDevicePixelRatio(ratio);
    picture.fill(0);
    if (plainFrame) {
        // Its background and its frame, without its children.
        widget->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    } else {
        // What Qt draws for a styled background.
        QPainter painter(&picture);
        QStyleOption option;
        option.initFrom(widget);
        widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto* const line = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (line[x] != 0)
                return false;
    }
    return true;
}

void EmptyBackgrounds::Restore()
{
    for (const Aside& aside : m_setAside)
        if (aside.widget && aside.styled)
            aside.widget->setAttribute(Qt::WA_StyledBackground, true);
    m_setAside.clear();
    m_paintStop.silenced.clear();
}

} // namespace Brenic
