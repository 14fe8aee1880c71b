#pragma once
// A workbook saved as a file through the program's file writer: the file appears whole or not
// at all, an existing one stays as it was when the save fails, and a link at the path is
// replaced, never followed.

#include <QString>

namespace platform {
class SpreadsheetWriter;
}

// Writes the writer's workbook to path. False with error (the writer's or the file's reason).
bool SaveSpreadsheetFile(platform::SpreadsheetWriter& writer, const QString& path, QString& error);
// The same once the cells were written: cellsWritten false (the writer refused a cell) writes
// nothing and gives the writer's reason.
bool SaveSpreadsheetFile(platform::SpreadsheetWriter& writer, bool cellsWritten, const QString& path, QString& error);
