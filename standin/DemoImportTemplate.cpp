#include "standin/DemoImportTemplate.h"

#include "invoicecapture/ExcelImportLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace standin {

std::string DemoImportTemplateXlsx()
{
    QTemporaryDir folder;
    if (!folder.isValid()) return {};
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("template.xlsx")));
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook) return {};
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    worksheet_write_string(sheet, 0, 0, ExcelImportLayout::NoteText().toUtf8().constData(), nullptr);
    const QStringList headings = ExcelImportLayout::ImportHeadings();
    for (int column = 0; column < headings.size(); ++column)
        worksheet_write_string(sheet, 1, lxw_col_t(column), headings[column].toUtf8().constData(), nullptr);
    if (workbook_close(workbook) != LXW_NO_ERROR) return {};
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

}  // namespace standin
