/*
 * Gathers fixed-size values and length-prefixed texts in one block and passes it to write() when
 * the block is full or flush() is called. The appending methods share that block, so bytes leave
 * in the order of the calls. The destructor frees the block without writing it, so flush() has to
 * follow the last record.
 */
#pragma once
// Writes the records of platform/XlsRecordStream.h to a file descriptor through a buffer of its
// own. A parent that stopped listening ends the process.

#include "platform/XlsRecordStream.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace xlsreader {

class RecordWriter {
public:
    explicit RecordWriter(int fd) : m_fd(fd), m_buffer(static_cast<char*>(std::malloc(kChunk)))
    {
        // Checked once here, so the other methods use m_buffer without a test.
        if (!m_buffer)
            _exit(4);
    }
    ~RecordWriter() { std::free(m_buffer); }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    void append(const void* data, std::size_t size)
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            if (m_size == kChunk)
                flush();
            const std::size_t part = size < kChunk - m_size ? size : kChunk - m_size;
            std::memcpy(m_buffer + m_size, bytes, part);
            m_size += part;
            bytes += part;
            size -= part;
        }
    }
    // Copies the value's bytes in the machine's own order, with no type or size before them: the
    // reading side has to expect the same T.
    template <typename T>
    void put(T value)
    {
        // A value is not split between two blocks: with 3 bytes free, a 4-byte value flushes first
        // and then starts at 0.
        if (kChunk - m_size < sizeof value)
            flush();
        std::memcpy(m_buffer + m_size, &value, sizeof value);
        m_size += sizeof value;
    }
    void putText(const char* text, std::size_t length)
    {
        // The length goes first, so "hi" becomes four bytes holding 2 and then two bytes of text.
        put(std::uint32_t(length));
        append(text, length);
    }
    void fail(platform::xlsrecords::FailureKind kind, const char* message)
    {
        put(platform::xlsrecords::kFailure);
        put(kind);
        putText(message, std::strlen(message));
        // Sent at once, so the message is out even if the process ends right after.
        flush();
    }
    void flush()
    {
        const char* data = m_buffer;
        std::size_t left = m_size;
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, left);
            // A signal came before anything was written, so the same bytes are tried again.
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                _exit(3);  // the parent stopped listening
            // write() may take fewer bytes than asked; the rest goes out in the next round.
            data += written;
            left -= std::size_t(written);
        }
        m_size = 0;
    }

private:
    static constexpr std::size_t kChunk = 256 * 1024;
    int m_fd;
    char* m_buffer;
    std::size_t m_size = 0;
};

}  // namespace xlsreader
