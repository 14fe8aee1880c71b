#pragma once
// What a finished job freed, given back to the system. glibc gives each thread that allocates a
// heap of its own, and once a large block was freed it keeps up to twice that block's size of
// free space at a heap's top, up to 64 MB a heap; malloc_trim gives back the free pages inside
// every heap but never a thread heap's top. After a job that went through many pictures of
// several MB on worker threads, those heaps held over a hundred MB the program no longer used,
// and the resident size stayed there.

namespace platform {

// At start, before any thread: every thread allocates from the one main heap, whose free top and
// inner free pages ReturnFreedMemory gives back. The program's threads are few (a job's worker
// and the checkers of a PDF export), and the export's speed is the same with one heap.
void ShareOneHeapAcrossThreads();

// Gives every whole free page of the C library's heaps back to the system (their blocks stay
// usable). Called where a job has ended and what it used was freed. Any thread; takes a walk
// over the heaps, a few milliseconds. True when some memory was given back.
bool ReturnFreedMemory();

}  // namespace platform
