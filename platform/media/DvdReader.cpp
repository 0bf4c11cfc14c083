/*
 * Reads a DVD folder's tables through libdvdread and turns them into titles with durations, stream
 * ids, languages and codecs. ReadDvd finds the VIDEO_TS folder, takes the title list from the
 * disc's main tables, opens the title set of each entry, and finally lists the VOB files of the
 * longest title's set. ReadSubtitleTables starts from a single VOB instead, and takes palette and
 * stream numbers from the longest program chain of its set. Both number sound streams through
 * ReadAudioStreams, so their ids agree for the same chain.
 */
#include "media/DvdReader.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <glog/logging.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace Brenic {
namespace Media {

namespace fs = std::filesystem;

namespace {

// Each half byte holds one decimal digit: 0x59 gives 5 * 10 + 9 = 59.
int FromBcd(uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

bool IsVideoTsName(const std::string& name)
{
    if (name.size() != 8)
        return false;
    std::string upper;
    for (char c : name)
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    return upper == "VIDEO_TS";
}

// The code is two ASCII letters, the first in the high byte: 0x656E gives "en". Zero, or a byte
// that is not a letter, gives an empty text.
std::string LanguageText(uint16_t code)
{
    if (!code)
        return std::string();
    std::string s;
    s += char(code >> 8);
    s += char(code & 0xFF);
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return std::string();
    return s;
}

struct DvdCloser {
    void operator()(dvd_reader_t* d) const { DVDClose(d); }
};

// libdvdread's notices, into our log as one line each (its banners are boxes of asterisks over
// several lines). Without a logger of ours it prints them on the standard output, which in the
// analysis helper carries the replies.
void DvdReadToLog(void*, dvd_logger_level_t level, const char* format, va_list args)
{
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line;
    bool gap = false;
    for (const char* c = text; *c; ++c) {
        // A run of asterisks and white space becomes at most one space, written only when another
        // character follows. Nothing is therefore left at either end: "** a", a line break and "*
        // b **" become "a b".
        if (*c == '*' || std::isspace(static_cast<unsigned char>(*c))) {
            gap = !line.empty();
            continue;
        }
        if (gap)
            line += ' ';
        gap = false;
        line += *c;
    }
    if (line.empty())
        return;
    if (level == DVD_LOGGER_LEVEL_ERROR || level == DVD_LOGGER_LEVEL_WARN)
        LOG(WARNING) << "libdvdread: " << line;
    else if (level == DVD_LOGGER_LEVEL_INFO)
        LOG(INFO) << "libdvdread: " << line;
    else
        VLOG(1) << "libdvdread: " << line;
}

const dvd_logger_cb kDvdLogger{&DvdReadToLog};

dvd_reader_t* OpenDvd(const ioPath& folder)
{
    return DVDOpen2(nullptr, &kDvdLogger, folder.utf8string().c_str());
}
struct IfoCloser {
    void operator()(ifo_handle_t* i) const { ifoClose(i); }
};

// The title set number of a VOB file named VTS_nn_k.VOB; 0 for any other name.
int TitleSetOf(const ioPath& vob)
{
    const std::string name = vob.filename().utf8string();
    int set = 0, part = 0;
    char tail = 0;
    // The length check rejects shorter numbers that sscanf would accept, and the last letter is
    // read separately because sscanf does not report a mismatch after its final conversion.
    // VTS_02_1.VOB gives 2, and so does part 0, VTS_02_0.VOB. Lower-case names give 0.
    if (name.size() != 12 || std::sscanf(name.c_str(), "VTS_%2d_%1d.VO%c", &set, &part, &tail) != 3 || tail != 'B' ||
        set < 1 || part < 0)
        return 0;
    return set;
}

int64_t PlaybackTime(const pgc_t& pgc)
{
    return DvdTimeToMicroseconds(pgc.playback_time.hour, pgc.playback_time.minute, pgc.playback_time.second,
                                 pgc.playback_time.frame_u);
}

// The program chain a title plays first (the one its duration is read from); null when the
// tables do not lead to one.
const pgc_t* TitleProgramChain(const ifo_handle_t& vts, int titleInSet)
{
    // Title and chain numbers count from 1 in these tables, hence the lower bounds here and the "-
    // 1" at each array access.
    if (!vts.vts_ptt_srpt || !vts.vts_pgcit || titleInSet < 1 || titleInSet > vts.vts_ptt_srpt->nr_of_srpts)
        return nullptr;
    const ttu_t& ttu = vts.vts_ptt_srpt->title[titleInSet - 1];
    if (ttu.nr_of_ptts < 1)
        return nullptr;
    // The chain of the title's first chapter stands for the title.
    const int pgcn = ttu.ptt[0].pgcn;
    if (pgcn < 1 || pgcn > vts.vts_pgcit->nr_of_pgci_srp)
        return nullptr;
    return vts.vts_pgcit->pgci_srp[pgcn - 1].pgc;
}

// The number of a title's sound stream in the program stream: its chain's control word says
// whether the title carries it and under which number; -1 when it does not.
int AudioNumber(const pgc_t* pgc, int k)
{
    // Without a chain, the streams are taken to be numbered in table order.
    if (!pgc)
        return k;
    const uint16_t control = pgc->audio_control[k];
    // The top bit says the stream is present and the low three bits of the high byte hold its
    // number: 0x8200 gives 2, 0x0200 gives -1.
    return (control & 0x8000) ? (control >> 8) & 0x07 : -1;
}

// The same for a subpicture stream (the number for 4:3 pictures, which every player takes for
// a picture shown whole).
int SubtitleNumber(const pgc_t* pgc, int k)
{
    if (!pgc)
        return k;
    const uint32_t control = pgc->subp_control[k];
    // Same layout in 32 bits, with five bits for the number: 0x83000000 gives 3.
    return (control & 0x80000000u) ? int((control >> 24) & 0x1F) : -1;
}

// The sound streams' ids and languages of a title set, as the given chain numbers them.
void ReadAudioStreams(const vtsi_mat_t& mat, const pgc_t* pgc, DvdTitle& title)
{
    // The tables have room for eight sound streams, so a larger count in the file must not lead
    // past their end.
    for (int a = 0; a < mat.nr_of_vts_audio_streams && a < 8; ++a) {
        const audio_attr_t& attr = mat.vts_audio_attr[a];
        const int number = AudioNumber(pgc, a);
        title.audioLanguages.push_back(LanguageText(attr.lang_code));
        // A stream the title does not carry keeps its place with id -1; skipping it would shift
        // the four parallel lists against each other.
        title.audioIds.push_back(number < 0 ? -1 : DvdAudioStreamId(attr.audio_format, number));
        title.audioCodecs.push_back(DvdAudioCodec(attr.audio_format));
        // The table stores the channel count less one, so 1 means stereo.
        title.audioChannels.push_back(attr.channels + 1);
    }
}

} // namespace

// Each format has its own block of eight ids, so the id alone tells streams of different formats
// apart: format 0 with number 2 gives 0x82, format 6 with number 2 gives 0x8A. Unlisted formats
// and numbers outside 0 to 7 give -1.
int DvdAudioStreamId(int format, int number)
{
    if (number < 0 || number > 7)
        return -1;
    switch (format) {
    case 0: return 0x80 + number;
    case 2:
    case 3: return 0x1C0 + number;
    case 4: return 0xA0 + number;
    case 6: return 0x88 + number;
    default: return -1;
    }
}

std::string DvdAudioCodec(int format)
{
    switch (format) {
    case 0: return "ac3";
    case 2: return "mp2";
    case 3: return "mp2";
    case 4: return "pcm_dvd";
    case 6: return "dts";
    default: return std::string();
    }
}

bool IsDvdAudioStreamId(int id)
{
    // The first range spans two blocks of DvdAudioStreamId, 0x80 to 0x87 for format 0 and 0x88 to
    // 0x8F for format 6.
    return (id >= 0x80 && id <= 0x8F) || (id >= 0xA0 && id <= 0xA7) || (id >= 0x1C0 && id <= 0x1C7);
}

// Converts a limited-range colour, with Y in bits 16 to 23, Cr in 8 to 15 and Cb in 0 to 7.
// 0x108080 gives black; 0xEB8080 gives 1.164 * 219 = 254.9 in each channel, rounded to white. The
// clamp is needed because many Y, Cr and Cb combinations lie outside RGB.
uint32_t DvdColourToRgb(uint32_t yCrCb)
{
    const double y = 1.164 * (double((yCrCb >> 16) & 0xFF) - 16);
    const double cr = double((yCrCb >> 8) & 0xFF) - 128;
    const double cb = double(yCrCb & 0xFF) - 128;
    auto clamp = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    const uint32_t r = clamp(y + 1.596 * cr);
    const uint32_t g = clamp(y - 0.813 * cr - 0.391 * cb);
    const uint32_t b = clamp(y + 2.018 * cb);
    return (r << 16) | (g << 8) | b;
}

bool ReadSubtitleTables(const ioPath& vob, DvdSubtitleTables& tables)
{
    const int set = TitleSetOf(vob);
    if (set < 1)
        return false;
    // A VOB named like a title set's but not in a folder: nothing for the DVD reader to open.
    std::error_code ec;
    if (!fs::is_directory(vob.parent_path().native(), ec))
        return false;
    std::unique_ptr<dvd_reader_t, DvdCloser> dvd(OpenDvd(vob.parent_path()));
    if (!dvd)
        return false;
    // Declared after the reader so that it is destroyed first: the tables must be closed while
    // their reader is still open.
    std::unique_ptr<ifo_handle_t, IfoCloser> vts(ifoOpen(dvd.get(), set));
    if (!vts || !vts->vts_pgcit || !vts->vtsi_mat)
        return false;
    const pgc_t* chosen = nullptr;
    for (int k = 0; k < vts->vts_pgcit->nr_of_pgci_srp; ++k) {
        const pgc_t* pgc = vts->vts_pgcit->pgci_srp[k].pgc;
        // A VOB's name tells the set but not the title, so the longest chain is chosen; of equally
        // long ones the first stays.
        if (pgc && (!chosen || PlaybackTime(*pgc) > PlaybackTime(*chosen)))
            chosen = pgc;
    }
    if (!chosen)
        return false;
    // Reset only once everything needed has been read, so a false return leaves the caller's
    // tables as they were.
    tables = DvdSubtitleTables();
    for (size_t k = 0; k < tables.palette.size(); ++k)
        tables.palette[k] = DvdColourToRgb(chosen->palette[k]);
    const vtsi_mat_t* mat = vts->vtsi_mat;
    for (int k = 0; k < mat->nr_of_vts_subp_streams && k < 32; ++k)
        tables.languages.push_back(LanguageText(mat->vts_subp_attr[k].lang_code));
    // A scratch title, needed only to reuse ReadAudioStreams; the streams present in the chain are
    // then kept as pairs of id and language.
    DvdTitle sound;
    ReadAudioStreams(*mat, chosen, sound);
    for (size_t k = 0; k < sound.audioIds.size(); ++k)
        if (sound.audioIds[k] >= 0)
            tables.audioLanguages.emplace_back(sound.audioIds[k], sound.audioLanguages[k]);
    return true;
}

// The arguments are BCD, and the frame byte also carries the rate. For 0x01, 0x02, 0x03 and 0x52
// that is 3723 seconds, plus 12 frames at 25 fps (480000), so 3723480000 microseconds.
int64_t DvdTimeToMicroseconds(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frameU)
{
    const int64_t seconds = FromBcd(hour) * 3600LL + FromBcd(minute) * 60LL + FromBcd(second);
    const int frames = FromBcd(frameU & 0x3F);
    // The two high bits: 1 = 25 fps, 3 = 29.97 fps.
    const double fps = ((frameU >> 6) == 1) ? 25.0 : 29.97;
    return seconds * 1000000LL + int64_t(frames * 1000000.0 / fps);
}

// Accepts the VIDEO_TS folder itself or the folder holding it. A path that is no directory, or has
// no such folder, gives an empty path; the error_code overloads keep file system errors from
// throwing.
ioPath FindVideoTsFolder(const ioPath& path)
{
    std::error_code ec;
    if (!fs::is_directory(path.native(), ec))
        return ioPath();
    if (IsVideoTsName(path.filename().utf8string()))
        return path;
    for (const char* name : {"VIDEO_TS", "video_ts"}) {
        const fs::path candidate = path.native() / name;
        if (fs::is_directory(candidate, ec))
            return ioPath(candidate);
    }
    return ioPath();
}

std::vector<ioPath> TitleSetParts(const ioPath& vob)
{
    std::vector<ioPath> parts;
    const int set = TitleSetOf(vob);
    if (set < 1)
        return parts;
    // Starts at part 1 whichever part was given, which leaves out part 0, and stops at the first
    // missing number, so the result is an unbroken sequence in playing order.
    for (int k = 1; k <= 9; ++k) {
        char file[32];
        std::snprintf(file, sizeof(file), "VTS_%02d_%d.VOB", set, k);
        const fs::path candidate = vob.parent_path().native() / file;
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec))
            break;
        parts.emplace_back(candidate);
    }
    return parts;
}

