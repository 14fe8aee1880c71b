// The invoice list under review and the check results pane inside "报销单审核", against a stand-in
// with written answers: sorting by a column header, the scan review's marks, and the bill's
// decision (what 驳回, 通过 and 反审 send, the refusals before them, Ctrl+Enter, the navigator
// showing the bill again afterwards).

#include "reimburse/ExpenseListFixture.h"
#include "ReviewColumns.h"
#include "ReviewDoubles.h"
#include "ReviewWorkAreaFixture.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/BillStates.h"
#include "review/CDlgExpenseManageInvoiceReject.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageList.h"
#include "review/CViewExpenseManageTitle.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "support/JpegBytes.h"
#include "support/PointerShown.h"
#include "support/ServiceOutage.h"
#include "support/CaptionContrast.h"
#include "support/ClosedPort.h"
#include "support/ScopedResponders.h"
#include "support/SortArrowPixels.h"
#include "support/TextFit.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/SlowReadSign.h"
#include "uikit/WidgetPixels.h"
#include "webservice/InvoiceSortRules.h"
#include "webservice/TransferLimits.h"
#include "support/Waits.h"

#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

using namespace reimbtest;
using namespace std::chrono_literals;

namespace {

std::vector<int> Ids(const std::vector<InvoiceInfo>& records)
{
    std::vector<int> ids;
    for (const InvoiceInfo& record : records) ids.push_back(record.invId);
    return ids;
}

const std::string kDone = R"({"code":0,"msg":"成功"})";

class ReviewDecisionTest : public ReviewWorkAreaTest
{
protected:
    void SetUp() override
    {
        ReviewWorkAreaTest::SetUp();
        m_savedColumns = theConfig.m_vecTitleField;
        theConfig.m_vecTitleField = {ReviewColumn("index", "序号", 1), ReviewColumn("cause", "事由", 2),
                                     ReviewColumn("reimbursementState", "报销状态", 3),
                                     ReviewColumn("rejectInfo", "驳回原因", 4)};
        theReviewSortRules.Clear();
        theCurrentUser.uid = 1002;
        theCurrentUser.userRole = QStringLiteral("财务权限");
        for (const char* path : {"/agent/bill/doReject", "/agent/bill/doPass", "/agent/bill/deApprove"})
            server.setAnswer(path, standin::ScriptedAnswer::Json(kDone));
        setBills("2024-5", kMayBills);
        // The invoices' picture, which the reviewer sees before deciding in 浏览审核.
        server.context().files.put("/img/a.jpg", testsupport::JpegBytes(30, 20), true);
    }
    void TearDown() override
    {
        theReviewSortRules.Clear();
        ReviewWorkAreaTest::TearDown();
        theConfig.m_vecTitleField = m_savedColumns;
    }

    void answerReim(const std::vector<ListedInvoice>& invoices)
    {
        server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(ReimAnswer(invoices)));
    }
    // Opens the page on bill b (52, waiting) with these invoices.
    void openWaitingBill(const std::vector<ListedInvoice>& invoices)
    {
        answerReim(invoices);
        openReview();
        showBill(QStringLiteral("2024-5"), 0);
        ASSERT_EQ(list()->Bill().bid, 52);
    }
    CViewExpenseManageList* list() const { return review->InvoiceList(); }
    CViewExpenseManageCheckResult* check() const { return review->CheckResult(); }
    int column(const char* title) const
    {
        for (int c = 0; c < list()->List()->GetColumnCount(); ++c)
            if (list()->List()->GetColumnTitle(c) == QString::fromUtf8(title)) return c;
        return -1;
    }
    // Until the navigator shows bill 52 again in the bill layout after a decision.
    void waitForBillShownAgain(int reads)
    {
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return requests("/agent/bill/invoice/getReim") > static_cast<size_t>(reads) && review->InvoiceList() &&
                   review->InvoiceList()->Bill().bid == 52 && rnav()->RunningMonthLoads() == 0;
        }));
    }

private:
    std::vector<TitleFieldInfo> m_savedColumns;
};

