#include "platform/SpreadsheetReader.h"

#include "platform/XlsSheetReader.h"
#include "platform/XlsxSheetReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {
// What the file's first bytes say it is, before a reader of one format looks into it: a user
// told that his file is "damaged" when it is a workbook of the other format, or no workbook at
// all, is sent the wrong way.
enum class Container { Unopenable, Zip, Compound, Other };

Container ContainerOf(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return Container::Unopenable;
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Container::Zip;
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return Container::Compound;
    return Container::Other;
}

// The failure a file's kind already decides, or None where the reader of format has to look.
SpreadsheetReadFailure FailureByContainer(Container container, SpreadsheetFormat format)
{
    const Container expected = format == SpreadsheetFormat::Xlsx ? Container::Zip : Container::Compound;
    if (container == expected)
        return SpreadsheetReadFailure::None;
    switch (container) {
    case Container::Unopenable: return SpreadsheetReadFailure::Unopenable;
    // The other format under this one's name, or (a compound file named .xlsx) an encrypted
    // .xlsx, which Office keeps in a compound file.
    case Container::Zip:
    case Container::Compound: return SpreadsheetReadFailure::UnsupportedKind;
    case Container::Other: break;
    }
    return SpreadsheetReadFailure::NotAWorkbook;
}
}  // namespace

bool SpreadsheetReader::load(const QString& path, SpreadsheetFormat format)
{
    m_sheet = SpreadsheetSheet();
    m_error.clear();
    m_path = path;
    m_failure = FailureByContainer(ContainerOf(path), format);
    SpreadsheetSheet staged;
    if (m_failure != SpreadsheetReadFailure::None) {
        m_error = m_failure == SpreadsheetReadFailure::Unopenable ? QStringLiteral("cannot open the file")
                  : m_failure == SpreadsheetReadFailure::NotAWorkbook
                      ? QStringLiteral("not a workbook")
                      : QStringLiteral("not a workbook of the format its name says");
    } else {
        const auto read = [&](auto reader) {
            if (!reader.readFirstSheet(path, staged, m_error))
                m_failure = reader.failure() == SpreadsheetReadFailure::None ? SpreadsheetReadFailure::Damaged : reader.failure();
        };
        if (format == SpreadsheetFormat::Xlsx)
            read(XlsxSheetReader(m_limits));
        else
            read(XlsSheetReader(m_limits));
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
