// The preset browser's tile pictures: the pixels the build fitted every preset and group picture
// into are the ones the pictures' icons give at the tiles' box, so the first page is drawn from them
// as it is drawn from the decoded pictures; every other request is answered as before. Likewise the
// browser's start buttons at their icon sizes.
#include "Presets/PresetItemCreator.h"
#include "Presets/PresetItemDelegate.h"
#include "Presets/PresetPictures.h"
#include "util/Pictures.h"

#include "support/IconCompare.h"
#include "support/TestCatalogue.h"

#include <QDir>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <gtest/gtest.h>

#include <QtGui/private/qicon_p.h>

#include <algorithm>
#include <vector>

using namespace Brenic;

namespace {

struct Picture {
    QString path;
    QIcon icon; // the browser's icon of it
};

// Every preset and group picture of the browser, with the icon the browser gives its entries.
std::vector<Picture> BrowserPictures(PresetItemCreator& creator)
{
    std::vector<Picture> pictures;
    const QString groups = QStringLiteral(":/PresetsWidget/PresetIcons/Groups");
    for (const QString& file : QDir(groups).entryList({"*.png"}, QDir::Files, QDir::Name))
        pictures.push_back({groups + '/' + file, creator.PresetGroupIcon(file.chopped(4).toStdString())});
    for (const SP<const Conf::IPreset>& preset : Test::Catalogue()->GetPresets())
        pictures.push_back({QString(":/PresetsWidget/PresetIcons/Presets/%1.png").arg(QString::fromStdString(preset->GetId())),
                            creator.PresetIcon(preset, std::string())});
    return pictures;
}

// The icon Qt makes of the picture's file: what the tiles were drawn from before.
QIcon QtIcon(const QString& path)
{
    QIcon icon;
    icon.addPixmap(QPixmap(path), QIcon::Normal, QIcon::Off);
    return icon;
}

void ExpectSamePixmap(const QPixmap& actual, const QPixmap& expected, const QString& what)
{
    ASSERT_EQ(actual.isNull(), expected.isNull()) << qPrintable(what);
    EXPECT_EQ(actual.size(), expected.size()) << qPrintable(what);
    EXPECT_EQ(actual.devicePixelRatio(), expected.devicePixelRatio()) << qPrintable(what);
    const QImage a = actual.toImage();
    const QImage e = expected.toImage();
    EXPECT_EQ(a.format(), e.format()) << qPrintable(what);
    EXPECT_TRUE(a == e) << qPrintable(what);
    EXPECT_EQ(a.dotsPerMeterX(), e.dotsPerMeterX()) << qPrintable(what);
    EXPECT_EQ(a.dotsPerMeterY(), e.dotsPerMeterY()) << qPrintable(what);
}

QImage PaintTile(const QIcon& icon)
{
    QListWidget list;
    auto* item = new QListWidgetItem(QStringLiteral("MP4 Full HD"));
    item->setData(Qt::DecorationRole, icon);
    list.addItem(item);
    PresetItemDelegate delegate(nullptr);
    QImage image(128, 144, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 128, 144);
    option.state = QStyle::State_Enabled;
    QPainter painter(&image);
    delegate.paint(&painter, option, list.model()->index(0, 0));
    return image;
}

} // namespace

// The tiles take the build's pixels (the same pixmap, not a scaling of the decoded picture), and
// those are exactly the pixels Qt's scaling of the picture gives: the tile looks as it did.
TEST(PresetTilePictures, EveryPictureIsFittedIntoTheTilesBoxByTheBuildAsQtScalesIt)
{
    PresetItemCreator creator;
    const std::vector<Picture> pictures = BrowserPictures(creator);
    ASSERT_GT(pictures.size(), 200u);
    for (const Picture& picture : pictures) {
        const QPixmap fitted = Util::FittedPicture(picture.path, PresetItemDelegate::PICTURE_BOX);
        ASSERT_FALSE(fitted.isNull()) << qPrintable(picture.path);
        ExpectSamePixmap(fitted, QtIcon(picture.path).pixmap(PresetItemDelegate::PICTURE_BOX), picture.path);
        const QPixmap shown = picture.icon.pixmap(PresetItemDelegate::PICTURE_BOX, QIcon::Normal, QIcon::Off);
        EXPECT_EQ(shown.cacheKey(), fitted.cacheKey()) << qPrintable(picture.path);
        ExpectSamePixmap(shown, QtIcon(picture.path).pixmap(PresetItemDelegate::PICTURE_BOX), picture.path);
    }
    for (const Picture& picture : {pictures.front(), pictures.back()})
        EXPECT_TRUE(PaintTile(picture.icon) == PaintTile(QtIcon(picture.path))) << qPrintable(picture.path);
}

