// The .xls reader process: reads the first sheet of one workbook with freexl and writes it to
// standard output as the records of platform/XlsRecordStream.h. freexl has faults of its own on
// hostile files; run apart, they end this process and fail the read, never the program.
// usage: talvorium-xls-reader <workbook> <most non-empty cells> <most bytes of address space>
//        <the program's process id>
// An address space of 0 sets no limit.
//
// It is started for every .xls the program reads, so it is kept to the C library and freexl: no
// C++ runtime to load (nothing of libstdc++ is used), no exceptions.

#include "platform/XlsRecordStream.h"

#include <freexl.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
using namespace platform;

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
    void putText(const char* text, std::size_t length)
    {
        put(std::uint32_t(length));
        append(text, length);
    }
    void putText(const char* text) { putText(text, text ? std::strlen(text) : 0); }
    void fail(xlsrecords::FailureKind kind, const char* message)
    {
        put(xlsrecords::kFailure);
        put(kind);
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

// The texts of the workbook's shared-string table sent so far, by content, each with its shared
// index: every text is sent once, and every other cell holding it by that index, so the program
// converts and keeps it once however many cells hold it and however many texts there are.
// Texts are copied (freexl promises nothing about how long the text of a cell stays where it is)
// into one store that grows geometrically, in place where the allocator can. The table is sized
// once for the texts the sheet can hold, so it is not rebuilt while the sheet is read.
class SharedTexts {
public:
    SharedTexts() = default;
    ~SharedTexts()
    {
        std::free(m_slots);
        std::free(m_store);
    }
    SharedTexts(const SharedTexts&) = delete;
    SharedTexts& operator=(const SharedTexts&) = delete;

    // Room for this many texts without growing the table; false when out of memory.
    bool reserve(std::size_t texts)
    {
        std::size_t capacity = 1024;
        while (capacity / 4 * 3 < texts + 1)
            capacity *= 2;
        return capacity <= m_capacity || rebuild(capacity);
    }

    enum class Seen { First, Again, NoMemory };
    // First: the text is new and takes index; Again: index is the one it took before.
    Seen see(const char* text, std::size_t length, std::uint32_t& index)
    {
        if ((m_count + 1) * 4 > m_capacity * 3 && !rebuild(m_capacity ? m_capacity * 2 : 1024))
            return Seen::NoMemory;
        const std::uint64_t hash = Hash(text, length);
        for (std::size_t at = std::size_t(hash) & (m_capacity - 1);; at = (at + 1) & (m_capacity - 1)) {
            Slot& slot = m_slots[at];
            if (!slot.used) {
                if (!store(text, length, slot.offset))
                    return Seen::NoMemory;
                slot.used = true;
                slot.length = length;
                slot.hash = hash;
                slot.index = index = std::uint32_t(m_count++);
                return Seen::First;
            }
            if (slot.hash == hash && slot.length == length && std::memcmp(m_store + slot.offset, text, length) == 0) {
                index = slot.index;
                return Seen::Again;
            }
        }
    }

private:
    struct Slot {
        std::size_t offset;  // in the store
        std::size_t length;
        std::uint64_t hash;
        std::uint32_t index;
        bool used;
    };

    // Eight bytes a step, each multiplied in and its high bits folded back, so that texts differing
    // anywhere differ in the low bits the table is indexed by.
    static std::uint64_t Hash(const char* text, std::size_t length)
    {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        std::uint64_t hash = length * kMultiplier;
        std::size_t at = 0;
        for (; at + 8 <= length; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, text + at, 8);
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, text + at, length - at);
        hash = (hash ^ tail) * kMultiplier;
        return hash ^ (hash >> 32);
    }

    bool store(const char* text, std::size_t length, std::size_t& offset)
    {
        if (m_storeSize + length > m_storeCapacity) {
            std::size_t capacity = m_storeCapacity ? m_storeCapacity * 2 : 64 * 1024;
            while (capacity < m_storeSize + length)
                capacity *= 2;
            char* grown = static_cast<char*>(std::realloc(m_store, capacity));
            if (!grown)
                return false;
            m_store = grown;
            m_storeCapacity = capacity;
        }
        std::memcpy(m_store + m_storeSize, text, length);
        offset = m_storeSize;
        m_storeSize += length;
        return true;
    }

    bool rebuild(std::size_t capacity)
    {
        auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
        if (!slots)
            return false;
        for (std::size_t i = 0; i < m_capacity; ++i) {
            if (!m_slots[i].used)
                continue;
            std::size_t at = std::size_t(m_slots[i].hash) & (capacity - 1);
            while (slots[at].used)
                at = (at + 1) & (capacity - 1);
            slots[at] = m_slots[i];
        }
        std::free(m_slots);
        m_slots = slots;
        m_capacity = capacity;
        return true;
    }

    Slot* m_slots = nullptr;
    std::size_t m_capacity = 0;  // a power of two
    std::size_t m_count = 0;
    char* m_store = nullptr;
    std::size_t m_storeSize = 0;
    std::size_t m_storeCapacity = 0;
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

// What freexl_open's answer says of the file.
const char* OpenFailure(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "the file cannot be opened";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return "the file is cut short or its parts point past its end";
    case FREEXL_CFBF_INVALID_SIGNATURE: return "not an Office file";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return "its file structure is damaged";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return "it holds text that cannot be converted";
    default: return "its workbook records are damaged";
    }
}

