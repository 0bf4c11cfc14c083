// Painting preset entries as tiles and as popup rows, and the row widget over an entry.
#include "Presets/InGroupItem.h"
#include "Presets/InGroupItemDelegate.h"
#include "Presets/PresetItemCreator.h"
#include "Presets/PresetItemDelegate.h"
#include "Presets/PresetItemRole.h"

#include "support/TestCatalogue.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QToolTip>
#include <QtTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Brenic;

namespace {

const QColor MARKER("#00FF00");

// Paints one entry with the delegate into a cell of the given size at (0, 0) of a marker-filled
// picture, with a painter of the given direction (a painter on an image has the automatic one, a
// painter on a widget the widget's), on a picture of the given device pixel ratio.
QImage Paint(const QStyledItemDelegate& delegate, QListWidgetItem* item, QSize cell, QStyle::State state,
             QSize canvas = QSize(520, 160), Qt::LayoutDirection direction = Qt::LayoutDirectionAuto, int ratio = 1)
{
    QListWidget list;
    list.addItem(item);
    QImage image(canvas * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(MARKER);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), cell);
    option.state = state;
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    delegate.paint(&painter, option, list.model()->index(0, 0));
    return image;
}

QListWidgetItem* Entry(const std::string& id, int mark = PresetItemNoIconRole)
{
    static PresetItemCreator creator;
    QListWidgetItem* item = creator.CreatePresetItem(Brenic::Test::Catalogue()->GetPreset(id), id, PresetGroupType::Video);
    item->setData(PresetItemAdditionalIconRole, mark);
    // As in the popups: the row widget shows the texts and the picture.
    item->setData(Qt::DisplayRole, QString());
    item->setData(Qt::DecorationRole, QIcon());
    return item;
}

// A tile entry with a name but no picture, so that only the delegate's own painting shows.
QListWidgetItem* BareTile()
{
    auto* item = new QListWidgetItem("Name");
    return item;
}

int LeftmostNonMarkerColumn(const QImage& image, int y)
{
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != MARKER)
            return x;
    return -1;
}

int RightmostNonMarkerColumn(const QImage& image, int y)
{
    for (int x = image.width() - 1; x >= 0; --x)
        if (image.pixelColor(x, y) != MARKER)
            return x;
    return -1;
}

} // namespace

TEST(PresetTiles, TheBackgroundFillsThePictureAreaInTheColourOfTheState)
{
    PresetItemDelegate delegate(nullptr);
    struct Case {
        QStyle::State state;
        QColor background;
    } const cases[] = {
        {QStyle::State_Enabled, ICON_BACKGROUND_COLOR_DEFAULT},
        {QStyle::State_Enabled | QStyle::State_MouseOver, ICON_BACKGROUND_COLOR_HOVERED},
        {QStyle::State_Enabled | QStyle::State_Selected, ICON_BACKGROUND_COLOR_PRESSED},
        {QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_MouseOver, ICON_BACKGROUND_COLOR_PRESSED},
        {QStyle::State_MouseOver, ICON_BACKGROUND_COLOR_DEFAULT},
    };
    for (const Case& c : cases) {
        const QImage image = Paint(delegate, BareTile(), QSize(128, 144), c.state);
        EXPECT_EQ(image.pixelColor(8, 8), c.background) << int(c.state);
        EXPECT_EQ(image.pixelColor(119, 115), c.background) << int(c.state);
        EXPECT_EQ(image.pixelColor(7, 7), MARKER);
        EXPECT_EQ(image.pixelColor(120, 116), MARKER);
        // Nothing is drawn below the name's strip or outside the cell.
        for (int x = 0; x < 160; ++x)
            EXPECT_EQ(image.pixelColor(x, 137), MARKER) << x;
        EXPECT_EQ(image.pixelColor(128, 60), MARKER);
    }
}

