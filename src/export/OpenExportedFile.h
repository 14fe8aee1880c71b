#pragma once
// Opens an exported file with the desktop's program for its kind ("打开导出文件").

#include <QString>

// Hands the file to the desktop; when no program takes it, says so in a warning box that names
// the file. Returns whether the file was opened.
bool OpenExportedFile(const QString& path);
