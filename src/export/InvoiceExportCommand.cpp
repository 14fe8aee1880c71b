#include "export/InvoiceExportCommand.h"

#include "export/CreateExportWorkbook.h"
#include "export/CreateFileExports.h"
#include "export/ExportColumnValues.h"
#include "export/ExportQuestions.h"
#include "export/ExportTargetPath.h"
#include "export/ExportTemplateFilter.h"
#include "export/ExportWorkbook.h"
#include "platform/MessageBox.h"
#include "uikit/FailureReporter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kExportButtonText = QStringLiteral("导  出");

// "names why；names why": every name, those of one reason together and followed by it, the
// reasons in the order their first invoice comes.
template <typename Item>
QString NamesByReason(const std::vector<Item>& items)
{
    std::vector<std::pair<QString, QStringList>> byReason;
    for (const Item& item : items) {
        auto group = std::find_if(byReason.begin(), byReason.end(), [&item](const auto& g) { return g.first == item.why; });
        if (group == byReason.end())
            group = byReason.insert(byReason.end(), {item.why, {}});
        group->second << item.name;
    }
    QStringList groups;
    for (const auto& [why, names] : byReason)
        groups << names.join(QStringLiteral("、")) + QLatin1Char(' ') + why;
    return groups.join(QStringLiteral("；"));
}

// The image and PDF exports count the invoices that gave a file or a page, not those chosen.
bool CountsWhatInvoicesGave(const ExportSaveAnswer& answer)
{
    return answer.nFilterIndex == ExportSaveAnswer::Jpg || answer.nFilterIndex == ExportSaveAnswer::Pdf;
}

}  // namespace

InvoiceExportCommand::InvoiceExportCommand(ExportQuestions& questions, ProgressJobRunner& runner,
                                           CParvaneSysAgentDoc* document)
    : m_questions(questions), m_runner(runner), m_document(document)
{
}

QString InvoiceExportCommand::EndText(JobOutcome outcome, int count)
{
    if (outcome != JobOutcome::Completed)
        return QStringLiteral("已终止导出");
    return QStringLiteral("共导出 %1 条数据！").arg(count);
}

QString InvoiceExportCommand::LeftOutText(const std::vector<LeftOut>& leftOut, bool named)
{
    if (leftOut.empty())
        return {};
    const int count = static_cast<int>(leftOut.size());
    if (!named)
        return QStringLiteral("(%1 张不符合模板)").arg(count);
    return QStringLiteral("(%1 张不符合模板：%2)").arg(count).arg(NamesByReason(leftOut));
}

QString InvoiceExportCommand::UnwrittenText(const std::vector<PerInvoiceTally::Unwritten>& unwritten, bool named)
{
    if (unwritten.empty())
        return {};
    const int count = static_cast<int>(unwritten.size());
    if (named)
        return QStringLiteral("(%1 张未导出：%2)").arg(count).arg(NamesByReason(unwritten));
    std::vector<std::pair<QString, int>> byReason;
    for (const PerInvoiceTally::Unwritten& item : unwritten) {
        auto group = std::find_if(byReason.begin(), byReason.end(), [&item](const auto& g) { return g.first == item.why; });
        if (group == byReason.end())
            byReason.push_back({item.why, 1});
        else
            ++group->second;
    }
    QStringList groups;
    for (const auto& [why, invoices] : byReason)
        groups << QStringLiteral("%1 张%2").arg(invoices).arg(why);
    return QStringLiteral("(%1 张未导出：%2)").arg(count).arg(groups.join(QStringLiteral("；")));
}

QString InvoiceExportCommand::LeftOutSheetText(int count, bool brief)
{
    if (brief)
        return QStringLiteral("(%1 张不符合模板，见工作表“%2”)").arg(count).arg(ExportWorkbook::kLeftOutSheet);
    return QStringLiteral("(%1 张不符合模板，逐张原因见工作簿的工作表“%2”)").arg(count).arg(ExportWorkbook::kLeftOutSheet);
}

