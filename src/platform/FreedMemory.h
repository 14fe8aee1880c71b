#pragma once
// What a finished job freed, given back to the system, through the C library's documented
// controls only (mallopt(3) M_ARENA_MAX, malloc_trim(3)). By default glibc may give each thread
// its own arena; after jobs that went through many pictures of several MB on worker threads,
// the program's resident size stayed over a hundred MB above what it held in use (measured
// with heaptrack and bench_job_memory). With one arena and a trim at each job's end it falls
// back to within a few MB.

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
