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

// What the window draws at start, the Popular page's default presets and the start buttons, is read
// in place, uncompressed; the many other pictures stay compressed in the program.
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
        EXPECT_EQ(pixels.compressionAlgorithm() == QResource::NoCompression, byDefault) << qPrintable(path);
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
