// The navigator's bill commands against a stand-in with written answers: 新建 and 修改 through
// the base-information dialog, 删除 with its question, and the bill menu's export.

#include "ExpenseWorkAreaFixture.h"

#include "export/NavigatorInvoiceExport.h"
#include "export/ScriptedExportQuestions.h"
#include "invoicemanage/ModalDialogAnswer.h"
#include "reimburse/CDlgReimburseBaseInfo.h"
#include "reimburse/CViewExpenseTitle.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "support/ServiceOutage.h"
#include "support/Waits.h"
#include "foundation/CCommonTool.h"
#include "uikit/CGdipButton.h"
#include "uikit/ReportListSizing.h"
#include "webservice/TransferLimits.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace reimbtest;

namespace {

const std::string kJuneBills = "[" + BillJson(31, "a", 1) + "," + BillJson(32, "b", 1) + "," + BillJson(33, "c", 2) + "]";

// A bill as getBill answers it, with the month it belongs to.
std::string BillOfMonth(int bid, const std::string& name, const std::string& billTime)
{
    std::string json = BillJson(bid, name, 1);
    return json.insert(json.size() - 1, ",\"billTime\":\"" + billTime + "\"");
}

class NavigatorBillCommandsTest : public ExpenseWorkAreaTest
{
protected:
    void SetUp() override
    {
        ExpenseWorkAreaTest::SetUp();
        server.setAnswer("/agent/users/getDepartAndUsers",
                         standin::ScriptedAnswer::Json(
                             R"({"code":0,"msg":"成功","data":{"users":[{"id":1005,"username":"赵磊"}],"departs":[{"depId":1,"department":"财务部"}]}})"));
        server.setAnswer("/invoicereim/getMyBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[]})"));
    }

    // Once the base-information dialog runs, hands it to the step (which should end it).
    void whenDialogRuns(std::function<void(CDlgReimburseBaseInfo*)> step)
    {
        AnswerNextModal<CDlgReimburseBaseInfo>([step](CDlgReimburseBaseInfo& dialog) { step(&dialog); });
    }
    QTreeWidgetItem* bill(const QString& monthText, const QString& name) const
    {
        QTreeWidgetItem* node = month(monthText);
        for (int i = 0; node && i < node->childCount(); ++i) {
            if (node->child(i)->text(0) == name) return node->child(i);
        }
        return nullptr;
    }
};

