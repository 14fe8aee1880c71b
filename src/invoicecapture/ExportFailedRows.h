#pragma once
// The failed-rows workbook of the purchase-invoice page: one sheet "错误数据" with the note
// row, the headings and one row per failed invoice row with its reason: texts, but the cells a
// row keeps as their user wrote them (a formula, a Boolean, a number too long to read exactly).

#include "foundation/ThreadData.h"

#include <QString>
#include <vector>

// Writes the rows to path: legacy .xls (BIFF8), or .xlsx when the name ends in ".xlsx" (BIFF
// bytes under that name would open nowhere). Callable from a worker thread. Returns 0 when
// written; when the file cannot be written it shows "导出文件写入失败: <reason>" and returns -1.
int ExportFailedRows(const std::vector<InvoiceRowInfo>& rows, const QString& path);
