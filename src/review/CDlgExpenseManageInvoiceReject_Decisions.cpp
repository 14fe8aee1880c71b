#include "review/CDlgExpenseManageInvoiceReject.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "imaging/CPageBillInputShowImage.h"
#include "invoicemanage/InvoiceWarningRelease.h"
#include "platform/MessageBox.h"
#include "review/CDlgExpenseMgrWorkArea.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageList.h"
#include "review/ReviewDialogTexts.h"
#include "foundation/BillStates.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/CGdipButton.h"
#include "uikit/CellHeightFont.h"
#include "uikit/CheckResultPanel.h"
#include "webservice/CWebServiceClient.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kCheckPassed = 2;
constexpr int kSuspectedWrong = 5;

}  // namespace

// ---- check results -------------------------------------------------------------------------------

void CDlgExpenseManageInvoiceReject::BuildCheckResultPanel(std::vector<CheckInfo> checks)
{
    m_checkPanel->Show(checks, false);
    // A caption wider than the strip (a narrow window: a laptop screen, a scaled desktop) widens
    // the strip into the picture's area, so each row lies whole inside its frame; the next
    // invoice's narrower captions give the picture its width back.
    m_checkStripWidth = m_checkPanel->WidestResult() + m_checkGroup->width() - m_checkPanel->Area().width();
    if (std::max(m_layout.checkStripShare, m_checkStripWidth) != m_checkGroup->width()) {
        ApplyLayout();
        m_checkPanel->Show(checks, false);
    }
    const QRect area = m_checkPanel->Area();
    const int r = m_checkPanel->RowHeight();
    const int rows = m_checkPanel->RowsUsed();

    CheckResultPanel::Reason reason = CheckResultPanel::ReasonOf(checks);
    if (reason.warning) reason.text = ThreeLineWarning(reason.text);
    m_failureReason->setText(reason.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // In the share of the box the rows give, never below the captions' readable size.
    QFont reasonFont = uikit::FontByCellHeight(QStringLiteral("黑体"), area.height() / 21 / 2);
    if (QFontInfo(reasonFont).pixelSize() < QFontInfo(m_checkPanel->CaptionFont()).pixelSize())
        reasonFont = m_checkPanel->CaptionFont();
    m_failureReason->setFont(reasonFont);
    // A reason wider than the strip wraps, the line as high as its lines need.
    const auto reasonHeightIn = [&](int width) {
        return std::max(r, QFontMetrics(reasonFont).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                                                 reason.text).height());
    };

    if (reason.warning && m_nReviewMode == kBrowseReview) {
        // Measured from the top of the window, below the rows the results took.
        m_ignoreLink->setGeometry(area.left() + area.width() - int(0.2 * area.width()) - 2, int((rows + 1.3) * r + 5),
                                  int(0.2 * area.width()) - 5, r);
        QFont linkFont = uikit::FontByCellHeight(QStringLiteral("黑体"), area.height() / 18 / 2);
        linkFont.setUnderline(true);
        m_ignoreLink->setFont(linkFont);
        m_ignoreLink->show();
        const int width = int(0.8 * area.width());
        m_failureReason->setGeometry(area.left(), (rows + 1) * r + 5, width,
                                     std::max(int(1.5 * r), reasonHeightIn(width)));
    } else {
        m_ignoreLink->hide();
        const int height = reasonHeightIn(area.width());
        m_failureReason->setGeometry(area.left(), area.top() + area.height() - height, area.width(), height);
    }
    update();
}

// ---- decisions -----------------------------------------------------------------------------------

void CDlgExpenseManageInvoiceReject::UpdateDecisionButtons()
{
    const bool empty = m_reason->text().isEmpty();
    EnableButton(Reject, !empty);
    EnableButton(Pass, empty);
}

void CDlgExpenseManageInvoiceReject::RefillCheckPane(bool invoiceDecided)
{
    CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(m_list);
    CViewExpenseManageCheckResult* pane = area ? area->CheckResult() : nullptr;
    if (!pane) return;
    pane->SetBill(m_list->Bill());
    if (invoiceDecided) pane->m_bInvoiceReviewed = true;
}

