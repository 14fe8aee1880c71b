// The .xls reader process: reads the first sheet of one workbook with freexl and writes it to
// standard output as the records of platform/XlsRecordStream.h. freexl has faults of its own on
// hostile files; run apart, they end this process and fail the read, never the program.
// usage: talvorium-xls-reader <workbook> <most non-empty cells>
//
// It is started for every .xls the program reads, so it is kept to the C library and freexl: no
// C++ runtime to load (nothing of libstdc++ is used), no exceptions.

#include "platform/XlsRecordStream.h"

#include <freexl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using namespace platform;

// freexl_open builds the whole workbook in memory: a cell table and every shared string, in
// small allocations, about two and a half times the file in all. Touched page by page, that is a
// page fault per fresh 4 KB page, and on a virtual machine each one costs as much as the parsing
// around it. So the heap is grown once to about what the file will need, in huge pages where the
// system gives them (MADV_HUGEPAGE: transparent huge pages set to "always" or "madvise"), mapped in
// one call (MADV_POPULATE_WRITE), and kept (never trimmed) for freexl to allocate from. Where the
// kernel or the allocator does none of this (an older kernel, a sanitizer's allocator) the
// pages fault in as they are used, as without it.
void PrepareHeap(const char* path)
{
    struct stat file;
    if (::stat(path, &file) != 0 || file.st_size <= 0)
        return;
    // Blocks up to the largest mmap threshold come from the heap; none is ever given back.
    constexpr long long kBlock = 16LL << 20;
    constexpr long long kMost = 256LL << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const long long wanted = file.st_size < kMost / 3 ? file.st_size * 3 + (1 << 20) : kMost;
    char* const before = static_cast<char*>(::sbrk(0));
    // volatile: a block only ever freed is one the compiler may leave unallocated.
    void* volatile blocks[kMost / kBlock + 1];
    int count = 0;
    for (long long left = wanted; left > 0; left -= kBlock)
        blocks[count++] = std::malloc(std::size_t(left < kBlock ? left : kBlock));
    char* const after = static_cast<char*>(::sbrk(0));
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    char* const start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(before) + page - 1) & ~(page - 1));
    if (before != reinterpret_cast<char*>(-1) && after > start) {
        ::madvise(start, std::size_t(after - start), MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        ::madvise(start, std::size_t(after - start), MADV_POPULATE_WRITE);
#endif
    }
    for (int i = 0; i < count; ++i)
        std::free(blocks[i]);
}

// freexl reads the workbook through stdio, one 512-byte sector at a time with an fseek before
// each, and glibc's fseek asks the kernel where the file stands every time: a system call per
// sector, thousands for a workbook of a few megabytes and the larger part of freexl_open. So the
// workbook is mapped into memory and freexl's fopen (below: freexl's calls reach it before the C
// library's) hands it a stream over the mapping that answers as the file would: a read past the
// end gives nothing, a seek to any offset from 0 on succeeds. Anything else opened, or the
// workbook opened a second time while the first stream is open, goes to the C library.
struct Workbook {
    const char* path = nullptr;
    const char* data = nullptr;
    off64_t size = 0;
    off64_t position = 0;
    bool open = false;
    // A sector's worth: freexl's fread of a whole sector then copies straight from the mapping.
    char buffer[512];
};
Workbook g_workbook;

ssize_t ReadWorkbook(void* cookie, char* buffer, std::size_t size)
{
    auto* book = static_cast<Workbook*>(cookie);
    if (book->position >= book->size)
        return 0;
    const std::size_t left = std::size_t(book->size - book->position);
    const std::size_t part = size < left ? size : left;
    std::memcpy(buffer, book->data + book->position, part);
    book->position += off64_t(part);
    return ssize_t(part);
}

