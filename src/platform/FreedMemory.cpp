/*
 * Caps glibc's arenas at one and trims its heaps; with other C libraries nothing happens and the
 * trim reports false.
 */
#include "platform/FreedMemory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void ShareOneHeapAcrossThreads()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

bool ReturnFreedMemory()
{
#if defined(__GLIBC__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

}  // namespace platform