TEST_F(ReviewDecisionTest, AHeaderClickSortsByItsColumnAndASecondReverses)
{
    openWaitingBill({Listed(1, 2, 1, {}, 2), Listed(3, 2, 1, {}, 2), Listed(2, 2, 1, {}, 2)});
    const size_t reads = requests("/agent/bill/invoice/getReim");

    list()->List()->columnClicked(column("事由"));
    EXPECT_EQ(requests("/agent/bill/invoice/getReim"), reads + 1);
    EXPECT_EQ(theReviewSortRules.Snapshot(), (InvoiceSortRules::Rules{{QStringLiteral("cause"), 0}}));
    EXPECT_EQ(Ids(list()->Bill().invoices), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list()->List()->GetItemText(0, column("事由")), QStringLiteral("事由3"));
    // Every pane of the bill is given the new order.
    EXPECT_EQ(Ids(review->Title()->AllInvoices()), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Ids(check()->Bill().invoices), (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(check()->IsReadOnly());

    list()->List()->columnClicked(column("事由"));
    EXPECT_EQ(Ids(list()->Bill().invoices), (std::vector<int>{1, 2, 3}));

    // Another column forgets the first rule.
    list()->List()->columnClicked(column("序号"));
    EXPECT_EQ(theReviewSortRules.Snapshot(), (InvoiceSortRules::Rules{{QStringLiteral("index"), 0}}));
    EXPECT_EQ(requests("/agent/bill/invoice/getReim"), reads + 3);
}

using testsupport::Arrow;
using testsupport::ArrowAtRightEnd;

TEST_F(ReviewDecisionTest, TheHeaderShowsAnArrowOnTheColumnTheListIsSortedBy)
{
    openWaitingBill({Listed(1, 2, 1, {}, 2), Listed(3, 2, 1, {}, 2), Listed(2, 2, 1, {}, 2)});
    const QHeaderView& header = *list()->List()->horizontalHeader();
    const auto shown = [&](const char* title) {
        QCoreApplication::processEvents();
        header.viewport()->repaint();
        return ArrowAtRightEnd(header, column(title));
    };
    EXPECT_EQ(shown("事由"), Arrow::None);
    EXPECT_EQ(shown("序号"), Arrow::None);

    list()->List()->columnClicked(column("事由"));  // descending first
    EXPECT_EQ(shown("事由"), Arrow::Down);
    EXPECT_EQ(shown("序号"), Arrow::None);
    list()->List()->columnClicked(column("事由"));
    EXPECT_EQ(shown("事由"), Arrow::Up);

    list()->List()->columnClicked(column("序号"));
    EXPECT_EQ(shown("序号"), Arrow::Down);
    EXPECT_EQ(shown("事由"), Arrow::None);
    // The title still shows whole beside the arrow.
    const QStringList cut = testsupport::CutTexts(list());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReviewDecisionTest, AScanReviewMarksTheInvoicesAndTheCheckPaneKnowsIt)
{
    openWaitingBill({Listed(1, 2, 1, {}, 2), Listed(2, 2, 1, {}, 2), Listed(3, 2, 1, {}, 2)});
    ScanReviewOutcome mixed;
    mixed.decided = true;
    mixed.matchedIds = {2, 3};
    mixed.unmatchedIds = {1, 2};  // 2 is in both: the later rule passes it
    auto runner = std::make_unique<ScriptedScanReview>(mixed);
    ScriptedScanReview* scripted = runner.get();
    list()->SetScanReviewRunner(std::move(runner));
    QTest::mouseClick(review->Title()->ScanButton(), Qt::LeftButton);
    QApplication::processEvents();  // the review starts once the click is over

    ASSERT_EQ(scripted->reviewed, (std::vector<int>{52}));
    const std::vector<InvoiceInfo>& records = list()->Bill().invoices;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].reimbursementStateCode, 3);
    EXPECT_EQ(records[0].rejectInfo, QStringLiteral("未找到纸质发票"));
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(records[i].reimbursementStateCode, 4) << i;
        EXPECT_EQ(records[i].reimbursementStateText, QStringLiteral("审核通过")) << i;
        EXPECT_TRUE(records[i].rejectInfo.isEmpty()) << i;
    }
    EXPECT_EQ(list()->List()->GetItemText(0, column("驳回原因")), QStringLiteral("未找到纸质发票"));
    EXPECT_EQ(list()->List()->GetItemText(0, column("报销状态")), QStringLiteral("被驳回"));
    EXPECT_EQ(check()->Bill().invoices[0].reimbursementStateCode, 3);
    EXPECT_TRUE(check()->m_bScanReviewed);
    // A rejected invoice leaves only 驳回.
    EXPECT_FALSE(check()->PassButton()->isEnabled());
    EXPECT_TRUE(check()->RejectButton()->isEnabled());

    // 一致 passes every invoice with an empty reason; a review closed undecided changes nothing.
    ScanReviewOutcome consistent;
    consistent.decided = true;
    consistent.consistent = true;
    list()->SetScanReviewRunner(std::make_unique<ScriptedScanReview>(consistent));
    list()->OnStartScanReview();
    for (const InvoiceInfo& record : list()->Bill().invoices) {
        EXPECT_EQ(record.reimbursementStateCode, 4);
        EXPECT_TRUE(record.rejectInfo.isEmpty());
    }
    EXPECT_TRUE(check()->PassButton()->isEnabled());
    ScanReviewOutcome closed;
    closed.unmatchedIds = {1};
    list()->SetScanReviewRunner(std::make_unique<ScriptedScanReview>(closed));
    list()->OnStartScanReview();
    EXPECT_EQ(list()->Bill().invoices[0].reimbursementStateCode, 4);
}