int SeekWorkbook(void* cookie, off64_t* offset, int whence)
{
    auto* book = static_cast<Workbook*>(cookie);
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? book->position : whence == SEEK_END ? book->size : -1;
    if (base < 0 || (*offset > 0 && base > INT64_MAX - *offset) || base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    book->position = base + *offset;
    *offset = book->position;
    return 0;
}

int CloseWorkbook(void* cookie)
{
    static_cast<Workbook*>(cookie)->open = false;  // the mapping lasts as long as the process
    return 0;
}

// Maps the workbook at path when it is a regular file; freexl then reads it from memory.
void MapWorkbook(const char* path)
{
    // Without waiting: a FIFO is left to freexl's own open, which waits for it as before.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat file;
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_size > 0) {
        void* data = ::mmap(nullptr, std::size_t(file.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (data != MAP_FAILED) {
            g_workbook.path = path;
            g_workbook.data = static_cast<const char*>(data);
            g_workbook.size = file.st_size;
        }
    }
    ::close(fd);
}

class RecordWriter {
public:
    explicit RecordWriter(int fd) : m_fd(fd), m_buffer(static_cast<char*>(std::malloc(kChunk)))
    {
        if (!m_buffer)
            _exit(4);
    }
    ~RecordWriter() { std::free(m_buffer); }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    void append(const void* data, std::size_t size)
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            if (m_size == kChunk)
                flush();
            const std::size_t part = size < kChunk - m_size ? size : kChunk - m_size;
            std::memcpy(m_buffer + m_size, bytes, part);
            m_size += part;
            bytes += part;
            size -= part;
        }
    }
    template <typename T>
    void put(T value)
    {
        if (kChunk - m_size < sizeof value)
            flush();
        std::memcpy(m_buffer + m_size, &value, sizeof value);
        m_size += sizeof value;
    }
    void putText(const char* text)
    {
        const std::uint32_t length = text ? std::uint32_t(std::strlen(text)) : 0;
        put(length);
        append(text, length);
    }
    void fail(const char* message)
    {
        put(xlsrecords::kFailure);
        putText(message);
        flush();
    }
    void flush()
    {
        const char* data = m_buffer;
        std::size_t left = m_size;
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                _exit(3);  // the parent stopped listening
            data += written;
            left -= std::size_t(written);
        }
        m_size = 0;
    }

private:
    static constexpr std::size_t kChunk = 256 * 1024;
    int m_fd;
    char* m_buffer;
    std::size_t m_size = 0;
};

