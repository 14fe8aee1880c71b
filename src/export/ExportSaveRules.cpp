/*
 * Supplies the values the export save dialog works with: proposed file names, control states per
 * file type, template columns and the verdict on an existing target. The methods keep no state of
 * their own; the remembered template position is a separate global that comes in as an argument.
 * InitialFileName chooses through StartTemplateIndex, so the proposed name belongs to the template
 * the dialog starts on. CheckOneFileTarget is the method here that talks to the user and looks at
 * the disk.
 */
#include "export/ExportSaveRules.h"

#include "export/ExportTargetPath.h"
#include "foundation/SafeBaseName.h"
#include "platform/MessageBox.h"

#include <QFileInfo>

// StartTemplateIndex turns a position that no longer fits the list into 0, so a stale value here
// does no harm to it.
int theExportModIndex = 0;

namespace {

const QString kGoodsColumn = QStringLiteral("invoiceLists");
constexpr size_t kGoodsFieldIndex = 21;

QString DateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace

QString ExportSaveRules::TemplateFileName(const QString& templateName, const QDate& date)
{
    return SafeBaseName(templateName, QStringLiteral("导出模板")) + QLatin1Char('_') + DateText(date);
}

QString ExportSaveRules::ImageFileName(const QDate& date)
{
    return QStringLiteral("发票影像_") + DateText(date);
}

QString ExportSaveRules::NoTemplateFileName(const QDate& date)
{
    return QStringLiteral("未选择模板_") + DateText(date);
}

// With 3 templates a remembered 2 stays 2, while 3 or -1 gives 0; callers must test for -1 before
// indexing.
int ExportSaveRules::StartTemplateIndex(int remembered, int templateCount)
{
    if (templateCount <= 0) return -1;
    return remembered >= 0 && remembered < templateCount ? remembered : 0;
}

QString ExportSaveRules::InitialFileName(const std::vector<ExportModInfo>& templates, int remembered, const QDate& date)
{
    const int start = StartTemplateIndex(remembered, int(templates.size()));
    return start < 0 ? NoTemplateFileName(date) : TemplateFileName(templates[size_t(start)].name, date);
}

ExportSaveRules::TypeControls ExportSaveRules::ForFileType(int fileType)
{
    TypeControls controls;
    switch (fileType) {
    case ExportSaveAnswer::Jpg:
        controls.singlePageEnabled = true;
        controls.singlePageChecked = true;
        controls.pdfMode = ExportSaveAnswer::PdfFilePerInvoice;
        controls.imageName = true;
        break;
    case ExportSaveAnswer::Pdf:
        controls.multiPageEnabled = true;
        controls.multiPageChecked = true;
        // Left unchecked because multi-page is the preset; the user can still switch to it.
        controls.singlePageEnabled = true;
        controls.pdfMode = ExportSaveAnswer::PdfOneFile;
        controls.imageName = true;
        break;
    default:
        controls.templateEnabled = true;
        break;
    }
    return controls;
}

QString ExportSaveRules::WithEnding(const QString& name, int fileType)
{
    for (const int type : {ExportSaveAnswer::Excel, ExportSaveAnswer::Jpg, ExportSaveAnswer::Pdf}) {
        const QString ending = EndingOf(type);
        // "a.PDF" kept for Excel loses four characters and becomes "a.xlsx". A name that is
        // nothing but an ending, such as ".pdf", stays, since cutting it would leave no name.
        if (name.size() > ending.size() && name.endsWith(ending, Qt::CaseInsensitive))
            return name.chopped(ending.size()) + EndingOf(fileType);
    }
    return name;
}

QString ExportSaveRules::EndingOf(int fileType)
{
    switch (fileType) {
    case ExportSaveAnswer::Jpg: return QStringLiteral(".jpg");
    case ExportSaveAnswer::Pdf: return QStringLiteral(".pdf");
    default: return QStringLiteral(".xlsx");
    }
}

// The PDF mode counts for PDF alone: JPG gives false whatever the mode.
bool ExportSaveRules::WritesOneFile(int fileType, int pdfMode)
{
    return fileType == ExportSaveAnswer::Excel ||
           (fileType == ExportSaveAnswer::Pdf && pdfMode == ExportSaveAnswer::PdfOneFile);
}

std::vector<InvFieldInfo> ExportSaveRules::ExportFields(const ExportModInfo& chosen,
                                                       const std::vector<InvTypeInfo>& dictionary)
{
    std::vector<InvFieldInfo> fields;
    for (const InvFieldInfo& column : chosen.templateColumns) {
        InvFieldInfo field;
        field.CloudName = column.CloudName;
        field.FieldName = column.FieldName;
        field.strOtherName = column.strOtherName;
        // Field 21 exists from 22 fields on, hence the strict comparison; with a shorter list the
        // goods column is still exported, without sub-columns.
        if (column.CloudName == kGoodsColumn && !dictionary.empty() &&
            dictionary.front().vecField.size() > kGoodsFieldIndex)
            field.vecDetail = dictionary.front().vecField[kGoodsFieldIndex].vecDetail;
        fields.push_back(std::move(field));
    }
    return fields;
}

bool ExportSaveRules::CheckOneFileTarget(const QString& chosenPath, const QString& ending, bool* replaceExisting)
{
    *replaceExisting = false;
    // The test runs on the name that will be written: "abc" with ".xlsx" is looked up as
    // "abc.xlsx".
    const QFileInfo target(ExportTargetPath(chosenPath, ending));
    if (!target.exists()) return true;
    if (platform::ShowMessage(QStringLiteral("该文件已存在,是否替换?"), platform::MsgYesNo) !=
        platform::AnswerYes)
        return false;
    // The export writes its new file beside the old one and renames it over it, so both the
    // file and its folder must take writes.
    const QFileInfo folder(target.absolutePath());
    // A folder that bears the name is refused here too, because isFile is false for it.
    if (!target.isFile() || !target.isWritable() || !folder.isWritable()) {
        platform::ShowMessage(QStringLiteral("文件已打开,请先关闭当前文件!"));
        return false;
    }
    *replaceExisting = true;
    return true;
}
