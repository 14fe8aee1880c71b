/*
 * Writes each import template as a one-sheet workbook with libxlsxwriter, reads its bytes back and
 * puts them in the file store under the download path. Paths the store already holds are passed
 * over.
 */
#include "standin/DemoImportTemplate.h"

#include "admin/ImportWorkbookLayout.h"
#include "invoicecapture/ExcelImportLayout.h"
#include "standin/ServiceContext.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace standin {

std::string DemoImportTemplateXlsx(const QString& note, const QStringList& headings)
{
    // QTemporaryDir deletes the folder and the workbook in it on return, so the bytes are read
    // into memory first.
    QTemporaryDir folder;
    if (!folder.isValid()) return {};
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("template.xlsx")));
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook) return {};
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    worksheet_write_string(sheet, 0, 0, note.toUtf8().constData(), nullptr);
    for (int column = 0; column < headings.size(); ++column)
        worksheet_write_string(sheet, 1, lxw_col_t(column), headings[column].toUtf8().constData(), nullptr);
    // libxlsxwriter writes the file only on closing, so it can't be read back any earlier.
    if (workbook_close(workbook) != LXW_NO_ERROR) return {};
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

void PutDemoImportTemplates(ServiceContext& context)
{
    using namespace ImportWorkbookLayout;
    const std::pair<const char*, std::pair<QString, QStringList>> templates[] = {
        {"/download/invoiceTemplate", {ExcelImportLayout::NoteText(), ExcelImportLayout::ImportHeadings()}},
        {"/download/excelTemplate", {StaffDescription(), StaffTitles()}},
        {"/download/excelTemplateDynamic", {CompanyDescription(), CompanyTitles()}},
    };
    for (const auto& [path, layout] : templates) {
        if (context.files.find(path)) continue;
        std::string workbook = DemoImportTemplateXlsx(layout.first, layout.second);
        // A workbook that failed comes back empty and is not stored, so a later call finds the
        // path free and tries again.
        if (!workbook.empty()) context.files.put(path, std::move(workbook));
    }
}

}  // namespace standin
