// The bill base-information dialog against a stand-in with written answers: what it offers when
// it opens, the checks of 确定 in their order, and what a create and a change send.

#include "ReimburseTestBills.h"

#include "platform/Clock.h"
#include "reimburse/CDlgReimburseBaseInfo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <mutex>

using namespace reimbtest;

namespace {

// Drives CDlgReimburseBaseInfo without exec(): a test builds a dialog with openCreate or
// openModify, changes its boxes, calls the button handlers and reads the outcome from the dialog's
// members, the recorded message boxes in boxes and the requests the server recorded. SetUp writes
// answers for two companies whose users and departments differ, so a reply shows which company was
// asked for. The test clock stands at 15 June 2024, which the year, month and bill-time
// expectations rest on. holdCreate and releaseCreate keep a create unanswered through a flag
// guarded by a mutex, and TearDown releases it whatever the test did.
class BaseInfoDialogTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        theCurrentUser.orgName = QStringLiteral("演示代理记账有限公司");
        theCurrentUser.department = QStringLiteral("财务部");
        theCurrentUser.name = QStringLiteral("李娜");
        server.setAnswer("/agent/bill/getCompany",
                         standin::ScriptedAnswer::Json(
                             R"({"code":0,"msg":"成功","data":{"sumReimbursementState":{},"org":[{"orgId":11,"orgName":"A公司"},{"orgId":12,"orgName":"B公司"}]}})"));
        // A handler rather than a written answer, because the reply depends on the agentOrgId
        // sent: 12 gives 孙丽 and 销售部, while another value or a missing field gives the lists of
        // company A.
        server.addHandler("/agent/users/getDepartAndUsers",
                          [](const standin::RecordedRequest& request, standin::ServiceContext&) {
                              const bool b = request.text("agentOrgId").value_or("") == "12";
                              return standin::Reply::Coded(
                                  b ? R"({"code":0,"msg":"成功","data":{"users":[{"id":21,"username":"孙丽"}],"departs":[{"depId":3,"department":"销售部"}]}})"
                                    : R"({"code":0,"msg":"成功","data":{"users":[{"id":1005,"username":"赵磊"},{"id":1006,"username":"钱涛"}],"departs":[{"depId":1,"department":"财务部"},{"depId":2,"department":"行政部"}]}})");
                          });
        // The bid 77 is what m_nBillId must hold after an accepted create.
        server.setAnswer("/agent/bill/createdBill",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"bid":77}})"));
        server.setAnswer("/agent/bill/jumpBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    }

    // A create dialog on company A, opened.
    std::unique_ptr<CDlgReimburseBaseInfo> openCreate()
    {
        auto dialog = std::make_unique<CDlgReimburseBaseInfo>();
        // The members are the dialog's input and must be set before OnInitDialog, which reads the
        // users and departments of m_nOrgId: 11 here, so A公司 is chosen.
        dialog->m_nOrgId = 11;
        dialog->m_strReimbType = QStringLiteral("费用报销单");
        ReimbBillInfo other;
        other.bid = 5;
        other.billName = QStringLiteral("六月差旅");
        // The name of this other bill is what the clash test runs into.
        dialog->m_vecBills = {other};
        // Called directly in place of exec(), so no modal loop holds the test; the boxes are
        // filled when it returns, and callers read them at once.
        dialog->OnInitDialog();
        return dialog;
    }

    // A change dialog on bill 9 of company A with three invoices.
    std::unique_ptr<CDlgReimburseBaseInfo> openModify(const QString& billTime = QStringLiteral("2024-6"),
                                                      const QString& type = QStringLiteral("费用报销单"),
                                                      int typeValue = 2)
    {
        auto dialog = std::make_unique<CDlgReimburseBaseInfo>();
        // Switches the dialog to changing a bill: another title, a locked company box, and a save
        // that goes to jumpBill instead of createdBill.
        dialog->m_bModify = 1;
        dialog->m_nBillId = 9;
        dialog->m_nOrgId = 11;
        dialog->m_strBillTime = billTime;
        // 钱涛 is the second user in company A's answer, so an unchanged save sends uid 1006.
        dialog->m_strUserName = QStringLiteral("钱涛");
        dialog->m_strDepartment = QStringLiteral("财务部");
        dialog->m_strReimbType = type;
        dialog->m_nReimbType = typeValue;
        // Written with a blank on purpose of the check: without it the name equals that of bill 9
        // in m_vecBills below, so a save passes only if the bill's own entry does not count as a
        // clash.
        dialog->m_strReimbName = QStringLiteral("六月 报销");
        dialog->m_strSubject = QStringLiteral("日常运营");
        dialog->m_strBusiness = QStringLiteral("华东");
        ReimbBillInfo bill;
        bill.bid = 9;
        bill.billName = QStringLiteral("六月报销");
        // Three invoices give the 3 in the warning's text and the invIds value 101,102,103.
        for (int id : {101, 102, 103}) bill.invoices.push_back(Invoice(QStringLiteral("办公费"), "1", id));
        ReimbBillInfo other;
        other.bid = 5;
        other.billName = QStringLiteral("六月差旅");
        dialog->m_vecBills = {other, bill};
        dialog->OnInitDialog();
        return dialog;
    }

    // Returns the texts in list order, so a comparison checks the order of the entries as well as
    // their presence.
    static QStringList Items(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return items;
    }
    // Reads the latest request on the path. The two markers keep "nothing was sent" and "the field
    // was missing" apart from a field sent empty, which is what the tests expect of invIds when
    // the invoices stay.
    std::string lastSent(const std::string& path, const std::string& field) const
    {
        const auto requests = server.requestsFor(path);
        return requests.empty() ? "<no request>" : requests.back().text(field).value_or("<none>");
    }

    // The create answer waits until releaseCreate() (or the suite's bound).
    void holdCreate()
    {
        server.addHandler("/agent/bill/createdBill", [this](const standin::RecordedRequest&, standin::ServiceContext&) {
            std::unique_lock<std::mutex> lock(m_holdMutex);
            // The predicate lets a release that came before the wait count and ignores spurious
            // wakeups. After kPatientMs the answer goes out anyway, so a test that fails to
            // release cannot hang here.
            m_holdReleased.wait_for(lock, std::chrono::milliseconds(testsupport::kPatientMs), [this] { return m_released; });
            return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":{"bid":77}})");
        });
        // Ahead of the written answer, so every create reaches the handler.
        for (int i = 0; i < 4; ++i)
            server.queueAnswer("/agent/bill/createdBill", standin::ScriptedAnswer::PassThrough());
    }
    // The flag is set under the mutex the waiting handler checks it with, so the wakeup cannot be
    // lost. It stays true, so later creates are answered at once; calling it again, or with
    // nothing waiting, does no harm.
    void releaseCreate()
    {
        const std::lock_guard<std::mutex> lock(m_holdMutex);
        m_released = true;
        m_holdReleased.notify_all();
    }
    void TearDown() override
    {
        // Comes before the base's TearDown, since a handler still waiting uses this fixture's
        // mutex and condition and would otherwise hold on until its bound.
        releaseCreate();
        ReimburseFixture::TearDown();
    }
    size_t creates() const { return server.requestsFor("/agent/bill/createdBill").size(); }

    // A member, so it is in place before SetUp and before a dialog reads the date.
    platform::TestClock clock{QDateTime(QDate(2024, 6, 15), QTime(10, 0))};

