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
    CheckResultPanel::Reason reason = CheckResultPanel::ReasonOf(checks);
    if (reason.warning) reason.text = ThreeLineWarning(reason.text);
    reason.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_failureReason->setText(reason.text);
    const bool ignorable = reason.warning && m_nReviewMode == kBrowseReview;

    // The results write no larger than the row of buttons under them: rows a share of a tall
    // strip wrote them half as large again as 驳回 and 通过 (a large screen, or full HD at 100 %).
    m_checkPanel->SetLargestCaptionPixels(QFontInfo(Button(Pass)->CaptionFont()).pixelSize());
    m_checkPanel->Show(checks, false);
    // A caption wider than the strip (a narrow window: a laptop screen, a scaled desktop) widens
    // the strip into the picture's area, so each row lies whole inside its frame; rows and a reason
    // higher than the strip make the picture's row higher. The next invoice's fewer or narrower
    // results give the room back.
    const QSize needs = CheckStripNeeds(reason.text, ignorable);
    if (needs != QSize(m_checkStripWidth, m_checkStripHeight)) {
        m_checkStripWidth = needs.width();
        m_checkStripHeight = needs.height();
        ApplyLayout();
        m_checkPanel->Show(checks, false);
    }
    PlaceReason(reason.text, ignorable);
    update();
}

QFont CDlgExpenseManageInvoiceReject::ReasonFont() const
{
    // The strip's words at one size: the results'.
    return m_checkPanel->CaptionFont();
}

QFont CDlgExpenseManageInvoiceReject::IgnoreLinkFont() const
{
    // A link the reviewer must read and hit, as large as the results' words.
    QFont font = m_checkPanel->CaptionFont();
    font.setUnderline(true);
    return font;
}

namespace {

QSize IgnoreLinkSize(const QFont& font)
{
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(QStringLiteral("忽略")) + 2, metrics.height());
}

// The height of the reason's lines, wrapped to that width; at least a row.
int ReasonHeight(const QFont& font, const QString& reason, int width, int row)
{
    return std::max(row, QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, reason).height());
}

}  // namespace

QSize CDlgExpenseManageInvoiceReject::CheckStripNeeds(const QString& reason, bool ignorable) const
{
    const QRect area = m_checkPanel->Area();
    const QRect box = m_checkGroup->geometry();
    const int sides = box.width() - area.width();
    const QFont font = ReasonFont();
    const QSize link = IgnoreLinkSize(IgnoreLinkFont());
    int width = m_checkPanel->WidestResult() + sides;
    if (ignorable) {
        // The warning's short lines beside 忽略, unwrapped where the strip can widen half its
        // share again for them.
        int widestLine = 0;
        for (const QString& line : reason.split(QLatin1Char('\n'))) widestLine = std::max(widestLine, QFontMetrics(font).horizontalAdvance(line));
        width = std::max(width, std::min(widestLine + 5 + link.width() + sides, m_layout.checkStripShare * 3 / 2));
    }
    if (reason.isEmpty()) return QSize(width, 0);
    const int areaWidth = std::max(m_layout.checkStripShare, width) - sides;
    const int r = m_checkPanel->RowHeight();
    const int lines = ignorable ? r / 4 + ReasonHeight(font, reason, areaWidth - link.width() - 5, r)
                                : ReasonHeight(font, reason, areaWidth, r);
    return QSize(width, box.height() - area.height() + m_checkPanel->RowsUsed() * r + lines);
}

void CDlgExpenseManageInvoiceReject::PlaceReason(const QString& reason, bool ignorable)
{
    const QRect area = m_checkPanel->Area();
    const int r = m_checkPanel->RowHeight();
    const QFont font = ReasonFont();
    m_failureReason->setFont(font);
    if (!ignorable) {
        m_ignoreLink->hide();
        // A reason wider than the strip wraps, the line as high as its lines need.
        const int height = ReasonHeight(font, reason, area.width(), r);
        m_failureReason->setGeometry(area.left(), area.top() + area.height() - height, area.width(), height);
        return;
    }
    // Under the rows the results took, counted from the strip's own top: counted from the
    // window's top (as rows of the planned height) the lines fell onto the last results wherever
    // the rows had to be raised to a readable height. 忽略 stands right of the reason's first line.
    const QFont linkFont = IgnoreLinkFont();
    m_ignoreLink->setFont(linkFont);
    const QSize link = IgnoreLinkSize(linkFont);
    const int top = area.top() + m_checkPanel->RowsUsed() * r + r / 4;
    const int width = area.width() - link.width() - 5;
    const int firstLine = QFontMetrics(font).height();
    m_ignoreLink->setGeometry(area.left() + area.width() - link.width(), top + std::max(0, (firstLine - link.height()) / 2),
                              link.width(), link.height());
    m_ignoreLink->show();
    m_failureReason->setGeometry(area.left(), top, width, ReasonHeight(font, reason, width, r));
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
    if (!DecisionWithoutPictureConfirmed(QStringLiteral("驳回")))
        return;
    Decide(billstate::kRejectedState, reason);
}

bool CDlgExpenseManageInvoiceReject::DecisionWithoutPictureConfirmed(const QString& decision) const
{
    // An invoice without a picture of its own (entered by hand) has none to see: its fields are
    // what the reviewer decides on.
    if (m_bInvoicePictureSeen || m_invoice.imgPath.isEmpty())
        return true;
    // Why it did not show: still on its way, or the words the viewer shows in its place.
    QString why;
    if (m_nCurImage == 0)
        why = m_picture->IsFetching() ? QStringLiteral("图片仍在读取中") : m_picture->FailureWords().section(QLatin1Char('\n'), 0, 0);
    if (why.endsWith(QStringLiteral("。")))
        why.chop(1);
    const QString question = QStringLiteral("这张发票的图片尚未显示过%1，是否仍要%2这张发票？")
                                 .arg(why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(why), decision);
    return platform::ShowMessage(question, platform::MsgYesNo | platform::MsgIconQuestion) == platform::AnswerYes;
}

void CDlgExpenseManageInvoiceReject::OnBnClickedPass()
{
    if (!DecisionWithoutPictureConfirmed(QStringLiteral("通过")))
        return;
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
    m_detailText = ReviewDetailText(m_invoice, expanded != 0, theConfig.m_vecInvType);
    PlaceDetailText(expanded);
    FitColumnFonts();
}

void CDlgExpenseManageInvoiceReject::PlaceDetailText(int expanded)
{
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
