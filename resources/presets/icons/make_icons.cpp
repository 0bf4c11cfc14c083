// Draws the group pictures of the preset browser: one 128x128 tile per group tag of the catalogue
// (its colour from the page, its short name as text) plus the two fallbacks, and writes
// presets_icons.qrc. Build and run by hand after changing the catalogue's groups:
//   g++ -std=c++17 -fPIC make_icons.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/make_icons
//   QT_QPA_PLATFORM=offscreen /tmp/make_icons <this folder> <catalogue folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

QColor PageColour(const QString& tag)
{
    if (tag.startsWith("device_"))
        return QColor("#2E7D5B");
    if (tag.startsWith("format_image_"))
        return QColor("#8A5A2B");
    static const QStringList audio = {"format_general_audio", "format_aac", "format_m4a", "format_flac",
                                      "format_mp3", "format_ogg", "format_wav", "format_wma"};
    for (const QString& prefix : audio)
        if (tag.startsWith(prefix))
            return QColor("#7B3FA0");
    return QColor("#2B5C9E");
}

void Draw(const QString& file, const QString& text, const QColor& colour)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 112, 112), 18, 18);
    p.fillPath(tile, colour);
    p.setPen(Qt::white);
    QFont font("DejaVu Sans");
    font.setBold(true);
    int size = 30;
    font.setPixelSize(size);
    while (size > 10 && QFontMetrics(font).horizontalAdvance(text) > 100)
        font.setPixelSize(--size);
    p.setFont(font);
    p.drawText(QRectF(8, 8, 112, 112), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.end();
    image.save(file, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QDir out(argv[1]);
    const QDir catalogue(argv[2]);
    out.mkpath("Groups");
    QStringList entries;
    for (const QString& name : catalogue.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile f(catalogue.absoluteFilePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QJsonObject names = QJsonDocument::fromJson(f.readAll()).object()["presetFile"].toObject()["tagNames"].toObject();
        for (auto it = names.begin(); it != names.end(); ++it) {
            Draw(out.absoluteFilePath("Groups/" + it.key() + ".png"), it.value().toString(), PageColour(it.key()));
            entries << "Groups/" + it.key() + ".png";
        }
    }
    Draw(out.absoluteFilePath("Groups/format_default.png"), "Format", QColor("#5A6270"));
    Draw(out.absoluteFilePath("Groups/device_default.png"), "Device", QColor("#5A6270"));
    entries << "Groups/format_default.png" << "Groups/device_default.png";

    QFile qrc(out.absoluteFilePath("presets_icons.qrc"));
    if (!qrc.open(QIODevice::WriteOnly))
        return 1;
    QTextStream s(&qrc);
    s << "<RCC>\n    <qresource prefix=\"/PresetsWidget/PresetIcons\">\n";
    for (const QString& e : entries)
        s << "        <file>" << e << "</file>\n";
    s << "    </qresource>\n</RCC>\n";
    return 0;
}