private:
    std::mutex m_holdMutex;
    std::condition_variable m_holdReleased;
    bool m_released = false;
};

TEST_F(BaseInfoDialogTest, ACreateDialogOffersTheCompaniesAndStartsOnTheFirstEntriesAndTheCurrentMonth)
{
    auto dialog = openCreate();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("创建报销单"));
    EXPECT_TRUE(dialog->CompanyBox()->isEnabled());
    EXPECT_EQ(dialog->EnteringCompany()->text(), QStringLiteral("演示代理记账有限公司"));
    EXPECT_EQ(dialog->EnteringName()->text(), QStringLiteral("李娜"));
    EXPECT_EQ(Items(dialog->CompanyBox()), (QStringList{"A公司", "B公司"}));
    EXPECT_EQ(dialog->CompanyBox()->currentText(), QStringLiteral("A公司"));
    EXPECT_EQ(dialog->m_strCompanyName, QStringLiteral("A公司"));
    EXPECT_EQ(lastSent("/agent/bill/getCompany", "reimbursementState"), "0");
    EXPECT_EQ(lastSent("/agent/users/getDepartAndUsers", "agentOrgId"), "11");
    EXPECT_EQ(dialog->DepartmentBox()->currentText(), QStringLiteral("财务部"));
    EXPECT_EQ(dialog->UserBox()->currentText(), QStringLiteral("赵磊"));
    // The list runs from the year before the clock's to the year after it: 2024 gives 2023 to
    // 2025.
    EXPECT_EQ(Items(dialog->YearBox()), (QStringList{"2023年", "2024年", "2025年"}));
    EXPECT_EQ(dialog->YearBox()->currentText(), QStringLiteral("2024年"));
    EXPECT_EQ(Items(dialog->TypeBox()), QStringList{"费用报销单"});
    EXPECT_EQ(dialog->MonthBox()->count(), 12);
    EXPECT_EQ(dialog->MonthBox()->currentText(), QStringLiteral("6月"));
    // The dialog was not shown, so isVisible() would be false whatever the mark's state;
    // isVisibleTo tells whether the mark would appear along with the dialog.
    EXPECT_FALSE(dialog->NameExistsMark()->isVisibleTo(dialog.get()));

    // Another company: both boxes are read again and start on their first entries.
    dialog->CompanyBox()->setCurrentIndex(1);
    // The test calls the selection handler itself after moving the index; entry 1 is B公司, so
    // m_nOrgId becomes 12 and the lists are requested for it.
    dialog->OnCbnSelchangeCompany();
    EXPECT_EQ(dialog->m_nOrgId, 12);
    EXPECT_EQ(lastSent("/agent/users/getDepartAndUsers", "agentOrgId"), "12");
    EXPECT_EQ(Items(dialog->DepartmentBox()), QStringList{"销售部"});
    EXPECT_EQ(Items(dialog->UserBox()), QStringList{"孙丽"});
    EXPECT_EQ(dialog->UserBox()->currentText(), QStringLiteral("孙丽"));
}