TEST_F(NavigatorBillCommandsTest, ChangeAndDeleteNeedABillAndNewNeedsACompany)
{
    setBills("2024-6", kJuneBills);
    open();
    ASSERT_EQ(nav()->m_treeBill->currentItem(), month("2024-6"));
    nav()->OnBnClickedModifyBill();
    nav()->OnBnClickedDeleteBill();
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择报销单！", "请选择报销单！"}));
    EXPECT_EQ(boxes.requests().front().flags & platform::MsgIconMask, platform::MsgIconError);
    EXPECT_TRUE(server.requestsFor("/agent/bill/deleteBill").empty());

    nav()->m_treeCompany->setCurrentItem(nullptr);
    nav()->OnBnClickedNewBill();
    EXPECT_TRUE(server.requestsFor("/invoicereim/getMyBill").empty());
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(NavigatorBillCommandsTest, ANewBillSelectsTheDialogsCompanyAndMonthAndIsShown)
{
    setBills("2024-6", kJuneBills);
    setBills("2024-3", "[" + BillJson(90, "新单", 1, 11) + "]");
    server.setAnswer("/agent/bill/createdBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"bid":90}})"));
    open();
    theCurrentUser.uid = 1005;
    setMonths("2024-3#2024-6", R"({"2024-3":{"val":1},"2024-6":{"val":1}})");
    ASSERT_EQ(nav()->m_treeCompany->currentItem()->text(0), QStringLiteral("C公司"));

    whenDialogRuns([](CDlgReimburseBaseInfo* dialog) {
        EXPECT_EQ(dialog->m_bModify, 0);
        EXPECT_EQ(dialog->m_nOrgId, 13);
        EXPECT_EQ(dialog->m_strReimbType, QStringLiteral("费用报销单"));
        dialog->CompanyBox()->setCurrentIndex(dialog->CompanyBox()->findText(QStringLiteral("A公司")));
        dialog->OnCbnSelchangeCompany();
        dialog->MonthBox()->setCurrentIndex(2);
        dialog->BillNameEdit()->setText(QStringLiteral("新单"));
        dialog->OnBnClickedOk();
    });
    nav()->OnBnClickedNewBill();
    EXPECT_EQ(lastSent("/invoicereim/getMyBill", "uid"), "1005");
    EXPECT_EQ(lastSent("/invoicereim/getMyBill", "year"), "2024");
    EXPECT_EQ(lastSent("/invoicereim/getMyBill", "month"), "6");
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "orgId"), "11");
    EXPECT_EQ(nav()->m_treeCompany->currentItem()->text(0), QStringLiteral("A公司"));
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), "11");
    // The month loader finds the new bill and shows it.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->Layout() == CDlgExpenseWorkArea::kBillLayout; }));
    EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("新单"));
    EXPECT_EQ(nav()->m_treeBill->currentItem()->parent(), month("2024-3"));
    EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), "90");

    // Cancelled, nothing is created and nothing moves.
    const size_t created = server.requestsFor("/agent/bill/createdBill").size();
    whenDialogRuns([](CDlgReimburseBaseInfo* dialog) { dialog->OnBnClickedCancel(); });
    nav()->OnBnClickedNewBill();
    EXPECT_EQ(server.requestsFor("/agent/bill/createdBill").size(), created);
    EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("新单"));
}

// A new bill whose creation was never answered whole: the dialog closes (a second 确定 would
// create a second bill), the words say the creation is unknown, and the page reads the bill's
// month by itself once the service answers, with the bill chosen there as the service holds it.
TEST_F(NavigatorBillCommandsTest, ANewBillWhoseAnswerNeverCameIsToldAsUnknownAndThenShownAsTheServiceHoldsIt)
{
    using namespace std::chrono_literals;
    setBills("2024-6", kJuneBills);
    open();
    theCurrentUser.uid = 1005;
    nav()->ChangeFollowUp().SetPauses(100, 400);
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    webservice::SetTransferLimits(testsupport::WithShortPosts(limits));
    server.setAnswer("/agent/bill/createdBill",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"bid":90}})").after(10s));
    // What the service holds once it created the bill.
    setMonths("2024-3#2024-6", R"({"2024-3":{"val":1},"2024-6":{"val":1}})");
    setBills("2024-3", "[" + BillJson(89, "旧单", 1, 11) + "," + BillJson(90, "新单", 1, 11) + "]");
    const int before = boxes.count();
    bool closed = false;
    whenDialogRuns([&closed](CDlgReimburseBaseInfo* dialog) {
        dialog->CompanyBox()->setCurrentIndex(dialog->CompanyBox()->findText(QStringLiteral("A公司")));
        dialog->OnCbnSelchangeCompany();
        dialog->MonthBox()->setCurrentIndex(2);
        dialog->BillNameEdit()->setText(QStringLiteral("新单"));
        dialog->OnBnClickedOk();
        closed = !dialog->isVisible();
    });
    nav()->OnBnClickedNewBill();
    webservice::SetTransferLimits(limits);
    EXPECT_TRUE(closed) << "the dialog stayed open for a second 确定";
    ASSERT_EQ(boxes.count(), before + 1) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(boxes.texts().back(), UnknownChangeText(QStringLiteral("报销单“新单”"), QStringLiteral("创建")));
    EXPECT_EQ(boxes.requests().back().flags & platform::MsgIconMask, static_cast<unsigned>(platform::MsgIconError));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return MonthLoadsSettled(nav()) && area->Layout() == CDlgExpenseWorkArea::kBillLayout &&
               nav()->m_treeBill->currentItem() && nav()->m_treeBill->currentItem()->text(0) == QStringLiteral("新单");
    }));
    EXPECT_EQ(nav()->m_treeCompany->currentItem()->text(0), QStringLiteral("A公司"));
    EXPECT_EQ(nav()->m_treeBill->currentItem()->parent(), month("2024-3"));
    EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), "90");
    EXPECT_EQ(server.requestsFor("/agent/bill/createdBill").size(), 1u);
}

