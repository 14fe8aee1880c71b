#pragma once
// The Workbook stream of an OLE2 compound file (the container of an .xls), read from a file
// descriptor: a stream that lies in consecutive sectors, as writers store a workbook, is read
// where it lies in the file mapped into memory, any other is read into memory of its own. The
// file is outside input: every sector number, chain and size is checked against the file, a chain
// or directory tree that loops fails as damaged, and nothing is allocated beyond a few times the
// file's own size.

#include "app/xlsreader/MallocArray.h"

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace xlsreader {

// What the file open at fd is, asked of the descriptor alone (fstat itself: the C library's asks
// through newfstatat, which takes a path, and the reader's seal refuses every call that does).
inline bool LookAt(int fd, struct stat& status)
{
    return ::syscall(SYS_fstat, fd, &status) == 0;
}

class CompoundFile {
public:
    enum class Status { Ok, NotCompound, Damaged, NoWorkbook, NoMemory, Unreadable };

    CompoundFile() = default;
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // Reads the file open at fd (from its start) and keeps its Workbook stream (or, where it has
    // none, the Book stream of Excel 5 and 95).
    Status readWorkbookStream(int fd);
    // Why the last read failed, in a few words.
    const char* reason() const { return m_reason; }

    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    Status fail(Status status, const char* reason)
    {
        m_reason = reason;
        return status;
    }
    bool readAt(std::uint64_t offset, unsigned char* into, std::size_t size);
    // Reads sector into a buffer of one sector.
    bool readSector(std::uint32_t sector, unsigned char* into);
    Status readFat(const unsigned char* header, std::uint32_t fatSectors);
    // The chain of sectors from start, in order; fails on a loop, a sector past the file or an
    // entry that is no sector.
    Status chainOf(std::uint32_t start, MallocArray<std::uint32_t>& chain);
    // The first bytes of the stream whose chain starts at start into out (its size is set).
    Status readChain(std::uint32_t start, std::uint64_t bytes, MallocArray<unsigned char>& out);
    // The workbook's stream of that many bytes from start: where it lies in the mapped file when
    // its sectors are consecutive, else read into m_stream.
    Status readWorkbookChain(std::uint32_t start, std::uint64_t bytes);
    Status readMiniStream(const unsigned char* header, const unsigned char* root, std::uint32_t start, std::uint64_t bytes);

    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    unsigned m_sectorShift = 9;
    std::size_t m_sectorSize = 512;
    std::uint32_t m_fileSectors = 0;  // whole sectors the file holds
    bool m_version3 = true;
    MallocArray<std::uint32_t> m_fat;
    MallocArray<unsigned char> m_stream;
    void* m_mapping = nullptr;  // the whole file, when the stream is read where it lies
    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    const char* m_reason = "";
};

}  // namespace xlsreader
