#include "platform/SpreadsheetReader.h"

#include "platform/XlsSheetReader.h"
#include "platform/XlsxSheetReader.h"

#include <QDir>

namespace platform {

bool SpreadsheetReader::load(const QString& path, SpreadsheetFormat format)
{
    m_sheet = SpreadsheetSheet();
    m_error.clear();
    SpreadsheetSheet staged;
    const bool read = format == SpreadsheetFormat::Xlsx ? XlsxSheetReader(m_limits).readFirstSheet(path, staged, m_error)
                                                        : XlsSheetReader(m_limits).readFirstSheet(path, staged, m_error);
    if (!read) {
        m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), m_error);
        return false;
    }
    staged.finish();
    m_sheet = std::move(staged);
    return true;
}

}  // namespace platform
