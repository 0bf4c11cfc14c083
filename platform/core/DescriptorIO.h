// Whole reads and writes on a file descriptor (pipes, files), restarted after signals; a helper's
// reply channel kept apart from its standard output.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Brenic {
namespace Core {

namespace Detail {
// Calls step(done) until size bytes are done, again after a signal; step returns what read(2) or
// write(2) returned for the bytes from done on. False when a call fails or moves nothing.
template <class Step>
bool Whole(size_t size, Step step)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}
} // namespace Detail

// Closes the descriptor if it is open and marks it closed.
inline void CloseDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Writes all of data; false when the descriptor refuses (the reader is gone, the disk is full).
inline bool WriteAll(int fd, const std::string& data)
{
    return Detail::Whole(data.size(), [&](size_t done) { return ::write(fd, data.data() + done, data.size() - done); });
}

// Reads exactly size bytes into buffer; false at the end of the input or on an error before that.
inline bool ReadExactly(int fd, std::string& buffer, size_t size)
{
    buffer.resize(size);
    return Detail::Whole(size, [&](size_t done) { return ::read(fd, &buffer[done], size - done); });
}

// For a helper process whose standard output carries its replies: gives the replies a descriptor
// of their own and points the standard output at the standard error, so that whatever a library
// prints there (libdvdread's notices, a stray printf) reaches the log instead of landing inside a
// reply. Called first thing, before anything could print. The reply descriptor, or -1 (then
// nothing was changed).
inline int TakeStandardOutputForReplies()
{
    const int replies = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (replies < 0)
        return -1;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(replies);
        return -1;
    }
    return replies;
}

} // namespace Core
} // namespace Brenic
