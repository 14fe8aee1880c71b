#pragma once
// The export command of the invoice management page and of the reimbursement navigators: with
// the invoices handed in, it asks for kind, path and template (and, for images and PDF, which
// files of each invoice), fills the job, runs the kind's worker under the caller's progress
// dialog and, once the worker has returned, hands the caller its end text: "共导出 %d 条数据！"
// with the number of invoices exported (for Excel those the template let pass, followed by how
// many the template left out, which and why, or that the workbook lists them; for files per
// invoice those of which a file was written, followed by how many gave none, which and why), or
// "已终止导出" when the run was stopped; then where the run wrote. Items that failed follow in
// one box, named. GUI thread.

#include "export/ExportJob.h"
#include "export/ExportTemplateFilter.h"
#include "export/PerInvoiceExport.h"
#include "foundation/ExportSaveAnswer.h"
#include "uikit/ProgressJobRunner.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CParvaneSysAgentDoc;
class ExportQuestions;
class FailureReporter;

class InvoiceExportCommand
{
public:
    // The document renders the PDF pages of the image and PDF kinds; without one only the
    // Excel kind runs.
    InvoiceExportCommand(ExportQuestions& questions, ProgressJobRunner& runner, CParvaneSysAgentDoc* document);

    // Exports job.m_vecExportInvoices (source and bill records already set). An empty list is
    // refused with "请选择导出数据!". showEndText gets the end text once the worker returned;
    // the same text is returned. Nothing is returned or shown when the command was refused or
    // a dialog was cancelled.
    std::optional<QString> Run(ExportJob job, const std::function<void(const QString&)>& showEndText);

    // The end text of a run over count invoices.
    static QString EndText(JobOutcome outcome, int count);
    // A chosen invoice the Excel template left out: its name (ExportItemName) and why, in the
    // user's words (TemplateMisfitText).
    using LeftOut = TemplateLeftOut;
    // What follows the end text of an Excel export whose template left out some of the chosen
    // invoices: their number and that the template's invoice types or goods words filtered them
    // out; with named, also every one of their names, those left out for one reason followed by
    // it. Empty when none was left out.
    static QString LeftOutText(const std::vector<LeftOut>& leftOut, bool named);
    // The same where the names would not fit the caller's line: the number, and the sheet of the
    // workbook that names each invoice with why; brief, in fewer words for a short line.
    static QString LeftOutSheetText(int count, bool brief = false);
    // What follows the end text of an export of files per invoice when some invoices gave no
    // file: their number and why (the first failure's reason, a skipped namesake, or the lack of
    // what was chosen); named, every one of their names, those of one reason followed by it;
    // else how many for each reason. Empty when every invoice gave a file.
    static QString UnwrittenText(const std::vector<PerInvoiceTally::Unwritten>& unwritten, bool named);
    // What ends the end text of a run that wrote something: " 保存位置：" and where, the
    // workbook's or the PDF document's path, or the folder of the files per invoice; empty for
    // nothing written.
    static QString WrittenPlaceText(const QString& place);
    // Where the run wrote: the file a workbook or one PDF went to while it exists (a stopped
    // workbook keeps what it wrote), the folder of completed files per invoice; else empty.
    static QString WrittenPlace(const ExportSaveAnswer& answer, JobOutcome outcome);
    // Whether the end text names the invoices the template left out (a caller whose line has the
    // room: the navigators' status bar); without, it says which sheet of the workbook names them.
    // fits, when given, says whether a text shows whole on the caller's line; names that would
    // not are left to the workbook's sheet, and a path that would not to its bare name.
    void SetNamesLeftOut(bool named, std::function<bool(const QString&)> fits = {})
    {
        m_bNamesLeftOut = named;
        m_fitsLine = std::move(fits);
    }

private:
    std::optional<JobOutcome> RunKind(ExportJob& job, const ExportSaveAnswer& answer, int& count,
                                      FailureReporter& failures);
    bool AskFileChoice(ExportJob& job, const QString& caption);
    // An export of files per invoice counts the invoices of which a file was written.
    JobOutcome CountedPerInvoice(JobOutcome outcome, int& count) const;

    ExportQuestions& m_questions;
    ProgressJobRunner& m_runner;
    CParvaneSysAgentDoc* m_document;
    std::vector<LeftOut> m_leftOut;  // the chosen invoices the Excel template left out
    PerInvoiceTally m_tally;         // what an export of files per invoice made of each invoice
    bool m_bNamesLeftOut = false;
    std::function<bool(const QString&)> m_fitsLine;
};
