#pragma once
// The first worksheet of an .xlsx as openpyxl (python3-openpyxl, Debian's python) reads it: a
// reader other than ours, to see what the program wrote as another program sees it. Each cell
// gives openpyxl's data type ("n" number, "s" text, "f" formula, "e" error, "b" Boolean), its
// value as text (a formula with its "="; a whole number without decimals) and its number format.

#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

#include <vector>

namespace testsupport {

struct OpenpyxlCell {
    QString type;
    QString value;
    QString format;
};

// What a formula cell gives: its formula ("=A1*2"), or the result the workbook stored (as
// openpyxl's data_only reading, a program that does not compute, sees it).
enum class FormulaCells { AsFormulas, AsStoredResults };

// The rows from the first (row 0 at [0]), or nothing with why in error.
inline std::vector<std::vector<OpenpyxlCell>> OpenpyxlCells(const QString& path, QString* error = nullptr,
                                                            FormulaCells formulas = FormulaCells::AsFormulas)
{
    static const char* const kScript =
        "import json,sys,openpyxl\n"
        "s=openpyxl.load_workbook(sys.argv[1],data_only=sys.argv[2]=='1').worksheets[0]\n"
        "def text(v):\n"
        "    if v is None: return ''\n"
        "    if isinstance(v,float) and v.is_integer(): return str(int(v))\n"
        "    return str(v)\n"
        "print(json.dumps([[[c.data_type,text(c.value),c.number_format] for c in row] for row in s.iter_rows()]))\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kScript), path,
                                                   formulas == FormulaCells::AsStoredResults ? QStringLiteral("1") : QStringLiteral("0")});
    std::vector<std::vector<OpenpyxlCell>> rows;
    if (!python.waitForFinished(kPatientMs) || python.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return rows;
    }
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        rows.emplace_back();
        for (const QJsonValue& cell : row.toArray()) {
            const QJsonArray parts = cell.toArray();
            rows.back().push_back({parts[0].toString(), parts[1].toString(), parts[2].toString()});
        }
    }
    return rows;
}

}  // namespace testsupport