// Other sizes, modes and states are the decoded picture's, as Qt's icon of the file gives them.
TEST(PresetTilePictures, OtherRequestsGetWhatTheDecodedPictureGives)
{
    PresetItemCreator creator;
    const std::vector<Picture> pictures = BrowserPictures(creator);
    ASSERT_FALSE(pictures.empty());
    const QSize sizes[] = {{16, 16}, {69, 64}, {92, 104}, {111, 104}, {112, 103}, {112, 104}, {128, 144}, {224, 208}, {300, 300}};
    for (const Picture& picture : {pictures.front(), pictures.back()}) {
        const QIcon qt = QtIcon(picture.path);
        for (const QSize& size : sizes)
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
                for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                    const QString what = QString("%1 %2x%3 mode %4 state %5")
                                             .arg(picture.path).arg(size.width()).arg(size.height()).arg(mode).arg(state);
                    ExpectSamePixmap(picture.icon.pixmap(size, mode, state), qt.pixmap(size, mode, state), what);
                    EXPECT_EQ(picture.icon.actualSize(size, mode, state), qt.actualSize(size, mode, state)) << qPrintable(what);
                }
    }
}

// Only the built box has pixels; pictures outside the resources have none.
TEST(PresetTilePictures, FittedPixelsExistOnlyForTheBuiltBox)
{
    const QString path = QStringLiteral(":/PresetsWidget/PresetIcons/Groups/format_mp4.png");
    EXPECT_FALSE(Util::FittedPicture(path, PresetItemDelegate::PICTURE_BOX).isNull());
    EXPECT_TRUE(Util::FittedPicture(path, QSize(224, 208)).isNull());
    EXPECT_TRUE(Util::FittedPicture(path, QSize()).isNull());
    EXPECT_TRUE(Util::FittedPicture(QStringLiteral(":/PresetsWidget/PresetIcons/Groups/no_such_group.png"),
                                    PresetItemDelegate::PICTURE_BOX).isNull());
    EXPECT_TRUE(Util::FittedPicture(QDir::temp().absoluteFilePath("format_mp4.png"), PresetItemDelegate::PICTURE_BOX).isNull());
}

namespace {

// The buttons drawn with the window, as the style sheet and the browser make their icons (a file,
// or a file per mode), and the icon size the style sheet gives them.
struct StartButton {
    QString normal;
    QString disabled;
    int size;
};

const StartButton START_BUTTONS[] = {
    {":/PresetsWidget/search.png", "", 16},
    {":/PresetsWidget/detect_device.png", "", 18},
    {":/PresetsWidget/scroll_left.png", ":/PresetsWidget/scroll_left_disabled.png", 24},
    {":/PresetsWidget/scroll_right.png", ":/PresetsWidget/scroll_right_disabled.png", 24},
};

// The button's icon as the program makes it, or as Qt's own engine of the same files does.
QIcon ButtonIcon(const StartButton& button, bool qts)
{
    QIcon icon = qts ? QIcon(new QPixmapIconEngine) : QIcon();
    icon.addFile(button.normal, QSize(), QIcon::Normal);
    if (!button.disabled.isEmpty())
        icon.addFile(button.disabled, QSize(), QIcon::Disabled);
    return icon;
}

} // namespace

// Asked first for a pixmap of the style's size, in any mode and state, a new icon of a button gives
// what Qt's own engine gives: for the files' own modes the pixels the build fitted them into (the
// same pixmap). After that, every size, mode and state is Qt's engine's too.
TEST(PresetTilePictures, TheStartButtonsAreFittedIntoTheirIconSizesAsQtScalesThem)
{
    InitializePresetPictures();
    for (const StartButton& button : START_BUTTONS) {
        const QSize size(button.size, button.size);
        const bool ownDisabled = !button.disabled.isEmpty();
        EXPECT_FALSE(Util::FittedPicture(button.normal, size).isNull()) << qPrintable(button.normal);
        if (ownDisabled) {
            EXPECT_FALSE(Util::FittedPicture(button.disabled, size).isNull()) << qPrintable(button.disabled);
        }
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
            for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                const QString what = QString("%1 mode %2 state %3").arg(button.normal).arg(mode).arg(state);
                const QIcon ours = ButtonIcon(button, false);
                const QPixmap shown = ours.pixmap(size, mode, state);
                ExpectSamePixmap(shown, ButtonIcon(button, true).pixmap(size, mode, state), what);
                if (state == QIcon::Off && (mode == QIcon::Normal || (mode == QIcon::Disabled && ownDisabled))) {
                    const QString& file = mode == QIcon::Disabled ? button.disabled : button.normal;
                    EXPECT_EQ(shown.cacheKey(), Util::FittedPicture(file, size).cacheKey()) << qPrintable(what);
                }
                EXPECT_EQ(Brenic::Test::IconDifferences(ours, ButtonIcon(button, true), {12, 16, 18, 24, 32, 48}), "")
                    << qPrintable(what);
            }
    }
}

