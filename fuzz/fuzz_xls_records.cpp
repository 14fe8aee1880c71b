// Arbitrary bytes through the parsers of the .xls reader process (the compound file and the
// BIFF8 records), run here in this process so that the sanitizers watch them. Input starting with
// the compound-file signature is a whole file; otherwise it becomes the Workbook stream of a
// well-formed compound file. Whatever the parsers send must be a record stream the program
// decodes to its end record or to the reader's failure, never one it refuses as malformed.
#include "app/xlsreader/BiffWorkbook.h"
#include "app/xlsreader/CompoundFile.h"
#include "app/xlsreader/RecordWriter.h"
#include "platform/CompoundFileWriter.h"
#include "platform/XlsRecordDecoder.h"
#include "support/XlsIgnoringSink.h"

#include <QByteArray>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

class MemoryFile {
public:
    MemoryFile() : m_fd(::memfd_create("fuzz_xls_records", MFD_CLOEXEC)) {}
    ~MemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int fd() const { return m_fd; }
    bool write(const QByteArray& bytes) const { return ::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size(); }
    QByteArray readAll() const
    {
        QByteArray bytes;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(m_fd, buffer, sizeof buffer, at);
            if (got <= 0)
                return bytes;
            bytes.append(buffer, got);
            at += got;
        }
    }

private:
    int m_fd;
};

constexpr long long kMaxCells = 1'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!bytes.startsWith(signature))
        bytes = platform::CompoundFileWriter::Build(QStringLiteral("Workbook"), bytes);
    const MemoryFile workbook;
    const MemoryFile records;
    if (workbook.fd() < 0 || records.fd() < 0 || !workbook.write(bytes))
        return 0;
    {
        xlsreader::RecordWriter out(records.fd());
        xlsreader::CompoundFile file;
        if (file.readWorkbookStream(workbook.fd()) == xlsreader::CompoundFile::Status::Ok)
            xlsreader::BiffWorkbook(file.data(), file.size()).sendFirstSheet(out, kMaxCells);
        else
            out.fail(platform::xlsrecords::kDamaged, file.reason());
        out.flush();
    }
    const QByteArray sent = records.readAll();
    testsupport::XlsIgnoringSink sink;
    platform::XlsRecordDecoder decoder(sink, kMaxCells);
    QString error;
    if (decoder.decode(sent.constData(), sent.size(), error) != sent.size() || !decoder.ended())
        __builtin_trap();
    return 0;
}