TEST_F(BaseInfoDialogTest, OkChecksTheEntriesInOrderAndSendsNothingWhileOneFails)
{
    // Texts exactly at the limits of 28, 32 and 64 characters. With one more character they are
    // 29, 33 and 65 long and must fail; the characters are Chinese, so a count of UTF-8 bytes
    // would refuse them too early.
    const QString n28(28, QChar(0x5F20)), n32(32, QChar(0x90E8)), n64(64, QChar(0x540D));
    struct Case
    {
        QString user, department, billName, subject, business;
        bool noCompany;
        const char* message;
    };
    // The 项目名称 row goes over by a trailing blank alone: 64 + 1 = 65 is refused, so blanks count
    // there, whereas the next test passes a bill name of 64 characters with a blank on either
    // side.
    const Case cases[] = {
        {"  ", "", "", "", "", false, "报销人不能为空！"},  // the first failing check decides
        {n28 + "x", "财务部", "a", "", "", false, "报销人长度不能大于28字!"},
        {"赵磊", " ", "a", "", "", false, "部门不能为空！"},
        {"赵磊", n32 + "x", "a", "", "", false, "部门长度不能大于32字!"},
        {"赵磊", "财务部", "a", "", "", true, "公司不能为空！"},
        {"赵磊", "财务部", "   ", "", "", false, "报销单名称不能为空！"},
        {"赵磊", "财务部", n64 + "x", "", "", false, "报销单名称长度不能大于64个字！"},
        {"赵磊", "财务部", "a", n64 + " ", "", false, "项目名称长度不能大于64个字！"},
        {"赵磊", "财务部", "a", "", n64 + "x", false, "业务线长度不能大于64个字！"},
    };
    for (const Case& c : cases) {
        // A fresh dialog for every row, so the entries of one row cannot decide the message of the
        // next.
        auto dialog = openCreate();
        dialog->UserBox()->setEditText(c.user);
        dialog->DepartmentBox()->setEditText(c.department);
        // Index -1 leaves the box without a chosen company, a state the list itself does not
        // offer.
        if (c.noCompany) dialog->CompanyBox()->setCurrentIndex(-1);
        dialog->BillNameEdit()->setText(c.billName);
        dialog->SubjectEdit()->setText(c.subject);
        dialog->BusinessEdit()->setText(c.business);
        const int before = boxes.count();
        dialog->OnBnClickedOk();
        // Exactly one more box: the checks stop at the first failure instead of reporting several.
        ASSERT_EQ(boxes.count(), before + 1) << c.message;
        EXPECT_EQ(boxes.texts().back(), QString::fromUtf8(c.message));
        // The mask takes the icon bits out of the flags, so the buttons asked for do not matter
        // here.
        EXPECT_EQ(boxes.requests().back().flags & platform::MsgIconMask, platform::MsgIconError);
        EXPECT_NE(dialog->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(server.requestsFor("/agent/bill/createdBill").empty());
}

TEST_F(BaseInfoDialogTest, TheLongestEntriesPassAndACreateSendsTheTextsWithoutBlanksAndTheNumbers)
{
    const QString n28(28, QChar(0x5F20)), n32(32, QChar(0x90E8)), n64(64, QChar(0x540D));
    auto dialog = openCreate();
    // 28 characters with a blank after the tenth make 29. The entry passes and goes out as 28, so
    // blanks inside the name are removed too, and before the length is checked.
    dialog->UserBox()->setEditText(n28.left(10) + " " + n28.mid(10));
    dialog->DepartmentBox()->setEditText(n32);
    dialog->BillNameEdit()->setText(" " + n64 + " ");
    dialog->SubjectEdit()->setText(n64);
    dialog->BusinessEdit()->setText(n64);
    // Index 2 is the third month, hence 2024-3 in m_strBillTime and 3 in the request.
    dialog->MonthBox()->setCurrentIndex(2);
    dialog->OnBnClickedOk();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_nBillId, 77);
    EXPECT_EQ(dialog->m_strBillTime, QStringLiteral("2024-3"));
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "userName"), n28.toStdString());
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "uid"), "-1");  // typed, not in the list
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "billName"), n64.toStdString());
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "orgId"), "11");
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "orgName"), "A公司");
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "reimbursementType"), "2");
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "year"), "2024");
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "month"), "3");

    // A listed name goes out with its user id.
    auto listed = openCreate();
    listed->BillNameEdit()->setText("b");
    listed->UserBox()->setCurrentIndex(1);
    listed->OnBnClickedOk();
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "uid"), "1006");
}