namespace {

// The resource holding the pixels the build fitted the picture at path into a box of that size.
QResource FittedPixels(const QString& path, const QSize& box)
{
    return QResource(QString(":/fitted/%1x%2/%3.pixels").arg(box.width()).arg(box.height()).arg(path.mid(2)));
}

} // namespace

// What the window draws at start, the Popular page's default presets over the tiles' size and the
// start buttons, is read in place, uncompressed; the many other pictures, and the default presets'
// pictures fitted into the tiles' box (drawn only by tiles of another size), stay compressed in the
// program.
TEST(PresetTilePictures, ThePicturesDrawnAtStartAreKeptUncompressed)
{
    InitializePresetPictures();
    int defaults = 0;
    int others = 0;
    for (const SP<const Conf::IPreset>& preset : Brenic::Test::Catalogue()->GetPresets()) {
        const QString path = QString(":/PresetsWidget/PresetIcons/Presets/%1.png").arg(QString::fromStdString(preset->GetId()));
        const std::vector<std::string> tags = preset->GetTags();
        const bool byDefault = std::find(tags.begin(), tags.end(), Conf::IPreset::KEY_DEFAULT_PRESET) != tags.end();
        const QResource pixels = FittedPixels(path, PresetItemDelegate::PICTURE_BOX);
        ASSERT_TRUE(pixels.isValid()) << qPrintable(path);
        EXPECT_NE(pixels.compressionAlgorithm(), QResource::NoCompression) << qPrintable(path);
        const QResource overTile(QString(":/stretched/%1x%2/fitted/%3x%4/%5.pixels")
                                     .arg(PresetItemDelegate::TILE_SIZE.width()).arg(PresetItemDelegate::TILE_SIZE.height())
                                     .arg(PresetItemDelegate::PICTURE_BOX.width()).arg(PresetItemDelegate::PICTURE_BOX.height())
                                     .arg(path.mid(2)));
        EXPECT_EQ(overTile.isValid(), byDefault) << qPrintable(path);
        if (byDefault) {
            EXPECT_EQ(overTile.compressionAlgorithm(), QResource::NoCompression) << qPrintable(path);
        }
        ++(byDefault ? defaults : others);
    }
    EXPECT_GE(defaults, 8);
    EXPECT_GT(others, 100);
    for (const StartButton& button : START_BUTTONS)
        for (const QString& file : {button.normal, button.disabled}) {
            if (file.isEmpty())
                continue;
            const QResource pixels = FittedPixels(file, QSize(button.size, button.size));
            ASSERT_TRUE(pixels.isValid()) << qPrintable(file);
            EXPECT_EQ(pixels.compressionAlgorithm(), QResource::NoCompression) << qPrintable(file);
        }
}

namespace {

// The Popular page's default presets: the pictures the first page's tiles show.
std::vector<Picture> DefaultPresetPictures(PresetItemCreator& creator)
{
    std::vector<Picture> pictures;
    for (const SP<const Conf::IPreset>& preset : Brenic::Test::Catalogue()->GetPresets()) {
        const std::vector<std::string> tags = preset->GetTags();
        if (std::find(tags.begin(), tags.end(), Conf::IPreset::KEY_DEFAULT_PRESET) != tags.end())
            pictures.push_back({QString(":/PresetsWidget/PresetIcons/Presets/%1.png").arg(QString::fromStdString(preset->GetId())),
                                creator.PresetIcon(preset, std::string())});
    }
    return pictures;
}

// Tiles of the icons, side by side in rows of five, painted by one delegate (tiles widened by
// extraWidth) onto an image of the format, the painter moved by shift as a list's viewport is in
// its window; every tile in the state.
QImage PaintTiles(const std::vector<QIcon>& icons, QImage::Format format, const QPoint& shift, int extraWidth,
                  QStyle::State state)
{
    QListWidget list;
    for (const QIcon& icon : icons) {
        auto* item = new QListWidgetItem(QStringLiteral("MP4 Full HD"));
        item->setData(Qt::DecorationRole, icon);
        list.addItem(item);
    }
    PresetItemDelegate delegate(nullptr);
    delegate.SetTileSize(PresetItemDelegate::TILE_SIZE);
    delegate.SetExtraWidth(extraWidth);
    const QSize tile = delegate.sizeHint(QStyleOptionViewItem(), QModelIndex());
    const int columns = 5;
    const int rows = (int(icons.size()) + columns - 1) / columns;
    QImage image(shift.x() + columns * tile.width() + 3, shift.y() + rows * tile.height() + 3, format);
    image.fill(QColor("#2B303B"));
    QPainter painter(&image);
    painter.translate(shift);
    for (int i = 0; i < int(icons.size()); ++i) {
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(i % columns * tile.width(), i / columns * tile.height()), tile);
        option.state = state;
        delegate.paint(&painter, option, list.model()->index(i, 0));
    }
    return image;
}

