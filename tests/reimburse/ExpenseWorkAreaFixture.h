#pragma once
// "我的报销单" on the offscreen platform against a stand-in whose bill answers a test writes: three
// client companies, the months of the chosen one, and per month the bills getBill answers (after
// a delay the test may set). The clock stands at 2024-06-15, so "2024-6" is the current month.

#include "ReimburseTestBills.h"

#include "platform/Clock.h"
#include "reimburse/CDlgExpenseWorkArea.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/CViewExpenseList.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/CViewExpenseTitle.h"
#include "reimburse/CViewExpenseTree.h"
#include "uikit/CListCtrlCl.h"
#include "standin/Reply.h"
#include "support/Waits.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace reimbtest {

// One bill as getBill answers it.
inline std::string BillJson(int bid, const std::string& name, int state, int orgId = 13, int type = 2)
{
    static const char* const kStates[] = {"", "未提交", "待审核", "被驳回", "审核通过"};
    return "{\"bid\":" + std::to_string(bid) + ",\"billName\":\"" + name +
           "\",\"reimbursementType\":{\"value\":" + std::to_string(type) +
           ",\"description\":\"费用报销\"},\"reimbursementState\":{\"val\":" + std::to_string(state) +
           ",\"description\":\"" + kStates[state] + "\"},\"uid\":1005,\"userName\":\"赵磊\",\"orgId\":" +
           std::to_string(orgId) + ",\"subject\":\"日常运营\",\"business\":\"华东\",\"invSum\":2,\"subsidy\":\"\"," +
           "\"totalAcount\":\"" + std::to_string(bid) + ".00\"}";
}

// Counts the queued calls that reach the object it filters (the relays to the form view).
class QueuedCallCounter : public QObject
{
public:
    int calls = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        calls += event->type() == QEvent::MetaCall;
        return false;
    }
};

class ExpenseWorkAreaTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        setNoPass(R"([{"orgId":12,"noPassNumber":2},{"orgId":11,"noPassNumber":0}])");
        setCompanies(R"([{"orgId":11,"orgName":"A公司"},{"orgId":12,"orgName":"B公司"},{"orgId":13,"orgName":"C公司"}])");
        setMonths("2024-5#2024-6", R"({"2024-5":{"val":3},"2024-6":{"val":1}})");
        server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(
                                                             R"({"code":0,"msg":"成功","data":[{"invId":5,"invoiceNumber":"N5"}]})"));
        server.addHandler("/agent/bill/getBill", [this](const standin::RecordedRequest& request, standin::ServiceContext&) {
            std::string answer;
            int delay = 0;
            {
                std::unique_lock<std::mutex> lock(m_billsMutex);
                const std::string key = request.text("year").value_or("") + "-" + request.text("month").value_or("");
                if (m_holdingBills && m_billsPassingHold-- <= 0)
                    m_billsReleased.wait_for(lock, std::chrono::milliseconds(testsupport::kPatientMs),
                                             [this] { return !m_holdingBills; });
                if (const auto held = m_heldMonths.find(key); held != m_heldMonths.end() && held->second-- <= 0)
                    m_billsReleased.wait_for(lock, std::chrono::milliseconds(testsupport::kPatientMs),
                                             [this, key] { return m_heldMonths.count(key) == 0; });
                const auto found = m_bills.find(key);
                answer = found == m_bills.end() ? "[]" : found->second;
                delay = m_delayMs;
            }
            if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            if (m_failBills) return standin::Reply::Coded(R"({"code":-1,"msg":"服务繁忙"})");
            return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":)" + answer + "}");
        });
    }
    void TearDown() override
    {
        releaseBills();
        area.reset();
        ReimburseFixture::TearDown();
    }

    void setNoPass(const std::string& list)
    {
        server.setAnswer("/agent/bill/hasNoPass",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"orgList":)" + list + "}}"));
    }
    void setCompanies(const std::string& list)
    {
        server.setAnswer("/agent/bill/getCompany",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"sumReimbursementState":{},"org":)" +
                                                       list + "}}"));
    }
    void setMonths(const std::string& linked, const std::string& states)
    {
        server.setAnswer("/agent/bill/getBillTimeNode",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"timeLinked":")" + linked +
                                                       R"(","timeLinkedState":)" + states + "}}"));
    }
    // The bills getBill answers for a month ("2024-6"), a JSON list.
    void setBills(const std::string& month, const std::string& list)
    {
        const std::lock_guard<std::mutex> lock(m_billsMutex);
        m_bills[month] = list;
    }
    void delayBills(int ms)
    {
        const std::lock_guard<std::mutex> lock(m_billsMutex);
        m_delayMs = ms;
    }
    // The next `passing` month-bill requests are answered; those after them wait for releaseBills().
    void holdBillsAfter(int passing)
    {
        const std::lock_guard<std::mutex> lock(m_billsMutex);
        m_holdingBills = true;
        m_billsPassingHold = passing;
    }
    void releaseBills()
    {
        const std::lock_guard<std::mutex> lock(m_billsMutex);
        m_holdingBills = false;
        m_heldMonths.clear();
        m_billsReleased.notify_all();
    }
    // The same for the requests of one month ("2024-6") alone.
    void holdMonthBillsAfter(const std::string& month, int passing)
    {
        const std::lock_guard<std::mutex> lock(m_billsMutex);
        m_heldMonths[month] = passing;
    }
    void releaseMonthBills(const std::string& month)
    {
        const std::lock_guard<std::mutex> lock(m_billsMutex);
        m_heldMonths.erase(month);
        m_billsReleased.notify_all();
    }

    // Companies of long names, and April 2026 (over March) with three bills of one start, all in a
    // state: a general bill, the month's second and a travel bill, numbered from firstBid.
    void setBillsAlikeInApril(int state, int firstBid)
    {
        setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                     R"({"orgId":13,"orgName":"C公司"}])");
        const std::string monthState = std::to_string(state);
        setMonths("2026-4#2026-3", R"({"2026-4":{"val":)" + monthState + R"(},"2026-3":{"val":)" + monthState + "}}");
        setBills("2026-4", "[" + BillJson(firstBid, "2026年4月费用报销", state) + "," + BillJson(firstBid + 1, "2026年4月费用报销（2）", state) +
                               "," + BillJson(firstBid + 2, "2026年4月差旅报销", state, 13, 1) + "]");
    }
    // Builds the work area as the switcher does at the first showing of the page.
    void open(QSize size = QSize(1600, 900))
    {
        area = std::make_unique<CDlgExpenseWorkArea>(QRect(QPoint(0, 0), size), nullptr);
        area->resize(size);
        area->show();
        ASSERT_TRUE(area->OnCreate());
        waitForMonthLoads();
    }
    CViewExpenseTree* nav() const { return area->Navigator(); }
    // Until the months have settled and the bill form has the figures of the bill it was given last.
    void waitForMonthLoads()
    {
        WaitForMonthLoads(nav());
        waitForFormFigures();
    }
    void waitForFormFigures()
    {
        if (CViewExpenseShowTable* form = area ? area->FormView() : nullptr) {
            ASSERT_TRUE(FiguresIn(*form->MainPage()));
        }
    }
    // Clicks a bill of the month and waits until its list has rows and its form its figures.
    void chooseBillOf(const QString& monthText, int index)
    {
        Click(nav()->m_treeBill, month(monthText)->child(index));
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return area->InvoiceList() && area->InvoiceList()->isVisible() && area->FormView() &&
                   area->FormView()->isVisible() && area->InvoiceList()->m_listInvoice->GetItemCount() > 0;
        }));
        waitForFormFigures();
        QCoreApplication::processEvents();
    }
    // Whether no month worker runs and no month waits for its bills (the results come by queued calls).
    static bool MonthLoadsSettled(const CViewExpenseTree* navigator)
    {
        if (navigator->RunningMonthLoads() > 0) return false;
        for (const auto& [month, loading] : navigator->m_mapLoadingMonth) {
            if (loading == 1) return false;
        }
        return true;
    }
    static void WaitForMonthLoads(const CViewExpenseTree* navigator)
    {
        ASSERT_TRUE(testsupport::WaitUntil([navigator] { return MonthLoadsSettled(navigator); }));
    }
    // Until every month request the stand-in received has had its answer sent, however late it
    // was held, and the months have settled on what came.
    void waitForEveryBillAnswer(const CViewExpenseTree* navigator)
    {
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return server.answersSentFor("/agent/bill/getBill") >= requests("/agent/bill/getBill") && MonthLoadsSettled(navigator);
        }));
        waitForFormFigures();
    }

    // The decoded values of a field over the recorded requests of a path, in order.
    std::vector<std::string> sent(const std::string& path, const std::string& field) const
    {
        std::vector<std::string> values;
        for (const auto& request : server.requestsFor(path)) values.push_back(request.text(field).value_or("<none>"));
        return values;
    }
    std::string lastSent(const std::string& path, const std::string& field) const
    {
        const auto values = sent(path, field);
        return values.empty() ? "<no request>" : values.back();
    }
    size_t requests(const std::string& path) const { return server.requestsFor(path).size(); }

    static QStringList TopTexts(QTreeWidget* tree)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
        return texts;
    }
    static QStringList ChildTexts(QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; item && i < item->childCount(); ++i) texts << item->child(i)->text(0);
        return texts;
    }
    QTreeWidgetItem* month(const QString& text) const
    {
        for (int i = 0; i < nav()->m_treeBill->topLevelItemCount(); ++i) {
            if (nav()->m_treeBill->topLevelItem(i)->text(0) == text) return nav()->m_treeBill->topLevelItem(i);
        }
        return nullptr;
    }
    static std::pair<int, int> Images(const QTreeWidgetItem* item)
    {
        return {item->data(0, CViewExpenseTree::kImageRole).toInt(), item->data(0, CViewExpenseTree::kSelectedImageRole).toInt()};
    }
    // A left click on the item's text.
    // Opens the page on the given month's bills, chooses its first bill (whose title is given) and
    // puts the keyboard on its invoice list, as a user leaves it.
    void chooseFirstBillWithTheKeyboardOnItsInvoices(const QString& monthText, const std::string& bills,
                                                      const QString& title)
    {
        setBills(monthText.toStdString(), bills);
        open();
        Click(nav()->m_treeBill, month(monthText)->child(0));
        ASSERT_EQ(area->Title()->TitleText(), title);
        area->activateWindow();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return area->isActiveWindow(); }));
        QWidget* invoices = area->InvoiceList()->m_listInvoice;
        invoices->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return invoices->hasFocus(); }));
    }

    // Drags the splitter right of the navigator as the pointer does, towards a navigator `target`
    // pixels wide.
    static void DragNavigatorTo(QWidget* navigator, int target)
    {
        auto* splitter = qobject_cast<QSplitter*>(navigator->parentWidget());
        ASSERT_NE(splitter, nullptr);
        QSplitterHandle* handle = splitter->handle(splitter->indexOf(navigator) + 1);
        ASSERT_NE(handle, nullptr);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        const QPointF to(grip.x() - (navigator->width() - target), grip.y());
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QCoreApplication::processEvents();
    }
    static void Click(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    }
    static bool Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        return press.isAccepted();
    }

    platform::TestClock clock{QDateTime(QDate(2024, 6, 15), QTime(10, 0))};
    std::unique_ptr<CDlgExpenseWorkArea> area;

private:
    std::mutex m_billsMutex;
    std::map<std::string, std::string> m_bills;
    int m_delayMs = 0;
    bool m_holdingBills = false;
    int m_billsPassingHold = 0;
    std::map<std::string, int> m_heldMonths;  // month -> requests still answered before it is held
    std::condition_variable m_billsReleased;

protected:
    std::atomic<bool> m_failBills{false};
};

}  // namespace reimbtest
