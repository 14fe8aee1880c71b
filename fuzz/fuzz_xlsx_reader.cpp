// Arbitrary workbook parts through the .xlsx reader. Input starting with "PK" is taken as a whole
// zip file; otherwise it is split at NUL bytes into the worksheet, the shared strings, the styles
// and the workbook, packed into a well-formed zip so the XML readers see the bytes.
#include "platform/SpreadsheetReader.h"
#include "support/HandMadeXlsx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_xlsx_reader_%1.xlsx").arg(QCoreApplication::applicationPid()));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (bytes.startsWith("PK")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    } else {
        const QList<QByteArray> parts = bytes.split('\0');
        auto part = [&](int i) { return i < parts.size() ? parts[i] : QByteArray(); };
        testsupport::HandMadeXlsx package = testsupport::HandMadeXlsx::WithSheetData({}, part(1), part(2));
        package.member("xl/worksheets/sheet1.xml", part(0));
        if (parts.size() > 3)
            package.member("xl/workbook.xml", part(3));
        if (!package.write(path))
            return 0;
    }
    platform::SpreadsheetReadLimits limits;
    limits.maxUncompressedBytes = 16 * 1024 * 1024;
    limits.maxCells = 200000;
    platform::SpreadsheetReader reader(limits);
    if (reader.load(path, platform::SpreadsheetFormat::Xlsx)) {
        const auto& sheet = reader.sheet();
        // The used area holds every cell it reports.
        if (!sheet.isEmpty() && (sheet.cell(sheet.firstRow(), sheet.firstColumn()).column < 0 || sheet.lastRow() < sheet.firstRow()))
            __builtin_trap();
    }
    return 0;
}
