// The .xls reader process: reads the first sheet of one workbook (the OLE2 compound file and the
// BIFF8 records in it, with readers of our own under xlsreader/) and writes it to standard output
// as the records of platform/XlsRecordStream.h. The workbook is hostile input: a fault that gets
// past its checks ends this process and fails the read, never the program.
// usage: talvorium-xls-reader <workbook> <most non-empty cells> <most bytes of address space>
//        <the program's process id>
// An address space of 0 sets no limit.
//
// It is started for every .xls the program reads, so it is kept to the C library: no C++ runtime
// to load (nothing of libstdc++ is used: no operator new, no exceptions, no RTTI).

#include "app/xlsreader/BiffWorkbook.h"
#include "app/xlsreader/CompoundFile.h"
#include "app/xlsreader/RecordWriter.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

// A sanitizer reserves terabytes of address space for its own bookkeeping when the process
// starts, so no limit that leaves room for a workbook can be set under one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVORIUM_XLS_READER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TALVORIUM_XLS_READER_SANITIZED 1
#endif
#endif

namespace {
using platform::xlsrecords::FailureKind;
namespace records = platform::xlsrecords;

FailureKind KindOf(xlsreader::CompoundFile::Status status)
{
    using Status = xlsreader::CompoundFile::Status;
    switch (status) {
    case Status::NotCompound: return records::kNotAWorkbook;
    // An encrypted workbook of a later kind, or another Office file.
    case Status::NoWorkbook: return records::kUnsupported;
    case Status::NoMemory: return records::kTooLarge;
    default: return records::kDamaged;
    }
}

void ReadFirstSheet(xlsreader::RecordWriter& out, const char* path, long long maxCells)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out.fail(records::kDamaged, "not a readable .xls workbook: the file cannot be opened");
    xlsreader::CompoundFile file;
    const xlsreader::CompoundFile::Status status = file.readWorkbookStream(fd);
    ::close(fd);
    if (status != xlsreader::CompoundFile::Status::Ok) {
        char message[160];
        std::snprintf(message, sizeof message, "not a readable .xls workbook: %s", file.reason());
        return out.fail(KindOf(status), message);
    }
    xlsreader::BiffWorkbook(file.data(), file.size()).sendFirstSheet(out, maxCells);
}

bool ParseCount(const char* text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    long long maxCells = 0;
    long long addressSpace = 0;
    long long parent = 0;
    if (argc != 5 || !ParseCount(argv[2], maxCells) || !ParseCount(argv[3], addressSpace) || !ParseCount(argv[4], parent))
        return 2;
    // Ends with the program, however that ends. Had it already ended before the signal was asked
    // for, this process belongs to another parent by now and nobody reads what it would send.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != pid_t(parent))
        return 5;
#ifndef TALVORIUM_XLS_READER_SANITIZED
    if (addressSpace > 0) {
        const rlimit limit{rlim_t(addressSpace), rlim_t(addressSpace)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return 6;
    }
#endif
    xlsreader::RecordWriter out(STDOUT_FILENO);
    ReadFirstSheet(out, argv[1], maxCells);
    return 0;
}
