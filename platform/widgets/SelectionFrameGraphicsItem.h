// A movable, resizable frame over the video picture, as a graphics item of a selection-frame scene:
// the frame of a crop, a watermark image or a caption. The frame lies inside the work rect (the
// picture's rectangle in scene coordinates); every placement is reported to the frame's event
// handler as a rectangle relative to the work rect, and a size caption above the frame shows the
// same in percent. The user moves the frame by dragging its inside and resizes it at its edges and
// corners; with keep-aspect on, it keeps its aspect ratio.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <algorithm>

namespace Brenic {
namespace Gui {

class ISelectionFrameEventHandler {
public:
    virtual ~ISelectionFrameEventHandler() = default;
    // The item's look changed (an overlay image is to be rendered again).
    virtual void OnNeedUpdate() = 0;
    // The frame's new place, relative to the work rect (x, y, width, height as fractions).
    virtual void OnSelectionFrameGeometryChanged(const QRectF& frame) = 0;
    // The cursor the mouse should show over the picture now.
    virtual void OnCursorChanged(Qt::CursorShape shape) = 0;
};

extern const char* const INFO_CAPTION_FONT_FAMILY;  // "Helvetica"
const Qt::GlobalColor INFO_CAPTION_TEXT_COLOR = Qt::darkBlue;
const Qt::GlobalColor INFO_CAPTION_FRAME_COLOR = Qt::black;
const Qt::GlobalColor INFO_CAPTION_BACKGROUND_COLOR = Qt::white;

// What a press at a point of the frame does.
enum class FrameZone { None, Move, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The mouse side of the frame, shared by every item: which zone a point hits, its cursor, and the
// rectangle a drag from a zone makes. Pure geometry, in scene coordinates.
struct FrameDrag {
    static constexpr double kHandle = 6;    // how far outside and inside an edge grabs it
    static constexpr double kMinimum = 16;  // the smallest side of a frame
    static FrameZone ZoneAt(const QRectF& frame, const QPointF& point);
    static Qt::CursorShape CursorOf(FrameZone zone);
    // The frame after dragging by delta from zone; keepAspect keeps width / height = aspect. The
    // result lies inside bounds when bounds is not empty.
    static QRectF Dragged(const QRectF& start, FrameZone zone, const QPointF& delta, bool keepAspect, double aspect,
                          const QRectF& bounds);
};

template <class Base>
class SelectionFrameGraphicsItem : public Base {
public:
    explicit SelectionFrameGraphicsItem(ISelectionFrameEventHandler* handler)
        : m_infoCaptionFont(INFO_CAPTION_FONT_FAMILY, 9), m_handler(handler)
    {
        this->setAcceptHoverEvents(true);
        this->setAcceptedMouseButtons(Qt::LeftButton);
    }

    // Places the frame at a rectangle of the scene and reports it.
    void SetFrameInScene(const QRectF& frame)
    {
        this->prepareGeometryChange();
        const double captionHeight = CalculateInfoCaptionSize().height();
        QRectF r = frame;
        AdjustFrame(r);
        this->setPos(r.x(), r.y() - captionHeight);
        m_frameRect = this->mapRectFromScene(r);
        OnFrameChanged();
        this->update(QRectF());
        QRectF rel;
        if (r.width() > 0 && r.height() > 0 && m_workRect.width() > 0 && m_workRect.height() > 0)
            rel = QRectF((r.x() - m_workRect.x()) / m_workRect.width(), (r.y() - m_workRect.y()) / m_workRect.height(),
                         r.width() / m_workRect.width(), r.height() / m_workRect.height());
        if (m_handler)
            m_handler->OnSelectionFrameGeometryChanged(rel);
    }

    // The frame's place and size in percent of the work rect.
    QString GetInfoCaption() const
    {
        const QRectF s = this->mapRectToScene(m_frameRect);
        QRectF rel;
        if (s.width() > 0 && s.height() > 0 && m_workRect.width() > 0 && m_workRect.height() > 0)
            rel = QRectF((s.x() - m_workRect.x()) / m_workRect.width(), (s.y() - m_workRect.y()) / m_workRect.height(),
                         s.width() / m_workRect.width(), s.height() / m_workRect.height());
        return m_infoCaptionFormat.arg(int(100 * rel.x())).arg(int(100 * rel.y())).arg(int(100 * rel.width())).arg(int(100 * rel.height()));
    }

    QSizeF CalculateInfoCaptionSize() const
    {
        const QSizeF text = QFontMetricsF(m_infoCaptionFont).size(Qt::TextSingleLine, GetInfoCaption());
        return QSizeF(text.width() + 5, text.height() + 12);
    }

    // Makes the frame take the item's aspect ratio, its left edge and vertical centre kept and
    // the scene's rectangle not left.
    void RestoreAspectRatio()
    {
        const double ar = m_aspectRatio;
        const QRectF f = GetFrame();
        if (ar <= 0 || f.height() <= 0)
            return;
        if (m_workRect.height() > 0 && m_workRect.width() / m_workRect.height() == f.width() / f.height())
            return;
        const QRectF S = this->scene() ? this->scene()->sceneRect() : m_workRect;
        double w, h;
        if (f.width() > f.height()) {
            w = f.width();
            h = f.width() / ar;
        } else {
            w = f.height() * ar;
            h = f.height();
        }
        if (w < kMinimumSide) {
            h = kMinimumSide / ar;
            if (h < kMinimumSide)
                w = kMinimumSide * ar;
            else
                w = std::max(kMinimumSide, w);
        }
        if (f.x() + w > S.x() + S.width()) {
            w = S.x() + S.width() - f.x();
            h = w / ar;
        } else {
            h = std::max(kMinimumSide, h);
        }
        const double c = f.y() + f.height() / 2;
        if (c - h / 2 < S.y()) {
            h = 2 * (c - S.y());
            w = ar * h;
        }
        if (c + h / 2 > S.y() + S.height()) {
            h = 2 * (S.y() + S.height() - c);
            w = ar * h;
        }
        SetFrameInScene(QRectF(f.x(), c - h / 2, w, h));
    }

