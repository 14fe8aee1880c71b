/*
 * Runs the scan comparison dialog modally on a bill and copies its decision and id lists into the
 * outcome.
 */
#include "review/ScanCheckReviewRunner.h"

#include "review/CDlgExpenseManageScanCheck.h"

#include <QPointer>

ScanReviewOutcome ScanCheckReviewRunner::RunScanReview(const ReimbBillInfo& bill, QWidget* parent)
{
    // Guarded pointer, because exec runs an event loop in which the parent may delete the dialog;
    // the outcome then stays undecided.
    QPointer<CDlgExpenseManageScanCheck> dialog = new CDlgExpenseManageScanCheck(m_document, parent);
    dialog->SetBill(bill);
    dialog->OnInitDialog();
    const int answer = dialog->exec();
    ScanReviewOutcome outcome;
    if (!dialog)
        return outcome;  // the window went with its parent
    outcome.decided = answer == QDialog::Accepted;
    outcome.consistent = dialog->m_bConsistent;
    outcome.matchedIds = dialog->m_vecMatchedIds;
    outcome.unmatchedIds = dialog->m_vecUnmatchedIds;
    dialog->deleteLater();
    return outcome;
}