TEST_F(NavigatorBillCommandsTest, AChangedBillIsReadFirstKeepsTheCompanyAndIsShownAgain)
{
    setBills("2024-6", "[" + BillJson(31, "a", 1) + "," + BillOfMonth(32, "b", "2024-6") + "]");
    server.setAnswer("/agent/bill/jumpBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    open();
    Click(nav()->m_treeBill, bill("2024-6", "b"));
    ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kBillLayout);
    const size_t reads = server.requestsFor("/agent/bill/invoice/getReim").size();

    whenDialogRuns([](CDlgReimburseBaseInfo* dialog) {
        EXPECT_EQ(dialog->m_bModify, 1);
        EXPECT_EQ(dialog->m_nBillId, 32);
        EXPECT_EQ(dialog->m_strReimbName, QStringLiteral("b"));
        EXPECT_EQ(dialog->m_strSubject, QStringLiteral("日常运营"));
        EXPECT_EQ(dialog->m_vecBills.size(), 2u);
        EXPECT_EQ(dialog->m_strBillTime, QStringLiteral("2024-6"));
        dialog->DepartmentBox()->setEditText(QStringLiteral("新部门"));
        dialog->OnBnClickedOk();
    });
    nav()->OnBnClickedModifyBill();
    EXPECT_EQ(server.requestsFor("/agent/bill/invoice/getReim").size(), reads + 1);
    // The bill's invoices, read just before, go to the service with the new department.
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "invIds"), "5");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "delflag"), "1");
    EXPECT_EQ(nav()->m_treeCompany->currentItem()->text(0), QStringLiteral("C公司"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->Layout() == CDlgExpenseWorkArea::kBillLayout; }));
    EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("b"));
}