// The texts of the workbook's shared-string table met lately, by address: freexl hands every
// cell of one shared string the same pointer. A text met a second time is sent once more with a
// shared index, and by that index from then on, so the program converts and keeps it once.
// The table is a cache small enough to stay in the processor's cache (one slot per address
// hash, a newcomer takes the slot): a text that lost its slot starts over, which costs the
// program one more copy of it, never a wrong one.
class SharedTexts {
public:
    enum class Seen { Once, First, Again };
    // How text stands after this sighting: new to the table (Once), just met a second time
    // (First: index is its new shared index), or met before that (Again: its shared index).
    Seen see(const char* text, std::uint32_t& index)
    {
        // Fibonacci hashing: the high bits of the product spread addresses that differ in a few
        // low bits.
        Slot& slot = m_slots[(std::uint64_t(reinterpret_cast<std::uintptr_t>(text)) * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (slot.text != text) {
            slot.text = text;
            slot.index = 0;
            return Seen::Once;
        }
        if (slot.index == 0) {
            slot.index = ++m_shared;
            index = slot.index - 1;
            return Seen::First;
        }
        index = slot.index - 1;
        return Seen::Again;
    }

private:
    static constexpr int kBits = 14;
    struct Slot {
        const char* text;
        std::uint32_t index;  // shared index + 1; 0 while met once
    };
    Slot m_slots[1 << kBits] = {};
    std::uint32_t m_shared = 0;
};

class FreexlHandle {
public:
    FreexlHandle() = default;
    ~FreexlHandle() { if (m_handle) freexl_close(m_handle); }
    FreexlHandle(const FreexlHandle&) = delete;
    FreexlHandle& operator=(const FreexlHandle&) = delete;
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

bool IsText(unsigned char type)
{
    return type == FREEXL_CELL_TEXT || type == FREEXL_CELL_SST_TEXT;
}
bool IsDate(unsigned char type)
{
    return type == FREEXL_CELL_DATE || type == FREEXL_CELL_DATETIME || type == FREEXL_CELL_TIME;
}
bool IsValue(unsigned char type)
{
    return type == FREEXL_CELL_INT || type == FREEXL_CELL_DOUBLE || IsText(type) || IsDate(type);
}

void ReadFirstSheet(RecordWriter& out, const char* path, long long maxCells)
{
    FreexlHandle handle;
    const int opened = freexl_open(path, handle.out());
    // freexl answers OK with no handle for some files it refuses.
    if (opened != FREEXL_OK || !handle.get()) {
        char message[64];
        std::snprintf(message, sizeof message, "not a readable .xls workbook (freexl %d)", opened);
        return out.fail(message);
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        return out.fail("workbook has no sheet");
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(handle.get(), FREEXL_BIFF_DATEMODE, &dateMode);
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle.get(), 0, &name) != FREEXL_OK)
        name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle.get(), 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK)
        return out.fail("first sheet unreadable");
    if (rows > xlsrecords::kMaxRows || columns > xlsrecords::kMaxColumns)
        return out.fail("sheet larger than the format allows");

    // A first pass counts what follows, so the program sizes the sheet once and an oversized one
    // fails before anything is sent.
    std::uint64_t cells = 0;
    std::uint32_t rowsWithValues = 0;
    for (std::uint32_t row = 0; row < rows; ++row) {
        const std::uint64_t before = cells;
        for (std::uint16_t column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle.get(), row, column, &value) != FREEXL_OK || !IsValue(value.type))
                continue;
            ++cells;
        }
        rowsWithValues += cells != before;
    }
    if (cells > std::uint64_t(maxCells))
        return out.fail("too many cells");
    out.put(xlsrecords::kInfo);
    out.put(static_cast<unsigned char>(dateMode == FREEXL_BIFF_DATEMODE_1904));
    out.putText(name);
    out.put(rowsWithValues);
    out.put(cells);

    static SharedTexts shared;
    for (std::uint32_t row = 0; row < rows; ++row) {
        bool rowSent = false;
        for (std::uint16_t column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle.get(), row, column, &value) != FREEXL_OK || !IsValue(value.type))
                continue;
            if (!rowSent) {
                out.put(xlsrecords::kRow);
                out.put(row);
                rowSent = true;
            }
            switch (value.type) {
            case FREEXL_CELL_INT:
            case FREEXL_CELL_DOUBLE:
                out.put(xlsrecords::kNumber);
                out.put(column);
                out.put(value.type == FREEXL_CELL_INT ? double(value.value.int_value) : value.value.double_value);
                break;
            case FREEXL_CELL_SST_TEXT:
                if (value.value.text_value) {
                    std::uint32_t index = 0;
                    const SharedTexts::Seen seen = shared.see(value.value.text_value, index);
                    if (seen == SharedTexts::Seen::Again) {
                        out.put(xlsrecords::kShared);
                        out.put(column);
                        out.put(index);
                        break;
                    }
                    out.put(seen == SharedTexts::Seen::First ? xlsrecords::kSharedText : xlsrecords::kText);
                    out.put(column);
                    out.putText(value.value.text_value);
                    break;
                }
                [[fallthrough]];
            case FREEXL_CELL_TEXT:
                out.put(xlsrecords::kText);
                out.put(column);
                out.putText(value.value.text_value);
                break;
            default:
                out.put(xlsrecords::kDate);
                out.put(column);
                out.put(value.type);
                out.putText(value.value.text_value);
                break;
            }
        }
    }
    out.put(xlsrecords::kEnd);
    out.flush();
}

}  // namespace

// freexl's fopen: the workbook's over its mapping (see Workbook above).
extern "C" FILE* fopen(const char* path, const char* mode)
{
    if (g_workbook.data && !g_workbook.open && path && mode && std::strcmp(path, g_workbook.path) == 0
        && std::strcmp(mode, "rb") == 0) {
        FILE* file = ::fopencookie(&g_workbook, "rb", cookie_io_functions_t{ReadWorkbook, nullptr, SeekWorkbook, CloseWorkbook});
        if (file) {
            std::setvbuf(file, g_workbook.buffer, _IOFBF, sizeof g_workbook.buffer);
            g_workbook.position = 0;
            g_workbook.open = true;
        }
        return file;
    }
    using Open = FILE* (*)(const char*, const char*);
    const auto open = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "fopen"));
    if (!open) {
        errno = ENOSYS;
        return nullptr;
    }
    return open(path, mode);
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    char* end = nullptr;
    const long long maxCells = std::strtoll(argv[2], &end, 10);
    if (!end || *end != '\0' || maxCells < 0)
        return 2;
    PrepareHeap(argv[1]);
    MapWorkbook(argv[1]);
    RecordWriter out(STDOUT_FILENO);
    ReadFirstSheet(out, argv[1], maxCells);
    return 0;
}
