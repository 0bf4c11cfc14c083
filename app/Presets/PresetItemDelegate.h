// Paints the entries of the preset browser's pages as tiles: the entry's picture over the whole
// tile, its background showing the hover and selection state, and its name below: on one line, or
// broken over two when it is wider than the tile (a longer name is elided and shown whole as the
// tile's tool tip).
#pragma once

#include <QColor>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>
#include <vector>

extern const QColor ICON_BACKGROUND_COLOR_DEFAULT;
extern const QColor ICON_BACKGROUND_COLOR_HOVERED;
extern const QColor ICON_BACKGROUND_COLOR_PRESSED;
extern const QColor TEXT_COLOR_DEFAULT;
extern const QColor TEXT_COLOR;

class PresetItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PresetItemDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Every tile is (tile width + extra width) x tile height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The box a tile's picture is asked for in (a picture is fitted into it, its aspect kept, and
    // drawn over the whole tile). The build draws the browser's pictures at this size too.
    static constexpr QSize PICTURE_BOX{112, 104};
    // The tiles' size as the browser sets it (SetTileSize); the build draws the first page's
    // pictures over a tile of this size too, and a tile of it draws them unscaled.
    static constexpr QSize TILE_SIZE{128, 144};

    // The lines a tile shows of a name: one, or two (the second elided at the right when the name
    // needs more, which `elided` tells). A name is broken at its first paint and kept for later ones.
    struct TileName {
        QStringList lines;
        bool elided = false;
        // Each line shaped once, as the tile draws it (see DrawLine); made as the name is broken where
        // that shaping serves, else as the line is first drawn. A line with nothing here is drawn as
        // text at every paint.
        std::vector<std::shared_ptr<const QTextLayout>> shaped = {};
    };
    const TileName& NameOnTile(const QString& name) const;

    QSize GetTileSize() const { return m_tileSize; }
    void SetTileSize(const QSize& size) { m_tileSize = size; }
    // The browser spreads the tiles of a maximized window over the whole strip with this.
    int GetExtraWidth() const { return m_extraWidth; }
    void SetExtraWidth(int extraWidth) { m_extraWidth = extraWidth; }

private:
    TileName& Name(const QString& name) const;
    // Draws line `index` of the name in rect as QPainter::drawText does with the alignment (the
    // line centred across, and down or at the top), from the line's shaped layout where it has one.
    void DrawLine(QPainter* painter, TileName& name, int index, const QRect& rect, Qt::Alignment alignment) const;

    QSize m_tileSize = TILE_SIZE;
    int m_extraWidth = 0;
    mutable QHash<QString, TileName> m_names;
};
