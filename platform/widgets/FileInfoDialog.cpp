/*
 * Builds a two-column tree from a source's media information and shows it in a modal dialog. Small
 * helpers turn raw values into text and answer an empty string for one not worth showing; the
 * constructor's add then drops the row, so the same list of fields serves every kind of stream.
 * Show builds the dialog and either runs it or hands it to the hook, and GetLines reads the
 * finished tree back as text.
 */
#include "widgets/FileInfoDialog.h"

#include "media/MediaInfoKeys.h"
#include "media/Localization.h"
#include "util/FormatBitrate.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace Brenic {
namespace Gui {

namespace {

FileInfoDialog::ShowHook& Hook()
{
    // A static inside the function is built at its first use, so a hook can be set at any time,
    // even during the start-up of other static objects.
    static FileInfoDialog::ShowHook hook;
    return hook;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("FileInfoDialog", text);
}

QString DurationText(int64_t us)
{
    if (us <= 0)
        return QString();
    // Fractions of a millisecond are cut off: 3725042000 us is 3725042 ms and gives 01:02:05.042.
    // Hours are not wrapped and may take more than two digits.
    const int64_t totalMs = us / 1000;
    const int64_t h = totalMs / 3600000, m = totalMs / 60000 % 60, s = totalMs / 1000 % 60, ms = totalMs % 1000;
    return QString("%1:%2:%3.%4")
        .arg(h, 2, 10, QChar('0'))
        .arg(m, 2, 10, QChar('0'))
        .arg(s, 2, 10, QChar('0'))
        .arg(ms, 3, 10, QChar('0'));
}

QString SizeText(uint64_t bytes)
{
    if (bytes == 0)
        return QString();
    // The rounded size is followed by the exact count: 1536 bytes read "1.50 KiB (1,536 bytes)" in
    // an English locale.
    return QLocale::system().formattedDataSize(qint64(bytes)) + " (" + QLocale::system().toString(qulonglong(bytes)) +
           " " + Tr("bytes") + ")";
}

// A child's value as text, empty when absent or of no use.
QString Value(const Core::Property& node, const char* key)
{
    const Core::Property* child = node.FindChild(key);
    if (!child)
        return QString();
    // Numbers of zero or less count as unknown and give no text, as do infinite or undefined
    // doubles and types without a case here.
    switch (child->GetType()) {
    case Core::PROPERTY_TYPE_STRING:
        return QString::fromStdString(child->GetString());
    case Core::PROPERTY_TYPE_INT64:
        return child->GetInt64() > 0 ? QString::number(child->GetInt64()) : QString();
    case Core::PROPERTY_TYPE_DOUBLE:
        return std::isfinite(child->GetDouble()) && child->GetDouble() > 0 ? QString::number(child->GetDouble(), 'g', 6)
                                                                           : QString();
    case Core::PROPERTY_TYPE_RATIO: {
        const Core::Ratio r = child->GetRatio();
        if (r.num <= 0 || r.den <= 0)
            return QString();
        // A whole ratio prints as an integer, so 25/1 gives "25"; others get six significant
        // digits, so 30000/1001 gives "29.97".
        return r.den == 1 ? QString::number(r.num) : QString::number(double(r.num) / r.den, 'g', 6);
    }
    default:
        return QString();
    }
}

// Language and title lie one level deeper than the codec's own fields, in a metadata child that
// may be absent.
QString MetadataValue(const Core::Property& node, const char* key)
{
    const Core::Property* metadata = node.FindChild(ClientAPI::Keys::METADATA);
    return metadata ? Value(*metadata, key) : QString();
}

} // namespace

FileInfoDialog::FileInfoDialog(const QString& title, const SP<const ClientAPI::MediaSourceInfo>& info,
                               const std::vector<std::string>& errorLines, QWidget* parent)
    : QDialog(parent), m_tree(new QTreeWidget(this))
{
    setObjectName("FileInfoDialog");
    setWindowTitle(title.isEmpty() ? Tr("Media Information") : title);
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setWordWrap(true);

    // The section that add appends to. addSection must run before the first add, as a row made
    // without a parent would not be part of the tree.
    QTreeWidgetItem* section = nullptr;
    auto addSection = [&](const QString& name) {
        // Made with the tree as parent, because spanning and expanding work only on an item that
        // is already in a tree.
        section = new QTreeWidgetItem(m_tree, QStringList{name});
        QFont bold = section->font(0);
        bold.setBold(true);
        section->setFont(0, bold);
        section->setFirstColumnSpanned(true);
        section->setExpanded(true);
    };
    auto add = [&](const QString& name, const QString& value) {
        if (!value.isEmpty())
            new QTreeWidgetItem(section, QStringList{name, value});
    };

    // Without media information the tree holds just the conversion errors, if there are any.
    if (info) {
        addSection(Tr("General"));
        add(Tr("File"), info->GetSourcePath().ToQString());
        add(Tr("Format"), QString::fromStdString(Core::ContainerDisplayName(
                              info->GetFormatId(), info->GetFormatName(), info->GetSourcePath().extension().utf8string())));
        add(Tr("Duration"), DurationText(info->GetFileDuration()));
        add(Tr("Size"), SizeText(info->GetFileSize()));
        add(Tr("Bitrate"), Util::FormatBitrate(info->GetBitrate()));
        int number[4] = {0, 0, 0, 0};
        for (const auto& stream : info->GetStreams()) {
            // A null entry is skipped before the counting, so it leaves no gap in the stream
            // numbers.
            if (!stream)
                continue;
            const ClientAPI::MediaType type = stream->GetMediaType();
            const Core::Property codec = stream->GetCodecInfo();
            // Types 0 to 3 each have their own count, so the numbers start at 1 for each kind; a
            // type outside that range shares slot 0, which keeps the index inside the array.
            const int n = ++number[type >= 0 && type < 4 ? type : 0];
            switch (type) {
            case ClientAPI::MEDIA_TYPE_VIDEO:
                addSection(Tr("Video stream %1").arg(n));
                break;
            case ClientAPI::MEDIA_TYPE_AUDIO:
                addSection(Tr("Audio stream %1").arg(n));
                break;
            case ClientAPI::MEDIA_TYPE_SUBTITLE:
                addSection(Tr("Subtitle stream %1").arg(n));
                break;
            default:
                addSection(Tr("Other stream %1").arg(n));
                break;
            }
            const QString codecId = Value(codec, ClientAPI::Keys::CODEC_ID);
            const QString codecName = Value(codec, ClientAPI::Keys::CODEC_NAME);
            // The name users know the codec by; FFmpeg's own name for it in brackets.
            const QString shortName =
                QString::fromStdString(Core::GetLocalizationManagerForDomain("core").Translate(codecId.toStdString()));
            // A translation that is empty or the same as the id adds nothing, and the id then
            // stands alone. If "h264" translated to "H.264", the row would read "H.264 (h264)".
            add(Tr("Codec"), shortName.isEmpty() || shortName == codecId ? codecId : shortName + " (" + codecId + ")");
            (void)codecName;
            const QString w = Value(codec, ClientAPI::Keys::WIDTH), h = Value(codec, ClientAPI::Keys::HEIGHT);
            // One dimension alone would give half a size, so both are needed.
            if (!w.isEmpty() && !h.isEmpty())
                add(Tr("Frame size"), w + QString::fromUtf8("\u00d7") + h);
            add(Tr("Frame rate"), Value(codec, ClientAPI::Keys::FPS));
            add(Tr("Pixel format"), Value(codec, ClientAPI::Keys::PIXEL_FORMAT));
            const QString rate = Value(codec, ClientAPI::Keys::SAMPLE_RATE);
            // The unit is added only to a known rate; otherwise " Hz" would make the text
            // non-empty and the row would appear.
            add(Tr("Sample rate"), rate.isEmpty() ? rate : rate + " Hz");
            add(Tr("Channels"), Value(codec, ClientAPI::Keys::CHANNELS));
            add(Tr("Channel layout"), Value(codec, ClientAPI::Keys::LAYOUT));
            const Core::Property* bitrate = codec.FindChild(ClientAPI::Keys::BITRATE);
            // Read as a number and not through Value, since FormatBitrate takes the number itself.
            if (bitrate && bitrate->IsInt64())
                add(Tr("Bitrate"), Util::FormatBitrate(bitrate->GetInt64()));
            add(Tr("Duration"), DurationText(stream->GetDuration()));
            // A language code is shown by its name; "und" (undetermined) not at all.
            add(Tr("Language"), QString::fromStdString(Core::GetLocalizationManagerForDomain("languages").Translate(
                                    MetadataValue(codec, ClientAPI::Keys::LANGUAGE).toStdString())));
            add(Tr("Title"), MetadataValue(codec, ClientAPI::Keys::TITLE));
        }
    }
    if (!errorLines.empty()) {
        addSection(Tr("Conversion errors"));
        // An error row leaves the first column empty, and GetLines uses that to tell it from a
        // named field.
        for (const std::string& line : errorLines)
            new QTreeWidgetItem(section, QStringList{QString(), QString::fromStdString(line)});
    }
    // Runs after the rows exist; the tree draws no arrows beside its sections, so they have to be
    // open from the start.
    m_tree->expandAll();
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so rejected is the signal that a click on it sends.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
    resize(560, 440);
}

FileInfoDialog::~FileInfoDialog() = default;

QStringList FileInfoDialog::GetLines() const
{
    QStringList lines;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* section = m_tree->topLevelItem(i);
        lines << section->text(0);
        for (int j = 0; j < section->childCount(); ++j) {
            const QTreeWidgetItem* row = section->child(j);
            // A named row becomes "Duration: 01:02:05.042"; an error row is its text alone, with
            // no colon in front.
            lines << (row->text(0).isEmpty() ? row->text(1) : row->text(0) + ": " + row->text(1));
        }
    }
    return lines;
}

void FileInfoDialog::Show(const QString& title, const SP<const ClientAPI::MediaSourceInfo>& info, QWidget* parent,
                          const std::vector<std::string>& errorLines)
{
    // The dialog lives on the stack until Show returns, so a hook must not keep the reference it
    // is given.
    FileInfoDialog dialog(title, info, errorLines, parent);
    if (Hook()) {
        Hook()(dialog);
        return;
    }
    // Blocks until the user closes the dialog; with a hook set this line is not reached.
    dialog.exec();
}

void FileInfoDialog::SetShowHook(ShowHook hook)
{
    // Replaces the hook for all later calls of Show; an empty one brings the modal dialog back.
    Hook() = std::move(hook);
}

} // namespace Gui
} // namespace Brenic