TEST(PresetTiles, ExtraWidthWidensTheTileAndCentresItsBackground)
{
    PresetItemDelegate delegate(nullptr);
    QStyleOptionViewItem option;
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(128, 144));
    delegate.SetExtraWidth(21);
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(149, 144));

    const QImage image = Paint(delegate, BareTile(), QSize(149, 144), QStyle::State_Enabled);
    EXPECT_EQ(image.pixelColor(18, 8), ICON_BACKGROUND_COLOR_DEFAULT);
    EXPECT_EQ(image.pixelColor(130, 115), ICON_BACKGROUND_COLOR_DEFAULT);
    EXPECT_EQ(image.pixelColor(17, 60), MARKER);
    EXPECT_EQ(image.pixelColor(131, 60), MARKER);
}

TEST(PresetTiles, ThePictureIsDrawnOverTheWholeTile)
{
    PresetItemDelegate delegate(nullptr);
    QImage red(128, 144, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QListWidgetItem* item = BareTile();
    item->setData(Qt::DecorationRole, QIcon(QPixmap::fromImage(red)));
    const QImage image = Paint(delegate, item, QSize(128, 144), QStyle::State_Enabled);
    for (const QPoint corner : {QPoint(0, 0), QPoint(127, 0), QPoint(0, 143), QPoint(127, 143)})
        EXPECT_EQ(image.pixelColor(corner), QColor(Qt::red)) << corner.x() << "," << corner.y();
}

// The rows of a tile's name strip (under the picture's background) that hold painted text,
// grouped into bands of consecutive rows.
static std::vector<std::pair<int, int>> TextBands(const QImage& image, int tileWidth)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = 117; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < tileWidth && !ink; ++x)
            ink = image.pixelColor(x, y) != MARKER;
        if (!ink)
            continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

TEST(PresetTiles, ALongNameIsBrokenOverTwoLinesInsideTheTile)
{
    PresetItemDelegate delegate(nullptr);
    const auto paint = [&](const QString& name) {
        return Paint(delegate, new QListWidgetItem(name), QSize(128, 144), QStyle::State_Enabled, QSize(200, 170));
    };

    // A short name keeps its single line in the strip under the picture.
    const auto shortBands = TextBands(paint("MP3 320 kbps"), 200);
    ASSERT_EQ(shortBands.size(), 1u);
    EXPECT_LE(shortBands[0].second, 136);

    // The catalogue's "Same as source" names no longer end in an ellipsis after "Same": they take
    // two lines, both within the tile.
    for (const QString name : {"MP4 H.264 Same as source", "AVI MPEG-4 Same as source", "WebM VP9 Same as source"}) {
        const QImage image = paint(name);
        const auto bands = TextBands(image, 200);
        ASSERT_EQ(bands.size(), 2u) << name.toStdString();
        EXPECT_GT(bands[0].first, 116) << "under the picture's background";
        EXPECT_LE(bands[1].second, 143) << "inside the tile";
        for (int y = 117; y < 170; ++y) {
            EXPECT_EQ(image.pixelColor(7, y), MARKER) << y;
            EXPECT_EQ(image.pixelColor(121, y), MARKER) << y;
        }
    }

    // A name too long even for two lines stays inside the tile on two lines; its tile's tool tip
    // gives it whole.
    const QString endless = "A user's own preset with a name far longer than any tile could hold";
    const QImage image = paint(endless);
    EXPECT_EQ(TextBands(image, 200).size(), 2u);
    for (int x = 122; x < 200; ++x)
        for (int y = 0; y < 170; ++y)
            ASSERT_EQ(image.pixelColor(x, y), MARKER) << x << "," << y;

    QListWidget list;
    list.setItemDelegate(&delegate);
    list.setViewMode(QListView::IconMode);
    list.addItem(endless);
    list.addItem("MP4 H.264 Same as source");
    list.resize(400, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QStyleOptionViewItem option;
    option.rect = list.visualRect(list.model()->index(0, 0));
    QHelpEvent tip(QEvent::ToolTip, option.rect.center(), list.viewport()->mapToGlobal(option.rect.center()));
    QToolTip::hideText();
    EXPECT_TRUE(delegate.helpEvent(&tip, &list, option, list.model()->index(0, 0)));
    EXPECT_EQ(QToolTip::text(), endless);
    QToolTip::hideText();
    option.rect = list.visualRect(list.model()->index(1, 0));
    delegate.helpEvent(&tip, &list, option, list.model()->index(1, 0));
    EXPECT_NE(QToolTip::text(), "MP4 H.264 Same as source") << "a name shown whole needs no tip";
    list.setItemDelegate(nullptr);
}

namespace {

// A tile's name broken with every part measured by itself: the name's rounded advance decides
// whether it fits on one line, a layout of its own at the tile's width finds the break, and the rest
// is elided on its own.
PresetItemDelegate::TileName BrokenMeasuringEachPart(const QString& name)
{
    QFont font("Verdana Regular");
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(name) <= 112)
        return {{name}, false};
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(112);
    layout.endLayout();
    const int split = first.textLength();
    if (split <= 0 || split >= name.size())
        return {{metrics.elidedText(name, Qt::ElideRight, 112)}, true};
    const QString rest = name.mid(split).trimmed();
    const QString second = metrics.elidedText(rest, Qt::ElideRight, 112);
    return {{name.left(split).trimmed(), second}, second != rest};
}

} // namespace

