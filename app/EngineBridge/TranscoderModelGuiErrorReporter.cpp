/*
 * Builds user error texts from an item's status, error code, codec and last used acceleration, and
 * raises at most one alert per run. A text is looked up for translation as a whole, then its
 * numbered placeholders are filled, then the support address replaces its token, and last, links
 * without an address are reduced to words. Link style and addresses come from a shared snapshot
 * that the GUI thread refreshes and other threads only copy. The alert side arms itself when a run
 * starts and disarms on the first matching failure.
 */
#include "EngineBridge/TranscoderModelGuiErrorReporter.h"

#include "Application/Constants.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/LinkText.h"
#include "media/StreamCodecPredicates.h"
#include "presets/IFormatCodecAudio.h"
#include "presets/IFormatCodecVideo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace Brenic {

namespace {

// What the texts need from the application object. Only the GUI thread reads the application
// object; other threads (the watch folder's engine observer) read this copy under the mutex.
struct LinkSnapshot {
    // Goes into the style attribute of each link; the addresses below stay empty when there is no
    // application object to ask.
    QString style;
    QString formatsPage;   // supported-formats page
    QString mp3Page;       // page offering the MP3 encoder
    QString itunesPage;    // iTunes installation page
    QString supportPage;   // how to report a problem
};

// Guards both the snapshot and the volume lookup; it is held just for copying or moving them,
// never while a text is built or a lookup runs.
std::mutex g_snapshotMutex;
LinkSnapshot g_snapshot;
TranscoderModelGuiErrorReporter::VolumeNameProvider g_volumeNameProvider;  // guarded by g_snapshotMutex

bool OnGuiThread()
{
    // Without an application object no thread counts as the GUI thread, so the snapshot is left as
    // it is.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

LinkSnapshot CurrentLinks()
{
    // On the GUI thread this brings the snapshot up to date first; on another thread it returns at
    // once and the last stored values are used. The result is a copy, so the lock ends with this
    // call.
    TranscoderModelGuiErrorReporter::RefreshLinkSnapshot();
    std::lock_guard<std::mutex> lock(g_snapshotMutex);
    return g_snapshot;
}

QString Tr(const QString& source)
{
    // The source text is the lookup key, so callers join the whole sentence, placeholders and
    // token included, before translating. Without a translation the source comes back unchanged.
    return QCoreApplication::translate("QObject", source.toUtf8().constData());
}

// Stands for the support page's address inside texts, put in after their own placeholders are
// filled (an address may hold "%" sequences of its own).
const QString SUPPORT_PAGE_TOKEN = QStringLiteral("@support-page@");

// The anchor to the support page; its style is the marker given ("%1" or "%2").
QString SupportLink(const char* styleMarker)
{
    // The marker depends on how many values the surrounding text takes: "%1" where the style is
    // the only one, "%2" where an address or volume name comes first.
    return QStringLiteral("<a href='") + SUPPORT_PAGE_TOKEN + QStringLiteral("' style=\"") + QLatin1String(styleMarker) +
           QStringLiteral("\">Reelsmith support</a>");
}

// Values put into attributes of the rich texts.
QString Attr(const QString& value)
{
    // An address such as a?b=1&c=2 becomes a?b=1&amp;c=2, and a double quote inside a style
    // becomes &quot; instead of ending the attribute.
    return value.toHtmlEscaped();
}

QString GenericOpenFailureText(const LinkSnapshot& links)
{
    // Both links share "%2", so one style value fills two places. Passing the two values in a
    // single arg call means that percent sequences inside the address are not taken for
    // placeholders.
    return Tr(QStringLiteral("Could not open the file. The file may be damaged or encoded using an unsupported codec. "
                             "Please see <a href=\"%1\" style=\"%2\">our supported formats page</a> to make sure "
                             "that the video codec is supported and try again. If you continue to receive this "
                             "error, please contact ") +
              SupportLink("%2") + QStringLiteral("."))
        .arg(Attr(links.formatsPage), Attr(links.style));
}

// What the analysis found out about a file it could not open, where that says more than the
// generic text: an empty file, or one whose content is of no media format at all.
QString OpenFailureReasonText(const Proc::ProcessingError& error)
{
    // The first detail is taken as the reason and has to match one of the phrases exactly; other
    // wording, or no details at all, gives an empty string and the caller falls back to the
    // generic text.
    const std::vector<std::string>& details = error.GetDetails();
    const std::string reason = details.empty() ? std::string() : details.front();
    if (reason == "The file is empty")
        return Tr(QStringLiteral("The file is empty."));
    if (reason == "Invalid data found when processing input")
        return Tr(QStringLiteral("The file is not a video, audio or picture file: its content is of no known "
                                 "media format."));
    if (reason == "No such file")
        return Tr(QStringLiteral("The input file is missing from the specified location."));
    return QString();
}

QString ResolutionText()
{
    return Tr(QStringLiteral("This codec does not support the selected resolution. Please choose another resolution "
                             "or a different format."));
}

// Example: for /a/b/c where only /a exists, the loop tries c, then b, and stops at /a, whose
// volume is then named.
QString SystemVolumeName(const QString& folder)
{
    QFileInfo info(folder);
    // The nearest existing folder counts when the folder itself is missing.
    while (!info.exists()) {
        const QString up = info.absolutePath();
        // A root is its own parent, so without this test a missing drive would keep the loop
        // running forever.
        if (up == info.absoluteFilePath())
            return QString();
        info = QFileInfo(up);
    }
    const QStorageInfo storage(info.absoluteFilePath());
    if (!storage.isValid())
        return QString();
    const QString name = storage.displayName();
    return name.isEmpty() ? storage.rootPath() : name;
}

// The name of the volume that holds the output folder; empty when unknown.
QString OutputVolumeName(const TranscoderDataItemInfo& item)
{
    const ioPath file = item.GetDestinationFilePath();
    const QString folder = file.empty() ? QString() : file.parent_path().ToQString();
    if (folder.isEmpty())
        return QString();
    TranscoderModelGuiErrorReporter::VolumeNameProvider provider;
    {
        // Copied out so that the lookup runs without the lock; a slow one holds up no other
        // thread, and one that itself computes an error text can take the mutex again.
        std::lock_guard<std::mutex> lock(g_snapshotMutex);
        provider = g_volumeNameProvider;
    }
    return provider ? provider(folder) : SystemVolumeName(folder);
}

// The volume name lands in rich text, so it is escaped: A&B is put in as A&amp;B.
QString OutOfSpaceText(const TranscoderDataItemInfo& item, const LinkSnapshot& links)
{
    // One two-argument substitution, so that a "%1" inside the volume name stays as it is.
    return Tr(QStringLiteral("Conversion error. Out of memory on %1. Try reducing the width and height for the "
                             "output file. If you continue to see this error, please contact ") +
              SupportLink("%2") + QStringLiteral("."))
        .arg(OutputVolumeName(item).toHtmlEscaped(), Attr(links.style));
}

QString AccelerationText(const TranscoderDataItemInfo& item, const LinkSnapshot& links)
{
    QString source;
    // Each branch holds a single placeholder, the style, so the translation and the substitution
    // can be shared after the switch. The default covers a conversion that used none of the listed
    // features.
    switch (item.GetLastUsedTranscodingFeatures()) {
    case ITranscoderDataItemInfo::FEATURE_CUDA:
    case ITranscoderDataItemInfo::FEATURE_NVENC:
        source = QStringLiteral("Sorry, an unknown conversion error has occurred. Try disabling NVIDIA GPU "
                                "acceleration or updating your NVIDIA driver. If you continue to receive this "
                                "error, please contact ") +
                 SupportLink("%1") + QStringLiteral(".");
        break;
    case ITranscoderDataItemInfo::FEATURE_INTEL_HARDWARE:
        source = QStringLiteral("Sorry, an unknown conversion error has occurred. Try disabling Intel&reg; HD "
                                "Graphics acceleration. If you continue to receive this error, please contact ") +
                 SupportLink("%1") + QStringLiteral(".");
        break;
    case ITranscoderDataItemInfo::FEATURE_RAPIDCOPY:
        source = QStringLiteral("Conversion error. Please uncheck the \"Enable Rapidcopy conversion\" option in "
                                "Preferences and try again. If you continue to see this error, contact ") +
                 SupportLink("%1") + QStringLiteral(".");
        break;
    default:
        source = QStringLiteral("Sorry, unknown conversion error occured. Contact ") + SupportLink("%1") +
                 QStringLiteral(", please.");
        break;
    }
    return Tr(source).arg(Attr(links.style));
}

QString Ac3Text(const TranscoderDataItemInfo& item)
{
    const ClientAPI::IsSameSourceCodecId isAc3(Conf::IFormatCodecAudio::CODEC_ID_AC3);
    const ClientAPI::ConstStreamInfoList audio = item.GetEnabledAudioStreams();
    // One enabled stream in another codec is enough for the first text. With no enabled audio
    // streams all_of is true, so the second text is given.
    if (!std::all_of(audio.begin(), audio.end(), isAc3))
        return Tr(QStringLiteral("Conversion error: output AC3 audio codec is only supported for AC3 input. Please "
                                 "select a different output audio codec."));
    return Tr(QStringLiteral("Conversion error: could not copy the AC3 audio stream. Please select a different "
                             "output audio codec."));
}

// Declared ahead because the shorter overload below calls it.
QString TranscodingErrorText(const TranscoderDataItemInfo& item, const Proc::ProcessingError& error,
                             const LinkSnapshot& links);

QString TranscodingErrorText(const TranscoderDataItemInfo& item, const LinkSnapshot& links)
{
    return TranscodingErrorText(item, item.GetProcessingError(), links);
}

// The error comes separately from the item so that a code can be tried on an item that has not
// failed. The item still matters in some cases: its destination names the volume, its audio
// streams choose the AC3 text and its last used feature the acceleration text.
QString TranscodingErrorText(const TranscoderDataItemInfo& item, const Proc::ProcessingError& error,
                             const LinkSnapshot& links)
{
    // Consulted for the two encoder codes only; the other cases go by the error code.
    const std::string& codec = error.GetCodecID();
    switch (error.GetErrorCode()) {
    case Proc::TE_NO_ELIGIBLE_STREAMS:
        return Tr(QStringLiteral("Conversion error. Audio files cannot be converted into image formats."));
    case Proc::TE_UNSUPPORTED_MEDIA_TYPE:
        return Tr(QStringLiteral("Conversion error. Invalid preset settings: unsupported stream type."));
    case Proc::TE_INVALID_PRESET:
        return Tr(QStringLiteral("Conversion error. Invalid preset settings."));
    case Proc::TE_STREAM_TYPE_NOT_SUPPORTED:
        return Tr(QStringLiteral("Conversion error. Invalid preset settings: stream type is not supported by the "
                                 "specified format."));
    case Proc::TE_TOO_MANY_STREAMS:
        return Tr(QStringLiteral("Conversion error. Invalid preset settings: too many streams for specified format."));
    case Proc::TE_CODEC_NOT_SUPPORTED_BY_FORMAT:
        return Tr(QStringLiteral("Conversion error. Invalid preset settings: unsupported codec for specified format."));
    case Proc::TE_NO_AUDIO_FOR_AUDIO_PRESET:
        return Tr(QStringLiteral("Conversion error. Sorry, you cannot convert file without audio stream to audio "
                                 "format."));
    // The same code is explained differently by codec: AC3 by the input streams, MPEG-1 and MPEG-2
    // by their largest frame size, and the remaining codecs by the general resolution text.
    case Proc::TE_ENCODER_NOT_FOUND:
        if (codec == Conf::IFormatCodecAudio::CODEC_ID_AC3)
            return Ac3Text(item);
        if (codec == Conf::IFormatCodecVideo::CODEC_ID_MPEG1VIDEO ||
            codec == Conf::IFormatCodecVideo::CODEC_ID_MPEG2VIDEO)
            return Tr(QStringLiteral("MPEG-1 and MPEG-2 codecs do not support resolutions above 3840x2160. Please "
                                     "select a lower resolution or a different format."));
        return ResolutionText();
    case Proc::TE_ALL_ENCODERS_DISABLED:
        if (codec == Conf::IFormatCodecAudio::CODEC_ID_MP3)
            return Tr(QStringLiteral("The necessary MP3 codec could not be found. Please follow the <a href='%1' "
                                     "style=\"%2\">link</a> to download the free MP3 codec."))
                .arg(Attr(links.mp3Page), Attr(links.style));
        if (codec == Conf::IFormatCodecAudio::CODEC_ID_AMR_NB)
            return Tr(QStringLiteral("The selected audio codec is not supported. Please choose a different audio "
                                     "codec."));
        return Tr(QStringLiteral("The selected codec is not supported. Please choose a different codec."));
    // The code plays no further part for this group; the text is chosen by the acceleration the
    // item last used.
    case Proc::TE_CONVERSION_EXCEPTION:
    case Proc::TE_IPC_ERROR:
    case Proc::TE_INTERNAL_ERROR:
    case Proc::TE_OPERATION_ABORTED:
    case Proc::TE_UNKNOWN_44:
        return AccelerationText(item, links);
    case Proc::TE_NO_SPACE_ON_VOLUME:
        return OutOfSpaceText(item, links);
    case Proc::TE_COPY_PROTECTED:
        return Tr(QStringLiteral("Sorry, this file is copyright protected and cannot be converted."));
    case Proc::TE_JOIN_VIDEO_MISSING:
        return Tr(QStringLiteral("The specified files cannot be joined, as some files are missing a video stream. "
                                 "Please make sure that all files contain a video stream or select an audio preset."));
    case Proc::TE_JOIN_AUDIO_MISSING:
        return Tr(QStringLiteral("The specified files cannot be joined, as some files are missing an audio stream. "
                                 "Please make sure that all files contain an audio stream or select \"No audio\" "
                                 "for all of the files."));
    case Proc::TE_JOIN_MULTIPLE_AUDIO:
        return Tr(QStringLiteral("Can't join files with multiple audio tracks. Please select one audio track for "
                                 "each file. If you have audio tracks in different languages, check that the "
                                 "language matches for each file."));
    case Proc::TE_JOIN_NO_VIDEO:
        return Tr(QStringLiteral("Files without a video stream cannot be joined into a video format."));
    case Proc::TE_JOIN_NO_AUDIO:
        return Tr(QStringLiteral("Files without an audio stream cannot be joined into an audio format."));
    case Proc::TE_JOIN_TOO_FEW_FILES:
        return Tr(QStringLiteral("Please select two or more files for joining"));
    case Proc::TE_CANNOT_CREATE_OUTPUT:
        return Tr(QStringLiteral("Can not create output file"));
    case Proc::TE_ENCODER_OUT_OF_MEMORY:
        return Tr(QStringLiteral("Your system does not have enough memory to convert this file. To free up "
                                 "available memory, close other programs that you aren't using, choose a lower "
                                 "resolution, or try converting fewer files at a time."));
    case Proc::TE_SOURCE_INPUT_ERROR:
    case Proc::TE_CANNOT_OPEN_FILE:
        return Tr(QStringLiteral("The input file is corrupted or missing from the specified location."));
    // An unlisted code yields an empty text, the sign that there is nothing to show.
    default:
        return QString();
    }
}

QString ErrorText(const TranscoderDataItemInfo& item, const LinkSnapshot& links)
{
    if (item.GetUid().empty())
        return QString();
    // Two codes are tested before the status and win over it: a ready item with
    // TE_RESOLUTION_NOT_SUPPORTED gets the resolution text, where the READY case below would give
    // the generic open failure.
    const Proc::TranscodingErrors code = item.GetProcessingError().GetErrorCode();
    if (code == Proc::TE_ALL_DECODERS_DISABLED)
        return GenericOpenFailureText(links);
    if (code == Proc::TE_RESOLUTION_NOT_SUPPORTED)
        return ResolutionText();
    switch (item.GetStatus()) {
    case ITranscoderDataItemInfo::STATUS_READY:
    case ITranscoderDataItemInfo::STATUS_FINISHED:
        // An item can be ready or finished and still carry an error code; then the open failure
        // text is used.
        return code != Proc::TE_NO_ERROR ? GenericOpenFailureText(links) : QString();
    case ITranscoderDataItemInfo::STATUS_FAILED:
        return TranscodingErrorText(item, links);
    case ITranscoderDataItemInfo::STATUS_CANNOT_OPEN: {
        const QString reason = OpenFailureReasonText(item.GetProcessingError());
        return reason.isEmpty() ? GenericOpenFailureText(links) : reason;
    }
    case ITranscoderDataItemInfo::STATUS_DAMAGED:
        return Tr(QStringLiteral("Sorry, this file is damaged or DRM-protected."));
    case ITranscoderDataItemInfo::STATUS_COPY_PROTECTED:
        return Tr(QStringLiteral("Warning. This file is copyright protected and cannot be converted."));
    case ITranscoderDataItemInfo::STATUS_EXPORT_FAILED:
        return Tr(QStringLiteral("Warning. Cannot export file"));
    case ITranscoderDataItemInfo::STATUS_EXPORT_FAILED_ITUNES:
        return Tr(QStringLiteral("Warning. Cannot export to iTunes because the iTunes application cannot be found. "
                                 "Please <a href='%1'  style=\"%2\">install it</a> first."))
            .arg(Attr(links.itunesPage), Attr(links.style));
    case ITranscoderDataItemInfo::STATUS_EXPORT_FAILED_SENDLOFT:
        return Tr(QString::fromUtf8("Warning. Cannot use \"Upload to\xE2\x80\xA6\" option, because the Sendloft "
                                    "application cannot be found."));
    case ITranscoderDataItemInfo::STATUS_EXPORT_FAILED_PLATTERWORK:
        return Tr(QStringLiteral("Warning. Cannot use \"Burn DVD\" option, because the Platterwork application "
                                 "cannot be found."));
    default:
        return QString();
    }
}

} // namespace

TranscoderModelGuiErrorReporter::TranscoderModelGuiErrorReporter(TranscoderModel& model,
                                                                 const std::vector<Proc::TranscodingErrors>& codes)
    : m_model(model), m_codes(codes), m_adapter(*this)
{
    // The snapshot is filled before the model can send events, so texts asked for from other
    // threads find stored values from then on.
    RefreshLinkSnapshot();
    m_model.RegisterEventHandler(&m_adapter);
}

TranscoderModelGuiErrorReporter::~TranscoderModelGuiErrorReporter()
{
    // Done while the adapter still exists: members are destroyed after this body, and the model
    // was given the adapter's address.
    m_model.UnregisterEventHandler(&m_adapter);
}

void TranscoderModelGuiErrorReporter::RefreshLinkSnapshot()
{
    if (!OnGuiThread())
        return;
    // Built in full before the lock is taken, so the property and address lookups do not run under
    // the mutex, and readers see either the old set or the new one, not a mixture.
    LinkSnapshot fresh;
    fresh.style = QCoreApplication::instance()->property("linkStyle").toString();
    if (const App::Application* app = App::Application::Instance()) {
        fresh.formatsPage = app->GetUrl(BAD_CODECS_PAGE_other);
        fresh.mp3Page = app->GetUrl(GET_LAME_URL);
        fresh.itunesPage = app->GetUrl(UPLOAD_ITUNES_URL_other);
        fresh.supportPage = app->GetUrl(CONTACT_SUPPORT_menu);
    }
    std::lock_guard<std::mutex> lock(g_snapshotMutex);
    g_snapshot = std::move(fresh);
}

void TranscoderModelGuiErrorReporter::SetVolumeNameProvider(VolumeNameProvider provider)
{
    std::lock_guard<std::mutex> lock(g_snapshotMutex);
    g_volumeNameProvider = std::move(provider);
}

QString TranscoderModelGuiErrorReporter::GetErrorMessage(const TranscoderDataItemInfo& item)
{
    // One copy serves both the placeholders and the support address, so a refresh on the GUI
    // thread in between cannot mix two sets.
    const LinkSnapshot links = CurrentLinks();
    QString text = ErrorText(item, links);
    text.replace(SUPPORT_PAGE_TOKEN, Attr(links.supportPage));
    // A page the product does not have leaves its words as plain text.
    return App::WithoutEmptyLinks(text);
}

QString TranscoderModelGuiErrorReporter::GetTranscodingErrorMessage(const TranscoderDataItemInfo& item)
{
    return TranscodingErrorText(item, CurrentLinks());
}

QString TranscoderModelGuiErrorReporter::GetTranscodingErrorMessage(const TranscoderDataItemInfo& item,
                                                                    Proc::TranscodingErrors code)
{
    return TranscodingErrorText(item, Proc::ProcessingError(code), CurrentLinks());
}

void TranscoderModelGuiErrorReporter::OnModelStatusChanged(unsigned status)
{
    const unsigned running = TranscoderModel::STATUS_RUNNING;
    // Acts on a flip of the running bit only. A run's start arms, its end disarms, and further
    // status changes during a run leave the flag alone; otherwise a reporter that has shown its
    // alert would be armed again mid-run.
    if ((status & running) != (m_lastStatus & running))
        m_armed = (status & running) != 0;
    m_lastStatus = status;
}

void TranscoderModelGuiErrorReporter::OnItemChanged(const std::string& uid)
{
    // The event carries just a uid and arrives later, so the record is read anew; one that comes
    // back with an empty uid stands for no item and is skipped.
    const TranscoderDataItemInfo item = m_model.GetItem(uid);
    if (item.GetUid().empty() || item.GetStatus() != ITranscoderDataItemInfo::STATUS_FAILED || !m_armed)
        return;
    // A code outside the list leaves the reporter armed, so a later failure in the same run can
    // still raise the alert.
    if (std::find(m_codes.begin(), m_codes.end(), item.GetErrorCode()) == m_codes.end())
        return;
    // Disarmed before the modal box runs, so events delivered meanwhile cannot open a second one.
    m_armed = false;
    const QString text = GetErrorMessage(item);
    if (text.isEmpty())
        return;
    // Rich text format is required here, because the messages hold anchors and escaped characters
    // that plain text would show literally.
    App::AlertBox box(1, QString(), text, QMessageBox::NoButton, nullptr,
                      Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, Qt::RichText);
    box.Exec();
}

} // namespace Brenic
