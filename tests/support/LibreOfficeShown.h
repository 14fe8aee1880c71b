#pragma once
// What LibreOffice shows of a workbook under tests/data/workbooks: the .csv its script saved
// beside it (<workbook>.shown.csv, each cell as shown, UTF-8), read by row and column.

#include "support/TestPaths.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The shown cells of tests/data/workbooks/<file>, by row from 0; empty when there is no .csv.
inline QList<QStringList> LibreOfficeShown(const QString& file)
{
    QFile csv(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + file + QStringLiteral(".shown.csv"));
    QList<QStringList> rows;
    if (!csv.open(QIODevice::ReadOnly))
        return rows;
    const QString text = QString::fromUtf8(csv.readAll());
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                field += text.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            rows << (row << field);
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

}  // namespace testsupport
