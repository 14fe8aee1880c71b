#include "review/CViewExpenseManageCheckResult.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/UserInfo.h"
#include "platform/MessageBox.h"
#include "review/CDlgExpenseMgrWorkArea.h"
#include "review/CViewExpenseManageTree.h"
#include "review/ReviewDecisionTexts.h"
#include "foundation/BillStates.h"
#include "reimburse/ReviewFeedbackText.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "shell/CViewToolBar.h"
#include "shell/DialogServiceCall.h"
#include "uikit/CGdipButton.h"
#include "webservice/CWebServiceClient.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

namespace {

constexpr int kSuspectCheckState = 5;
// The characters of a short reason ("发票抬头与公司名称不符") the reason box shows at the least.
constexpr int kLeastReasonCharacters = 12;

void ShowError(const QString& text)
{
    platform::ShowMessage(text, platform::MsgOk | platform::MsgIconError);
}

}  // namespace

CViewExpenseManageCheckResult::CViewExpenseManageCheckResult(QWidget* parent) : QWidget(parent)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    m_labelReason = new QLabel(QStringLiteral("报销单驳回："), this);
    m_editReason = new QLineEdit(this);
    m_labelEarlier = new QLabel(QStringLiteral("历史报销单驳回："), this);
    m_editEarlier = new QLineEdit(this);
    m_editEarlier->setEnabled(false);
    // Not for editing, but to be read: the earlier rejection's words stay dark in the disabled box.
    QPalette earlier = m_editEarlier->palette();
    earlier.setColor(QPalette::Disabled, QPalette::Text, QColor(64, 64, 64));
    m_editEarlier->setPalette(earlier);
    m_btnReject = new CGdipButton(this);
    m_btnReject->LoadNormalImage(451);
    m_btnPass = new CGdipButton(this);
    m_btnPass->LoadNormalImage(450);
    m_btnPass->LoadAlternateImage(520);
    m_btnPass->setToolTip(QStringLiteral("Ctrl + Enter"));
    CGdipButton::WriteCaptionsAlike({m_btnReject, m_btnPass});

    connect(m_btnReject, &QAbstractButton::clicked, this, &CViewExpenseManageCheckResult::OnReject);
    connect(m_btnPass, &QAbstractButton::clicked, this, &CViewExpenseManageCheckResult::OnPass);
    connect(m_editReason, &QLineEdit::textChanged, this, &CViewExpenseManageCheckResult::UpdateDecisionButtons);

    // The reason box keeps its editing keys; Ctrl+Enter reaches OnHotKeyRelay from here too.
    CDlgExpenseMgrWorkArea::InstallPaneKeys(this);
    LayoutControls();
    m_bLayoutReady = true;
}

void CViewExpenseManageCheckResult::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bLayoutReady)
        LayoutControls();
}

CViewExpenseManageCheckResult::RowSizes CViewExpenseManageCheckResult::MeasureRows() const
{
    const QScreen* shown = screen();
    const double s = shown ? shown->logicalDotsPerInchY() / 96.0 : 1.0;
    // The label's own text, with its full-width colon, in the label's font: an ASCII colon is
    // narrower and would cut it.
    const QSize text = m_labelEarlier->fontMetrics().size(Qt::TextSingleLine, m_labelEarlier->text());
    const int cy = static_cast<int>(text.height() * 1.1 * s);
    RowSizes rows;
    rows.labelWidth = static_cast<int>(text.width() * s);
    // A reason box no lower than one whole line of its words needs, frame included: a line of the
    // label's height alone left the box's words cut at top and bottom.
    rows.rowHeight = std::max(cy, m_editReason->minimumSizeHint().height());
    rows.button = CGdipButton::SizeForRow({m_btnReject, m_btnPass},
                                          QSize(static_cast<int>(cy * 1.5 * 16 / 7), static_cast<int>(cy * 1.5)));
    return rows;
}

QSize CViewExpenseManageCheckResult::minimumSizeHint() const
{
    const RowSizes rows = MeasureRows();
    // Beside its label a reason box keeps room for a short reason written whole, so the pane's
    // stop leaves a box a reviewer can read back; 驳回 and 通过 stand side by side.
    const int box = m_editReason->minimumSizeHint().width() +
                    m_editReason->fontMetrics().horizontalAdvance(QString(kLeastReasonCharacters, QChar(0x5BA1)));
    const int width = std::max(rows.labelWidth + box, 2 * rows.button.width() + 5);
    return QSize(20 + width, 20 + rows.button.height() + 5 + rows.rowHeight + 5 + rows.rowHeight);
}

