// The hidden widget that holds the scene of the frames drawn over the video picture, and the three
// frames: the crop rectangle, the watermark image and the caption text. The scene is rendered into
// an image that the player lays over its picture. The mouse reaches the video window, not this
// widget: in edit mode the widget watches the window and hands its presses, moves and releases to
// the scene, so that the frames can be dragged on the picture; a press that no frame takes goes on
// to the window's other listeners.
#pragma once

#include "widgets/SelectionFrameGraphicsItem.h"

#include <QColor>
#include <QGraphicsPixmapItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QGraphicsScene;

namespace Brenic {
namespace Gui {

class SelectionFrameWidget : public QWidget {
    Q_OBJECT
public:
    // window: what receives the mouse over the picture (a QWindow or a widget); may be null.
    SelectionFrameWidget(QWidget* parent, QObject* window);
    ~SelectionFrameWidget() override;

    QGraphicsScene* Scene() const { return m_scene; }
    // The scene's rectangle (the player widget's geometry).
    void SetSceneRect(const QRectF& rect);
    QRectF SceneRect() const { return m_sceneRect; }
    // The picture's rectangle in scene coordinates: outside it the image shows the background.
    void SetWorkRect(const QRectF& rect);
    QRectF WorkRect() const { return m_workRect; }
    void SetBGColor(const QColor& colour) { m_background = colour; }
    QColor BGColor() const { return m_background; }
    // While on, the frames take the mouse over the picture.
    void SetEditMode(bool on);
    bool EditMode() const { return m_editMode; }
    // The scene at the scene rect's size, premultiplied ARGB, transparent where nothing is drawn.
    QImage RenderToImage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hands a mouse event of the window to the scene; true when a frame took it.
    bool ForwardToScene(QEvent* event);

    QGraphicsScene* m_scene;
    QPointer<QObject> m_window;
    QRectF m_sceneRect;
    QRectF m_workRect;
    QColor m_background{28, 32, 42};
    bool m_editMode = false;
    bool m_grabbed = false;  // a frame took the last press; its moves and release go to it
};

// The crop rectangle: the picture outside it is dimmed.
class SelectionFrameItem : public SelectionFrameGraphicsItem<QGraphicsItem> {
public:
    explicit SelectionFrameItem(ISelectionFrameEventHandler* handler);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void SetWorkRect(const QRectF& rect) override;
};

// The watermark image scaled into its frame; its aspect ratio is the image's.
class ImageWatermarkItem : public SelectionFrameGraphicsItem<QGraphicsPixmapItem> {
public:
    explicit ImageWatermarkItem(ISelectionFrameEventHandler* handler);
    void SetImage(const QPixmap& pixmap, const QRectF& frame);
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// The caption text, filled and outlined, scaled to fit its frame.
class TextWatermarkItem : public SelectionFrameGraphicsItem<QGraphicsTextItem> {
public:
    explicit TextWatermarkItem(ISelectionFrameEventHandler* handler);
    void SetText(const QString& text);
    QString GetText() const { return m_text; }
    void SetFont(const QFont& font);
    void SetFillColor(const QColor& colour);
    void SetOutlineColor(const QColor& colour);
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void Changed();

    QString m_text;
    QFont m_font;
    QColor m_fill{Qt::white};
    QColor m_outline{Qt::black};
};

} // namespace Gui
} // namespace Brenic
