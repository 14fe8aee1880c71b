#pragma once
// The check results and decision pane of "报销单审核", below the invoice list under review in the
// bill layout: the reason of the bill's earlier rejection, the reason for a new rejection, and
// the decision buttons 驳回 and 通过 (反审 on a bill not waiting for review: it withdraws a pass).
// Decisions on single invoices live in the bill's records until this pane sends the bill's
// decision with them; afterwards the toolbar's waiting mark and the review navigator follow.
// Ctrl+Enter of every review pane reaches it through OnHotKeyRelay and runs the pass command.

#include "foundation/ReimbBillInfo.h"
#include "review/ReviewDecisionTexts.h"
#include "webservice/ChangeOutcome.h"

#include <QWidget>

#include <functional>

class CGdipButton;
class QLabel;
class QLineEdit;

class CViewExpenseManageCheckResult : public QWidget
{
    Q_OBJECT
public:
    explicit CViewExpenseManageCheckResult(QWidget* parent = nullptr);

    // Stores the bill. Without claimant the reason rows and the buttons are hidden; else the
    // earlier reason is shown, the new reason emptied and the buttons set.
    void SetBill(ReimbBillInfo bill);
    // Read-only: the bill is not waiting for review; the reason box and 驳回 are disabled and
    // 通过 shows 反审.
    void SetReadOnly(bool readOnly);
    // Whether the pane offers a decision on its bill: not on a bill the navigator's filter no
    // longer lists (decided a moment ago); then the reason box and both buttons are off and
    // neither button nor Ctrl+Enter sends anything. Holds until the next bill is given.
    void SetDecisionOffered(bool offered);
    bool IsDecisionOffered() const { return m_bDecisionOffered; }
    // A key relayed by a pane of the page: (17, 13) is Ctrl+Enter, which runs the pass command.
    void OnHotKeyRelay(int wParam, int lParam);

    // 驳回: sends the rejection with the decided invoices and the typed reason.
    void OnReject();
    // 通过 (also Ctrl+Enter): withdraws the pass of a passed bill, else passes the bill.
    void OnPass();
    // 通过 usable unless an invoice is rejected or a reason is typed; 驳回 the other way round.
    void UpdateDecisionButtons();

    const ReimbBillInfo& Bill() const { return m_bill; }
    bool IsReadOnly() const { return m_bReadOnly; }
    QString EarlierReject() const { return m_strEarlierReject; }
    QLineEdit* ReasonEdit() const { return m_editReason; }
    QLineEdit* EarlierReasonEdit() const { return m_editEarlier; }
    CGdipButton* RejectButton() const { return m_btnReject; }
    CGdipButton* PassButton() const { return m_btnPass; }
    // Room for the two reason rows, each a whole line of its box, and the buttons below them.
    QSize minimumSizeHint() const override;

    // Set when the bill's invoices were reviewed one by one, or against scanned paper.
    bool m_bInvoiceReviewed = false;
    bool m_bScanReviewed = false;

signals:
    void hotKeyRelayed(int wParam, int lParam);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct RowSizes {
        int labelWidth = 0;
        int rowHeight = 0;
        QSize button;
    };
    // The labels' width, the reason rows' height and the buttons' size on the pane's screen.
    RowSizes MeasureRows() const;
    void LayoutControls();
    void ShowEarlierRejection();
    void SetButtonUsable(CGdipButton* button, bool usable);
    // The toolbar's mark of bills waiting for review, unless the user is an employee.
    void RefreshWaitingMark();
    void RefreshNavigator(bool passed);
    // Tells the outcome of a decision on the bill shown (CViewExpenseTree::TellBillChange): an
    // unknown one stops offering a decision, and the navigator follows it once the service answers.
    webservice::ChangeOutcome TellDecision(BillDecision decision, int code, const QString& message, bool passed);
    // The decision sent got no answer in time: none is offered on the bill, here or in the
    // navigator's menu, until the bill is read anew.
    void MarkOutcomeUnknown();
    // Sends a pass or a rejection: a failure says which decision on which bill failed and why
    // (one whose outcome is unknown also stops offering a decision until the bill is read again),
    // a success refreshes the waiting mark; the navigator follows either way.
    void SendDecision(const std::function<int(QString& message)>& request, BillDecision decision);
    // Runs a request without freezing the window; the pane is disabled meanwhile.
    int CallService(const std::function<int(QString& message)>& request, QString& message);

    QString m_strEarlierReject;
    ReimbBillInfo m_bill;
    bool m_bLayoutReady = false;
    bool m_bReadOnly = true;
    bool m_bDecisionOffered = true;
    QLabel* m_labelReason = nullptr;
    QLineEdit* m_editReason = nullptr;
    QLabel* m_labelEarlier = nullptr;
    QLineEdit* m_editEarlier = nullptr;
    CGdipButton* m_btnReject = nullptr;
    CGdipButton* m_btnPass = nullptr;
};