void CDlgExpenseManageInvoiceReject::Decide(int state, const QString& reason)
{
    const auto mark = [&](InvoiceInfo& record) {
        record.reimbursementStateCode = state;
        record.reimbursementStateText = billstate::StateName(state);
        record.rejectInfo = reason;
    };
    mark(m_invoice);
    int row = -1;
    InvoiceInfo* listed = ListRecord(&row);
    if (!listed) return;
    mark(*listed);
    if (CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(m_list))
        area->Decisions().Remember(m_list->Bill().bid, *listed, false);
    RefillCheckPane(true);
    // Rewriting the row and moving on may show the next invoice here or hide the dialog.
    m_list->FillRow(*listed, false, row);
    m_list->SelectNextPending(row);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedReject()
{
    // Blanks alone are no reason; a reason goes out as the reviewer typed it, blanks included.
    const QString reason = m_reason->text();
    if (QString(reason).remove(QLatin1Char(' ')).isEmpty()) {
        platform::ShowMessage(QStringLiteral("请输入驳回原因"), platform::MsgIconError);
        return;
    }
    Decide(billstate::kRejectedState, reason);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedPass()
{
    if (m_invoice.examineStateCode == kSuspectedWrong) {
        if (platform::ShowMessage(QStringLiteral("该发票为疑似错票，是否通过！"), platform::MsgOkCancel) != platform::AnswerOk)
            return;
        if (!ReleaseWarning()) return;
    }
    Decide(billstate::kPassedState, QString());
}

void CDlgExpenseManageInvoiceReject::OnIgnoreWarning()
{
    ReleaseWarning();
}

bool CDlgExpenseManageInvoiceReject::ReleaseWarning()
{
    const std::optional<std::vector<CheckInfo>> checks =
        ReleaseInvoiceWarning(*this, WarningReleaseOf::BillInvoice, m_invoice.invId);
    if (!checks) return false;
    BuildCheckResultPanel(*checks);
    const auto release = [&checks](InvoiceInfo& record) {
        record.linkInfo = *checks;
        record.examineStateCode = kCheckPassed;
        record.examineStateText = QStringLiteral("查验成功");
    };
    release(m_invoice);
    int row = -1;
    if (InvoiceInfo* listed = ListRecord(&row)) {
        release(*listed);
        RefillCheckPane(false);
        m_list->FillRow(*listed, false, row);
    }
    // Closing the dialog reads the navigator's states again.
    m_bChanged = true;
    return true;
}

// ---- quarter turns -------------------------------------------------------------------------------

void CDlgExpenseManageInvoiceReject::Rotate(bool left)
{
    const int angle = std::max(0, m_invoice.angle);
    const int turned = left ? (angle + 90) % 360 : (angle + 270) % 360;
    const QString invId = QString::number(m_invoice.invId);
    const QString angleText = QString::number(turned);
    QPointer<CDlgExpenseManageInvoiceReject> alive(this);
    setEnabled(false);
    const int code = RunWithoutFreezing<int>(
        [invId, angleText] { return theWebClient.ChangeAngle(invId, angleText, QStringLiteral("2")); });
    if (!alive) return;
    setEnabled(true);
    if (code != 0) return;
    m_picture->Turn(left);
    // The invoice's picture still on its way arrives turned too.
    m_picture->SetPendingAngle(turned);
    m_invoice.angle = turned;
    // The invoice shows turned when it comes back: in this group and from the list's record.
    m_vecImages.front().angle = turned;
    if (InvoiceInfo* listed = ListRecord(nullptr)) listed->angle = turned;
}

void CDlgExpenseManageInvoiceReject::OnBnClickedRotateLeft()
{
    Rotate(true);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedRotateRight()
{
    Rotate(false);
}

// ---- detail text ---------------------------------------------------------------------------------

void CDlgExpenseManageInvoiceReject::FillDetailText(int expanded)
{
    const QString text = ReviewDetailText(m_invoice, expanded != 0, theConfig.m_vecInvType);
    m_detailEdit->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QRect area = m_layout.controls.at(DetailArea);
    const int b = m_layout.buttonHeight;
    if (expanded == 0) {
        m_detailEdit->setGeometry(area.left(), area.top(), area.width(), area.height() / 2 - 5);
        m_moreButton->setGeometry(area.left(), area.top() + area.height() / 2, area.width(), b);
        m_moreButton->setText(QStringLiteral("更多信息"));
    } else {
        m_detailEdit->setGeometry(area.left(), area.top(), area.width(), area.height() - b - 5);
        m_moreButton->setGeometry(area.left(), area.top() + area.height() - b, area.width(), b);
        m_moreButton->setText(QStringLiteral("收  起"));
    }
}

void CDlgExpenseManageInvoiceReject::OnMoreInfo()
{
    m_nExpanded = m_nExpanded == 0 ? 1 : 0;
    FillDetailText(m_nExpanded);
}
