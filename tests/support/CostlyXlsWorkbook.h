#pragma once
// A valid .xls that keeps the program's .xls reader busy for seconds of its CPU time (a sheet of
// the format's whole height, every cell filled), and the reader processes of this process: tests
// of a stop that must end such a read at once, its reader killed.

#include "platform/SpreadsheetWriter.h"
#include "support/WorkbookFile.h"

#include <QDir>
#include <QFile>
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
    QList<int> readers;
    const QString self = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...: the name is cut to 15 characters by the kernel.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || !line.mid(0, close).contains("(talvorium-xls-r"))
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && (fields[0] == "Z") == ended && QString::fromLatin1(fields[1]) == self)
            readers << pid.toInt();
    }
    return readers;
}

}  // namespace testsupport
