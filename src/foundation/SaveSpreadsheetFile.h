#pragma once
// A workbook saved as a file through the program's file writer: the file appears whole or not
// at all, an existing one stays as it was when the save fails, and a link at the path is
// replaced, never followed.

#include <QString>

namespace platform {
class SpreadsheetWriter;
}

// Writes the writer's workbook to path. False with error: the reason of a call the writer refused
// and no one took (a cell left out; nothing is written then), or the writer's or the file's.
bool SaveSpreadsheetFile(platform::SpreadsheetWriter& writer, const QString& path, QString& error);
