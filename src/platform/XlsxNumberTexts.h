#pragma once
// Number cells of a written .xlsx in their shortest exact text. The writing library prints a
// number with 16 significant digits, so 8896.69 lands in the file as "8896.690000000001" (what
// 16 digits of the nearest double read): a reader that shows the stored text shows that. Each
// such text is replaced by the shortest text that reads back as the same double.

#include <QByteArray>
#include <QString>

namespace platform {

// The worksheet XML with every "<v>…</v>" number in its shortest form; other values (shared
// string indexes, texts) and numbers already shortest stay as they are.
QByteArray ShortestNumberTexts(const QByteArray& sheetXml);

// Rewrites the worksheets of the .xlsx at path in place. False with a reason when the package
// cannot be read or written.
bool ShortenNumberTextsInPackage(const QString& path, QString& error);

}  // namespace platform