TEST_F(ReviewDecisionTest, TheReviewDialogMarksTheCheckPaneAndAReleasedWarningRefreshesTheNavigatorOnClosing)
{
    testsupport::ScopedMessageResponder boxes;
    openWaitingBill({Listed(12, 2, 1, {}, 2),
                     Listed(16, 5, 1, {}, 2, "/img/a.jpg", R"(,"linkInfo":"{\"falsePrint\":{\"code\":6,\"msg\":\"疑似\"}}")")});
    list()->OnStartBrowseReview();
    auto* dialog = list()->findChild<CDlgExpenseManageInvoiceReject*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // The reviewer sees the invoice before deciding on it.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->IsFetching(); }));
    ASSERT_EQ(dialog->CurrentInvoice().invId, 12);
    EXPECT_FALSE(check()->m_bInvoiceReviewed);

    qobject_cast<QLineEdit*>(dialog->Widget(CDlgExpenseManageInvoiceReject::ReasonEdit))->setText(QStringLiteral("缺章"));
    dialog->OnBnClickedReject();
    EXPECT_TRUE(check()->m_bInvoiceReviewed);
    EXPECT_EQ(check()->Bill().invoices[0].rejectInfo, QStringLiteral("缺章"));
    ASSERT_EQ(dialog->CurrentInvoice().invId, 16);
    EXPECT_EQ(requests("/agent/bill/doReject"), 0u);  // the bill's decision sends it

    server.setAnswer("/agent/bill/invoice/IgnoreWarning",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"","data":{"linkInfo":"{}"}})"));
    dialog->OnIgnoreWarning();
    EXPECT_EQ(check()->Bill().invoices[1].examineStateCode, 2);
    EXPECT_TRUE(list()->IsReviewDialogShown());
    server.setAnswer("/reimbillManage/getBillTimeNode",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"timeLinked":"2024-5","timeLinkedState":{"2024-5":{"val":2}}}})"));
    const size_t months = requests("/reimbillManage/getBillTimeNode");
    dialog->OnBnClickedClose();
    EXPECT_GT(requests("/reimbillManage/getBillTimeNode"), months);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_F(ReviewDecisionTest, ARejectionSendsTheDecidedInvoicesAndTheReasonAsJson)
{
    testsupport::ScopedMessageResponder boxes;
    openWaitingBill({Listed(12, 2, 1, {}, 3, "/img/a.jpg", R"(,"rejectInfo":"原因")"), Listed(16, 2, 1, {}, 2),
                     Listed(15, 2, 1, {}, 4)});
    const size_t reads = requests("/agent/bill/invoice/getReim");

    // Blanks alone are no reason: refused, nothing sent.
    check()->ReasonEdit()->setText(QStringLiteral("   "));
    QTest::mouseClick(check()->RejectButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入报销单驳回原因")});
    EXPECT_EQ(requests("/agent/bill/doReject"), 0u);

    check()->m_bScanReviewed = true;
    check()->m_bInvoiceReviewed = true;
    check()->ReasonEdit()->setText(QStringLiteral("抬头 \t\"错\""));
    QTest::mouseClick(check()->RejectButton(), Qt::LeftButton);
    ASSERT_EQ(requests("/agent/bill/doReject"), 1u);
    EXPECT_EQ(lastSent("/agent/bill/doReject", "bid"), "52");
    EXPECT_EQ(lastSent("/agent/bill/doReject", "invoInfo"), R"({"12":"原因","15":""})");
    const std::string errorInfo = lastSent("/agent/bill/doReject", "errorInfo");
    EXPECT_EQ(errorInfo, "{\"fee\":{},\"bill\":\"抬头 \\t\\\"错\\\"\"}");
    const QJsonObject parsed = QJsonDocument::fromJson(QByteArray::fromStdString(errorInfo)).object();
    EXPECT_EQ(parsed.value("bill").toString(), QStringLiteral("抬头 \t\"错\""));
    EXPECT_EQ(lastSent("/agent/bill/doReject", "examineType"), "2");
    EXPECT_EQ(lastSent("/agent/bill/doReject", "operatorId"), "1002");
    EXPECT_EQ(lastSent("/agent/bill/doReject", "operator"), "审核员");
    EXPECT_EQ(boxes.count(), 1);

    // The navigator reads the companies again and shows the bill once more.
    waitForBillShownAgain(static_cast<int>(reads));
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
}

// A reason goes out as typed (the transport codes it, and the service decodes it back), and the
// reviewer's page shows it as typed when the bill comes back rejected.
TEST_F(ReviewDecisionTest, AReasonWithBlanksPlusAndSlashIsSentAndShownAsTyped)
{
    testsupport::ScopedMessageResponder boxes;
    openWaitingBill({Listed(12, 2, 1, {}, 2)});
    const size_t reads = requests("/agent/bill/invoice/getReim");
    const QString typed = QStringLiteral("A\"B\\C 1+1/2请核对");
    check()->ReasonEdit()->setText(typed);
    QTest::mouseClick(check()->RejectButton(), Qt::LeftButton);
    ASSERT_EQ(requests("/agent/bill/doReject"), 1u);
    const std::string errorInfo = lastSent("/agent/bill/doReject", "errorInfo");
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(errorInfo)).object().value("bill").toString(), typed);
    waitForBillShownAgain(static_cast<int>(reads));

    ReimbBillInfo bill = check()->Bill();
    bill.errorInfo = QString::fromStdString(errorInfo);
    check()->SetBill(bill);
    EXPECT_EQ(check()->EarlierReasonEdit()->text(), typed);
}

