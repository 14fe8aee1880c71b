#include "platform/SpreadsheetReader.h"

#include "platform/ReadOnlyFile.h"
#include "platform/XlsSheetReader.h"
#include "platform/XlsxSheetReader.h"

#include <QDir>
#include <QFile>

namespace platform {
namespace {
// What the file's first bytes say it is, before a reader of one format looks into it: a user
// told that his file is "damaged" when it is a workbook of the other format, or no workbook at
// all, is sent the wrong way.
enum class Container { Unopenable, NotOrdinary, Zip, OpenDocument, Compound, Other };

Container ContainerOf(const QString& path)
{
    // A pipe or device is never opened: its opening or reading could wait for ever.
    const ReadOnlyFile opened(path);
    if (opened.NotOrdinary())
        return Container::NotOrdinary;
    QFile file;
    if (!opened.IsOpen() || !file.open(opened.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return Container::Unopenable;
    const QByteArray head = file.read(128);
    // An OpenDocument package (.ods) starts with its uncompressed "mimetype" member.
    if (head.startsWith("PK\x03\x04"))
        return head.mid(30, 8) == "mimetype" && head.mid(38).contains("application/vnd.oasis.opendocument") ? Container::OpenDocument
                                                                                                            : Container::Zip;
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return Container::Compound;
    return Container::Other;
}

// The failure a file's kind already decides, or None where a reader has to look.
SpreadsheetReadFailure FailureByContainer(Container container)
{
    switch (container) {
    case Container::Unopenable: return SpreadsheetReadFailure::Unopenable;
    case Container::NotOrdinary: return SpreadsheetReadFailure::NotOrdinaryFile;
    case Container::Other: return SpreadsheetReadFailure::NotAWorkbook;
    case Container::OpenDocument: return SpreadsheetReadFailure::OpenDocument;
    case Container::Zip:
    case Container::Compound: break;
    }
    return SpreadsheetReadFailure::None;
}
}  // namespace

bool SpreadsheetReader::load(const QString& path, SpreadsheetFormat format, std::stop_token stop)
{
    m_sheet = SpreadsheetSheet();
    m_error.clear();
    m_path = path;
    // Spreadsheet programs open a workbook by what its bytes are, whatever its name says.
    const Container container = ContainerOf(path);
    m_failure = FailureByContainer(container);
    SpreadsheetSheet staged;
    if (m_failure != SpreadsheetReadFailure::None) {
        m_error = m_failure == SpreadsheetReadFailure::Unopenable        ? QStringLiteral("cannot open the file")
                  : m_failure == SpreadsheetReadFailure::NotOrdinaryFile ? QStringLiteral("not a regular file")
                  : m_failure == SpreadsheetReadFailure::OpenDocument ? QStringLiteral("an OpenDocument spreadsheet")
                                                                      : QStringLiteral("not a workbook");
    } else {
        const auto read = [&](auto reader) {
            if (!reader.readFirstSheet(path, staged, m_error))
                m_failure = reader.failure() == SpreadsheetReadFailure::None ? SpreadsheetReadFailure::Damaged : reader.failure();
        };
        if (container == Container::Zip) {
            read(XlsxSheetReader(m_limits, stop));
        } else {
            read(XlsSheetReader(m_limits, std::move(stop)));
            // A compound file named .xlsx that holds no readable workbook is, as a rule, an
            // encrypted .xlsx (Office keeps those in a compound file): not damage of the file.
            if (m_failure == SpreadsheetReadFailure::Damaged && format == SpreadsheetFormat::Xlsx)
                m_failure = SpreadsheetReadFailure::UnsupportedKind;
        }
    }
    if (m_failure != SpreadsheetReadFailure::None) {
        m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), m_error);
        return false;
    }
    staged.finish();
    m_sheet = std::move(staged);
    return true;
}

}  // namespace platform
