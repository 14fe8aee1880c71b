#pragma once
// Whole reads and writes on a helper's channel to the program (a socket as its standard input and
// output), and on its other descriptors: a write to a channel the program closed fails instead of
// ending the helper with SIGPIPE.

#include <QtGlobal>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace helperio {

// Reads exactly size bytes; false at the end of the input or on an error.
inline bool ReadAll(int fd, char* out, qint64 size)
{
    qint64 read = 0;
    while (read < size) {
        const ssize_t got = ::read(fd, out + read, size_t(size - read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        read += got;
    }
    return true;
}

// Writes all of bytes; false when the other end went or on an error. A descriptor that is no
// socket (a pipe) is written plainly.
inline bool WriteAll(int fd, const char* bytes, qint64 size)
{
    qint64 written = 0;
    bool socket = true;
    while (written < size) {
        const ssize_t put = socket ? ::send(fd, bytes + written, size_t(size - written), MSG_NOSIGNAL)
                                   : ::write(fd, bytes + written, size_t(size - written));
        if (put < 0 && errno == ENOTSOCK && socket) {
            socket = false;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += put;
    }
    return true;
}

}  // namespace helperio
