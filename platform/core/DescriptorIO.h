// Whole reads and writes on a file descriptor (pipes, files), restarted after signals.
#pragma once

#include <cerrno>
#include <string>
#include <unistd.h>

namespace Brenic {
namespace Core {

// Writes all of data; false when the descriptor refuses (the reader is gone, the disk is full).
inline bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Reads exactly size bytes into buffer; false at the end of the input or on an error before that.
inline bool ReadExactly(int fd, std::string& buffer, size_t size)
{
    buffer.resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, &buffer[done], size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace Core
} // namespace Brenic
