// Draws the preset browser's pictures at build time from the preset catalogue and writes the
// resource file that lists them:
//   PresetIcons/Groups/<tag>.png     one per group tag of the catalogue, plus the two fallbacks
//   PresetIcons/Presets/<id>.png     one per preset: its group's picture with the preset's size or
//                                    bitrate and codec
//   ingroupitem_icon_*.png, marks/*  the acceleration marks of the popup rows and of the entries
//   buttons/*.png                    the browser's search, detect, scroll and close buttons
// and, as the pixels of a pixmap (read by the program's picture reading without decoding):
//   fitted/<W>x<H>/PresetIcons/.../<name>.png.pixels   given the box the browser's tiles show the
//                                              pictures in, every preset and group picture fitted
//                                              into it as the browser's icons give it; the start
//                                              buttons likewise at their icon sizes (in
//                                              preset_pictures_fitted.qrc, ":/fitted/<W>x<H>/...",
//                                              those drawn with the window at start, the
//                                              buttons' and, without a tile size, the default
//                                              presets', in preset_pictures_fitted_start.qrc)
//   stretched/<TW>x<TH>/fitted/<W>x<H>/PresetIcons/Presets/<id>.png.pixels
//                                              given the tiles' size too, the default presets'
//                                              fitted pictures as a tile of that size draws them:
//                                              smoothly scaled over the whole tile, onto
//                                              transparency (in preset_pictures_fitted_start.qrc,
//                                              ":/stretched/<TW>x<TH>/fitted/<W>x<H>/...",
//                                              whose tiles draw them unscaled; their fitted
//                                              pixels then go with the others, compressed)
//   decoded/buttons/<name>.png.pixels          the buttons drawn with the window, decoded (in
//                                              preset_pictures_decoded.qrc, ":/decoded/...")
// A page kind has its own colour and pictogram (film for video, a note for audio, a landscape for
// pictures, the device's outline for devices), so that the groups differ at a glance.
//   usage: DrawPresetPictures <output folder> <catalogue folder> [<W>x<H> [<TW>x<TH>]]
//          (QT_QPA_PLATFORM=offscreen)
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSaveFile>
#include <QSysInfo>
#include <QTextStream>

#include "PixelsFile.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

enum class Kind { Video, Audio, Image, Device, Other };

const QStringList AUDIO_PREFIXES = {"format_general_audio", "format_aac", "format_m4a", "format_flac",
                                    "format_mp3", "format_ogg", "format_wav", "format_wma"};

Kind KindOfTag(const QString& tag)
{
    if (tag.startsWith("device_"))
        return Kind::Device;
    if (tag.startsWith("format_image_"))
        return Kind::Image;
    for (const QString& prefix : AUDIO_PREFIXES)
        if (tag.startsWith(prefix))
            return Kind::Audio;
    if (tag.startsWith("format_"))
        return Kind::Video;
    return Kind::Other;
}

QColor KindColour(Kind kind)
{
    switch (kind) {
    case Kind::Video: return QColor("#2F6FD0");
    case Kind::Audio: return QColor("#8E44AD");
    case Kind::Image: return QColor("#D2731F");
    case Kind::Device: return QColor("#17915F");
    case Kind::Other: break;
    }
    return QColor("#5A6270");
}

const QColor INK(255, 255, 255, 235);

QFont Font(int pixelSize, bool bold = true)
{
    QFont font("DejaVu Sans");
    font.setBold(bold);
    font.setPixelSize(pixelSize);
    return font;
}

// Text fitted into the box: the largest size from `largest` down that fits on at most two lines.
void DrawFitted(QPainter& p, const QRectF& box, const QString& text, int largest, int smallest)
{
    for (int size = largest; size >= smallest; --size) {
        const QFont font = Font(size);
        const QFontMetricsF m(font);
        const QRectF needed = m.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, text);
        const bool oneWordTooWide = m.horizontalAdvance(text.section(' ', 0, 0)) > box.width();
        if ((needed.height() <= box.height() && needed.width() <= box.width() && !oneWordTooWide) || size == smallest) {
            p.setFont(font);
            p.setPen(INK);
            p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
            return;
        }
    }
}

