#pragma once
// Memory that runs out at a chosen moment, for tests of what code does then: while armed, the
// C++ allocation (operator new) of the threads chosen fails with std::bad_alloc, as it would on a
// machine out of memory. Only test programs that use these functions link the replacement of
// operator new (tests/support/RefusedAllocations.cpp); it allocates as ever while nothing is armed.

namespace testsupport {

// The next allocation of the calling thread fails, once.
void RefuseNextAllocationOnThisThread();

// While it lives, every allocation made inside a catch handler (an exception being handled) on a
// thread other than the one that made this object fails: a handler that allocates throws again.
class RefusedInCatchHandlers {
public:
    RefusedInCatchHandlers();
    ~RefusedInCatchHandlers();
    RefusedInCatchHandlers(const RefusedInCatchHandlers&) = delete;
    RefusedInCatchHandlers& operator=(const RefusedInCatchHandlers&) = delete;

    // How many allocations were refused so far.
    static int Refused();
};

}  // namespace testsupport
