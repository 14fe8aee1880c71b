#pragma once
// The workbook of rows an import could not take, always .xlsx whatever the name: one sheet
// "错误数据" whose row 0 holds the description, wrapped and merged over every column (height
// 110), row 1 the titles, then one row per failed record, its reason last (wrapped); each column
// wide enough to show what it holds, up to a width that still reads.

#include "platform/CellAsWritten.h"

#include <QStringList>
#include <vector>

namespace FailedRowsWorkbook {

struct Row
{
    // Every cell as text: a number too long to read exactly comes back with all its digits,
    // as the user must type it.
    QStringList texts;
    // The cells that go back as other than their text, by column.
    platform::CellsAsWritten cells;
    // The row (from 0) of the user's workbook it was read from, whose cells the reason (the last
    // text) names; -1 for none. The reason names them where the row stands in this workbook.
    int sourceRow = -1;
};

// Writes the workbook to path (through a temporary file, so an existing file survives a
// failure). True when written; false with the writer's reason otherwise.
bool Write(const QString& path, const QString& description, const QStringList& titles,
           const std::vector<Row>& rows, QString* error);

}  // namespace FailedRowsWorkbook