// Pictograms, drawn in white into a box of about 48 x 36 centred on c.
void DrawFilm(QPainter& p, QPointF c)
{
    const QRectF frame(c.x() - 24, c.y() - 17, 48, 34);
    QPainterPath outer;
    outer.addRoundedRect(frame, 4, 4);
    p.fillPath(outer, INK);
    // Perforations and the picture window are cut out of the strip.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (int i = 0; i < 6; ++i) {
        p.fillRect(QRectF(frame.left() + 3 + i * 7.6, frame.top() + 2.5, 4, 4), Qt::black);
        p.fillRect(QRectF(frame.left() + 3 + i * 7.6, frame.bottom() - 6.5, 4, 4), Qt::black);
    }
    p.fillRect(QRectF(frame.left() + 3, frame.top() + 9, frame.width() - 6, frame.height() - 18), Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPainterPath play;
    play.moveTo(c.x() - 5, c.y() - 6);
    play.lineTo(c.x() + 7, c.y());
    play.lineTo(c.x() - 5, c.y() + 6);
    play.closeSubpath();
    p.fillPath(play, INK);
}

void DrawNote(QPainter& p, QPointF c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawEllipse(QRectF(c.x() - 20, c.y() + 6, 14, 11));
    p.drawEllipse(QRectF(c.x() + 6, c.y() + 2, 14, 11));
    p.drawRect(QRectF(c.x() - 9, c.y() - 18, 3.5, 29));
    p.drawRect(QRectF(c.x() + 16.5, c.y() - 22, 3.5, 29));
    QPainterPath beam;
    beam.moveTo(c.x() - 9, c.y() - 18);
    beam.lineTo(c.x() + 20, c.y() - 22);
    beam.lineTo(c.x() + 20, c.y() - 14);
    beam.lineTo(c.x() - 9, c.y() - 10);
    beam.closeSubpath();
    p.drawPath(beam);
}

