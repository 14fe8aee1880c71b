// The .xls reader process: reads the first sheet of one workbook (the OLE2 compound file and the
// BIFF8 records in it, with readers of our own under xlsreader/) and writes it to standard output
// as the records of platform/XlsRecordStream.h. The workbook is hostile input: a fault that gets
// past its checks ends this process and fails the read, never the program.
// usage: talvorium-xls-reader <most non-empty cells> <most bytes of address space>
//        <CPU seconds> <the program's process id>
// An address space or CPU time of 0 sets no limit. The workbook comes open, as a descriptor with
// the first byte on its standard input (HelperDescriptors.h): it opens no path and reads no file
// but that one, and its seal lets it open none.
//
// It is started for every .xls the program reads, so it is kept to the C library: no C++ runtime
// to load (nothing of libstdc++ is used: no operator new, no exceptions, no RTTI).

#include "app/HelperDescriptors.h"
#include "app/HelperProcessStart.h"
#include "app/xlsreader/BiffWorkbook.h"
#include "app/xlsreader/CompoundFile.h"
#include "app/xlsreader/RecordWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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

// The workbook handed over: with the first byte on the program's socket, or standard input itself
// where that is the file (a bench's run); -1 when none came.
int HandedWorkbook()
{
    struct stat input {};
    if (xlsreader::LookAt(STDIN_FILENO, input) && S_ISREG(input.st_mode))
        return ::dup(STDIN_FILENO);
    char first = 0;
    int fds[helperio::kMostDescriptors] = {};
    int received = 0;
    if (!helperio::ReadWithDescriptors(STDIN_FILENO, &first, 1, fds, received) || received < 1) {
        while (received > 0)
            ::close(fds[--received]);
        return -1;
    }
    while (received > 1)
        ::close(fds[--received]);
    return fds[0];
}

void ReadFirstSheet(xlsreader::RecordWriter& out, long long maxCells)
{
    const int fd = HandedWorkbook();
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

}  // namespace

int main(int argc, char** argv)
{
    long long maxCells = 0;
    long long addressSpace = 0;
    long long parent = 0;
    long long cpuSeconds = 0;
    if (argc != 5 || !helperstart::ParseCount(argv[1], maxCells) || !helperstart::ParseCount(argv[2], addressSpace)
        || !helperstart::ParseCount(argv[3], cpuSeconds) || !helperstart::ParseCount(argv[4], parent))
        return helperstart::kBadArguments;
    // The C library's allocator reads the kernel's huge-page setting at its first allocation
    // (a file the seal would refuse to open): made before it.
    void* volatile first = std::malloc(1);
    std::free(first);
    // It reads no file but the one it is handed.
    const char* const nothing[] = {nullptr};
    if (const int failed = helperstart::Begin(parent, addressSpace, cpuSeconds, nothing, helperstart::Work::ReadsHandedFile))
        return failed;
    xlsreader::RecordWriter out(STDOUT_FILENO);
    ReadFirstSheet(out, maxCells);
    return 0;
}
