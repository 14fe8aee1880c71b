#pragma once
// TALVORIUM_SANITIZED is defined in a build with a sanitizer (address or thread), whose shadow
// memory takes terabytes of address space: tests of what happens under an address-space limit
// leave the limit out, or skip, there.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVORIUM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALVORIUM_SANITIZED 1
#endif
#endif