void DrawLandscape(QPainter& p, QPointF c)
{
    const QRectF frame(c.x() - 24, c.y() - 18, 48, 36);
    p.setPen(QPen(INK, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawEllipse(QRectF(c.x() + 6, c.y() - 12, 9, 9));
    QPainterPath hills;
    hills.moveTo(frame.left() + 3, frame.bottom() - 3);
    hills.lineTo(c.x() - 8, c.y() - 4);
    hills.lineTo(c.x() + 2, c.y() + 6);
    hills.lineTo(c.x() + 9, c.y());
    hills.lineTo(frame.right() - 3, frame.bottom() - 3);
    hills.closeSubpath();
    p.drawPath(hills);
}

void DrawHandheld(QPainter& p, QPointF c, qreal w, qreal h)
{
    const QRectF body(c.x() - w / 2, c.y() - h / 2, w, h);
    p.setPen(QPen(INK, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawRoundedRect(QRectF(c.x() - 4, body.top() + 3.5, 8, 2.5), 1, 1);
    p.drawEllipse(QRectF(c.x() - 2.5, body.bottom() - 7.5, 5, 5));
}

void DrawScreen(QPainter& p, QPointF c)
{
    p.setPen(QPen(INK, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c.x() - 25, c.y() - 18, 50, 31), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawRect(QRectF(c.x() - 2, c.y() + 13, 4, 5));
    p.drawRoundedRect(QRectF(c.x() - 12, c.y() + 17, 24, 3.5), 1.5, 1.5);
}

void DrawGamepad(QPainter& p, QPointF c)
{
    QPainterPath pad;
    pad.addRoundedRect(QRectF(c.x() - 26, c.y() - 13, 52, 26), 13, 13);
    p.fillPath(pad, INK);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(QRectF(c.x() - 18, c.y() - 2, 13, 4), Qt::black);
    p.fillRect(QRectF(c.x() - 13.5, c.y() - 6.5, 4, 13), Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(c.x() + 8, c.y() - 6, 6, 6));
    p.drawEllipse(QRectF(c.x() + 14, c.y(), 6, 6));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void DrawDocument(QPainter& p, QPointF c)
{
    QPainterPath page;
    page.moveTo(c.x() - 15, c.y() - 20);
    page.lineTo(c.x() + 7, c.y() - 20);
    page.lineTo(c.x() + 16, c.y() - 11);
    page.lineTo(c.x() + 16, c.y() + 20);
    page.lineTo(c.x() - 15, c.y() + 20);
    page.closeSubpath();
    p.setPen(QPen(INK, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(page);
}

void DrawPictogram(QPainter& p, const QString& tag, Kind kind, QPointF c)
{
    switch (kind) {
    case Kind::Video: DrawFilm(p, c); return;
    case Kind::Audio: DrawNote(p, c); return;
    case Kind::Image: DrawLandscape(p, c); return;
    case Kind::Device:
        if (tag.contains("tablet") || tag.contains("ipad"))
            DrawHandheld(p, c, 34, 44);
        else if (tag.contains("_tv"))
            DrawScreen(p, c);
        else if (tag.contains("console"))
            DrawGamepad(p, c);
        else
            DrawHandheld(p, c, 26, 44);
        return;
    case Kind::Other: DrawDocument(p, c); return;
    }
}

// A picture for the tile of 128 x 144: the card fills the tile's picture area (8, 8)-(119, 115),
// inset so that the tile's hover and selection colours show around it; the strip below is left
// free for the name the browser draws.
QImage Card(const QString& tag, Kind kind, const QString& title, const QString& subtitle, const QString& badge)
{
    QImage image(128, 144, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card(13, 13, 102, 98);
    const QColor colour = KindColour(kind);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, colour.lighter(118));
    fill.setColorAt(1, colour.darker(112));
    QPainterPath shape;
    shape.addRoundedRect(card, 14, 14);
    p.fillPath(shape, fill);

    // The pictogram is drawn on a layer of its own, so that its cut-outs show the card.
    QImage glyph(128, 144, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        QPainter g(&glyph);
        g.setRenderHint(QPainter::Antialiasing);
        // A preset's card also holds its badge and codec: the pictogram is smaller there.
        const QPointF centre(64, badge.isEmpty() ? 45 : 53);
        if (!badge.isEmpty()) {
            g.translate(centre);
            g.scale(0.8, 0.8);
            g.translate(-centre);
        }
        DrawPictogram(g, tag, kind, centre);
    }
    p.drawImage(0, 0, glyph);

    if (badge.isEmpty()) {
        DrawFitted(p, QRectF(17, 70, 94, 38), title, 20, 10);
    } else {
        DrawFitted(p, QRectF(17, 73, 94, 20), title, 17, 10);
        p.setFont(Font(12, false));
        p.setPen(INK);
        p.drawText(QRectF(17, 92, 94, 16), Qt::AlignCenter, subtitle);
    }
    if (!badge.isEmpty()) {
        const QFont font = Font(11);
        const qreal width = QFontMetricsF(font).horizontalAdvance(badge) + 10;
        const QRectF pill(card.right() - width - 4, card.top() + 4, width, 17);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(pill, 8.5, 8.5);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, badge);
    }
    return image;
}

QString CodecName(const QString& codecId)
{
    static const QMap<QString, QString> names = {
        {"h264", "H.264"}, {"hevc", "H.265"}, {"av1", "AV1"}, {"vp9", "VP9"}, {"vp8", "VP8"},
        {"mpeg4", "MPEG-4"}, {"prores", "ProRes"}, {"mpeg1video", "MPEG-1"}, {"mpeg2video", "MPEG-2"},
        {"theora", "Theora"}, {"wmv2", "WMV"}, {"h263", "H.263"}, {"flv1", "Sorenson"},
        {"aac", "AAC"}, {"mp3", "MP3"}, {"flac", "FLAC"}, {"alac", "ALAC"}, {"vorbis", "Vorbis"},
        {"opus", "Opus"}, {"ac3", "AC3"}, {"mp2", "MP2"}, {"wmav2", "WMA"}};
    if (names.contains(codecId))
        return names.value(codecId);
    if (codecId.startsWith("pcm_"))
        return "PCM";
    return codecId.toUpper();
}

QString SizeName(const QJsonObject& resize)
{
    if (resize.value("frameSizeMode").toString() != "Custom")
        return resize.isEmpty() ? QString() : QStringLiteral("Original");
    const int w = resize.value("width").toInt();
    const int h = resize.value("height").toInt();
    if (w >= 3840 || h >= 2160)
        return "4K";
    if (w * 9 == h * 16 || (h == 480 && w == 854))
        return QString("%1p").arg(h);
    return QString("%1x%2").arg(w).arg(h);
}

struct PresetLook {
    QString subtitle;
    QString badge;
};

PresetLook LookOf(const QJsonObject& preset)
{
    QJsonObject video, audio;
    for (const QJsonValue& s : preset.value("format").toObject().value("streams").toArray()) {
        const QJsonObject stream = s.toObject();
        if (stream.value("type").toString() == "video")
            video = stream;
        else if (stream.value("type").toString() == "audio")
            audio = stream;
    }
    PresetLook look;
    if (!video.isEmpty()) {
        look.badge = SizeName(video.value("IFilterResize").toObject().value("IResize").toObject());
        if (!audio.isEmpty())
            look.subtitle = CodecName(video.value("videoCodec").toObject().value("codecId").toString());
        return look;
    }
    if (!audio.isEmpty()) {
        const QJsonObject codec = audio.value("audioCodec").toObject();
        look.subtitle = CodecName(codec.value("codecId").toString());
        const int bitrate = codec.value("bitrate").toInt();
        look.badge = bitrate > 0 ? QString("%1k").arg(bitrate / 1000) : QStringLiteral("Lossless");
    }
    return look;
}

QString GroupTag(const QJsonObject& preset)
{
    for (const QJsonValue& t : preset.value("tags").toArray())
        if (KindOfTag(t.toString()) != Kind::Other)
            return t.toString();
    return QString();
}

// An acceleration mark: a coloured pill with a bolt and the accelerator's name, 88 x 32.
QImage Mark(const QString& text, const QColor& colour)
{
    QImage image(88, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1, 5, 86, 22), 11, 11);
    QPainterPath bolt;
    bolt.moveTo(14, 8);
    bolt.lineTo(8, 17);
    bolt.lineTo(12.5, 17);
    bolt.lineTo(10, 24);
    bolt.lineTo(17, 14);
    bolt.lineTo(12.5, 14);
    bolt.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bolt);
    p.setFont(Font(12));
    p.setPen(Qt::white);
    p.drawText(QRectF(19, 5, 66, 22), Qt::AlignCenter, text);
    return image;
}

// A button picture, in the light ink of enabled buttons or the dim one of disabled buttons.
QImage Button(const std::function<void(QPainter&)>& draw, bool enabled = true)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(enabled ? "#D5D8DE" : "#555A63"), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return image;
}

// Writes a picture as an 8-bit RGBA PNG of unfiltered rows at zlib's fastest level. These flat
// drawings compress as well that way as with libpng's adaptive filters, and they decode in less
// than half the time: the browser decodes its first page's pictures before the window's first
// paint. The pixels are the ones QImage::save writes; the caller checks that they read back so.
bool WriteRows(png_structp png, png_infop info, FILE* file, const QImage& image)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
                     PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // QImage's 32-bit pixels lie in memory as B, G, R, A on a little-endian machine, A, R, G, B else.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    return true;
}

bool WritePng(const QString& path, const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    FILE* const file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = png && info && WriteRows(png, info, file, image);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(file) == 0 && written;
}

// Writes a picture's pixels in the ".pixels" form (PixelsFile.h).
bool WritePixelsFile(const QString& path, const QImage& image)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    WritePixels(out, image);
    return out.commit();
}

// The picture read back from its file fitted into box exactly as the program gets it: an icon of
// the pixmap the program reads from the file, asked for a pixmap of the box's size at one device
// pixel per pixel (Qt's smooth scaling, aspect kept).
QImage Fitted(const QImage& readBack, const QSize& box)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(readBack), QIcon::Normal, QIcon::Off);
    return icon.pixmap(box, QIcon::Normal, QIcon::Off).toImage();
}