TEST_F(BaseInfoDialogTest, ANameClashShowsTheRedMarkWithoutABoxUntilTheNameIsEditedAgain)
{
    auto dialog = openCreate();
    // The mark is checked with isVisible() below, which needs the dialog itself on show.
    dialog->show();
    // Differs from the other bill's 六月差旅 by the blank alone, so the clash is found on the names
    // without blanks.
    dialog->BillNameEdit()->setText(QStringLiteral("六月 差旅"));
    dialog->OnBnClickedOk();
    EXPECT_TRUE(dialog->NameExistsMark()->isVisible());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(server.requestsFor("/agent/bill/createdBill").empty());
    QFocusEvent focusIn(QEvent::FocusIn);
    // Sent straight to the box, so the check does not depend on the window system giving the
    // dialog the keyboard.
    QApplication::sendEvent(dialog->BillNameEdit(), &focusIn);
    EXPECT_FALSE(dialog->NameExistsMark()->isVisible());

    // The bill keeps its own name when it is changed.
    auto modify = openModify();
    modify->OnBnClickedOk();
    EXPECT_FALSE(modify->NameExistsMark()->isVisibleTo(modify.get()));
    EXPECT_EQ(modify->result(), QDialog::Accepted);
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "billName"), "六月报销");
}

TEST_F(BaseInfoDialogTest, AChangeSendsTheInvoicesOnlyWhenTheReimburserOrTypeChanged)
{
    auto unchanged = openModify();
    EXPECT_EQ(unchanged->windowTitle(), QStringLiteral("修改报销单"));
    EXPECT_FALSE(unchanged->CompanyBox()->isEnabled());
    EXPECT_EQ(unchanged->UserBox()->currentText(), QStringLiteral("钱涛"));
    EXPECT_EQ(unchanged->MonthBox()->currentText(), QStringLiteral("6月"));
    EXPECT_EQ(unchanged->SubjectEdit()->text(), QStringLiteral("日常运营"));
    unchanged->OnBnClickedOk();
    EXPECT_EQ(unchanged->result(), QDialog::Accepted);
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "bid"), "9");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "uid"), "1006");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "invIds"), "");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "delflag"), "0");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "year"), "2024");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "month"), "6");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "reimbursementType"), "2");
    EXPECT_EQ(unchanged->m_strBillTime, QStringLiteral("2024-6"));

    // A change that takes the invoices out of the bill says so first; declined, nothing is sent.
    const QString question = QStringLiteral("更改报销人或报销单类型后，报销单中的3张发票将移出本报销单，是否继续？");
    auto department = openModify();
    // Entry 1 is 行政部 while the bill was opened with 财务部; the user stays the same, so a new
    // department alone counts as a change of the reimburser.
    department->DepartmentBox()->setCurrentIndex(1);
    boxes.queueAnswer(platform::AnswerCancel);
    department->OnBnClickedOk();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().back(), question);
    EXPECT_EQ(boxes.requests().back().flags & platform::MsgIconMask, platform::MsgIconWarning);
    // The one request is the unchanged save from above; the declined one added none.
    EXPECT_EQ(server.requestsFor("/agent/bill/jumpBill").size(), 1u);
    EXPECT_NE(department->result(), QDialog::Accepted);
    // No answer is queued this time and the save goes on. The dialog asks again, as the earlier
    // refusal is not remembered as consent.
    department->OnBnClickedOk();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(department->result(), QDialog::Accepted);
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "department"), "行政部");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "invIds"), "101,102,103");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "delflag"), "1");

    // A travel bill keeps its type on offer and chosen: unchanged, it stays a travel bill with its
    // invoices.
    auto travel = openModify(QStringLiteral("2024-6"), QStringLiteral("差旅费报销单"), 1);
    // A create offers 费用报销单 alone; the travel type is added here because the bill already has it.
    EXPECT_EQ(Items(travel->TypeBox()), (QStringList{"费用报销单", "差旅费报销单"}));
    EXPECT_EQ(travel->TypeBox()->currentText(), QStringLiteral("差旅费报销单"));
    travel->OnBnClickedOk();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "reimbursementType"), "1");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "delflag"), "0");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "invIds"), "");
    // Made a general bill, it hands its invoices over once the user agreed.
    auto general = openModify(QStringLiteral("2024-6"), QStringLiteral("差旅费报销单"), 1);
    // Entry 0 is 费用报销单, sent as type 2 where the bill had 1, so the question comes up and the
    // invoices are listed.
    general->TypeBox()->setCurrentIndex(0);
    general->OnBnClickedOk();
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.texts().back(), question);
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "reimbursementType"), "2");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "delflag"), "1");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "invIds"), "101,102,103");

    // An older bill keeps its year and month.
    auto old = openModify(QStringLiteral("2019-11"));
    // The bill's year lies outside the clock's range and is added in front of the three usual
    // ones.
    EXPECT_EQ(Items(old->YearBox()), (QStringList{"2019年", "2023年", "2024年", "2025年"}));
    EXPECT_EQ(old->YearBox()->currentText(), QStringLiteral("2019年"));
    EXPECT_EQ(old->MonthBox()->currentText(), QStringLiteral("11月"));
    old->OnBnClickedOk();
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "year"), "2019");
    EXPECT_EQ(lastSent("/agent/bill/jumpBill", "month"), "11");
    // Five saves were taken: unchanged, department, travel, general and old.
    EXPECT_EQ(server.requestsFor("/agent/bill/jumpBill").size(), 5u);
}

