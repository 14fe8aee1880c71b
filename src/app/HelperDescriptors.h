#pragma once
// The descriptors the program hands a helper with a request (platform::HelperProcess::Write):
// they ride on the first byte of the request's message, and the helper takes them as it reads
// that byte. A helper needs no path of the user's: it reads the document the program opened.
// Kept to the C library (the .xls reader uses no C++ runtime).

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace helperio {

// The most descriptors one request brings.
constexpr int kMostDescriptors = 2;

// Reads exactly size bytes from channel, taking the descriptors that came with the first of them
// into fds (their count into received; close-on-exec). False at the end of the input or on an
// error, with what was received closed.
inline bool ReadWithDescriptors(int channel, char* out, size_t size, int* fds, int& received)
{
    received = 0;
    size_t read = 0;
    while (read < size) {
        iovec part{out + read, size - read};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); got > 0 && header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                continue;
            const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
                if (received < kMostDescriptors)
                    fds[received++] = fd;
                else
                    ::close(fd);
            }
        }
        if (got <= 0) {
            while (received > 0)
                ::close(fds[--received]);
            return false;
        }
        read += size_t(got);
    }
    return true;
}

}  // namespace helperio