// A decision the service did not take says which bill, which decision and why: a refused
// connection that it was not made; an answer that did not come in time that its outcome is not
// known, while the bill is read again and shows what the service holds (the late answer took it),
// no decision offered on the old state. A wait longer than a moment shows the pane's busy sign.
// 反审 names itself alike.
TEST_F(ReviewDecisionTest, AFailedDecisionNamesTheBillTheDecisionAndWhy)
{
    testsupport::ScopedMessageResponder boxes;
    const int closedPort = testsupport::FreePortNobodyListensOn();
    ASSERT_GT(closedPort, 0);
    const QByteArray serviceUrl = QByteArray::fromStdString(server.baseUrl());
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    const webservice::TransferLimits shortPosts = testsupport::WithShortPosts(limits);

    const struct {
        const char* name;
        const char* path;
        int takenState;
        std::function<void(CViewExpenseManageCheckResult&)> decide;
        const char* decision;
    } decisions[] = {
        {"驳回", "/agent/bill/doReject", billstate::kRejectedState,
         [](CViewExpenseManageCheckResult& pane) {
             pane.ReasonEdit()->setText(QStringLiteral("缺票"));
             QTest::mouseClick(pane.RejectButton(), Qt::LeftButton);
         },
         "驳回"},
        {"通过", "/agent/bill/doPass", billstate::kPassedState,
         [](CViewExpenseManageCheckResult& pane) { QTest::mouseClick(pane.PassButton(), Qt::LeftButton); }, "通过"},
    };
    enum class Service { Stopped, HungThenAnswered, HungStill };
    const struct {
        const char* name;
        Service service;
    } services[] = {{"stopped", Service::Stopped},
                    {"hung, read again after its late answer", Service::HungThenAnswered},
                    {"hung, its reads failing too", Service::HungStill}};
    for (const auto& d : decisions) {
        for (const auto& service : services) {
            for (const bool viaDialog : {false, true}) {
                const std::string what =
                    std::string(d.name) + ", " + service.name + (viaDialog ? ", the invoice decided in 浏览审核" : "");
                const bool hung = service.service != Service::Stopped;
                setBills("2024-5", kMayBills);
                if (viaDialog) {
                    // The invoice decided in the 浏览审核 dialog, which stays open over the page.
                    openWaitingBill({Listed(12, 2, 1, {}, 2)});
                    list()->OnStartBrowseReview();
                    auto* dialog = list()->findChild<CDlgExpenseManageInvoiceReject*>();
                    ASSERT_NE(dialog, nullptr) << what;
                    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->IsFetching(); })) << what;
                    if (d.takenState == billstate::kRejectedState) {
                        qobject_cast<QLineEdit*>(dialog->Widget(CDlgExpenseManageInvoiceReject::ReasonEdit))
                            ->setText(QStringLiteral("缺章"));
                        dialog->OnBnClickedReject();
                    } else {
                        dialog->OnBnClickedPass();
                    }
                    ASSERT_TRUE(check()->m_bInvoiceReviewed) << what;
                } else {
                    openWaitingBill({Listed(12, 2, 1, {}, 4)});
                }
                const size_t reads = requests("/agent/bill/invoice/getReim");
                const size_t sent = requests(d.path);
                const int before = boxes.count();
                if (service.service == Service::Stopped)
                    qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort).toUtf8());
                if (hung) {
                    webservice::SetTransferLimits(shortPosts);
                    server.setAnswer(d.path, standin::ScriptedAnswer::Json(kDone).after(10s));
                }
                if (service.service == Service::HungThenAnswered) {
                    // What the service holds once its late answer is given: the bill decided.
                    setBills("2024-5", "[" + BillJson(51, "a", 2, 13) + "," + BillJson(52, "b", d.takenState, 13) + "," +
                                           BillJson(53, "c", 4, 13) + "," + BillJson(54, "d", 2, 13) + "]");
                }
                if (service.service == Service::HungStill)
                    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":"服务繁忙"})"));
                bool busySeen = false;
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, check(), [&] {
                    const auto* sign = check()->findChild<SlowReadSign*>();
                    busySeen |= sign && sign->IsShown() && testsupport::PointerShownOver(*check()) == Qt::BusyCursor;
                });
                watch.start(20);
                d.decide(*check());
                watch.stop();
                webservice::SetTransferLimits(limits);
                qputenv("TALVORIUM_SERVICE_URL", serviceUrl);
                server.setAnswer(d.path, standin::ScriptedAnswer::Json(kDone));

                // The decision's box comes first; the navigator's read of the bill afterwards may say
                // more of its own.
                ASSERT_GT(boxes.count(), before) << what;
                const QString text = boxes.texts().at(before);
                EXPECT_EQ(boxes.requests().at(before).flags & platform::MsgIconMask, static_cast<unsigned>(platform::MsgIconError));
                if (!hung) {
                    EXPECT_EQ(text, QStringLiteral("报销单“b”未能%1：%2").arg(QString::fromUtf8(d.decision), AnswerFailureText(-1, {})))
                        << what << ": " << text.toStdString();
                    continue;
                }
                EXPECT_EQ(text, UnknownChangeText(QStringLiteral("报销单“b”"), QString::fromUtf8(d.decision))) << what;
                EXPECT_TRUE(text.contains(QStringLiteral("报销单“b”是否已%1未能确认").arg(QString::fromUtf8(d.decision))))
                    << what << ": " << text.toStdString();
                EXPECT_TRUE(busySeen) << what;
                EXPECT_NE(testsupport::PointerShownOver(*check()), Qt::BusyCursor) << what;
                if (service.service == Service::HungThenAnswered) {
                    // The bill read again shows the decision the service took late: no longer waiting,
                    // nothing left to reject.
                    waitForBillShownAgain(static_cast<int>(reads));
                    ASSERT_TRUE(testsupport::WaitUntil([&] { return check()->Bill().reimbursementStateCode == d.takenState; }))
                        << what;
                    EXPECT_TRUE(check()->IsReadOnly()) << what;
                    EXPECT_FALSE(check()->RejectButton()->isEnabled()) << what;
                    continue;
                }
                // Not read again: the old state takes no decision, by button or Ctrl+Enter, until the
                // bill is read anew.
                ASSERT_TRUE(testsupport::WaitUntil([&] {
                    return requests("/agent/bill/invoice/getReim") > reads && rnav()->RunningMonthLoads() == 0;
                })) << what;
                EXPECT_FALSE(check()->IsDecisionOffered()) << what;
                EXPECT_FALSE(check()->PassButton()->isEnabled()) << what;
                EXPECT_FALSE(check()->RejectButton()->isEnabled()) << what;
                check()->OnHotKeyRelay(CDlgExpenseMgrWorkArea::kRelayModifier, CDlgExpenseMgrWorkArea::kRelayEnter);
                EXPECT_EQ(requests(d.path), sent + 1) << what;
                answerReim({Listed(12, 2, 1, {}, 4)});
                showBill(QStringLiteral("2024-5"), 1);
                showBill(QStringLiteral("2024-5"), 0);
                ASSERT_EQ(check()->Bill().bid, 52) << what;
                EXPECT_TRUE(check()->IsDecisionOffered()) << what;
            }
        }
    }

    // 反审 of a passed bill says the same of itself.
    for (const bool hung : {false, true}) {
        openWaitingBill({Listed(12, 2, 1, {}, 4)});
        ReimbBillInfo passed = check()->Bill();
        passed.reimbursementStateCode = billstate::kPassedState;
        check()->SetBill(passed);
        check()->SetReadOnly(true);
        const int before = boxes.count();
        if (hung) {
            webservice::SetTransferLimits(shortPosts);
            server.setAnswer("/agent/bill/deApprove", standin::ScriptedAnswer::Json(kDone).after(10s));
        } else {
            qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort).toUtf8());
        }
        QTest::mouseClick(check()->PassButton(), Qt::LeftButton);
        webservice::SetTransferLimits(limits);
        qputenv("TALVORIUM_SERVICE_URL", serviceUrl);
        server.setAnswer("/agent/bill/deApprove", standin::ScriptedAnswer::Json(kDone));
        ASSERT_GT(boxes.count(), before) << hung;
        const QString text = boxes.texts().at(before);
        if (hung)
            EXPECT_EQ(text, UnknownChangeText(QStringLiteral("报销单“b”"), QStringLiteral("反审")));
        else
            EXPECT_EQ(text, QStringLiteral("报销单“b”未能反审：") + AnswerFailureText(-1, {}));
        waitForReviewLoads();
    }
}

