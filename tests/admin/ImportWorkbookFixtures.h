#pragma once
// Company and staff import workbooks written by the tests: .xlsx through our libxlsxwriter
// writer, .xls through python3-xlwt, so a writer other than ours checks the .xls reader.
// A row is a list of cells: a QString is a text cell, a number a number cell, a QDate a cell
// shown as a date, an invalid QVariant no cell at all.

#include "platform/SpreadsheetWriter.h"
#include "support/Waits.h"
#include "support/WorkbookFile.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVariant>
#include <gtest/gtest.h>

namespace admintest {

using WorkbookRows = std::vector<QVariantList>;

// The description and title rows every import workbook starts with.
inline WorkbookRows WithHeadingRows(WorkbookRows rows)
{
    rows.insert(rows.begin(), {QVariantList{QStringLiteral("说明：")}, QVariantList{QStringLiteral("标题")}});
    return rows;
}

inline bool WriteXlsxFixture(const QString& path, const WorkbookRows& rows)
{
    platform::SpreadsheetWriter writer(platform::SpreadsheetFormat::Xlsx);
    if (!writer.addSheet(QStringLiteral("Sheet1")))
        return false;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (int column = 0; column < rows[row].size(); ++column) {
            const QVariant& cell = rows[row][column];
            bool written = true;
            if (cell.typeId() == QMetaType::QString)
                written = writer.writeText(row, column, cell.toString());
            else if (cell.typeId() == QMetaType::QDate)
                written = writer.writeNumber(row, column, QDate(1899, 12, 30).daysTo(cell.toDate()), 14);
            else if (cell.isValid())
                written = writer.writeNumber(row, column, cell.toDouble());
            if (!written)
                return false;
        }
    }
    return testsupport::SaveWorkbook(writer, path);
}

inline bool WriteXlsFixture(const QString& path, const WorkbookRows& rows)
{
    QJsonArray sheet;
    for (const QVariantList& cells : rows) {
        QJsonArray row;
        for (const QVariant& cell : cells) {
            if (cell.typeId() == QMetaType::QDate)
                row.append(QJsonObject{{"date", cell.toDate().toString(Qt::ISODate)}});
            else
                row.append(QJsonValue::fromVariant(cell));  // an invalid QVariant becomes null
        }
        sheet.append(row);
    }
    QProcess xlwt;
    xlwt.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import datetime,json,sys,xlwt\n"
                               "book=xlwt.Workbook(encoding='utf-8'); sheet=book.add_sheet('Sheet1')\n"
                               "date=xlwt.easyxf(num_format_str='YYYY-MM-DD')\n"
                               "for r,row in enumerate(json.loads(sys.argv[2])):\n"
                               "  for c,v in enumerate(row):\n"
                               "    if isinstance(v,dict): sheet.write(r,c,datetime.datetime.fromisoformat(v['date']),date)\n"
                               "    elif v is not None: sheet.write(r,c,v)\n"
                               "book.save(sys.argv[1])\n"),
                path, QString::fromUtf8(QJsonDocument(sheet).toJson(QJsonDocument::Compact))});
    if (!xlwt.waitForFinished(testsupport::kPatientMs) || xlwt.exitCode() != 0) {
        ADD_FAILURE() << "xlwt: " << xlwt.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Writes the rows in the format the name asks for.
inline bool WriteFixture(const QString& path, const WorkbookRows& rows)
{
    return path.endsWith(QStringLiteral(".xls")) ? WriteXlsFixture(path, rows) : WriteXlsxFixture(path, rows);
}

}  // namespace admintest
