#pragma once
// What an .xlsx file says about the look of its first worksheet (as libxlsxwriter names it,
// xl/worksheets/sheet1.xml): merged ranges, custom row heights, column widths and the cells whose
// style wraps text, and the value texts as stored. The cell values themselves are read with SpreadsheetReader.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace testsupport {

struct XlsxSheetLayout {
    QStringList mergedRanges;       // such as "A1:G1"
    QMap<int, double> rowHeights;   // row from 0 → points, rows with a custom height only
    QMap<int, double> columnWidths; // column from 0 → digits of the default font, columns with a width of their own only
    QSet<QString> wrappedCells;     // references such as "A1"
    QMap<QString, QString> storedValues;  // reference → the text of its <v> as the file holds it
    QString error;                  // empty when read

    static XlsxSheetLayout Read(const QString& path);
    // The same of the worksheet stored as member (such as "xl/worksheets/sheet2.xml").
    static XlsxSheetLayout Read(const QString& path, const QString& member);
};

}  // namespace testsupport
