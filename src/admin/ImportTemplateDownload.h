#pragma once
// The service's import templates for staff and companies. The service's download answers with
// whatever it has, an error text included, so the answer lands in the private temporary folder
// first and reaches the chosen file only when it is a workbook.

#include <QString>

namespace ImportTemplateDownload {

enum class Kind { Staff, Companies };

// Downloads the template and copies it to path. True when path now holds a workbook; false on a
// failed request or an answer that is no workbook, the destination then left as it was.
// Callable off the GUI thread.
bool Download(Kind kind, const QString& path);

// Whether the file begins as an .xlsx (zip) or an .xls (compound file) workbook does.
bool IsWorkbookFile(const QString& path);

}  // namespace ImportTemplateDownload
