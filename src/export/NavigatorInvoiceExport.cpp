/*
 * Runs the export of one bill's invoices for a navigator and puts its end text into the status bar
 * of the main window around it. Export fills a job and hands it to a command that works with the
 * questions and the runner held here. It also records which bill the shown text belongs to, and
 * ForgetEndText relies on that record to clear it.
 */
#include "export/NavigatorInvoiceExport.h"

#include "export/ExportDialogQuestions.h"
#include "export/InvoiceExportCommand.h"
#include "shell/CMainFrame.h"
#include "uikit/CDlgProgress.h"
#include "uikit/ProgressJobRunner.h"

#include <QPointer>

NavigatorInvoiceExport::NavigatorInvoiceExport(ExportSource navigator, QWidget* owner, CParvaneSysAgentDoc* document)
    : m_navigator(navigator),
      m_owner(owner),
      m_document(document),
      m_questions(std::make_unique<ExportDialogQuestions>()),
      m_dlgProgress(std::make_unique<CDlgProgress>(owner)),
      m_runner(std::make_unique<ProgressJobRunner>(*m_dlgProgress))
{
}

NavigatorInvoiceExport::~NavigatorInvoiceExport()
{
    m_runner.reset();  // waits for a running worker before its dialog goes
}

void NavigatorInvoiceExport::SetQuestions(std::unique_ptr<ExportQuestions> questions)
{
    m_questions = std::move(questions);
}

void NavigatorInvoiceExport::StopAndWait()
{
    m_runner->CancelAndWait();
}

std::optional<QString> NavigatorInvoiceExport::Export(std::vector<InvoiceInfo> invoices,
                                                      const std::vector<ReimbBillInfo>& bills, int billId)
{
    ExportJob job;
    job.CopyBill(m_navigator, bills, billId);
    job.m_vecExportInvoices = std::move(invoices);
    InvoiceExportCommand command(*m_questions, *m_runner, m_document);
    // Reads as null once the navigator is destroyed, so the callbacks below can test it before
    // they look for the window.
    const QPointer<QWidget> owner(m_owner);
    // The status bar names the invoices the template left out as far as it shows them whole.
    command.SetNamesLeftOut(true, [owner](const QString& text) {
        auto* frame = owner ? qobject_cast<CMainFrame*>(owner->window()) : nullptr;
        // Without a main frame there is no status bar to limit the length, so the text counts as
        // fitting.
        return !frame || frame->StatusTextFits(text);
    });
    std::optional<QString> text = command.Run(std::move(job), [this, owner, billId](const QString& endText) {
        if (owner)
            if (auto* frame = qobject_cast<CMainFrame*>(owner->window())) {
                frame->SetPageStatusText(endText);
                // Set only where the text was really shown; otherwise ForgetEndText finds nothing
                // to clear.
                m_endTextBill = billId;
            }
    });
    if (text)
        m_lastEndText = *text;
    return text;
}

void NavigatorInvoiceExport::ForgetEndText()
{
    if (m_endTextBill < 0)
        return;
    m_endTextBill = -1;
    if (m_owner)
        if (auto* frame = qobject_cast<CMainFrame*>(m_owner->window()))
            frame->ClearPageStatusText();
}
