#pragma once
// Where the imaging classes report failures that their callers only see as a result code.

#include <QString>

namespace imaging {

void LogLine(const QString& text);

}  // namespace imaging
