#pragma once
// What a finished job freed, given back to the system. The C library keeps freed blocks in its
// heaps (one per thread that allocated) for reuse, and once a large block was freed it raises
// the size from which it maps blocks apart and the size of free space it keeps at a heap's top,
// up to 32 and 64 MB: after a job that went through many pictures of several MB on worker
// threads, the heaps then hold a hundred MB and more that the program no longer uses, and the
// resident size stays there.

namespace platform {

// At start, before any thread: blocks of 1 MB and more (pictures, documents, upload bodies) are
// mapped apart and unmapped when freed, and a heap keeps at most the C library's default 128 KB
// of free space at its top, instead of both sizes growing with the largest block freed so far.
void KeepLargeBlocksOutOfHeaps();

// Gives every whole free page of the C library's heaps back to the system (their blocks stay
// usable). Called where a job has ended and what it used was freed. Any thread; takes a walk
// over the heaps, a few milliseconds. True when some memory was given back.
bool ReturnFreedMemory();

}  // namespace platform