std::optional<QString> InvoiceExportCommand::Run(ExportJob job, const std::function<void(const QString&)>& showEndText)
{
    if (job.m_vecExportInvoices.empty()) {
        platform::ShowMessage(QStringLiteral("请选择导出数据!"), platform::MsgOk | platform::MsgIconError);
        return std::nullopt;
    }
    const std::optional<ExportSaveAnswer> answer = m_questions.AskSaveTarget();
    if (!answer)
        return std::nullopt;
    job.m_bOpenAfterExport = answer->m_bOpenFile != 0;
    // The save dialog has just refilled the export columns from the chosen template.
    job.CopyConfig();
    int count = static_cast<int>(job.m_vecExportInvoices.size());
    m_leftOut.clear();
    m_tally = PerInvoiceTally();
    FailureReporter failures;
    const std::optional<JobOutcome> outcome = RunKind(job, *answer, count, failures);
    if (!outcome)
        return std::nullopt;
    // The template's filter is the one reason an Excel export writes fewer invoices than chosen:
    // the invoices it left out are named with why, or, where the line has no room for that, the
    // workbook's sheet that names them is. The image and PDF exports count the invoices that gave
    // a file or a page; those that gave none are named with why, or counted by reason where the
    // line has no room for their names, and a run that wrote nothing names no place. Where the run wrote follows,
    // as a bare file or folder name where the line has no room for the whole path, and gives way
    // first: what was left out and why matters more. A line too short for all of it keeps the
    // count of those left out and then the bare end text.
    const QString ending = EndText(*outcome, count);
    const bool counted = CountsWhatInvoicesGave(*answer);
    const QString place = counted && m_tally.written == 0 ? QString() : WrittenPlace(*answer, *outcome);
    const QStringList whereWords{WrittenPlaceText(place), WrittenPlaceText(QFileInfo(place).fileName())};
    QStringList notes;
    QString countedNote;
    if (*outcome == JobOutcome::Completed && counted && !m_tally.unwritten.empty()) {
        if (m_bNamesLeftOut)
            notes << UnwrittenText(m_tally.unwritten, true);
        notes << UnwrittenText(m_tally.unwritten, false);
        countedNote = QStringLiteral("(%1 张未导出)").arg(m_tally.unwritten.size());
    } else if (*outcome == JobOutcome::Completed && answer->nFilterIndex == ExportSaveAnswer::Excel && !m_leftOut.empty()) {
        if (m_bNamesLeftOut)
            notes << LeftOutText(m_leftOut, true);
        notes << LeftOutSheetText(static_cast<int>(m_leftOut.size()))
              << LeftOutSheetText(static_cast<int>(m_leftOut.size()), true);
        countedNote = LeftOutText(m_leftOut, false);
    } else {
        notes << QString();
    }
    QStringList candidates;
    for (const QString& note : notes)
        for (const QString& where : whereWords)
            candidates << ending + note + where;
    for (const QString& note : notes)
        candidates << ending + note;
    if (!countedNote.isEmpty())
        candidates << ending + countedNote;
    candidates << ending;
    const auto fitting = std::find_if(candidates.begin(), candidates.end(),
                                      [this](const QString& text) { return !m_fitsLine || m_fitsLine(text); });
    const QString text = fitting != candidates.end() ? *fitting : candidates.back();
    if (showEndText)
        showEndText(text);
    failures.Show(QStringLiteral("%1 项未能导出:"));
    return text;
}

QString InvoiceExportCommand::WrittenPlaceText(const QString& place)
{
    return place.isEmpty() ? QString() : QStringLiteral(" 保存位置：%1").arg(QDir::toNativeSeparators(place));
}