    // The frame-changed hook: the item follows a new frame (a picture scaled into it, say).
    virtual void OnFrameChanged() {}
    // The work rect (the picture's rectangle in scene coordinates). A placed frame keeps its
    // place relative to the picture.
    virtual void SetWorkRect(const QRectF& rect)
    {
        const QRectF old = m_workRect;
        const QRectF frame = GetFrame();
        this->prepareGeometryChange();
        m_workRect = rect;
        if (old == rect || m_frameRect.isEmpty() || old.width() <= 0 || old.height() <= 0)
            return;
        SetFrameInScene(QRectF(rect.x() + (frame.x() - old.x()) / old.width() * rect.width(),
                               rect.y() + (frame.y() - old.y()) / old.height() * rect.height(),
                               frame.width() / old.width() * rect.width(), frame.height() / old.height() * rect.height()));
    }
    // The frame-adjusting hook: may change a requested frame before it is placed. (A drag keeps
    // the frame inside the work rect itself; frames from settings are placed as they come.)
    virtual void AdjustFrame(QRectF&) const {}
    // The frame in scene coordinates.
    virtual QRectF GetFrame() const { return this->mapRectToScene(m_frameRect); }

    bool KeepAspectRatio() const { return m_keepAspectRatio; }
    void SetKeepAspectRatio(bool keep) { m_keepAspectRatio = keep; }
    double AspectRatio() const { return m_aspectRatio; }
    void SetAspectRatio(double ratio) { m_aspectRatio = ratio; }
    int Transparency() const { return m_transparency; }
    void SetTransparency(int transparency)
    {
        m_transparency = std::clamp(transparency, 0, 255);
        this->update(QRectF());
        if (m_handler)
            m_handler->OnNeedUpdate();
    }
    QRectF WorkRect() const { return m_workRect; }
    QRectF FrameRect() const { return m_frameRect; }

    QRectF boundingRect() const override
    {
        const QSizeF caption = CalculateInfoCaptionSize();
        return m_frameRect.adjusted(-FrameDrag::kHandle, -FrameDrag::kHandle, FrameDrag::kHandle, FrameDrag::kHandle)
            .united(QRectF(QPointF(0, 0), caption));
    }
    QPainterPath shape() const override
    {
        QPainterPath path;
        if (!m_frameRect.isEmpty())
            path.addRect(m_frameRect.adjusted(-FrameDrag::kHandle, -FrameDrag::kHandle, FrameDrag::kHandle, FrameDrag::kHandle));
        return path;
    }

protected:
    static constexpr double kMinimumSide = 16;

    // The frame's border, its corner handles and the size caption above it.
    void PaintFrame(QPainter* painter) const
    {
        if (m_frameRect.isEmpty())
            return;
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QColor(0, 0, 0, 160), 3));
        painter->drawRect(m_frameRect);
        painter->setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter->drawRect(m_frameRect);
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::white);
        for (const QPointF& corner : {m_frameRect.topLeft(), m_frameRect.topRight(), m_frameRect.bottomLeft(), m_frameRect.bottomRight()})
            painter->drawRect(QRectF(corner - QPointF(3, 3), QSizeF(6, 6)));
        const QSizeF size = CalculateInfoCaptionSize();
        const QRectF caption(QPointF(0, 0), QSizeF(size.width(), size.height() - 6));
        painter->setPen(QPen(INFO_CAPTION_FRAME_COLOR, 1));
        painter->setBrush(QColor(INFO_CAPTION_BACKGROUND_COLOR));
        painter->drawRect(caption);
        painter->setFont(m_infoCaptionFont);
        painter->setPen(QColor(INFO_CAPTION_TEXT_COLOR));
        painter->drawText(caption, Qt::AlignCenter, GetInfoCaption());
        painter->restore();
    }

    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override
    {
        if (m_handler)
            m_handler->OnCursorChanged(FrameDrag::CursorOf(FrameDrag::ZoneAt(GetFrame(), event->scenePos())));
    }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent*) override
    {
        if (m_handler)
            m_handler->OnCursorChanged(Qt::ArrowCursor);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        m_zone = FrameDrag::ZoneAt(GetFrame(), event->scenePos());
        if (m_zone == FrameZone::None) {
            event->ignore();
            return;
        }
        m_pressFrame = GetFrame();
        m_pressPoint = event->scenePos();
        event->accept();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (m_zone == FrameZone::None)
            return;
        SetFrameInScene(FrameDrag::Dragged(m_pressFrame, m_zone, event->scenePos() - m_pressPoint, m_keepAspectRatio,
                                           m_aspectRatio, m_workRect));
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        mouseMoveEvent(event);
        m_zone = FrameZone::None;
    }

    QString m_infoCaptionFormat = QStringLiteral("x %1%  y %2%  %3% \u00d7 %4%");
    bool m_keepAspectRatio = false;
    double m_aspectRatio = 1.0;
    QRectF m_frameRect;
    QRectF m_workRect;
    QFont m_infoCaptionFont;
    int m_transparency = 255;  // 0 opaque, 255 fully transparent (as the effects count it)
    ISelectionFrameEventHandler* m_handler;

private:
    FrameZone m_zone = FrameZone::None;
    QRectF m_pressFrame;
    QPointF m_pressPoint;
};

} // namespace Gui
} // namespace Brenic
