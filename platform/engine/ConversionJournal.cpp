/*
 * Keeps an append-only log of paths, one line per event, and replays the logs of ended processes
 * to delete what they left. The constructor sweeps the folder, then creates, locks and renames its
 * own log; Record and Forget add lines through Append, under a mutex. A sweep that gets a log's
 * lock takes its owner as ended, works out which paths were not struck out, and hands them to
 * RemoveLeftover, which checks owner, file type and name before deleting. The lock goes with the
 * open descriptor, so the kernel drops it when the process dies.
 */
#include "engine/ConversionJournal.h"

#include "core/DescriptorIO.h"

#include <glog/logging.h>

#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Brenic {

namespace fs = std::filesystem;

// The runner builds folder names from this and the sweep demands it: after a change, folders
// recorded under the old prefix are left in place.
const char* const ConversionJournal::JOB_FOLDER_PREFIX = "reelsmith-job-";

namespace {

const char* const kSuffix = ".journal";
// A journal is made under this name and renamed once locked, so that a sweep never takes the
// journal of a process that has not locked it yet.
const char* const kNewSuffix = ".journal-new";
// These words are the file format: a later run skips lines whose word it does not know.
const char* const kOutput = "output";
const char* const kFolder = "folder";
const char* const kGone = "gone";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Bytes outside a safe set as %XX: a name may hold spaces and line breaks.
std::string Encode(const std::string& bytes)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would break both isalnum and the index c >> 4. '%' itself
    // is escaped too, so decoding is unambiguous; a space (0x20) becomes "%20".
    for (unsigned char c : bytes) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// False on a cut or malformed escape; bytes then holds only the part decoded so far.
bool Decode(const std::string& text, std::string& bytes)
{
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must exist: "%4" fails (0 + 2 >= 2), while "%41" passes and gives 4 * 16 + 1
        // = 65, 'A'.
        if (i + 2 >= text.size())
            return false;
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        bytes += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string ReadAll(int fd)
{
    std::string data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buffer, size_t(n));
    }
    return data;
}

// Removes one recorded path if it is still what was recorded there.
void RemoveLeftover(const std::string& kind, const fs::path& path)
{
    struct stat st;
    // lstat looks at a link itself, so a symbolic link now at the path is neither a regular file
    // nor a folder and ends in the last branch, untouched.
    if (::lstat(path.c_str(), &st) != 0)
        return;  // gone already
    const std::string name = path.filename().string();
    if (st.st_uid != ::getuid()) {
        LOG(WARNING) << "Leaving " << path << ": it belongs to another user";
        return;
    }
    std::error_code ec;
    if (kind == kOutput && S_ISREG(st.st_mode) && ConversionJournal::IsTemporaryOutputName(name)) {
        if (::unlink(path.c_str()) == 0)
            LOG(INFO) << "Removed the unfinished output " << path << " of an earlier run";
        else
            LOG(WARNING) << "Cannot remove the unfinished output " << path << ": " << std::strerror(errno);
    } else if (kind == kFolder && S_ISDIR(st.st_mode) && ConversionJournal::IsJobFolderName(name)) {
        fs::remove_all(path, ec);  // does not follow links inside
        if (ec)
            LOG(WARNING) << "Cannot remove the job folder " << path << ": " << ec.message();
        else
            LOG(INFO) << "Removed the job folder " << path << " of an earlier run";
    } else {
        LOG(WARNING) << "Leaving " << path << ": it is no longer what the journal recorded";
    }
}

// Removes what one unlocked journal names; false when the journal belongs to a live process.
bool SweepJournal(const fs::path& journal)
{
    const int fd = ::open(journal.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Without LOCK_NB this would wait until the running owner exits.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;  // its process still runs
    }
    // Recorded and not struck out, in the order recorded.
    std::map<std::string, std::string> live;
    // The map sorts by path, so the sequence is kept here. A path struck out and recorded again is
    // listed twice; once the first pass has removed it, the second finds nothing.
    std::vector<std::string> order;
    const std::string text = ReadAll(fd);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;  // a line cut short by the kill: nothing was created after it
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // The first space ends the kind, since an encoded path contains none.
        const size_t space = line.find(' ');
        std::string path;
        if (space == std::string::npos || !Decode(line.substr(space + 1), path) || path.empty())
            continue;
        const std::string kind = line.substr(0, space);
        if (kind == kGone) {
            live.erase(path);
        } else if (kind == kOutput || kind == kFolder) {
            if (!live.count(path))
                order.push_back(path);
            live[path] = kind;
        }
    }
    for (const auto& path : order) {
        auto it = live.find(path);
        if (it != live.end())
            RemoveLeftover(it->second, fs::path(path));
    }
    ::unlink(journal.c_str());
    ::close(fd);
    return true;
}

} // namespace

namespace {

// A run's random tag: an unsigned number of that many bits in base 36, as the runner writes it.
bool IsTag(const std::string& text, size_t bits)
{
    // The largest 32-bit value needs 7 digits in base 36 (36^6 is about 2.18 billion, below 4.29
    // billion), the largest 64-bit value 13.
    const size_t longest = bits == 32 ? 7 : 13;
    return !text.empty() && text.size() <= longest && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
           });
}

} // namespace