// A failed read of the bill's invoices is no bill without invoices: 修改 says so and runs no
// dialog (whose change would go out without the bill's invoices), and a bill chosen meanwhile is
// not shown empty: the panes keep the bill they showed, and the tree the node they show it for.
TEST_F(NavigatorBillCommandsTest, AFailedReadOfTheInvoicesStopsAChangeAndKeepsTheBillShown)
{
    setBills("2024-6", "[" + BillJson(31, "a", 1) + "," + BillOfMonth(32, "b", "2024-6") + "]");
    server.setAnswer("/agent/bill/jumpBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    open();
    Click(nav()->m_treeBill, bill("2024-6", "b"));
    waitForMonthLoads();
    ASSERT_EQ(area->FormView()->Bill().bid, 32);
    const auto failRead = [&] {
        server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":"服务繁忙"})"));
    };
    // Any base-information dialog that runs is answered with a change, as a user would.
    int dialogs = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDlgReimburseBaseInfo*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        ++dialogs;
        dialog->DepartmentBox()->setEditText(QStringLiteral("新部门"));
        dialog->OnBnClickedOk();
    });
    answer.start();

    failRead();
    nav()->OnBnClickedModifyBill();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("未能读取")) && boxes.texts().back().contains(QStringLiteral("“b”")))
        << boxes.texts().back().toStdString();
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(server.requestsFor("/agent/bill/jumpBill").empty()) << "a change was sent without the bill's invoices";

    failRead();
    Click(nav()->m_treeBill, bill("2024-6", "a"));
    waitForMonthLoads();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("“a”"))) << boxes.texts().back().toStdString();
    EXPECT_EQ(area->FormView()->Bill().bid, 32);
    EXPECT_EQ(area->InvoiceList()->m_listInvoice->GetItemCount(), 1);
    EXPECT_EQ(nav()->m_treeBill->currentItem(), bill("2024-6", "b"));

    // A read that succeeds shows the bill chosen.
    server.setAnswer("/agent/bill/invoice/getReim",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[{"invId":5,"invoiceNumber":"N5"}]})"));
    Click(nav()->m_treeBill, bill("2024-6", "a"));
    waitForMonthLoads();
    EXPECT_EQ(area->FormView()->Bill().bid, 31);
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(NavigatorBillCommandsTest, ADeletionIsAskedForAndARefusalKeepsTheBill)
{
    setBills("2024-6", kJuneBills);
    open();
    Click(nav()->m_treeBill, bill("2024-6", "a"));
    waitForMonthLoads();
    // An invoice captured into the open bill since it was chosen goes with it too: the question
    // names the invoices the service holds now.
    server.setAnswer("/agent/bill/invoice/getReim",
                     standin::ScriptedAnswer::Json(
                         R"({"code":0,"msg":"成功","data":[{"invId":5,"invoiceNumber":"N5"},{"invId":6,"invoiceNumber":"N6"}]})"));
    const int boxesBefore = boxes.count();
    boxes.queueAnswer(platform::AnswerCancel);
    nav()->OnBnClickedDeleteBill();
    ASSERT_EQ(boxes.count(), boxesBefore + 1);
    // The system's question, then the bill it would delete and the invoices that go with it.
    EXPECT_EQ(boxes.texts().back(),
              QStringLiteral("确定删除所选报销单?\n\n将删除报销单“a”及其 2 张发票：第 1 张 (N5)、第 2 张 (N6)。"));
    EXPECT_EQ(boxes.requests().back().flags & platform::MsgButtonMask, platform::MsgOkCancel);
    EXPECT_TRUE(server.requestsFor("/agent/bill/deleteBill").empty());

    // Invoices that cannot be read leave the bill undeleted, and say why.
    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":1,"msg":"读取失败"})"));
    nav()->OnBnClickedDeleteBill();
    EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("报销单“a”的发票未能读取")));
    EXPECT_TRUE(server.requestsFor("/agent/bill/deleteBill").empty());
    server.setAnswer("/agent/bill/invoice/getReim",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[{"invId":5,"invoiceNumber":"N5"}]})"));

    server.setAnswer("/agent/bill/deleteBill", standin::ScriptedAnswer::Json(R"({"code":1010,"msg":"已提交的报销单不能删除"})"));
    nav()->OnBnClickedDeleteBill();
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("报销单“a”未能删除：已提交的报销单不能删除"));
    EXPECT_EQ(lastSent("/agent/bill/deleteBill", "bid"), "31");
    EXPECT_EQ(nav()->m_treeBill->currentItem(), bill("2024-6", "a"));

    // Done: the month is read again without the bill and shown as a month.
    server.setAnswer("/agent/bill/deleteBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    setBills("2024-6", "[" + BillJson(32, "b", 1) + "," + BillJson(33, "c", 2) + "]");
    nav()->OnBnClickedDeleteBill();
    waitForMonthLoads();
    EXPECT_EQ(nav()->m_treeBill->currentItem(), month("2024-6"));
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "c"}));
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);

    // A bill whose list was not read yet says how many invoices go; one without any, its name.
    ReimbBillInfo unread;
    unread.invSum = 3;
    EXPECT_EQ(CViewExpenseTree::DeletedBillText(QStringLiteral("d"), &unread), QStringLiteral("将删除报销单“d”及其 3 张发票。"));
    unread.invSum = 0;
    EXPECT_EQ(CViewExpenseTree::DeletedBillText(QStringLiteral("d"), &unread), QStringLiteral("将删除报销单“d”。"));
}

