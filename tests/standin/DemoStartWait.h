#pragma once
// How long a test waits for the stand-in executable to build its demo set and print its port.
// The wait ends as soon as the port is printed; the bound only matters on a loaded machine, where
// a sanitizer build takes minutes and ThreadSanitizer's runs several times slower again.

namespace standintest {

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr int kDemoSetMs = 300000;
#else
inline constexpr int kDemoSetMs = 120000;
#endif

}  // namespace standintest