bool HasTransparency(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) < 255)
                return true;
    return false;
}

} // namespace

// The first page's pictures over a whole tile are the build's: the fitted picture the tile would
// scale, drawn smoothly over a transparent tile; other sizes and other pictures have none.
TEST(PresetTilePictures, TheFirstPagesPicturesAreDrawnOverTheTileByTheBuildAsTheTileScalesThem)
{
    PresetItemCreator creator;
    const std::vector<Picture> pictures = DefaultPresetPictures(creator);
    ASSERT_GE(pictures.size(), 8u);
    for (const Picture& picture : pictures) {
        const QPixmap overTile = PictureOverTile(picture.icon, PresetItemDelegate::PICTURE_BOX, PresetItemDelegate::TILE_SIZE);
        ASSERT_FALSE(overTile.isNull()) << qPrintable(picture.path);
        EXPECT_EQ(overTile.devicePixelRatio(), 1.0) << qPrintable(picture.path);
        QImage scaled(PresetItemDelegate::TILE_SIZE, QImage::Format_ARGB32_Premultiplied);
        scaled.fill(Qt::transparent);
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(scaled.rect(), QtIcon(picture.path).pixmap(PresetItemDelegate::PICTURE_BOX));
        painter.end();
        EXPECT_TRUE(overTile.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == scaled) << qPrintable(picture.path);
        EXPECT_TRUE(PictureOverTile(picture.icon, PresetItemDelegate::PICTURE_BOX, PresetItemDelegate::TILE_SIZE + QSize(40, 0)).isNull());
        EXPECT_TRUE(PictureOverTile(QtIcon(picture.path), PresetItemDelegate::PICTURE_BOX, PresetItemDelegate::TILE_SIZE).isNull());
    }
    EXPECT_TRUE(PictureOverTile(creator.PresetGroupIcon("format_mp4"), PresetItemDelegate::PICTURE_BOX,
                                PresetItemDelegate::TILE_SIZE).isNull());
    EXPECT_TRUE(PictureOverTile(QIcon(), PresetItemDelegate::PICTURE_BOX, PresetItemDelegate::TILE_SIZE).isNull());
}

// A tile of the tiles' size draws its build-made picture unscaled, and gives exactly the pixels the
// scaled draw of the fitted picture gives, wherever the tile lies in the window, over the background
// of each state, in the backing store's formats; a widened tile scales the picture as before.
TEST(PresetTilePictures, TilesDrawTheirPicturesUnscaledExactlyAsTheScaledDraw)
{
    PresetItemCreator creator;
    const std::vector<Picture> pictures = DefaultPresetPictures(creator);
    ASSERT_GE(pictures.size(), 8u);
    std::vector<QIcon> ours;
    std::vector<QIcon> qts;
    bool transparent = false;
    for (const Picture& picture : pictures) {
        ours.push_back(picture.icon);
        qts.push_back(QtIcon(picture.path));
        transparent |= HasTransparency(qts.back().pixmap(PresetItemDelegate::PICTURE_BOX).toImage());
    }
    EXPECT_TRUE(transparent);
    const QStyle::State states[] = {QStyle::State_Enabled, QStyle::State_Enabled | QStyle::State_MouseOver,
                                    QStyle::State_Enabled | QStyle::State_Selected, QStyle::State_None};
    const QPoint shifts[] = {{0, 0}, {1, 37}, {213, 411}, {330, 96}};
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const QPoint& shift : shifts)
            for (QStyle::State state : states)
                for (int extraWidth : {0, 40}) {
                    const QImage drawn = PaintTiles(ours, format, shift, extraWidth, state);
                    const QImage scaled = PaintTiles(qts, format, shift, extraWidth, state);
                    EXPECT_TRUE(drawn == scaled) << "format " << format << " shift " << shift.x() << "," << shift.y()
                                                 << " state " << int(state) << " extra width " << extraWidth;
                }
}