// 删除 against a service that deletes the bill but hangs before it answers: the words say that
// whether the bill was deleted could not be confirmed, and the bill stays listed until the page,
// by itself, reads the month again once the service answers, and shows it without the bill.
TEST_F(NavigatorBillCommandsTest, ADeletionWhoseAnswerNeverCameIsToldAsUnknownAndTheMonthThenShowsWhatTheServiceHolds)
{
    using namespace std::chrono_literals;
    setBills("2024-6", kJuneBills);
    open();
    Click(nav()->m_treeBill, bill("2024-6", "a"));
    waitForMonthLoads();
    nav()->ChangeFollowUp().SetPauses(100, 400);
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    webservice::SetTransferLimits(testsupport::WithShortPosts(limits));
    server.setAnswer("/agent/bill/deleteBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(10s));
    setBills("2024-6", "[" + BillJson(32, "b", 1) + "," + BillJson(33, "c", 2) + "]");
    const int before = boxes.count();
    nav()->OnBnClickedDeleteBill();
    webservice::SetTransferLimits(limits);
    ASSERT_EQ(boxes.count(), before + 2) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(boxes.texts().back(), UnknownChangeText(QStringLiteral("报销单“a”"), QStringLiteral("删除")));
    EXPECT_EQ(boxes.requests().back().flags & platform::MsgIconMask, static_cast<unsigned>(platform::MsgIconError));
    EXPECT_TRUE(ChildTexts(month("2024-6")).contains(QStringLiteral("a")));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return MonthLoadsSettled(nav()) && month("2024-6") && !ChildTexts(month("2024-6")).contains(QStringLiteral("a"));
    }));
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "c"}));
    EXPECT_EQ(nav()->m_treeBill->currentItem(), month("2024-6"));
    EXPECT_EQ(server.requestsFor("/agent/bill/deleteBill").size(), 1u);
}

// 修改 and 删除 pressed with the mouse: once the dialog or the question is over and the month
// was read again, the bill tree has the keyboard, on the changed bill or on the month the
// deleted one was in, and the arrow keys go on from there.
TEST_F(NavigatorBillCommandsTest, TheBillTreeHasTheKeyboardAfterAChangeOrADeletion)
{
    setBills("2024-6", "[" + BillJson(31, "a", 1) + "," + BillOfMonth(32, "b", "2024-6") + "," + BillJson(33, "c", 1) + "]");
    server.setAnswer("/agent/bill/jumpBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    server.setAnswer("/agent/bill/deleteBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    open();
    Click(nav()->m_treeBill, bill("2024-6", "b"));
    ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kBillLayout);
    QWidget* window = area->window();
    const auto keyboardOnTree = [&] { return QApplication::focusWidget() == nav()->m_treeBill; };
    const auto focusName = [] {
        QWidget* focused = QApplication::focusWidget();
        return std::string(focused ? focused->metaObject()->className() : "nothing") + " " +
               (focused ? focused->objectName().toStdString() : std::string());
    };

    // The dialog is waited for and ended; one that stays up past the suite's bound is closed.
    bool dialogRan = false;
    whenDialogRuns([&dialogRan](CDlgReimburseBaseInfo* dialog) {
        dialogRan = true;
        dialog->DepartmentBox()->setEditText(QStringLiteral("新部门"));
        QTimer::singleShot(testsupport::kPatientMs, dialog, [dialog] {
            ADD_FAILURE() << "修改报销单 stayed open after 确定";
            dialog->reject();
        });
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(nav()->ModifyButton(), Qt::LeftButton);
    ASSERT_TRUE(dialogRan);
    waitForMonthLoads();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->Layout() == CDlgExpenseWorkArea::kBillLayout &&
                                                    nav()->m_treeBill->currentItem() == bill("2024-6", "b"); }));
    EXPECT_TRUE(testsupport::WaitUntil(keyboardOnTree)) << "the keyboard is on " << focusName();
    QTreeWidgetItem* changed = bill("2024-6", "b");
    const int place = changed->parent()->indexOfChild(changed);
    const bool last = place + 1 == changed->parent()->childCount();
    QTreeWidgetItem* next = changed->parent()->child(last ? place - 1 : place + 1);
    QTest::keyClick(window->windowHandle(), last ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(nav()->m_treeBill->currentItem(), next);

    // 删除 of the bill now chosen: the month is shown again and the keyboard stays in the tree.
    const QString deleted = nav()->m_treeBill->currentItem()->text(0);
    std::string remaining = "[";
    for (const auto& [bid, name] : {std::pair{31, "a"}, std::pair{32, "b"}, std::pair{33, "c"}}) {
        if (QString::fromUtf8(name) != deleted)
            remaining += (remaining.size() > 1 ? "," : "") + BillJson(bid, name, 1);
    }
    setBills("2024-6", remaining + "]");
    boxes.queueAnswer(platform::AnswerOk);
    QTest::mouseClick(nav()->DeleteButton(), Qt::LeftButton);
    ASSERT_TRUE(boxes.texts().back().startsWith(QStringLiteral("确定删除所选报销单?\n\n将删除报销单“")));
    waitForMonthLoads();
    ASSERT_EQ(nav()->m_treeBill->currentItem(), month("2024-6"));
    EXPECT_EQ(ChildTexts(month("2024-6")).size(), 2);
    EXPECT_TRUE(testsupport::WaitUntil(keyboardOnTree)) << "the keyboard is on " << focusName();
}