namespace {

// The catalogue's preset and group names, names whose widths step finely across one and two tile
// widths, and names of other kinds: empty, with spaces, tabs or a line break, one unbroken word,
// names too long for two lines, other scripts.
QStringList TileNames()
{
    QStringList names;
    const auto store = Brenic::Test::Catalogue();
    for (const auto& preset : store->GetPresets())
        names << QString::fromStdString(store->LocalizedName(preset));
    using Store = ClientAPI::PresetStorage;
    for (const auto group : {Store::PresetGroupDevice, Store::PresetGroupFormat, Store::PresetGroupImages, Store::PresetGroupCustom})
        for (const std::string& tag : store->GetGroupTags(group))
            names << QString::fromStdString(store->LocalizedName(tag));
    // Names whose widths step finely across one and two tile widths, so that some fall between a
    // width that rounds to the tile's and one that does not.
    for (const QString& stem : {QString(), QString("MP4 H.264 "), QString("Same as source "), QString("W")})
        for (const QChar pad : {QChar('i'), QChar('l'), QChar('.'), QChar('W'), QChar('e')})
            for (int n = 1; n <= 48; ++n) {
                names << stem + QString(n, pad);
                names << stem + QString(n, pad) + " x";
            }
    names << "" << " " << "MP4 H.264 Same as source " << "  leading spaces before a long enough name"
          << "Tab\tseparated\tname of a preset" << "A line\nbreak inside a preset name" << "Anunbrokenwordwiderthanthetile"
          << "A user's own preset with a name far longer than any tile could hold"
          << QString::fromUtf8("Вещание видео высокого разрешения") << QString::fromUtf8("تحويل الفيديو إلى صيغة أخرى")
          << QString::fromUtf8("動画を別の形式に変換する高画質プリセット");
    return names;
}

} // namespace

TEST(PresetTiles, EveryNameIsBrokenAsMeasuringEachPartByItselfBreaksIt)
{
    const QStringList names = TileNames();
    PresetItemDelegate delegate(nullptr);
    QFont font("Verdana Regular");
    font.setPixelSize(11);
    const QFontMetricsF exact(font);
    int oneLine = 0, twoLines = 0, elided = 0, roundedIntoTheTile = 0;
    for (const QString& name : names) {
        const PresetItemDelegate::TileName expected = BrokenMeasuringEachPart(name);
        const PresetItemDelegate::TileName& broken = delegate.NameOnTile(name);
        EXPECT_EQ(broken.lines, expected.lines) << name.toStdString();
        EXPECT_EQ(broken.elided, expected.elided) << name.toStdString();
        // Asked again (a later paint), the name is shown the same.
        EXPECT_EQ(delegate.NameOnTile(name).lines, expected.lines) << name.toStdString();
        oneLine += expected.lines.size() == 1 && !expected.elided;
        twoLines += expected.lines.size() == 2;
        elided += expected.elided;
        const qreal width = exact.horizontalAdvance(name);
        roundedIntoTheTile += width > 112 && width < 112.5;
    }
    EXPECT_GT(oneLine, 0);
    EXPECT_GT(twoLines, 0);
    EXPECT_GT(elided, 0);
    EXPECT_GT(roundedIntoTheTile, 0) << "no name is a fraction of a pixel wider than the tile";
}

