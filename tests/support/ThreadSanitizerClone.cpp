// Built into the test executables of the ThreadSanitizer build only.
//
// QProcess starts its children with clone(CLONE_VM | CLONE_VFORK): until it execs, the child runs
// on the parent's memory. ThreadSanitizer's clone interceptor treats every clone as a fork and,
// in the child of a process with several threads, sets the calling thread to ignore all further
// memory accesses and synchronisation, as after a fork it cannot follow. With shared memory that
// setting lands on the parent's thread, which then loses every later lock and hand-over, and the
// rest of the run fills with false reports (and tests fail on what the sanitizer no longer
// sees). This definition comes before the sanitizer's in the symbol lookup and passes clone on to
// the C library, as in a build without the sanitizer.
#include <dlfcn.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdlib>

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

CloneFunction LibcClone()
{
    static const CloneFunction clone = [] {
        void* libc = dlopen("libc.so.6", RTLD_NOLOAD | RTLD_LAZY);
        void* found = libc ? dlsym(libc, "clone") : nullptr;
        if (!found)
            std::abort();
        return reinterpret_cast<CloneFunction>(found);
    }();
    return clone;
}

}  // namespace

extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...)
{
    va_list more;
    va_start(more, argument);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);
    return LibcClone()(function, stack, flags, argument, parentTid, tls, childTid);
}
