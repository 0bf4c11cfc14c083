// The icon engine below is compiled into the program as a static plugin: it must be declared so
// before Qt's plugin macros are read.
#define QT_STATICPLUGIN

#include "util/Pictures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QResource>
#include <QThread>
#include <QVector>
#include <QtPlugin>

// Qt's icon engine for pixmaps: the engine below is that engine, only reading its files otherwise.
#include <QtGui/private/qicon_p.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace Brenic {
namespace Util {

namespace {

bool IsResource(const QString& path) { return path.startsWith(QLatin1Char(':')); }

bool HasSuffix(const QString& path, const char* suffix)
{
    return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// A reader of path as PNG, asking no plugin.
class PngReader {
public:
    explicit PngReader(const QString& path) : m_reader(path, QByteArrayLiteral("png"))
    {
        m_reader.setAutoDetectImageFormat(false);
    }
    bool CanRead() { return m_reader.canRead(); }
    QImage Read() { return m_reader.read(); }

private:
    QImageReader m_reader;
};

// What is known of one of our resource pictures: whether it is a PNG and, once decoded, its pixmap.
// The program's resources do not change while it runs, so each is checked and decoded once.
struct KnownPicture {
    bool checked = false;
    bool png = false;
    bool decoded = false;
    QPixmap pixmap;
};

QMutex g_knownLock;
QHash<QString, KnownPicture> g_known;
bool g_forgetRegistered = false;

// The pixmaps go with the application that made them.
void ForgetKnownPictures()
{
    QMutexLocker lock(&g_knownLock);
    g_known.clear();
    g_forgetRegistered = false;
}

KnownPicture& Known(const QString& path)
{
    if (!g_forgetRegistered) {
        g_forgetRegistered = true;
        qAddPostRoutine(ForgetKnownPictures);
    }
    return g_known[path];
}

// Pixmaps are made on the GUI thread only; elsewhere nothing is shared.
bool MayShare(const QString& path)
{
    const QCoreApplication* const app = QCoreApplication::instance();
    return IsResource(path) && app && QThread::currentThread() == app->thread();
}

// Whether the PNG reader reads the file at path: it looks for the PNG signature. A resource's bytes
// are looked at in place.
bool StartsAsPng(const QString& path)
{
    if (IsResource(path)) {
        const QResource resource(path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            return resource.size() >= 8 && std::memcmp(resource.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    }
    return PngReader(path).CanRead();
}

bool IsPng(const QString& path)
{
    if (!MayShare(path))
        return StartsAsPng(path);
    QMutexLocker lock(&g_knownLock);
    KnownPicture& known = Known(path);
    if (!known.checked) {
        known.checked = true;
        known.png = StartsAsPng(path);
    }
    return known.png;
}

// The pixels the build wrote into the ".pixels" resource at pixelsPath, in the format a pixmap holds
// them (premultiplied alpha); null when there is none. The image reads the program's own copy of
// them where it can.
QImage PixelsResource(const QString& pixelsPath)
{
    const QResource resource(pixelsPath);
    if (!resource.isValid())
        return QImage();
    QByteArray data = resource.uncompressedData();
    std::int32_t header[7];
    if (data.size() < int(4 + sizeof header) || !data.startsWith("RSPX"))
        return QImage();
    std::memcpy(header, data.constData() + 4, sizeof header);
    const auto format = QImage::Format(header[0]);
    const int width = header[1];
    const int height = header[2];
    const int bytesPerLine = header[3];
    if ((format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) || width <= 0 ||
        height <= 0 || bytesPerLine != width * 4 || data.size() - int(4 + sizeof header) != qint64(bytesPerLine) * height)
        return QImage();
    const char* const pixels = data.constData() + 4 + sizeof header;
    const bool aligned = reinterpret_cast<quintptr>(pixels) % alignof(std::int32_t) == 0;
    QImage image;
    if (resource.compressionAlgorithm() == QResource::NoCompression && aligned) {
        // Over the program's own bytes, read-only: a pixmap made of it copies them only if drawn on.
        image = QImage(reinterpret_cast<const uchar*>(pixels), width, height, bytesPerLine, format);
    } else if (aligned) {
        // Over the bytes just uncompressed, which the image keeps (and frees) from now on.
        auto* const held = new QByteArray(std::move(data));
        image = QImage(reinterpret_cast<uchar*>(held->data()) + 4 + sizeof header, width, height, bytesPerLine, format,
                       [](void* bytes) { delete static_cast<QByteArray*>(bytes); }, held);
    } else {
        image = QImage(width, height, format);
        if (image.isNull() || image.bytesPerLine() != bytesPerLine)
            return QImage();
        std::memcpy(image.bits(), pixels, size_t(bytesPerLine) * size_t(height));
    }
    // Setting them copies a read-only image's pixels: only when they differ from an image's own.
    if (image.dotsPerMeterX() != header[4])
        image.setDotsPerMeterX(header[4]);
    if (image.dotsPerMeterY() != header[5])
        image.setDotsPerMeterY(header[5]);
    return image;
}

// The pixels the build decoded the PNG resource at path into; null when the build kept none.
QImage PreDecoded(const QString& path)
{
    if (!path.startsWith(QLatin1String(":/")))
        return QImage();
    return PixelsResource(QLatin1String(":/decoded/") + path.mid(2) + QLatin1String(".pixels"));
}

QImage DecodedImage(const QString& path)
{
    const QImage decoded = PreDecoded(path);
    return decoded.isNull() ? PngReader(path).Read() : decoded;
}

// The PNG picture at path as QPixmap(path) holds it (with the device pixel ratio an "@2x" name gives);
// null when it cannot be decoded.
QPixmap DecodedPng(const QString& path)
{
    if (!MayShare(path))
        return QPixmap::fromImage(DecodedImage(path));
    QMutexLocker lock(&g_knownLock);
    KnownPicture& known = Known(path);
    if (!known.decoded) {
        known.decoded = true;
        known.pixmap = QPixmap::fromImage(DecodedImage(path));
    }
    return known.pixmap;
}

// Qt's pixmap icon engine, with its PNG files read as PNG and decoded when the icon is first drawn or
// measured. The files are kept in the order they were added and given to Qt's engine as Qt's own
// reading of them does (every picture of the file, or the one of the size asked for), so that the
// icon is the one Qt makes of the same files. A file that is not a PNG goes to Qt's engine at once.
class PngIconEngine : public QPixmapIconEngine {
public:
    PngIconEngine() = default;
    PngIconEngine(const PngIconEngine& other) = default;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Decode();
        QPixmapIconEngine::paint(painter, rect, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap fitted = FittedBeforeDecoding(size, mode, state);
        if (!fitted.isNull())
            return fitted;
        Decode();
        return QPixmapIconEngine::pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Decode();
        return QPixmapIconEngine::actualSize(size, mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Decode();
        m_engineHolds = true;
        QPixmapIconEngine::addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (fileName.isEmpty())
            return;
        const QString path = IsResource(fileName) ? fileName : QFileInfo(fileName).absoluteFilePath();
        if (IsPng(path)) {
            m_files.push_back({path, size, mode, state});
            return;
        }
        Decode();
        m_engineHolds = true;
        QPixmapIconEngine::addFile(fileName, size, mode, state);
    }
    QIconEngine* clone() const override { return new PngIconEngine(*this); }
    bool read(QDataStream& in) override
    {
        m_files.clear();
        m_engineHolds = true;
        return QPixmapIconEngine::read(in);
    }
    bool write(QDataStream& out) const override
    {
        const_cast<PngIconEngine*>(this)->Decode();
        return QPixmapIconEngine::write(out);
    }
    void virtual_hook(int id, void* data) override
    {
        // A PNG file whose header has been read makes the icon not null, as Qt's engine decides.
        if (id == QIconEngine::IsNullHook && !m_files.isEmpty()) {
            *static_cast<bool*>(data) = false;
            return;
        }
        Decode();
        QPixmapIconEngine::virtual_hook(id, data);
    }

private:
    struct File {
        QString path;
        QSize size;
        QIcon::Mode mode;
        QIcon::State state;
    };

    void Decode()
    {
        if (m_files.isEmpty())
            return;
        const QVector<File> files = std::exchange(m_files, {});
        m_engineHolds = true;
        for (const File& file : files) {
            QPixmap picture = DecodedPng(file.path);
            if (picture.isNull() || (file.size.isValid() && picture.size() != file.size)) {
                // Qt keeps a file it cannot decode, or without a picture of the size asked for, as a
                // placeholder it reads again when drawn: its engine makes that of the file.
                QPixmapIconEngine::addFile(file.path, file.size, file.mode, file.state);
                continue;
            }
            // As Qt's engine: the picture of an "@2x" file is one more size of the same icon.
            picture.setDevicePixelRatio(1.0);
            QPixmapIconEngine::addPixmap(picture, file.mode, file.state);
        }
    }

    // Before the files are decoded: the pixels the build fitted the icon's one file of the mode and
    // state into the size asked for. Qt's engine gives those once the files are decoded: it scales
    // that file's picture, the only one of the mode and state, to fit (Active pixmaps it may make
    // otherwise: those are left to it). Null when there are none.
    QPixmap FittedBeforeDecoding(const QSize& size, QIcon::Mode mode, QIcon::State state) const
    {
        if (m_engineHolds || m_files.isEmpty() || mode == QIcon::Active)
            return QPixmap();
        const File* only = nullptr;
        for (const File& file : m_files) {
            if (file.mode != mode || file.state != state)
                continue;
            if (only || file.size.isValid())
                return QPixmap();
            only = &file;
        }
        return only ? FittedPicture(only->path, size) : QPixmap();
    }

    QVector<File> m_files;
    // Whether Qt's engine holds pictures (then it chooses among them and the files).
    bool m_engineHolds = false;
};

// An icon of a file another engine draws (an SVG one), made by Qt when it is first drawn or measured.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(const QString& path) : m_path(path) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        if (QIconEngine* const engine = Made())
            engine->paint(painter, rect, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QIconEngine* const engine = Made();
        return engine ? engine->pixmap(size, mode, state) : QPixmap();
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QIconEngine* const engine = Made();
        return engine ? engine->actualSize(size, mode, state) : QSize();
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Made();
        m_icon.detach();
        m_icon.addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Made();
        if (QIconEngine* const engine = Detached())
            engine->addFile(fileName, size, mode, state);
        else
            m_icon.addFile(fileName, size, mode, state);
    }
    QString key() const override
    {
        QIconEngine* const engine = const_cast<DeferredIconEngine*>(this)->Made();
        return engine ? engine->key() : QIconEngine::key();
    }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }
    // Streams name the made engine's key: they are read back by that engine.
    bool write(QDataStream& out) const override
    {
        QIconEngine* const engine = const_cast<DeferredIconEngine*>(this)->Made();
        return engine ? engine->write(out) : false;
    }
    void virtual_hook(int id, void* data) override
    {
        if (id == QIconEngine::IsNullHook && !m_made) {
            *static_cast<bool*>(data) = !QFileInfo::exists(m_path);
            return;
        }
        if (QIconEngine* const engine = Made()) {
            engine->virtual_hook(id, data);
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    QIconEngine* Made()
    {
        if (!m_made) {
            m_made = true;
            m_icon = QIcon(m_path);
        }
        return m_icon.isNull() ? nullptr : m_icon.data_ptr()->engine;
    }
    QIconEngine* Detached()
    {
        if (m_icon.isNull())
            return nullptr;
        m_icon.detach();
        return m_icon.data_ptr()->engine;
    }

    QString m_path;
    bool m_made = false;
    QIcon m_icon;
};

} // namespace

// Makes the engine above the one Qt gives every icon of a ".png" file.
class PngIconEnginePlugin : public QIconEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QIconEngineFactoryInterface_iid FILE "PngIcons.json")
public:
    // Qt adds the file to the engine it is given.
    QIconEngine* create(const QString&) override { return new PngIconEngine; }
};

QImage ReadPicture(const QString& path)
{
    const QString rendered = OwnSizeRendering(path);
    const QString file = rendered.isEmpty() ? path : rendered;
    if (HasSuffix(file, ".png") && IsPng(file)) {
        const QImage image = PngReader(file).Read();
        if (!image.isNull())
            return image;
    }
    return QImage(file);
}

QPixmap PicturePixmap(const QString& path)
{
    const QString rendered = OwnSizeRendering(path);
    const QString file = rendered.isEmpty() ? path : rendered;
    if (HasSuffix(file, ".png") && IsPng(file)) {
        const QPixmap pixmap = DecodedPng(file);
        if (!pixmap.isNull())
            return pixmap;
    }
    return QPixmap(file);
}

namespace {

// The pixmap of the build's pixels at a ".pixels" resource, made once on the GUI thread and shared
// (a missing resource is remembered as a null pixmap).
QPixmap PixelsPixmap(const QString& pixels)
{
    if (!MayShare(pixels))
        return QPixmap::fromImage(PixelsResource(pixels));
    QMutexLocker lock(&g_knownLock);
    KnownPicture& known = Known(pixels);
    if (!known.decoded) {
        known.decoded = true;
        known.pixmap = QPixmap::fromImage(PixelsResource(pixels));
    }
    return known.pixmap;
}

QString BoxName(const QSize& box)
{
    return QStringLiteral("%1x%2").arg(box.width()).arg(box.height());
}

} // namespace

QPixmap FittedPicture(const QString& path, const QSize& box)
{
    if (!path.startsWith(QLatin1String(":/")) || box.isEmpty())
        return QPixmap();
    return PixelsPixmap(QLatin1String(":/fitted/") + BoxName(box) + '/' + path.mid(2) + QLatin1String(".pixels"));
}

QPixmap StretchedFittedPicture(const QString& path, const QSize& box, const QSize& size)
{
    if (!path.startsWith(QLatin1String(":/")) || box.isEmpty() || size.isEmpty())
        return QPixmap();
    return PixelsPixmap(QLatin1String(":/stretched/") + BoxName(size) + QLatin1String("/fitted/") + BoxName(box) + '/' +
                        path.mid(2) + QLatin1String(".pixels"));
}

QIcon PictureIcon(const QString& path)
{
    if (HasSuffix(path, ".svg") && QFileInfo::exists(path))
        return QIcon(new DeferredIconEngine(path));
    // The engine QIcon(path) would be given, without Qt asking each icon plugin for it on every icon.
    if (HasSuffix(path, ".png")) {
        QIcon icon(new PngIconEngine);
        icon.addFile(path);
        return icon;
    }
    return QIcon(path);
}

QString OwnSizeRendering(const QString& svgPath)
{
    if (!IsResource(svgPath) || !HasSuffix(svgPath, ".svg") || svgPath.startsWith(QLatin1String(":/own-size/")))
        return QString();
    const QString rendered = QLatin1String(":/own-size/") + svgPath.mid(svgPath.startsWith(QLatin1String(":/")) ? 2 : 1);
    const QString png = rendered.left(rendered.size() - 4) + QLatin1String(".png");
    return QFileInfo::exists(png) ? png : QString();
}

} // namespace Util
} // namespace Brenic

Q_IMPORT_PLUGIN(PngIconEnginePlugin)

#include "Pictures.moc"