QString InvoiceExportCommand::WrittenPlace(const ExportSaveAnswer& answer, JobOutcome outcome)
{
    switch (answer.nFilterIndex) {
    case ExportSaveAnswer::Excel: {
        // A stopped workbook export keeps what it wrote.
        const QString workbook = ExportTargetPath(answer.strPathName, answer.m_strFileExt);
        return QFileInfo::exists(workbook) ? QFileInfo(workbook).absoluteFilePath() : QString();
    }
    case ExportSaveAnswer::Pdf:
        if (answer.m_nPdfMode == ExportSaveAnswer::PdfOneFile) {
            const QString document = ExportTargetPath(answer.strPathName, answer.m_strFileExt);
            return QFileInfo::exists(document) ? QFileInfo(document).absoluteFilePath() : QString();
        }
        [[fallthrough]];
    case ExportSaveAnswer::Jpg: {
        // One file or more per invoice: their folder.
        if (outcome != JobOutcome::Completed)
            return QString();
        const QFileInfo base(ExportBasePath(answer.strPathName, answer.m_strFileExt));
        return base.absoluteDir().exists() ? base.absolutePath() : QString();
    }
    default:
        return QString();
    }
}

std::optional<JobOutcome> InvoiceExportCommand::RunKind(ExportJob& job, const ExportSaveAnswer& answer, int& count,
                                                        FailureReporter& failures)
{
    if (answer.nFilterIndex != ExportSaveAnswer::Excel && !m_document)
        return std::nullopt;
    switch (answer.nFilterIndex) {
    case ExportSaveAnswer::Excel: {
        job.m_ExportModInfo = answer.m_ExportMod;
        for (const LeftOutInvoice& left : InvoicesLeftOutByTemplate(
                 job.m_vecExportInvoices, job.m_ExportModInfo.exportRules, job.m_ExportModInfo.invTypeList))
            m_leftOut.push_back({ExportItemName(job.m_vecExportInvoices[left.place], static_cast<int>(left.place)),
                                 TemplateMisfitText(left.why, job.m_ExportModInfo.exportRules,
                                                    job.m_ExportModInfo.invTypeList)});
        job.m_vecExportInvoices = InvoicesPassingTemplate(job.m_vecExportInvoices, job.m_ExportModInfo.exportRules,
                                                          job.m_ExportModInfo.invTypeList);
        count = static_cast<int>(job.m_vecExportInvoices.size());
        return CreateExportWorkbook(job, ExportTargetPath(answer.strPathName, answer.m_strFileExt), m_runner, failures,
                                    m_leftOut);
    }
    case ExportSaveAnswer::Jpg:
        job.m_strImageExportPath = ExportBasePath(answer.strPathName, answer.m_strFileExt);
        job.m_strImageExportExt = answer.m_strFileExt;
        if (!AskFileChoice(job, QStringLiteral("图片选择项界面")))
            return std::nullopt;
        return CountedPerInvoice(CreateExportImages(job, *m_document, m_runner, failures, m_tally), count);
    case ExportSaveAnswer::Pdf:
        if (!AskFileChoice(job, QStringLiteral("PDF选择项界面")))
            return std::nullopt;
        if (answer.m_nPdfMode == ExportSaveAnswer::PdfOneFile) {
            job.m_strExportPdfPath = ExportTargetPath(answer.strPathName, answer.m_strFileExt);
            return CountedPerInvoice(CreateExportPdf(job, *m_document, m_runner, failures, m_tally), count);
        }
        if (answer.m_nPdfMode == ExportSaveAnswer::PdfFilePerInvoice) {
            job.m_strPdfExportPath = ExportBasePath(answer.strPathName, answer.m_strFileExt);
            job.m_strPdfExportExt = answer.m_strFileExt;
            return CountedPerInvoice(CreateExportPdfFiles(job, *m_document, m_runner, failures, m_tally), count);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

JobOutcome InvoiceExportCommand::CountedPerInvoice(JobOutcome outcome, int& count) const
{
    count = m_tally.written;
    return outcome;
}

bool InvoiceExportCommand::AskFileChoice(ExportJob& job, const QString& caption)
{
    const std::optional<ExportFileChoice> choice = m_questions.AskFileChoice(caption, kExportButtonText);
    if (!choice)
        return false;
    job.m_bExportInvoice = choice->bInvoice;
    job.m_bExportAnnex = choice->bAnnex;
    job.m_bExportVoucher = choice->bVoucher;
    return true;
}