namespace {

// A tile without a picture in r as the delegate paints it, with its name drawn as text by the painter
// at every paint: its background, and the name's lines in the strip under it.
void DrawAsText(QPainter& painter, const PresetItemDelegate& delegate, const QRect& r, const QString& text, QStyle::State state)
{
    painter.save();
    const int half = delegate.GetExtraWidth() / 2;
    const bool lit = (state & QStyle::State_Enabled) && (state & (QStyle::State_MouseOver | QStyle::State_Selected));
    QColor background = ICON_BACKGROUND_COLOR_DEFAULT;
    if ((state & QStyle::State_Enabled) && (state & QStyle::State_MouseOver))
        background = ICON_BACKGROUND_COLOR_HOVERED;
    if ((state & QStyle::State_Enabled) && (state & QStyle::State_Selected))
        background = ICON_BACKGROUND_COLOR_PRESSED;
    painter.fillRect(QRect(QPoint(r.left() + half + 8, r.top() + 8), QPoint(r.right() - half - 8, r.bottom() - 28)), background);
    QFont font("Verdana Regular");
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(lit ? TEXT_COLOR : TEXT_COLOR_DEFAULT);
    const PresetItemDelegate::TileName& name = delegate.NameOnTile(text);
    if (name.lines.size() == 1) {
        painter.drawText(QRect(QPoint(r.left() + 8, r.top() + 116), QPoint(r.right() - 8, r.bottom() - 8)), Qt::AlignCenter,
                         name.lines.first());
    } else {
        const int lineHeight = painter.fontMetrics().height();
        const QRect strip(QPoint(r.left() + 8, r.top() + 117), QPoint(r.right() - 8, r.bottom()));
        int top = strip.top() + std::max(0, (strip.height() - 2 * lineHeight) / 2);
        painter.setClipRect(r, Qt::IntersectClip);
        for (const QString& line : name.lines) {
            painter.drawText(QRect(strip.left(), top, strip.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
            top += lineHeight;
        }
    }
    painter.restore();
}

QImage PaintedAsText(const PresetItemDelegate& delegate, const QString& text, QStyle::State state,
                     Qt::LayoutDirection direction, int ratio = 1)
{
    const int width = 128 + delegate.GetExtraWidth();
    QImage image(QSize(width, 144) * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(MARKER);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    DrawAsText(painter, delegate, QRect(0, 0, width, 144), text, state);
    return image;
}

// Paints a view's entries as the tiles' delegate would with their names drawn as text.
class DrawnAsText : public QStyledItemDelegate {
public:
    explicit DrawnAsText(const PresetItemDelegate& tiles) : QStyledItemDelegate(nullptr), m_tiles(tiles) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        DrawAsText(*painter, m_tiles, option.rect, index.data(Qt::DisplayRole).toString(), option.state);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_tiles.sizeHint(option, index);
    }

private:
    const PresetItemDelegate& m_tiles;
};

} // namespace

// A name is shaped once and drawn from that shaping at its first and later paints, in the pixels the
// painter's drawing of it as text gives, in every state, on tiles of a normal and of a maximized
// window (widened by an odd number of pixels), by painters on images and on widgets, whichever of
// them painted the name first.
TEST(PresetTiles, EveryNameIsDrawnAsThePainterDrawsItAsText)
{
    const QStringList names = TileNames();
    PresetItemDelegate delegate(nullptr);
    const QStyle::State states[] = {QStyle::State_Enabled, QStyle::State_Enabled | QStyle::State_MouseOver,
                                    QStyle::State_Enabled | QStyle::State_Selected, QStyle::State_None};
    int differing = 0;
    for (const auto direction : {Qt::LayoutDirectionAuto, Qt::LeftToRight, Qt::LayoutDirectionAuto})
        for (const int extra : {0, 0, 13}) {
            delegate.SetExtraWidth(extra);
            const QSize tile(128 + extra, 144);
            for (const QString& name : names)
                for (const QStyle::State state : states) {
                    const bool same = Paint(delegate, new QListWidgetItem(name), tile, state, tile, direction) ==
                                      PaintedAsText(delegate, name, state, direction);
                    EXPECT_TRUE(same) << name.toStdString() << " state " << int(state) << " extra width " << extra
                                      << " direction " << int(direction);
                    differing += !same;
                }
        }
    EXPECT_EQ(differing, 0);
    delegate.SetExtraWidth(0);

    // On a device of two pixels per pixel, after and before the names were drawn on one of one.
    PresetItemDelegate sharp(nullptr);
    for (PresetItemDelegate* painting : {&delegate, &sharp})
        for (const QString& name : names)
            for (const QStyle::State state : states)
                for (const auto direction : {Qt::LayoutDirectionAuto, Qt::LeftToRight})
                    EXPECT_EQ(Paint(*painting, new QListWidgetItem(name), QSize(128, 144), state, QSize(128, 144), direction, 2),
                              PaintedAsText(*painting, name, state, direction, 2))
                        << name.toStdString() << " state " << int(state) << " direction " << int(direction);

    // The catalogue's short names are drawn from the shaping that broke them, and a name's second
    // line that fits from the shaping that measured it; the first line of two is shaped at its first
    // paint. Later paints, by painters on images or on widgets, draw from the same shapings.
    PresetItemDelegate fresh(nullptr);
    const QString name = "MP3 320 kbps";
    const QString twoLines = "MP4 H.264 Same as source";
    ASSERT_EQ(fresh.NameOnTile(name).shaped.size(), 1u);
    const QTextLayout* shaped = fresh.NameOnTile(name).shaped.front().get();
    ASSERT_NE(shaped, nullptr);
    ASSERT_EQ(fresh.NameOnTile(twoLines).lines.size(), 2);
    ASSERT_FALSE(fresh.NameOnTile(twoLines).elided);
    ASSERT_EQ(fresh.NameOnTile(twoLines).shaped.size(), 2u);
    const QTextLayout* second = fresh.NameOnTile(twoLines).shaped.back().get();
    ASSERT_NE(second, nullptr);
    const QTextLayout* first = nullptr;
    for (const auto direction : {Qt::LeftToRight, Qt::LayoutDirectionAuto, Qt::LeftToRight})
        for (const QStyle::State state : states) {
            Paint(fresh, new QListWidgetItem(name), QSize(128, 144), state, QSize(128, 144), direction);
            Paint(fresh, new QListWidgetItem(twoLines), QSize(128, 144), state, QSize(128, 144), direction);
            EXPECT_EQ(fresh.NameOnTile(name).shaped.front().get(), shaped) << int(direction) << " " << int(state);
            ASSERT_EQ(fresh.NameOnTile(twoLines).shaped.size(), 2u);
            if (!first)
                first = fresh.NameOnTile(twoLines).shaped.front().get();
            EXPECT_NE(first, nullptr);
            EXPECT_EQ(fresh.NameOnTile(twoLines).shaped.front().get(), first) << int(direction) << " " << int(state);
            EXPECT_EQ(fresh.NameOnTile(twoLines).shaped.back().get(), second) << int(direction) << " " << int(state);
        }
}

// The catalogue's names in a browser's view, painted on the view's widget, enabled with one entry
// selected and disabled, at their first paint and a later one.
TEST(PresetTiles, TheNamesInAViewAreDrawnAsThePainterDrawsThemAsText)
{
    QStringList names;
    const auto store = Brenic::Test::Catalogue();
    for (const auto& preset : store->GetPresets())
        names << QString::fromStdString(store->LocalizedName(preset));
    names << "A user's own preset with a name far longer than any tile could hold" << "Anunbrokenwordwiderthanthetile";
    PresetItemDelegate tiles(nullptr);
    DrawnAsText reference(tiles);
    QListWidget list;
    list.setViewMode(QListView::IconMode);
    list.setMovement(QListView::Static);
    list.setUniformItemSizes(true);
    list.addItems(names);
    list.setItemDelegate(&tiles);
    list.resize(16 * 128 + 40, 12 * 144 + 40);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setCurrentRow(1);
    int lines = 0;
    for (const QString& name : names)
        lines += tiles.NameOnTile(name).lines.size();
    EXPECT_GT(lines, names.size()) << "some names take two lines";
    for (const bool enabled : {true, true, false, true}) {
        list.setEnabled(enabled);
        list.setItemDelegate(&tiles);
        const QImage drawn = list.viewport()->grab().toImage();
        list.setItemDelegate(&reference);
        const QImage asText = list.viewport()->grab().toImage();
        EXPECT_EQ(drawn, asText) << "enabled " << enabled;
    }
    list.setItemDelegate(nullptr);
}

TEST(PresetRows, TheRowDelegateHasOneSizeForNarrowAndOneForWideRows)
{
    QStyleOptionViewItem option;
    EXPECT_EQ(InGroupItemDelegate(true, nullptr).sizeHint(option, QModelIndex()), QSize(476, 80));
    EXPECT_EQ(InGroupItemDelegate(false, nullptr).sizeHint(option, QModelIndex()), QSize(460, 80));
}

TEST(PresetRows, TheMarkIsPaintedOnlyForRowsWithOneInThePlaceTheRowKeeps)
{
    const int markRow = 40;  // a line through the mark, away from the highlight and the separator
    const QImage none = Paint(InGroupItemDelegate(true, nullptr), Entry("mp4"), QSize(476, 80), QStyle::State_Enabled);
    EXPECT_EQ(RightmostNonMarkerColumn(none, markRow), -1);

    // Narrow rows end the mark 52 pixels before their right edge, wide rows (a scroll bar beside
    // them) 36 pixels on a device of pixel ratio 1.
    const QImage narrow = Paint(InGroupItemDelegate(false, nullptr), Entry("mp4", PresetItemCudaIconRole), QSize(460, 80),
                                QStyle::State_Enabled);
    const QImage wide = Paint(InGroupItemDelegate(true, nullptr), Entry("mp4", PresetItemCudaIconRole), QSize(476, 80),
                              QStyle::State_Enabled);
    EXPECT_GE(LeftmostNonMarkerColumn(narrow, markRow), 340);
    EXPECT_LE(RightmostNonMarkerColumn(narrow, markRow), 460 - 52);
    EXPECT_GT(RightmostNonMarkerColumn(wide, markRow), RightmostNonMarkerColumn(narrow, markRow));
    EXPECT_LE(RightmostNonMarkerColumn(wide, markRow), 476 - 36);
    for (int y : {23, 57})
        EXPECT_EQ(RightmostNonMarkerColumn(wide, y), -1) << "the mark stays between 24 and 56";

    const QImage selected = Paint(InGroupItemDelegate(false, nullptr), Entry("mp4"), QSize(460, 80),
                                  QStyle::State_Enabled | QStyle::State_Selected);
    EXPECT_EQ(selected.pixelColor(10, 10), ITEM_HIGHLIGHT_COLOR);
    EXPECT_EQ(selected.pixelColor(470, 10), MARKER);
    EXPECT_EQ(selected.pixelColor(250, 80), ITEM_BORDER_COLOR) << "the separator under the row";
}

TEST(PresetRows, TheRowShowsTheEntryAndHidesWhatItLacks)
{
    InGroupItem row(nullptr);
    const auto label = [&](const char* name) { return row.findChild<QLabel*>(name); };
    const auto button = [&] { return row.findChild<QPushButton*>("tooltipButton"); };

    std::unique_ptr<QListWidgetItem> mp4(Entry("mp4", PresetItemNvencIconRole));
    row.SetGroupItem(mp4.get());
    EXPECT_EQ(label("presetName")->text(), "mp4");
    EXPECT_EQ(label("format")->text(), "MP4");
    EXPECT_EQ(label("resolution")->text(), "Original");
    EXPECT_EQ(row.sizeHint(), QSize(460, 80)) << "long codec names are elided, the row keeps its size";
    EXPECT_FALSE(label("audioCodec")->isHidden());
    EXPECT_FALSE(button()->isHidden());

    InGroupItem picture(nullptr);
    std::unique_ptr<QListWidgetItem> jpg(Entry("jpg_720p"));
    picture.SetGroupItem(jpg.get());
    EXPECT_TRUE(picture.findChild<QLabel*>("audioCodec")->isHidden());
    EXPECT_TRUE(picture.findChild<QPushButton*>("tooltipButton")->isHidden()) << "no mark, nothing to explain";

    // A row shown again for another entry follows it.
    std::unique_ptr<QListWidgetItem> again(Entry("mp3_320", PresetItemLosslessIconRole));
    picture.SetGroupItem(again.get());
    EXPECT_FALSE(picture.findChild<QLabel*>("audioCodec")->isHidden());
    EXPECT_FALSE(picture.findChild<QPushButton*>("tooltipButton")->isHidden());

    // A group entry is no preset: the row keeps what it shows.
    PresetItemCreator creator;
    std::unique_ptr<QListWidgetItem> group(creator.CreatePresetGroupItem("format_mp4", "MP4 group"));
    row.SetGroupItem(group.get());
    EXPECT_EQ(label("presetName")->text(), "mp4");

    // Names are typed by users and shown literally.
    for (const char* name : {"presetName", "format", "resolution", "videoCodec", "audioCodec"})
        EXPECT_EQ(label(name)->textFormat(), Qt::PlainText) << name;
}

// Records the text of every tool tip that is shown.
class ToolTipWatcher : public QObject {
public:
    ToolTipWatcher() { qApp->installEventFilter(this); }
    ~ToolTipWatcher() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == "qtooltip_label")
            shown << static_cast<QLabel*>(watched)->text();
        return false;
    }
    QStringList shown;
};