// One 确定 made two bills of one name: a press made while the save waited sent it again.
TEST_F(BaseInfoDialogTest, OkSendsTheSaveOnceWhateverIsPressedWhileItWaitsOrAfterItWasTaken)
{
    holdCreate();
    auto dialog = openCreate();
    dialog->BillNameEdit()->setText(QStringLiteral("三月报销"));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    bool pressedWhileWaiting = false;
    QTimer presses;
    // Runs from the event loop while the click further down is still waiting for its answer. It
    // acts once, and not before the server has recorded the create, so the presses fall into the
    // wait and not ahead of it.
    QObject::connect(&presses, &QTimer::timeout, [&] {
        if (creates() == 0 || pressedWhileWaiting)
            return;
        // Set before the presses, so a tick that arrives while they are processed returns at once.
        pressedWhileWaiting = true;
        EXPECT_FALSE(dialog->OkButton()->isEnabled()) << "确定 takes presses while the save waits";
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        QTest::keyClick(dialog->BillNameEdit(), Qt::Key_Enter);
        // Released after the presses; earlier, the save could end before they were tried.
        releaseCreate();
    });
    presses.start(10);
    // Returns after the save has ended, so the timer can be stopped and the result read right
    // away.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    presses.stop();
    EXPECT_TRUE(pressedWhileWaiting);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_nBillId, 77);
    // A press the window system held back reaches the closed dialog's button after the answer.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // Calls the handler past the button, so a disabled button is not enough: the dialog itself has
    // to refuse a second save once one was taken.
    dialog->OnBnClickedOk();
    EXPECT_EQ(creates(), 1u);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join("|").toStdString();
}