void CViewExpenseManageCheckResult::LayoutControls()
{
    const QRect rc = rect().adjusted(10, 10, -10, -10);
    const RowSizes rows = MeasureRows();
    const int cx = rows.labelWidth;
    const int cy = rows.rowHeight;
    const int w = rows.button.width();
    const int h = rows.button.height();
    int bottom = rc.bottom() + 1;
    m_btnPass->setGeometry(rc.right() + 1 - w, bottom - h, w, h);
    m_btnReject->setGeometry(rc.right() + 1 - 2 * w - 5, bottom - h, w, h);
    bottom -= h + 5;
    m_labelEarlier->setGeometry(rc.left(), bottom - cy, cx, cy);
    m_editEarlier->setGeometry(rc.left() + cx, bottom - cy, rc.width() - cx, cy);
    bottom -= cy + 5;
    m_labelReason->setGeometry(rc.left(), bottom - cy, cx, cy);
    m_editReason->setGeometry(rc.left() + cx, bottom - cy, rc.width() - cx, cy);
}

void CViewExpenseManageCheckResult::SetBill(ReimbBillInfo bill)
{
    m_bill = std::move(bill);
    const bool shown = !m_bill.userName.isEmpty();
    for (QWidget* control : std::initializer_list<QWidget*>{m_labelReason, m_labelEarlier, m_editReason, m_editEarlier,
                                                           m_btnPass, m_btnReject})
        control->setVisible(shown);
    if (!shown)
        return;
    ShowEarlierRejection();
    UpdateDecisionButtons();
}

void CViewExpenseManageCheckResult::ShowEarlierRejection()
{
    m_strEarlierReject = BillRejectionReason(m_bill.errorInfo).value_or(QString());
    m_editEarlier->setText(m_strEarlierReject);
    m_editReason->clear();
}

void CViewExpenseManageCheckResult::SetDecisionOffered(bool offered)
{
    m_bDecisionOffered = offered;
    SetReadOnly(m_bReadOnly);
}

void CViewExpenseManageCheckResult::SetReadOnly(bool readOnly)
{
    m_bReadOnly = readOnly;
    if (!m_bDecisionOffered) {
        m_editReason->setEnabled(false);
        m_btnPass->ShowAlternateImage(readOnly ? 1 : 0);
        UpdateDecisionButtons();
        return;
    }
    if (readOnly) {
        m_editReason->setEnabled(false);
        SetButtonUsable(m_btnReject, false);
        m_btnPass->ShowAlternateImage(1);
        return;
    }
    m_editReason->setEnabled(true);
    m_btnPass->ShowAlternateImage(0);
    UpdateDecisionButtons();
}

void CViewExpenseManageCheckResult::SetButtonUsable(CGdipButton* button, bool usable)
{
    button->setEnabled(usable);
    button->SetEnabledLook(usable);
}

void CViewExpenseManageCheckResult::UpdateDecisionButtons()
{
    const bool anyRejected = std::any_of(m_bill.invoices.begin(), m_bill.invoices.end(), [](const InvoiceInfo& record) {
        return record.reimbursementStateCode == billstate::kRejectedState;
    });
    if (!m_bDecisionOffered) {
        SetButtonUsable(m_btnPass, false);
        SetButtonUsable(m_btnReject, false);
        return;
    }
    const bool rejecting = anyRejected || !m_editReason->text().isEmpty();
    SetButtonUsable(m_btnPass, !rejecting);
    // A bill not waiting for review takes no reason: 驳回 would only ask for one the box does not
    // take (an invoice passed in 浏览审核 on a rejected bill gave it back before).
    SetButtonUsable(m_btnReject, rejecting && !m_bReadOnly);
}

void CViewExpenseManageCheckResult::OnHotKeyRelay(int wParam, int lParam)
{
    emit hotKeyRelayed(wParam, lParam);
    if (wParam == CDlgExpenseMgrWorkArea::kRelayModifier && lParam == CDlgExpenseMgrWorkArea::kRelayEnter)
        OnPass();
}

int CViewExpenseManageCheckResult::CallService(const std::function<int(QString& message)>& request, QString& message)
{
    return CallWhileDisabled(*this, request, message);
}

void CViewExpenseManageCheckResult::OnReject()
{
    if (!m_bDecisionOffered)
        return;
    const QString invoInfo = InvoiceDecisionsJson(m_bill.invoices);
    // Blanks alone are no reason; a reason goes out as typed, blanks included.
    const QString reason = m_editReason->text();
    if (QString(reason).remove(QLatin1Char(' ')).isEmpty()) {
        ShowError(QStringLiteral("请输入报销单驳回原因"));
        return;
    }
    const QString errorInfo = BillRejectionJson(reason);
    const int bid = m_bill.bid;
    const int examineType = ExamineType(m_bScanReviewed, m_bInvoiceReviewed);
    const int uid = theCurrentUser.uid;
    const QString name = theCurrentUser.name;
    SendDecision(
        [=](QString& msg) { return theWebClient.DoReject(bid, invoInfo, errorInfo, uid, name, examineType, msg); },
        BillDecision::Reject);
}