// The kind of failure the user is told of for freexl_open's answer.
xlsrecords::FailureKind OpenFailureKind(int code)
{
    switch (code) {
    case FREEXL_CFBF_INVALID_SIGNATURE: return xlsrecords::kNotAWorkbook;
    // A workbook freexl finds no BIFF8 stream in: an encrypted or an older kind of workbook.
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_UNSUPPORTED_CHARSET: return xlsrecords::kUnsupported;
    default: return xlsrecords::kDamaged;
    }
}

constexpr char kNoMemory[] = "the workbook needs more memory than a file of its size may take";

void ReadFirstSheet(RecordWriter& out, const char* path, long long maxCells)
{
    FreexlHandle handle;
    const int opened = freexl_open(path, handle.out());
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        return out.fail(xlsrecords::kTooLarge, kNoMemory);
    // freexl answers OK with no handle for some files it refuses, and as well when it ran out of
    // memory building the workbook (a sheet declaring far more cells than the file holds).
    if (opened == FREEXL_OK && !handle.get())
        return out.fail(xlsrecords::kDamaged, "not a readable .xls workbook, or one that needs more memory than a file of its size may take");
    if (opened != FREEXL_OK) {
        char message[128];
        std::snprintf(message, sizeof message, "not a readable .xls workbook: %s (freexl %d)", OpenFailure(opened), opened);
        return out.fail(OpenFailureKind(opened), message);
    }
    // An encrypted workbook opens, but its records are ciphered.
    unsigned int password = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        return out.fail(xlsrecords::kUnsupported, "the workbook is encrypted");
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        return out.fail(xlsrecords::kDamaged, "workbook has no sheet");
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(handle.get(), FREEXL_BIFF_DATEMODE, &dateMode);
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle.get(), 0, &name) != FREEXL_OK)
        name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle.get(), 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK)
        return out.fail(xlsrecords::kDamaged, "first sheet unreadable");
    if (rows > xlsrecords::kMaxRows || columns > xlsrecords::kMaxColumns)
        return out.fail(xlsrecords::kDamaged, "sheet larger than the format allows");

    // A first pass counts what follows, so the program sizes the sheet once and an oversized one
    // fails before anything is sent.
    std::uint64_t cells = 0;
    std::uint64_t sharedTextCells = 0;
    std::uint32_t rowsWithValues = 0;
    for (std::uint32_t row = 0; row < rows; ++row) {
        const std::uint64_t before = cells;
        for (std::uint16_t column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle.get(), row, column, &value) != FREEXL_OK || !IsValue(value.type))
                continue;
            ++cells;
            sharedTextCells += value.type == FREEXL_CELL_SST_TEXT;
        }
        rowsWithValues += cells != before;
    }
    if (cells > std::uint64_t(maxCells))
        return out.fail(xlsrecords::kTooLarge, "too many cells");
    out.put(xlsrecords::kInfo);
    out.put(static_cast<unsigned char>(dateMode == FREEXL_BIFF_DATEMODE_1904));
    out.putText(name);
    out.put(rowsWithValues);
    out.put(cells);

    // The sheet holds at most as many distinct shared texts as it has cells holding one, and never
    // more than the string table declares; the table serves every sheet of the workbook, so its
    // count alone would spend memory on the texts of sheets that are not read.
    unsigned int declaredTexts = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_STRING_COUNT, &declaredTexts) != FREEXL_OK)
        declaredTexts = 0;
    SharedTexts shared;
    if (!shared.reserve(std::size_t(declaredTexts < sharedTextCells ? declaredTexts : sharedTextCells)))
        return out.fail(xlsrecords::kTooLarge, kNoMemory);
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
                    const std::size_t length = std::strlen(value.value.text_value);
                    std::uint32_t index = 0;
                    switch (shared.see(value.value.text_value, length, index)) {
                    case SharedTexts::Seen::NoMemory:
                        return out.fail(xlsrecords::kTooLarge, kNoMemory);
                    case SharedTexts::Seen::Again:
                        out.put(xlsrecords::kShared);
                        out.put(column);
                        out.put(index);
                        break;
                    case SharedTexts::Seen::First:
                        out.put(xlsrecords::kSharedText);
                        out.put(column);
                        out.putText(value.value.text_value, length);
                        break;
                    }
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
    RecordWriter out(STDOUT_FILENO);
    ReadFirstSheet(out, argv[1], maxCells);
    return 0;
}