TEST(PresetRows, CodecNamesAreElidedOnlyWhenTheRowLacksRoom)
{
    InGroupItem row(nullptr);
    std::unique_ptr<QListWidgetItem> vorbis(Entry("ogg_vorbis_128"));
    row.SetGroupItem(vorbis.get());
    QLabel* video = row.findChild<QLabel*>("videoCodec");
    QLabel* audio = row.findChild<QLabel*>("audioCodec");
    EXPECT_EQ(video->text(), "No video");
    EXPECT_EQ(audio->text(), "Vorbis");
    EXPECT_TRUE(video->toolTip().isEmpty());
    EXPECT_TRUE(audio->toolTip().isEmpty());

    // Codec names and a mark: no text runs under the mark.
    std::unique_ptr<QListWidgetItem> mkv(Entry("mkv_h264_720p", PresetItemIntelIconRole));
    row.SetGroupItem(mkv.get());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // Elided only where the row lacks room, and then the whole name is the tool tip.
    EXPECT_EQ(video->toolTip().isEmpty(), video->text() == "H.264") << video->text().toStdString();
    const QWidget* mark = row.findChild<QLabel*>("accelerationIcon");
    for (const QWidget* label : {row.findChild<QWidget*>("format"), row.findChild<QWidget*>("resolution"),
                                 static_cast<QWidget*>(video), static_cast<QWidget*>(audio)})
        EXPECT_LE(label->mapTo(&row, QPoint(label->width(), 0)).x(), mark->x()) << label->objectName().toStdString();
    EXPECT_EQ(row.findChild<QLabel*>("resolution")->text(), "up to 1280x720") << "the frame size is never cut";
}

