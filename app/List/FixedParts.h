// The parts of a row's form that look the same in every row: its buttons and icons, whose look
// follows their own state (text, icon, enabled, size, font, palette, style, names) and never the
// item's data. The stamp draws them into the first row's picture; their pixels there are kept,
// with everything that decides them, and later pictures whose part is in the same state get
// those pixels copied in instead of drawing the part again.
// Only where the pixels are sure to be the same: an opaque picture, nothing drawn under the part
// but the row's own colour and the current row's frame (its containers draw nothing, see
// EmptyBackgrounds) and nothing over it (no other widget overlaps it).
#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <cstdint>

class QWidget;

namespace Brenic {

class EmptyBackgrounds;

class FixedParts {
public:
    // Before the stamp renders a picture: the parts whose kept pixels fit are kept from painting.
    // `backdrop` is the colour the stamp covers the row with first (opaque), `frame` the colour of
    // the current row's frame it draws along the row's edges then (transparent when it draws
    // none), `empty` tells which of the stamp's containers draw nothing in this render.
    void Prepare(QWidget* stamp, const QVector<QWidget*>& parts, QRgb backdrop, QRgb frame,
                 const EmptyBackgrounds& empty, qreal ratio);
    // After the render into `picture`: the kept pixels copied in, the freshly drawn ones kept.
    void Finish(QPixmap* picture);
    // Everything kept is dropped (the stamp's style, palette, font or language changed).
    void Forget();
    // How many parts the renders took from kept pixels so far.
    int Copied() const { return m_copied; }

private:
    struct Kept {
        std::uint64_t key = 0;
        QPixmap pixels;
    };
    struct Pending {
        QPointer<QWidget> part;
        QRect place;
        std::uint64_t key = 0;
        bool copy = false;
    };
    class PaintStop : public QObject {
    public:
        bool eventFilter(QObject* watched, QEvent* event) override;
        QVector<const QObject*> silenced;
    };

    // What decides the part's pixels, or 0 where they cannot be taken over.
    static std::uint64_t KeyOf(QWidget* part, QWidget* stamp, const QRect& place, QRgb backdrop, QRgb frame,
                               const EmptyBackgrounds& empty, qreal ratio, QHash<const QWidget*, std::uint64_t>* names);

    QHash<const QWidget*, Kept> m_kept;
    QVector<Pending> m_pending;
    QVector<QPointer<QWidget>> m_watched;
    PaintStop m_paintStop;
    int m_copied = 0;
};

} // namespace Brenic
