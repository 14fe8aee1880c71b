#pragma once
// The export of one bill's invoices from a reimbursement navigator: the navigator's progress
// dialog and its job runner, and the export command over them. The job takes copies of the
// bill's records at the start, so a navigator that reloads while the worker runs changes
// nothing of the export. The end text goes into the main window's status bar, and stays there
// while the navigator shows that bill. GUI thread.

#include "export/ExportJob.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class CDlgProgress;
class CParvaneSysAgentDoc;
class ExportQuestions;
class ProgressJobRunner;
class QWidget;

class NavigatorInvoiceExport
{
public:
    // owner: the navigator (parent of the progress dialog, and whose main window shows the end
    // text). The document renders PDF pages; without one only Excel exports run.
    NavigatorInvoiceExport(ExportSource navigator, QWidget* owner, CParvaneSysAgentDoc* document);
    ~NavigatorInvoiceExport();
    NavigatorInvoiceExport(const NavigatorInvoiceExport&) = delete;
    NavigatorInvoiceExport& operator=(const NavigatorInvoiceExport&) = delete;

    // Exports the invoices of the bill billId found in bills; returns the end text, or nothing
    // when the export was refused or cancelled before it started.
    std::optional<QString> Export(std::vector<InvoiceInfo> invoices, const std::vector<ReimbBillInfo>& bills, int billId);

    // The bill whose end text the status bar may show; -1 when none.
    int EndTextBill() const { return m_endTextBill; }
    // Takes the end text off the status bar: the navigator moved on from its bill.
    void ForgetEndText();

    // Replaces the dialogs that ask the user (tests).
    void SetQuestions(std::unique_ptr<ExportQuestions> questions);
    // For a navigator that goes: stops a running export and waits for its worker.
    void StopAndWait();
    CDlgProgress* ProgressDialog() const { return m_dlgProgress.get(); }
    // The end text of the latest export that ran (empty before one).
    const QString& LastEndText() const { return m_lastEndText; }

private:
    ExportSource m_navigator;
    QWidget* m_owner;
    CParvaneSysAgentDoc* m_document;
    std::unique_ptr<ExportQuestions> m_questions;
    std::unique_ptr<CDlgProgress> m_dlgProgress;
    std::unique_ptr<ProgressJobRunner> m_runner;  // after the dialog it reports to
    QString m_lastEndText;
    int m_endTextBill = -1;
};