TEST_F(NavigatorBillCommandsTest, TheBillMenuShowsOnlyOnTheSelectedBillAndExportsItsInvoices)
{
    setBills("2024-6", kJuneBills);
    open();
    QTreeWidget* tree = nav()->m_treeBill;
    Click(tree, bill("2024-6", "a"));
    auto rightClick = [tree](QTreeWidgetItem* item, int dx = 0) {
        const QRect rect = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier,
                          QPoint(rect.left() + tree->iconSize().width() / 2 + dx, rect.center().y()));
    };
    // Another bill, a month, or beside the selected bill's text: no menu and no new selection.
    rightClick(bill("2024-6", "b"));
    rightClick(month("2024-6"));
    rightClick(bill("2024-6", "a"), tree->viewport()->width() - 40);
    EXPECT_FALSE(nav()->BillMenu()->isVisible());
    EXPECT_EQ(tree->currentItem(), bill("2024-6", "a"));

    rightClick(bill("2024-6", "a"));
    ASSERT_TRUE(nav()->BillMenu()->isVisible());
    ASSERT_EQ(nav()->BillMenu()->actions().size(), 1);
    // As large as the lists' rows: a menu is a window of its own and took the dialogs' smaller text.
    EXPECT_GE(QFontInfo(nav()->BillMenu()->font()).pixelSize(),
              QFontInfo(uikit::ScaledListFont(theCommonTool.GetDpiScale())).pixelSize());
    QAction* exportAction = nav()->BillMenu()->actions().front();
    EXPECT_EQ(exportAction->text(), QStringLiteral("导出发票"));
    EXPECT_EQ(exportAction->data().toInt(), CViewExpenseTree::kExportInvoicesCommand);
    nav()->BillMenu()->hide();

    // The bill's invoices are read again before they go out, though the record holds them: the
    // page may have added some since (the save dialog is cancelled).
    nav()->InvoiceExport().SetQuestions(std::make_unique<ScriptedExportQuestions>());
    const size_t reads = requests("/agent/bill/invoice/getReim");
    exportAction->trigger();
    EXPECT_EQ(requests("/agent/bill/invoice/getReim"), reads + 1);
    EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), "31");
    ASSERT_EQ(nav()->m_vecExportInvoices.size(), 1u);
    EXPECT_EQ(nav()->m_vecExportInvoices[0].invId, 5);
    // The export leaves no bill behind for the next month load to choose.
    EXPECT_EQ(nav()->m_nSelectBillId, -1);

    // After a month reload the record has none: they are read as well.
    nav()->RefreshSelectedBill();
    nav()->m_vecExportInvoices.clear();
    exportAction->trigger();
    EXPECT_EQ(requests("/agent/bill/invoice/getReim"), reads + 2);
    EXPECT_EQ(nav()->m_vecExportInvoices.size(), 1u);

    // A failed read is told and exports nothing.
    nav()->RefreshSelectedBill();
    nav()->m_vecExportInvoices.clear();
    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":""})"));
    exportAction->trigger();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(nav()->m_vecExportInvoices.empty());
}

}  // namespace
