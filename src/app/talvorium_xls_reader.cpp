// The .xls reader process: reads the first sheet of one workbook with freexl and writes it to
// standard output as the records of platform/XlsRecordStream.h. freexl has faults of its own on
// hostile files; run apart, they end this process and fail the read, never the program.
// usage: talvorium-xls-reader <workbook> <most non-empty cells>

#include "platform/XlsRecordStream.h"

#include <freexl.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
using namespace platform;

class RecordWriter {
public:
    explicit RecordWriter(int fd) : m_fd(fd) { m_buffer.reserve(kChunk); }
    ~RecordWriter() { flush(); }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    template <typename T>
    void put(const T& value)
    {
        m_buffer.append(reinterpret_cast<const char*>(&value), sizeof value);
        if (m_buffer.size() >= kChunk)
            flush();
    }
    void putText(const char* text)
    {
        const std::uint32_t length = text ? std::uint32_t(std::strlen(text)) : 0;
        put(length);
        if (length)
            m_buffer.append(text, length);
        if (m_buffer.size() >= kChunk)
            flush();
    }
    void fail(const char* message)
    {
        put(xlsrecords::kFailure);
        putText(message);
    }
    void flush()
    {
        const char* data = m_buffer.data();
        std::size_t left = m_buffer.size();
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                _exit(3);  // the parent stopped listening
            data += written;
            left -= std::size_t(written);
        }
        m_buffer.clear();
    }

private:
    static constexpr std::size_t kChunk = 64 * 1024;
    int m_fd;
    std::string m_buffer;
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

void ReadFirstSheet(int fd, const char* path, long long maxCells)
{
    RecordWriter out(fd);
    FreexlHandle handle;
    const int opened = freexl_open(path, handle.out());
    // freexl answers OK with no handle for some files it refuses.
    if (opened != FREEXL_OK || !handle.get()) {
        const std::string message = "not a readable .xls workbook (freexl " + std::to_string(opened) + ")";
        out.fail(message.c_str());
        return;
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
    out.put(xlsrecords::kInfo);
    out.put(static_cast<unsigned char>(dateMode == FREEXL_BIFF_DATEMODE_1904));
    out.putText(name);

    long long cells = 0;
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::uint16_t column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle.get(), row, column, &value) != FREEXL_OK || value.type == FREEXL_CELL_NULL)
                continue;
            if (++cells > maxCells)
                return out.fail("too many cells");
            out.put(xlsrecords::kCell);
            out.put(row);
            out.put(column);
            out.put(value.type);
            switch (value.type) {
            case FREEXL_CELL_INT: out.put(std::int64_t(value.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: out.put(value.value.double_value); break;
            default: out.putText(value.value.text_value); break;
            }
        }
    }
    out.put(xlsrecords::kEnd);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    char* end = nullptr;
    const long long maxCells = std::strtoll(argv[2], &end, 10);
    if (!end || *end != '\0' || maxCells < 0)
        return 2;
    ReadFirstSheet(STDOUT_FILENO, argv[1], maxCells);
    return 0;
}