TEST(PresetRows, TheTooltipButtonExplainsTheMark)
{
    const std::pair<int, QString> cases[] = {
        {PresetItemCudaIconRole, "Tooltip in InGroupItem for Nvidia Acceleration"},
        {PresetItemNvencIconRole, "Tooltip in InGroupItem for Nvidia Acceleration"},
        {PresetItemLosslessIconRole, "Tooltip in InGroupItem for Rapidcopy Acceleration"},
        {PresetItemIntelIconRole, "Tooltip in InGroupItem for Intel Acceleration"},
    };
    for (const auto& [mark, text] : cases) {
        InGroupItem row(nullptr);
        std::unique_ptr<QListWidgetItem> item(Entry("mp4", mark));
        row.SetGroupItem(item.get());
        row.show();
        QToolTip::hideText();
        ToolTipWatcher tips;
        QTest::mouseClick(row.findChild<QPushButton*>("tooltipButton"), Qt::LeftButton);
        EXPECT_TRUE(tips.shown.isEmpty()) << "the tip opens after the click has been handled";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tips.shown.isEmpty(); }, 5000)) << mark;
        EXPECT_EQ(tips.shown.last(), text) << mark;
    }
    InGroupItem unset(nullptr);
    ToolTipWatcher tips;
    unset.ShowTooltip();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tips.shown.isEmpty()) << "no entry yet, no tip";
}