// A 反审 that got no answer in time may have been taken: as after a hung 驳回 or 通过, neither the
// pass button's 反审 face nor the bill's menu offers it again on the state shown until the bill is
// read anew, whichever of the two sent it.
TEST_F(ReviewDecisionTest, AWithdrawalWhoseOutcomeIsUnknownIsOfferedNoMoreUntilTheBillIsReadAnew)
{
    testsupport::ScopedMessageResponder boxes;
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    answerReim({Listed(12, 2, 1, {}, 4)});
    openReview();
    QTreeWidget* tree = rnav()->m_treeBill;
    const auto menuOffersWithdrawal = [&] {
        rnav()->OnNMRClickBillTree(tree->visualItemRect(tree->currentItem()).center());
        const bool offered = rnav()->WithdrawAction()->isEnabled();
        rnav()->ReviewMenu()->hide();
        return offered;
    };
    for (const bool viaMenu : {false, true}) {
        SCOPED_TRACE(viaMenu ? "反审 of the bill's menu" : "反审 of the pass button");
        showBill(QStringLiteral("2024-5"), 2);  // c, approved
        ASSERT_EQ(check()->Bill().bid, 53);
        ASSERT_TRUE(check()->PassButton()->isEnabled());
        ASSERT_TRUE(menuOffersWithdrawal());

        const size_t reads = requests("/agent/bill/invoice/getReim");
        webservice::SetTransferLimits(testsupport::WithShortPosts(limits));
        server.setAnswer("/agent/bill/deApprove", standin::ScriptedAnswer::Json(kDone).after(10s));
        // The bill's invoices cannot be read afterwards either.
        server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":"服务繁忙"})"));
        if (viaMenu)
            rnav()->OnWithdrawApproval();
        else
            QTest::mouseClick(check()->PassButton(), Qt::LeftButton);
        webservice::SetTransferLimits(limits);
        server.setAnswer("/agent/bill/deApprove", standin::ScriptedAnswer::Json(kDone));
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] { return requests("/agent/bill/invoice/getReim") > reads && rnav()->RunningMonthLoads() == 0; }));
        QCoreApplication::processEvents();

        EXPECT_FALSE(check()->IsDecisionOffered());
        EXPECT_FALSE(check()->PassButton()->isEnabled());
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_FALSE(menuOffersWithdrawal());
        const size_t sent = requests("/agent/bill/deApprove");
        rnav()->OnWithdrawApproval();
        EXPECT_EQ(requests("/agent/bill/deApprove"), sent);

        // Read anew, the bill's state is known again and 反审 is offered.
        answerReim({Listed(12, 2, 1, {}, 4)});
        showBill(QStringLiteral("2024-5"), 1);
        showBill(QStringLiteral("2024-5"), 2);
        ASSERT_EQ(check()->Bill().bid, 53);
        EXPECT_TRUE(check()->PassButton()->isEnabled());
        EXPECT_TRUE(menuOffersWithdrawal());
    }
}

