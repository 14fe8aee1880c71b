#pragma once
// What a helper process says of its own start (app/HelperProcessStart.h), for the program that
// started it (platform::HelperProcess): the exit statuses of a helper that could not begin, and
// the first word of the lines it writes to its errors about its seal (what the running kernel
// lacks, a system call it was refused), which the program logs once each. Kept to the C library
// (the .xls reader uses no C++ runtime).

namespace helperstart {

// Exit statuses of a helper that could not begin; the program fails the work it asked for.
constexpr int kBadArguments = 2;
constexpr int kOrphaned = 5;
// It could not hold itself to its limits, or the kernel refused its file-system sandbox.
constexpr int kNoLimit = 6;
// The kernel offers no filter of system calls (seccomp): a helper never works unsealed.
constexpr int kNoCallFilter = 12;

// A line of a helper's errors that begins so tells of its seal.
constexpr char kSealNotice[] = "seal: ";

}  // namespace helperstart
