#pragma once
// What a helper's seal (HelperProcessStart.h) says of itself on the helper's errors: what the
// running kernel lacks, a system call it refused. The program logs each line once
// (platform::HelperProcess). Safe in a signal handler; kept to the C library.

#include "platform/HelperStartStatus.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

// A sanitizer reserves terabytes of address space for its own bookkeeping when the process
// starts, so no limit that leaves room for the work can be set under one; it reads its /proc
// entries and stops the process at its end from a process of its own: a sanitizer's helper runs
// unsealed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVORIUM_HELPER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TALVORIUM_HELPER_SANITIZED 1
#endif
#endif

namespace helperstart::detail {

// Writes a line about the seal to this process's errors, which the program logs once
// (platform::HelperProcess). Safe in a signal handler.
inline void TellOfSeal(const char* const* parts, int count)
{
    char line[256];
    size_t length = 0;
    for (const char* part = kSealNotice; *part; ++part)
        line[length++] = *part;
    for (int i = 0; i < count; ++i) {
        for (const char* part = parts[i]; *part && length < sizeof line - 1; ++part)
            line[length++] = *part;
    }
    line[length++] = '\n';
    while (::write(STDERR_FILENO, line, length) < 0 && errno == EINTR) {
    }
}

inline void TellOfSeal(const char* text)
{
    TellOfSeal(&text, 1);
}

// A number as decimal digits, into a buffer of at least 24 characters; safe in a signal handler.
inline const char* Decimal(unsigned long long value, char* buffer)
{
    char* end = buffer + 23;
    *end = '\0';
    do {
        *--end = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

}  // namespace helperstart::detail