void CViewExpenseManageCheckResult::SendDecision(const std::function<int(QString& message)>& request,
                                                 BillDecision decision)
{
    const bool passed = decision == BillDecision::Pass;
    QPointer<CViewExpenseManageCheckResult> alive(this);
    QString message;
    const int code = CallService(request, message);
    if (!alive)
        return;
    const webservice::ChangeOutcome outcome = TellDecision(decision, code, message, passed);
    if (!alive)
        return;
    if (outcome == webservice::ChangeOutcome::Done) {
        if (CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this))
            area->Decisions().Forget(m_bill.bid);
        RefreshWaitingMark();
    }
    // The navigator follows a refused decision too: the bill may have changed meanwhile. An
    // unknown one it follows once the service answers.
    if (alive && outcome != webservice::ChangeOutcome::Unknown)
        RefreshNavigator(passed);
}

webservice::ChangeOutcome CViewExpenseManageCheckResult::TellDecision(BillDecision decision, int code,
                                                                      const QString& message, bool passed)
{
    const QString subject = QStringLiteral("报销单“%1”").arg(m_bill.billName);
    QPointer<CViewExpenseManageCheckResult> alive(this);
    CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this);
    CViewExpenseManageTree* navigator = area ? area->Navigator() : nullptr;
    webservice::ChangeOutcome outcome;
    if (navigator) {
        outcome = navigator->TellBillChange(m_bill.bid, subject, code, message, DecisionName(decision),
                                            [alive, passed] {
                                                if (alive)
                                                    alive->RefreshNavigator(passed);
                                            });
    } else {
        ChangeOutcomeFollowUp wordsOnly;
        outcome = wordsOnly.Tell(code, message, subject, DecisionName(decision), {}, {});
    }
    // A decision the service may have taken while not answering is not offered again on the
    // state shown, which may be old now: the bill read again (once the service answers, or
    // selected anew) tells.
    if (alive && outcome == webservice::ChangeOutcome::Unknown)
        MarkOutcomeUnknown();
    return outcome;
}

void CViewExpenseManageCheckResult::OnPass()
{
    // The status line and the navigator say why this bill takes no decision here.
    if (!m_bDecisionOffered)
        return;
    if (m_bill.uid <= 0) {
        ShowError(QStringLiteral("请选择报销单！"));
        return;
    }
    const int bid = m_bill.bid;
    const int uid = theCurrentUser.uid;
    const QString name = theCurrentUser.name;
    QPointer<CViewExpenseManageCheckResult> alive(this);
    QString message;
    if (m_bill.reimbursementStateCode == billstate::kPassedState) {
        const int code = CallService([=](QString& msg) { return theWebClient.DeApprove(bid, uid, name, msg); }, message);
        if (!alive)
            return;
        if (TellDecision(BillDecision::Withdraw, code, message, true) != webservice::ChangeOutcome::Done)
            return;
        RefreshWaitingMark();
        if (alive)
            RefreshNavigator(true);
        return;
    }
    bool asked = false;
    for (const InvoiceInfo& record : m_bill.invoices) {
        if (record.examineStateCode == kSuspectCheckState) {
            ShowError(SuspectInvoicesRefusal(m_bill.invoices));
            return;
        }
        if (record.reimbursementStateCode == billstate::kRejectedState) {
            ShowError(QStringLiteral("存在被驳回发票！"));
            return;
        }
        if (record.reimbursementStateCode == billstate::kWaitingState && !asked) {
            if (platform::ShowMessage(WaitingInvoicesQuestion(m_bill.invoices), platform::MsgOkCancel) !=
                platform::AnswerOk)
                return;
            asked = true;
        }
    }
    if (!alive)
        return;
    const int examineType = ExamineType(m_bScanReviewed, m_bInvoiceReviewed);
    SendDecision([=](QString& msg) { return theWebClient.DoPass(bid, uid, name, examineType, msg); },
                 BillDecision::Pass);
}

void CViewExpenseManageCheckResult::RefreshWaitingMark()
{
    if (theCurrentUser.userRole == QLatin1String("员工权限"))
        return;
    CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this);
    CParvaneSysAgentDoc* document = area ? area->Document() : nullptr;
    if (CViewToolBar* toolbar = document ? document->toolbar() : nullptr)
        toolbar->RefreshHasWait();
}

void CViewExpenseManageCheckResult::MarkOutcomeUnknown()
{
    SetDecisionOffered(false);
    CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this);
    if (CViewExpenseManageTree* navigator = area ? area->Navigator() : nullptr)
        navigator->MarkOutcomeUnknown(m_bill.bid);
}

void CViewExpenseManageCheckResult::RefreshNavigator(bool passed)
{
    CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this);
    if (CViewExpenseManageTree* navigator = area ? area->Navigator() : nullptr)
        navigator->RefreshAfterDecision(m_bill.bid, passed);
}