bool ReadDvd(const ioPath& path, DvdInfo& info, std::string& error)
{
    info = DvdInfo();
    info.videoTsFolder = FindVideoTsFolder(path);
    if (info.videoTsFolder.empty()) {
        error = "No VIDEO_TS folder";
        return false;
    }
    std::unique_ptr<dvd_reader_t, DvdCloser> dvd(OpenDvd(info.videoTsFolder));
    if (!dvd) {
        error = DVD_FOLDER_NOT_OPENED;
        return false;
    }
    // File 0 is the disc's main table, which lists the titles of all sets.
    std::unique_ptr<ifo_handle_t, IfoCloser> vmg(ifoOpen(dvd.get(), 0));
    if (!vmg || !vmg->tt_srpt) {
        error = "The DVD has no readable title table";
        return false;
    }
    const tt_srpt_t* tt = vmg->tt_srpt;
    for (int t = 0; t < tt->nr_of_srpts; ++t) {
        const title_info_t& ti = tt->title[t];
        std::unique_ptr<ifo_handle_t, IfoCloser> vts(ifoOpen(dvd.get(), ti.title_set_nr));
        // An unreadable title set costs only its own titles. The number comes from the disc's
        // list, so after a skip it no longer equals the position in info.titles plus one.
        if (!vts || !vts->vtsi_mat || !vts->vts_ptt_srpt || !vts->vts_pgcit)
            continue;
        DvdTitle title;
        title.number = t + 1;
        title.titleSet = ti.title_set_nr;
        // May be null; the duration then keeps its default and the streams are numbered in table
        // order.
        const pgc_t* pgc = TitleProgramChain(*vts, ti.vts_ttn);
        if (pgc)
            title.durationUs = PlaybackTime(*pgc);
        const vtsi_mat_t* mat = vts->vtsi_mat;
        ReadAudioStreams(*mat, pgc, title);
        for (int s = 0; s < mat->nr_of_vts_subp_streams && s < 32; ++s) {
            title.subtitleLanguages.push_back(LanguageText(mat->vts_subp_attr[s].lang_code));
            const int number = SubtitleNumber(pgc, s);
            title.subtitleIds.push_back(number < 0 ? -1 : DvdSubtitleStreamId(number));
        }
        info.titles.push_back(title);
    }
    if (info.titles.empty()) {
        error = "The DVD has no readable titles";
        return false;
    }
    // mainTitle is a position in info.titles, not a disc title number. The strict comparison keeps
    // the earlier of equally long titles.
    for (size_t i = 1; i < info.titles.size(); ++i)
        if (info.titles[i].durationUs > info.titles[info.mainTitle].durationUs)
            info.mainTitle = i;
    char first[32];
    // TitleSetParts needs a VOB name only to learn the set, so part 1 serves. The result covers
    // the whole set, including other titles stored in it.
    std::snprintf(first, sizeof(first), "VTS_%02d_1.VOB", info.titles[info.mainTitle].titleSet);
    info.vobFiles = TitleSetParts(ioPath(info.videoTsFolder.native() / first));
    return true;
}

// Separates a path that is missing, cannot be queried or will not open from a disc whose tables
// are unreadable. It compares the message text, so ReadDvd has to report a failed open with
// exactly this constant.
bool IsDvdPathFault(const ioPath& path, const std::string& error)
{
    std::error_code ec;
    const fs::file_type type = fs::status(path.native(), ec).type();
    return ec || type == fs::file_type::not_found || error == DVD_FOLDER_NOT_OPENED;
}

} // namespace Media
} // namespace Brenic
