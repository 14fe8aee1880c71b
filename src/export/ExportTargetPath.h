#pragma once
// The files an export writes at the path the user chose in the export save dialog. The dialog
// adds no ending, so a name typed with the kind's own ending ("abc.xlsx", "a.PDF") has it
// dropped here before the ending is appended; another ending stays part of the name.

#include <QString>

// The chosen path without the kind's ending (any letter case) at its end. ending is the kind's
// ending with its dot: ".xlsx", ".jpg", ".pdf".
QString ExportBasePath(const QString& chosenPath, const QString& ending);

// The one file of a one-file export: "abc" and "abc.xlsx" both give "abc.xlsx".
QString ExportTargetPath(const QString& chosenPath, const QString& ending);

// The file of the numbered invoice of a per-file export: the number has at least four digits,
// so "a" and "a.pdf" with number 1 both give "a0001.pdf".
QString ExportTargetPath(const QString& chosenPath, const QString& ending, int number);

// The ending of a file as the service names it, for the names and captions built from it: the
// last three characters of the service's path in lower case, of which only ASCII letters and
// digits are kept ("a/b.JPG" gives "jpg", "x.p/f" gives "pf").
QString ServerFileEnding(const QString& serverPath);
