// Arbitrary rows written by SpreadsheetWriter in both formats and read back through our readers. Every written text must come back unchanged. Cells are separated by
// 0x1F and rows by 0x1E in the input; a cell starting with 0x1D holds a number instead.
#include "foundation/SaveSpreadsheetFile.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct FuzzCell {
    int row;
    int column;
    QString text;
    double number;
    bool isNumber;
};

// The longest text a cell holds; an .xls spreads it over several records of its string table.
constexpr int kMaxFuzzText = 32767;

// .xls keeps the double's bits; libxlsxwriter writes 16 significant digits.
bool SameNumber(double read, double written, platform::SpreadsheetFormat format)
{
    if (format == platform::SpreadsheetFormat::Xls)
        return read == written;
    return std::fabs(read - written) <= 1e-15 * std::max(std::fabs(read), std::fabs(written)) + 1e-300;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = QDir::temp().filePath(QStringLiteral("fuzz_roundtrip_%1").arg(QCoreApplication::applicationPid()));
    static const bool made = QDir().mkpath(folder);
    if (!made)
        return 0;
    std::vector<FuzzCell> cells;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> rows = bytes.split('\x1e');
    for (int row = 0; row < rows.size() && row < 200; ++row) {
        const QList<QByteArray> columns = rows[row].split('\x1f');
        for (int column = 0; column < columns.size() && column < 50; ++column) {
            const QByteArray& raw = columns[column];
            FuzzCell cell{row, column, {}, 0, false};
            if (raw.startsWith('\x1d') && raw.size() >= 9) {
                std::memcpy(&cell.number, raw.constData() + 1, sizeof cell.number);
                cell.isNumber = std::isfinite(cell.number);
                if (!cell.isNumber)
                    continue;
            } else {
                cell.text = QString::fromUtf8(raw).left(kMaxFuzzText).remove(QChar(0));  // the writer leaves NUL out
                if (cell.text.isEmpty())
                    continue;
            }
            cells.push_back(cell);
        }
    }
    for (platform::SpreadsheetFormat format : {platform::SpreadsheetFormat::Xls, platform::SpreadsheetFormat::Xlsx}) {
        platform::SpreadsheetWriter writer(format);
        if (!writer.addSheet(QStringLiteral("错误数据")))
            __builtin_trap();
        // A number the format cannot hold (in .xlsx the few next to the largest double) is
        // refused, and no cell is written.
        std::vector<FuzzCell> held;
        for (const FuzzCell& cell : cells) {
            const bool holds = !cell.isNumber || writer.holdsNumber(cell.number);
            const bool written = cell.isNumber ? writer.writeNumber(cell.row, cell.column, cell.number)
                                               : writer.writeText(cell.row, cell.column, cell.text);
            if (written != holds)
                __builtin_trap();
            if (holds)
                held.push_back(cell);
            else
                writer.takeRefusal();  // left out on purpose: the rest is saved
        }
        const QString path = folder + (format == platform::SpreadsheetFormat::Xls ? "/r.xls" : "/r.xlsx");
        QString error;
        if (!SaveSpreadsheetFile(writer, path, error))
            __builtin_trap();
        platform::SpreadsheetReader reader;
        if (!reader.load(path, format))
            __builtin_trap();
        for (const FuzzCell& cell : held) {
            const platform::SpreadsheetCell& read = reader.sheet().cell(cell.row, cell.column);
            const bool same = cell.isNumber ? read.kind == platform::CellKind::Number && SameNumber(read.number, cell.number, format)
                                            : read.kind == platform::CellKind::Text && read.text == cell.text;
            if (!same)
                __builtin_trap();
        }
        if (reader.sheet().cellCount() != qsizetype(held.size()))
            __builtin_trap();
    }
    return 0;
}