bool ConversionJournal::IsTemporaryOutputName(const std::string& fileName)
{
    // ".<tag>.part" where the name would not fit, else ".<name>.part-<tag><extension>": the
    // extension is the final name's last one (a dot and no other), or none.
    if (fileName.size() < 2 || fileName[0] != '.')
        return false;
    // The leading dot and ".part" take 6 characters, so a longer name has at least one for the
    // tag: ".k3.part" has 8 and yields "k3".
    if (fileName.size() > 6 && EndsWith(fileName, ".part") && IsTag(fileName.substr(1, fileName.size() - 6), 32))
        return true;
    const std::string marker = ".part-";
    // The stem may contain the marker too, so a bad tag moves on to the next match: in
    // ".a.part-B.part-7c.mkv" the tag "B" is refused and "7c" accepted. Starting at 1 skips the
    // leading dot and still finds the marker after an empty stem, as in "..part-7c".
    for (size_t at = fileName.find(marker, 1); at != std::string::npos; at = fileName.find(marker, at + 1)) {
        const size_t tagStart = at + marker.size();
        const size_t tagEnd = fileName.find('.', tagStart);
        const std::string tag = fileName.substr(tagStart, tagEnd == std::string::npos ? std::string::npos : tagEnd - tagStart);
        if (!IsTag(tag, 32))
            continue;
        if (tagEnd == std::string::npos)
            return true;
        const std::string extension = fileName.substr(tagEnd);
        if (extension.size() > 1 && extension.find('.', 1) == std::string::npos)
            return true;
    }
    return false;
}

bool ConversionJournal::IsJobFolderName(const std::string& fileName)
{
    const size_t prefix = std::strlen(JOB_FOLDER_PREFIX);
    // The bare prefix is refused, because IsTag rejects an empty tag. 64 matches the generate64
    // tag of the runner's folders.
    return fileName.compare(0, prefix, JOB_FOLDER_PREFIX) == 0 && IsTag(fileName.substr(std::min(prefix, fileName.size())), 64);
}

void ConversionJournal::RemoveLeftovers(const ioPath& folder)
{
    std::error_code ec;
    // Paths are collected first, because sweeping unlinks entries of the folder being listed.
    std::vector<fs::path> journals;
    for (fs::directory_iterator it(folder.native(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EndsWith(name, kSuffix) || EndsWith(name, kNewSuffix))
            journals.push_back(it->path());
    }
    for (const auto& journal : journals)
        SweepJournal(journal);
}

ConversionJournal::ConversionJournal(const ioPath& folder)
{
    std::error_code ec;
    fs::create_directories(folder.native(), ec);
    ::chmod(folder.native().c_str(), 0700);
    // Done before this object's own file exists, so the scan cannot meet it.
    RemoveLeftovers(folder);

    // Process ids are reused, so the random part keeps the name apart from a journal left under
    // the same id.
    const std::string base = std::to_string(::getpid()) + "-" +
                             QString::number(QRandomGenerator::global()->generate64(), 36).toStdString();
    const fs::path made = folder.native() / (base + kNewSuffix);
    const fs::path named = folder.native() / (base + kSuffix);
    const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    // The order matters: the file gets its lasting name only once it is locked. On failure m_fd
    // stays -1, which turns Append into a no-op.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(made.c_str(), named.c_str()) != 0) {
        LOG(WARNING) << "Cannot keep a conversion journal in " << folder.utf8string() << ": " << std::strerror(errno)
                     << "; what a crash leaves will not be cleaned up";
        if (fd >= 0) {
            ::unlink(made.c_str());
            ::close(fd);
        }
        return;
    }
    // Kept open for the object's lifetime, since closing it would release the lock. O_CLOEXEC
    // keeps a started worker program from inheriting the descriptor and holding the lock after
    // this process ends.
    m_fd = fd;
    m_file = ioPath(named);
}

ConversionJournal::~ConversionJournal()
{
    // The name is unlinked before the descriptor is closed, so the journal is never visible by
    // name without its lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0)
        return;
    ::unlink(m_file.native().c_str());
    ::close(m_fd);
    m_fd = -1;
}

void ConversionJournal::Append(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0)
        return;
    // One write per line: a kill leaves whole lines, or a last one without its line break.
    if (!Core::WriteAll(m_fd, line))
        LOG(WARNING) << "Cannot write the conversion journal " << m_file.utf8string() << ": " << std::strerror(errno);
}

void ConversionJournal::Record(Kind kind, const ioPath& path)
{
    // A later run may have another working directory, so the path is stored absolute. "/tmp/a b"
    // as an output gives the line "output /tmp/a%20b".
    const fs::path absolute = fs::absolute(path.native());
    Append(std::string(kind == Kind::TemporaryOutput ? kOutput : kFolder) + " " + Encode(absolute.string()) + "\n");
}

void ConversionJournal::Forget(const ioPath& path)
{
    // Nothing is edited in place: the added line cancels the earlier one on replay. Paths are
    // matched as text, and fs::absolute resolves no links, so the path must be spelled as it was
    // for Record.
    const fs::path absolute = fs::absolute(path.native());
    Append(std::string(kGone) + " " + Encode(absolute.string()) + "\n");
}

} // namespace Brenic
