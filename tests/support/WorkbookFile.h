#pragma once
// Test workbooks saved into a plain file: how the program saves its workbooks (through its file
// writer) is tested where it does so.

#include "platform/SpreadsheetWriter.h"

#include <QFile>

namespace testsupport {

inline bool SaveWorkbook(platform::SpreadsheetWriter& writer, const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writer.save(file) && file.flush();
}

}  // namespace testsupport
