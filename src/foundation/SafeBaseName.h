#pragma once
// Names that come from the service or a workbook become local file names only through here.

#include <QString>

// A base name safe to append to a folder: no path separators, no "..", no leading dot, no
// control characters, at most maxUtf8Bytes bytes of UTF-8 (the extension kept when the name
// is cut). A name with nothing usable left gives `fallback`.
QString SafeBaseName(const QString& name, const QString& fallback = QStringLiteral("file"), int maxUtf8Bytes = 200);