TEST_F(BaseInfoDialogTest, ARefusedSaveShowsTheAnswerAndKeepsTheDialogOpen)
{
    server.setAnswer("/agent/bill/createdBill", standin::ScriptedAnswer::Json(R"({"code":1010,"msg":"名称重复"})"));
    auto dialog = openCreate();
    dialog->BillNameEdit()->setText("a");
    dialog->OnBnClickedOk();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("名称重复"));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // Still -1, as a refused create must leave no bill id behind; the bill time stays on the
    // clock's month as well.
    EXPECT_EQ(dialog->m_nBillId, -1);
    EXPECT_EQ(dialog->m_strBillTime, QStringLiteral("2024-6"));

    // A code 0 that does not say 成功 is no success either.
    server.setAnswer("/agent/bill/createdBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"处理中","data":{"bid":78}})"));
    // The same dialog is pressed again and shows the new answer, so a refusal leaves 确定 ready for
    // another try.
    dialog->OnBnClickedOk();
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("处理中"));
    EXPECT_EQ(dialog->m_nBillId, -1);

    // A change has no message of its own: the code's text.
    server.setAnswer("/agent/bill/jumpBill", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":""})"));
    auto modify = openModify();
    modify->OnBnClickedOk();
    // Two boxes from the refused creates and one from the refused change, which appears although
    // the msg is empty.
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_NE(modify->result(), QDialog::Accepted);

    // Cancel sends nothing.
    const size_t sent = server.requestsFor("/agent/bill/jumpBill").size();
    // The refused change above already sent a request, so the count is compared with this value
    // and not with zero.
    modify->OnBnClickedCancel();
    EXPECT_EQ(modify->result(), QDialog::Rejected);
    EXPECT_EQ(server.requestsFor("/agent/bill/jumpBill").size(), sent);
}

}  // namespace