TEST_F(ReviewDecisionTest, NoDecidedInvoiceSendsAnEmptyInvoiceListAndAFailureStillRefreshes)
{
    testsupport::ScopedMessageResponder boxes;
    openWaitingBill({Listed(12, 2, 1, {}, 2)});
    const size_t reads = requests("/agent/bill/invoice/getReim");
    server.setAnswer("/agent/bill/doReject", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":"状态已变"})"));
    check()->ReasonEdit()->setText(QStringLiteral("缺票"));
    QTest::mouseClick(check()->RejectButton(), Qt::LeftButton);
    EXPECT_EQ(lastSent("/agent/bill/doReject", "invoInfo"), "");
    EXPECT_EQ(lastSent("/agent/bill/doReject", "errorInfo"), R"({"fee":{},"bill":"缺票"})");
    EXPECT_EQ(lastSent("/agent/bill/doReject", "examineType"), "0");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("报销单“b”未能驳回：状态已变")});
    waitForBillShownAgain(static_cast<int>(reads));
}

// A bill whose invoices could not be read is not shown as a bill without invoices: the page says
// so and keeps the bill it showed, with the tree on it, to be decided on as it was read.
TEST_F(ReviewDecisionTest, AFailedReadOfABillsInvoicesKeepsTheBillShown)
{
    testsupport::ScopedMessageResponder boxes;
    openWaitingBill({Listed(12, 2, 1, {}, 2), Listed(16, 2, 1, {}, 2)});
    QTreeWidgetItem* shown = rnav()->m_treeBill->currentItem();
    server.queueAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":"服务繁忙"})"));
    Click(rnav()->m_treeBill, rmonth(QStringLiteral("2024-5"))->child(1));
    waitForReviewLoads();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("未能读取")) && boxes.texts().back().contains(QStringLiteral("“a”")))
        << boxes.texts().back().toStdString();
    ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
    EXPECT_EQ(list()->Bill().bid, 52);
    EXPECT_EQ(list()->List()->GetItemCount(), 2);
    EXPECT_EQ(check()->Bill().bid, 52);
    EXPECT_EQ(check()->Bill().invoices.size(), 2u);
    EXPECT_EQ(rnav()->m_treeBill->currentItem(), shown);
}

TEST_F(ReviewDecisionTest, PassingRefusesSuspectAndRejectedInvoicesAndAsksOnceForWaitingOnes)
{
    testsupport::ScopedMessageResponder boxes(platform::AnswerCancel);
    // The question names the waiting invoices as the list does: by 序号 and 发票号码.
    openWaitingBill({Listed(1, 2, 1, {}, 2, "/img/a.jpg", R"(,"invoiceNumber":"04001")"),
                     Listed(2, 2, 1, {}, 4, "/img/a.jpg", R"(,"invoiceNumber":"37139564")"),
                     Listed(3, 2, 1, {}, 2, "/img/a.jpg", R"(,"invoiceNumber":"04003")")});
    const QString waiting = QStringLiteral("存在待审核发票！\n\n待审核 2 张：第 1 张 (04001)、第 3 张 (04003)。");

    const struct {
        const char* name;
        int examineState;
        int reimbursementState;
        const char* message;
    } refusals[] = {
        // The suspect invoice is named as the waiting ones are.
        {"suspect", 5, 4, "存在 疑似错票 状态的发票！\n\n疑似错票 1 张：第 2 张 (37139564)。"},
        {"rejected", 2, 3, "存在被驳回发票！"},
    };
    for (const auto& refusal : refusals) {
        ReimbBillInfo bill = check()->Bill();
        bill.invoices[1].examineStateCode = refusal.examineState;
        bill.invoices[1].reimbursementStateCode = refusal.reimbursementState;
        check()->SetBill(bill);
        const int before = boxes.count();
        // The waiting invoices come first: asked, and Cancel stops.
        check()->OnPass();
        EXPECT_EQ(boxes.texts().mid(before), QStringList{waiting}) << refusal.name;
        EXPECT_EQ(boxes.requests().back().flags, static_cast<unsigned>(platform::MsgOkCancel));
        boxes.queueAnswer(platform::AnswerOk);
        check()->OnPass();
        EXPECT_EQ(boxes.texts().mid(before + 1),
                  (QStringList{waiting, QString::fromUtf8(refusal.message)}))
            << refusal.name;
        EXPECT_EQ(boxes.requests().back().flags & platform::MsgIconMask, static_cast<unsigned>(platform::MsgIconError));
        EXPECT_EQ(requests("/agent/bill/doPass"), 0u) << refusal.name;
    }

    // Two waiting invoices, one question; the scan review alone gives examineType 1.
    const size_t reads = requests("/agent/bill/invoice/getReim");
    ReimbBillInfo bill = check()->Bill();
    bill.invoices[1].examineStateCode = 2;
    bill.invoices[1].reimbursementStateCode = 4;
    check()->SetBill(bill);
    check()->m_bScanReviewed = true;
    const int before = boxes.count();
    boxes.queueAnswer(platform::AnswerOk);
    check()->OnPass();
    EXPECT_EQ(boxes.texts().mid(before), QStringList{waiting});
    ASSERT_EQ(requests("/agent/bill/doPass"), 1u);
    EXPECT_EQ(lastSent("/agent/bill/doPass", "bid"), "52");
    EXPECT_EQ(lastSent("/agent/bill/doPass", "examineType"), "1");
    waitForBillShownAgain(static_cast<int>(reads));
}

