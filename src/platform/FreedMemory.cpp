#include "platform/FreedMemory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {
constexpr int kMappedApartBytes = 1024 * 1024;
}

void KeepLargeBlocksOutOfHeaps()
{
#if defined(__GLIBC__)
    // A fixed mapping size also stops glibc from raising the top's trim size (mallopt(3)), which
    // stays at its default.
    mallopt(M_MMAP_THRESHOLD, kMappedApartBytes);
#endif
}

bool ReturnFreedMemory()
{
#if defined(__GLIBC__)
    // glibc gives back the free pages inside every heap, not only those at the main heap's top.
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

}  // namespace platform
