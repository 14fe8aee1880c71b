#pragma once
// A valid .xls that keeps the program's .xls reader busy for seconds of its CPU time (a sheet of
// the format's whole height, every cell filled), and the reader processes of this process: tests
// of a stop that must end such a read at once, its reader killed.

#include "platform/SpreadsheetWriter.h"
#include "support/ChildProcesses.h"
#include "support/WorkbookFile.h"

#include <QDir>
#include <QList>

#include <unistd.h>

namespace testsupport {

// Saved as name in folder; its path, empty when it could not be written. Numbers, distinct
// texts and numbers shown as dates in turn: every kind of cell the reader sends.
inline QString CostlyXlsWorkbook(const QString& folder, const QString& name, int rows = 65536, int columns = 32)
{
    platform::SpreadsheetWriter writer(platform::SpreadsheetFormat::Xls);
    if (!writer.addSheet(QStringLiteral("Sheet1")))
        return {};
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int kind = (row + column) % 3;
            const bool written = kind == 0   ? writer.writeNumber(row, column, row * 1000.25 + column)
                                 : kind == 1 ? writer.writeText(row, column, QStringLiteral("单元格%1-%2").arg(row).arg(column))
                                             : writer.writeNumber(row, column, 40000 + row % 3000, 14);
            if (!written)
                return {};
        }
    }
    const QString path = QDir(folder).filePath(name);
    return SaveWorkbook(writer, path) ? path : QString();
}

// The .xls readers this process has started and not yet reaped (running, or with ended, ended).
inline QList<int> XlsReaders(bool ended = false)
{
    return ChildProcessesNamed(::getpid(), "talvorium-xls-r", ended);
}

}  // namespace testsupport