TEST_F(ReviewDecisionTest, ReasonsButtonsAndCtrlEnter)
{
    testsupport::ScopedMessageResponder boxes;
    openWaitingBill({Listed(1, 2, 1, {}, 4)});
    QApplication::setActiveWindow(review.get());

    // The earlier reason is read from errorInfo as UTF-8, as it was typed; no JSON shows none.
    ReimbBillInfo bill = check()->Bill();
    for (const auto& [errorInfo, shown] : {std::pair{R"({"fee":{},"bill":"金额a+b/c"})", "金额a+b/c"},
                                           std::pair{"金额不符", ""}, std::pair{R"({"fee":{}})", ""}}) {
        bill.errorInfo = QString::fromUtf8(errorInfo);
        check()->SetBill(bill);
        EXPECT_EQ(check()->EarlierReasonEdit()->text(), QString::fromUtf8(shown)) << errorInfo;
    }
    // The earlier reason is read, not edited: its words stay dark in the disabled box.
    bill.errorInfo = QString::fromUtf8(R"({"fee":{},"bill":"发票金额与报销金额不符"})");
    check()->SetBill(bill);
    QLineEdit* earlier = check()->EarlierReasonEdit();
    EXPECT_GE(testsupport::InkContrast(earlier->grab().toImage(), earlier->rect().adjusted(3, 3, -3, -3), 0), 4.5);

    // Typing a reason swaps the usable button; emptying it swaps back. The box keeps its keys.
    EXPECT_TRUE(check()->PassButton()->isEnabled());
    EXPECT_FALSE(check()->RejectButton()->isEnabled());
    check()->ReasonEdit()->setFocus();
    QTest::keyClicks(check()->ReasonEdit(), QStringLiteral("ab"));
    QTest::keyClick(check()->ReasonEdit(), Qt::Key_Left);
    QTest::keyClick(check()->ReasonEdit(), Qt::Key_Delete);
    EXPECT_EQ(check()->ReasonEdit()->text(), QStringLiteral("a"));
    EXPECT_FALSE(check()->PassButton()->isEnabled());
    EXPECT_TRUE(check()->RejectButton()->isEnabled());

    // Ctrl+Enter passes even while 通过 is disabled, meeting its refusals first.
    bill.invoices[0].reimbursementStateCode = 3;
    check()->SetBill(bill);
    check()->ReasonEdit()->setText(QStringLiteral("a"));
    QTest::keyClick(check()->ReasonEdit(), Qt::Key_Return, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("存在被驳回发票！")});
    EXPECT_EQ(requests("/agent/bill/doPass"), 0u);
    check()->ReasonEdit()->clear();
    EXPECT_FALSE(check()->PassButton()->isEnabled());  // a rejected invoice keeps 通过 off

    // Read-only: 反审 shows; on a passed bill Ctrl+Enter withdraws at once, without a question.
    bill.reimbursementStateCode = 4;
    check()->SetBill(bill);
    check()->SetReadOnly(true);
    EXPECT_EQ(check()->PassButton()->ShownFace(), 1);
    EXPECT_FALSE(check()->ReasonEdit()->isEnabled());
    EXPECT_FALSE(check()->RejectButton()->isEnabled());
    list()->List()->setFocus();
    QTest::keyClick(list()->List(), Qt::Key_Return, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(requests("/agent/bill/deApprove"), 1u);
    EXPECT_EQ(lastSent("/agent/bill/deApprove", "bid"), "52");
    EXPECT_EQ(boxes.count(), 1);
    // The bill given again while read-only (as 浏览审核 does after each decision), a rejected
    // invoice on it: 驳回 stays off, its reason box taking no text.
    bill.reimbursementStateCode = 3;
    bill.invoices[0].reimbursementStateCode = billstate::kRejectedState;
    check()->SetBill(bill);
    EXPECT_FALSE(check()->ReasonEdit()->isEnabled());
    EXPECT_FALSE(check()->RejectButton()->isEnabled());
    check()->SetReadOnly(false);
    EXPECT_EQ(check()->PassButton()->ShownFace(), 0);
    EXPECT_TRUE(check()->RejectButton()->isEnabled());

    // A bill without claimant shows neither rows nor buttons.
    check()->SetBill(ReimbBillInfo());
    EXPECT_FALSE(check()->PassButton()->isVisible());
    EXPECT_FALSE(check()->ReasonEdit()->isVisible());
}