// The fitted picture as a tile of size draws it: scaled smoothly over the whole tile (its aspect
// not kept), here onto transparency, which leaves the drawn pixels themselves.
QImage Stretched(const QImage& fitted, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRect(QPoint(0, 0), size), QPixmap::fromImage(fitted));
    p.end();
    return image;
}

// What is kept of a picture besides its PNG file.
enum class Kept {
    Png,           // the file only
    Fitted,        // its pixels fitted into the tiles' box too
    FittedAtStart, // the same, for a picture the first page's tiles show at start
    Decoded,       // its decoded pixels too: a picture drawn at start
};

class Writer {
public:
    Writer(const QDir& out, const QSize& fitBox, const QSize& tileSize) : m_out(out), m_fitBox(fitBox), m_tileSize(tileSize)
    {
    }
    // Writes the picture as a PNG file, lists it under prefix as alias, and writes what else is kept
    // of it (fitted pixels only when the writer has a box to fit the pictures into), and its pixels
    // fitted into each of the boxes.
    bool Save(const QString& prefix, const QString& alias, const QString& file, const QImage& image, Kept kept = Kept::Png,
              const QList<QSize>& boxes = {})
    {
        m_out.mkpath(QFileInfo(m_out.absoluteFilePath(file)).path());
        const QString path = m_out.absoluteFilePath(file);
        const QImage readBack = WritePng(path, image) ? QImage(path, "PNG") : QImage();
        if (readBack.isNull() || readBack.convertToFormat(QImage::Format_ARGB32) != image.convertToFormat(QImage::Format_ARGB32)) {
            QTextStream(stderr) << "cannot write " << path << "\n";
            return false;
        }
        m_entries[prefix] << Entry(alias, file);
        QList<QSize> fitInto = boxes;
        if ((kept == Kept::Fitted || kept == Kept::FittedAtStart) && m_fitBox.isValid())
            fitInto.prepend(m_fitBox);
        // The pictures drawn at start are listed apart, so that the program keeps their pixels
        // uncompressed and draws them in place: the tiles at start draw the stretched ones, when
        // there are, rather than the fitted ones.
        const bool atStart = kept == Kept::FittedAtStart || kept == Kept::Decoded;
        const bool stretched = kept == Kept::FittedAtStart && m_fitBox.isValid() && m_tileSize.isValid();
        for (const QSize& box : fitInto) {
            const QString size = QString("%1x%2").arg(box.width()).arg(box.height());
            const QImage fitted = Fitted(readBack, box);
            const bool tileBox = stretched && box == m_fitBox;
            if (!SavePixels(fitted, "fitted/" + size + '/' + file + ".pixels", "/fitted/" + size + prefix, alias + ".pixels",
                            atStart && !tileBox ? m_fittedAtStart : m_fitted))
                return false;
            if (tileBox) {
                const QString tile = QString("%1x%2").arg(m_tileSize.width()).arg(m_tileSize.height());
                if (!SavePixels(Stretched(fitted, m_tileSize), "stretched/" + tile + "/fitted/" + size + '/' + file + ".pixels",
                                "/stretched/" + tile + "/fitted/" + size + prefix, alias + ".pixels", m_fittedAtStart))
                    return false;
            }
        }
        // As the program's pixmap of the file holds them.
        if (kept == Kept::Decoded)
            return SavePixels(QPixmap::fromImage(readBack).toImage(), "decoded/" + file + ".pixels", "/decoded" + prefix,
                              alias + ".pixels", m_decoded);
        return true;
    }
    bool WriteQrcs(const QString& name, const QString& fittedName, const QString& fittedAtStartName,
                   const QString& decodedName) const
    {
        return WriteQrc(name, m_entries) && WriteQrc(fittedName, m_fitted) && WriteQrc(fittedAtStartName, m_fittedAtStart) &&
               WriteQrc(decodedName, m_decoded);
    }

private:
    static QString Entry(const QString& alias, const QString& file)
    {
        return QString("        <file alias=\"%1\">%2</file>\n").arg(alias, file);
    }
    bool SavePixels(const QImage& image, const QString& file, const QString& prefix, const QString& alias,
                    QMap<QString, QStringList>& entries)
    {
        m_out.mkpath(QFileInfo(m_out.absoluteFilePath(file)).path());
        if (image.isNull() || image.devicePixelRatio() != 1.0 ||
            (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32) ||
            !WritePixelsFile(m_out.absoluteFilePath(file), image)) {
            QTextStream(stderr) << "cannot write " << m_out.absoluteFilePath(file) << "\n";
            return false;
        }
        entries[prefix] << Entry(alias, file);
        return true;
    }
    bool WriteQrc(const QString& name, const QMap<QString, QStringList>& entries) const
    {
        QSaveFile qrc(m_out.absoluteFilePath(name));
        if (!qrc.open(QIODevice::WriteOnly))
            return false;
        QTextStream s(&qrc);
        s << "<RCC>\n";
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            s << "    <qresource prefix=\"" << it.key() << "\">\n";
            for (const QString& line : it.value())
                s << line;
            s << "    </qresource>\n";
        }
        s << "</RCC>\n";
        s.flush();
        return qrc.commit();
    }

    QDir m_out;
    QSize m_fitBox;
    QSize m_tileSize;
    QMap<QString, QStringList> m_entries;
    QMap<QString, QStringList> m_fitted;
    QMap<QString, QStringList> m_fittedAtStart;
    QMap<QString, QStringList> m_decoded;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const auto sizeArgument = [&](int index) {
        const QStringList box = argc > index ? QString::fromLocal8Bit(argv[index]).split('x') : QStringList();
        return box.size() == 2 ? QSize(box[0].toInt(), box[1].toInt()) : QSize();
    };
    const QSize fitBox = sizeArgument(3);
    const QSize tileSize = sizeArgument(4);
    if (argc < 3 || argc > 5 || (argc >= 4 && fitBox.isEmpty()) || (argc == 5 && tileSize.isEmpty())) {
        QTextStream(stderr) << "usage: DrawPresetPictures <output folder> <catalogue folder> [<W>x<H> [<TW>x<TH>]]\n";
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    const QDir catalogue(QString::fromLocal8Bit(argv[2]));
    if (!out.mkpath("."))
        return 1;
    Writer writer(out, fitBox, tileSize);
    bool ok = true;
    const QString presetsPrefix = "/PresetsWidget";

    QMap<QString, QString> tagNames;
    QList<QJsonObject> presets;
    for (const QString& name : catalogue.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile f(catalogue.absoluteFilePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "cannot read " << f.fileName() << "\n";
            return 1;
        }
        const QJsonObject file = QJsonDocument::fromJson(f.readAll()).object().value("presetFile").toObject();
        const QJsonObject names = file.value("tagNames").toObject();
        for (auto it = names.begin(); it != names.end(); ++it)
            tagNames.insert(it.key(), it.value().toString());
        for (const QJsonValue& p : file.value("presets").toArray())
            presets << p.toObject();
    }

    for (auto it = tagNames.begin(); it != tagNames.end(); ++it) {
        const QString file = "PresetIcons/Groups/" + it.key() + ".png";
        ok &= writer.Save(presetsPrefix, file, file, Card(it.key(), KindOfTag(it.key()), it.value(), QString(), QString()), Kept::Fitted);
    }
    ok &= writer.Save(presetsPrefix, "PresetIcons/Groups/format_default.png", "PresetIcons/Groups/format_default.png",
                      Card("format_default", Kind::Other, "Format", QString(), QString()), Kept::Fitted);
    ok &= writer.Save(presetsPrefix, "PresetIcons/Groups/device_default.png", "PresetIcons/Groups/device_default.png",
                      Card("device_default", Kind::Device, "Device", QString(), QString()), Kept::Fitted);

    for (const QJsonObject& preset : presets) {
        const QString id = preset.value("id").toString();
        const QString tag = GroupTag(preset);
        if (id.isEmpty() || id.contains('/') || tag.isEmpty())
            continue;
        PresetLook look = LookOf(preset);
        // A device preset is named by its device; a format preset by its container, which the
        // group's name (say "Online video") does not tell.
        const Kind kind = KindOfTag(tag);
        const QString title = kind == Kind::Device
            ? tagNames.value(tag, tag)
            : preset.value("format").toObject().value("container").toString().toUpper();
        if (look.subtitle == title)
            look.subtitle.clear();
        const QString file = "PresetIcons/Presets/" + id + ".png";
        // The Popular page shows default presets until the user has used as many presets as it holds.
        const bool byDefault = preset.value("tags").toArray().contains(QJsonValue(QStringLiteral("default_preset")));
        ok &= writer.Save(presetsPrefix, file, file, Card(tag, kind, title, look.subtitle, look.badge),
                          byDefault ? Kept::FittedAtStart : Kept::Fitted);
    }

    struct MarkSpec {
        const char* row;
        const char* entry;
        const char* text;
        const char* colour;
    };
    const MarkSpec marks[] = {
        {"ingroupitem_icon_rapidcopy.png", "lossless_ready.png", "Lossless", "#2E9E5B"},
        {"ingroupitem_icon_intel.png", "intel_hw_ready.png", "Intel", "#0071C5"},
        {"ingroupitem_icon_cuda.png", "cuda_ready.png", "CUDA", "#5E9400"},
        {"ingroupitem_icon_nvenc.png", "nvenc_ready.png", "NVENC", "#5E9400"},
    };
    for (const MarkSpec& m : marks) {
        const QImage image = Mark(m.text, QColor(m.colour));
        ok &= writer.Save(presetsPrefix, m.row, QString("marks/") + m.row, image);
        ok &= writer.Save("/presets", m.entry, QString("marks/") + m.entry, image);
    }

    // The browser's search, detect and scroll buttons are drawn with the window: kept decoded, and
    // fitted into the icon sizes the style sheet gives the buttons (resources/themes/Dark/style.qss).
    const QList<QSize> searchSize = {{16, 16}};
    const QList<QSize> detectSize = {{18, 18}};
    const QList<QSize> scrollSize = {{24, 24}};
    ok &= writer.Save(presetsPrefix, "search.png", "buttons/search.png", Button([](QPainter& p) {
        p.drawEllipse(QRectF(5, 5, 16, 16));
        p.drawLine(QPointF(19, 19), QPointF(27, 27));
    }), Kept::Decoded, searchSize);
    ok &= writer.Save(presetsPrefix, "detect_device.png", "buttons/detect_device.png", Button([](QPainter& p) {
        p.drawRoundedRect(QRectF(9, 3, 14, 22), 3, 3);
        p.drawLine(QPointF(16, 25), QPointF(16, 30));
        p.drawLine(QPointF(12, 30), QPointF(20, 30));
    }), Kept::Decoded, detectSize);
    const auto left = [](QPainter& p) { p.drawPolyline(QPolygonF({QPointF(20, 6), QPointF(10, 16), QPointF(20, 26)})); };
    const auto right = [](QPainter& p) { p.drawPolyline(QPolygonF({QPointF(12, 6), QPointF(22, 16), QPointF(12, 26)})); };
    ok &= writer.Save(presetsPrefix, "scroll_left.png", "buttons/scroll_left.png", Button(left), Kept::Decoded, scrollSize);
    ok &= writer.Save(presetsPrefix, "scroll_left_disabled.png", "buttons/scroll_left_disabled.png", Button(left, false),
                      Kept::Decoded, scrollSize);
    ok &= writer.Save(presetsPrefix, "scroll_right.png", "buttons/scroll_right.png", Button(right), Kept::Decoded, scrollSize);
    ok &= writer.Save(presetsPrefix, "scroll_right_disabled.png", "buttons/scroll_right_disabled.png", Button(right, false),
                      Kept::Decoded, scrollSize);
    ok &= writer.Save(presetsPrefix, "close.png", "buttons/close.png", Button([](QPainter& p) {
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
    }));
    ok &= writer.Save(presetsPrefix, "acceleration_info.png", "buttons/acceleration_info.png", Button([](QPainter& p) {
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.drawLine(QPointF(16, 14), QPointF(16, 23));
        p.drawPoint(QPointF(16, 9));
    }));

    ok &= writer.WriteQrcs("preset_pictures.qrc", "preset_pictures_fitted.qrc", "preset_pictures_fitted_start.qrc",
                           "preset_pictures_decoded.qrc");
    if (!ok) {
        QTextStream(stderr) << "cannot write the pictures into " << out.absolutePath() << "\n";
        return 1;
    }
    return 0;
}