TEST_F(ReviewDecisionTest, ThePassButtonDrawsTheFaceItsBillGivesAndTheReasonCaptionsFit)
{
    openWaitingBill({Listed(1, 2, 1, {}, 4)});
    QApplication::processEvents();
    // Picture 450 (通过) is green, 520 (反审) orange; the disabled look greys the standard picture.
    enum Face { Pass, Withdraw, Greyed };
    const auto faceOf = [](QRgb pixel) {
        const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        if (g > r + 40 && g > b + 40) return Pass;
        if (r > g + 30 && g > b + 40) return Withdraw;
        if (std::abs(r - g) < 16 && std::abs(g - b) < 16 && r > 60 && r < 200) return Greyed;
        return Face(-1);
    };
    struct Case
    {
        int billState;
        int invoiceState;
        Face shown;
        const char* what;
    };
    const Case cases[] = {
        {2, 4, Pass, "a waiting bill: 通过"},
        {4, 4, Withdraw, "a passed bill: 反审"},
        {3, 4, Withdraw, "a rejected bill without a rejected invoice: 反审, usable"},
        {3, 3, Greyed, "a rejected invoice keeps the button off: the grey standard picture"},
    };
    ReimbBillInfo bill = check()->Bill();
    for (const Case& c : cases) {
        bill.reimbursementStateCode = c.billState;
        bill.invoices[0].reimbursementStateCode = c.invoiceState;
        check()->SetBill(bill);
        check()->SetReadOnly(c.billState != 2);
        const QImage face = widgetpixels::Grab(*check()->PassButton());
        int counts[3] = {0, 0, 0};
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const int found = faceOf(face.pixel(x, y));
                if (found >= 0) ++counts[found];
            }
        }
        const int area = face.width() * face.height();
        for (int f = Pass; f <= Greyed; ++f) {
            if (f == c.shown)
                EXPECT_GT(counts[f], area / 3) << c.what;
            else
                EXPECT_LT(counts[f], area / 50) << c.what << " shows face " << f;
        }
    }

    // Both captions show whole, the full-width colon included, before their edits.
    for (QLabel* label : check()->findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), check()->ReasonEdit()->geometry().left()) << label->text().toStdString();
    }
    EXPECT_EQ(check()->findChildren<QLabel*>().size(), 2);
}

}  // namespace

// A decision on a single invoice stays with its bill until the bill's decision is sent: selecting
// the bill again, which reads its invoices waiting once more, still shows it, the check results
// pane still knows the invoices were reviewed, and the bill's rejection sends it.
TEST_F(ReviewDecisionTest, ADecisionInTheReviewDialogStillShowsAfterSelectingTheBillAgain)
{
    testsupport::ScopedMessageResponder boxes;
    openWaitingBill({Listed(12, 2, 1, {}, 2), Listed(16, 2, 1, {}, 2)});
    list()->OnStartBrowseReview();
    auto* dialog = list()->findChild<CDlgExpenseManageInvoiceReject*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->CurrentInvoice().invId, 12);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->IsFetching(); }));
    qobject_cast<QLineEdit*>(dialog->Widget(CDlgExpenseManageInvoiceReject::ReasonEdit))->setText(QStringLiteral("缺章"));
    dialog->OnBnClickedReject();

    showBill(QStringLiteral("2024-5"), 1);
    ASSERT_EQ(list()->Bill().bid, 51);
    EXPECT_EQ(list()->List()->GetItemText(0, column("报销状态")), QStringLiteral("待审核"));
    showBill(QStringLiteral("2024-5"), 0);
    ASSERT_EQ(list()->Bill().bid, 52);
    EXPECT_EQ(list()->List()->GetItemText(0, column("报销状态")), QStringLiteral("被驳回"));
    EXPECT_EQ(list()->List()->GetItemText(0, column("驳回原因")), QStringLiteral("缺章"));
    EXPECT_EQ(list()->List()->GetItemText(1, column("报销状态")), QStringLiteral("待审核"));
    EXPECT_TRUE(check()->m_bInvoiceReviewed);

    check()->ReasonEdit()->setText(QStringLiteral("票据不全"));
    QTest::mouseClick(check()->RejectButton(), Qt::LeftButton);
    ASSERT_EQ(requests("/agent/bill/doReject"), 1u);
    EXPECT_EQ(lastSent("/agent/bill/doReject", "invoInfo"), R"({"12":"缺章"})");
}
