// The page as a widget: scroll range, scrolling, the cell map it keeps and its keys.

#include "ReimburseTestBills.h"

#include "reimburse/CPageBillinputReimMain.h"
#include "support/Waits.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include "invoiceface/RecordingFaceCanvas.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <condition_variable>
#include <mutex>

using namespace reimbtest;

namespace {

class PageTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        page.resize(720, 400);
        page.show();
    }
    void Wheel(int angle)
    {
        const QPointF at(50, 50);
        QWheelEvent event(at, page.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.viewport(), &event);
    }
    int Position() const { return page.verticalScrollBar()->value(); }

    CPageBillinputReimMain page;  // no parent, as the review hosts build it
};

}  // namespace

TEST_F(PageTest, ScrollRangeFollowsTheFormHeight)
{
    // Wider than the form at the lists' text size: the form stops there, white beside it.
    page.resize(1100, 400);
    const int width = page.SheetRect().width();
    ASSERT_EQ(width, page.ReadableSheetWidth());
    ASSERT_LT(width, page.viewport()->width());
    ASSERT_EQ(page.horizontalScrollBar()->maximum(), 0);
    const int unit = width / 35;
    ReimbBillInfo general = Bill(2);
    for (int i = 0; i < 9; ++i) {
        theConfig.m_vecFeeType.push_back(FeeTypeInfo{QStringLiteral("费%1").arg(i), {}});
        general.invoices.push_back(Invoice(QStringLiteral("费%1").arg(i), "1", i + 1));
    }
    page.SetBill(general);
    ASSERT_TRUE(FiguresIn(page));
    EXPECT_EQ(page.ContentHeight(), static_cast<int>((9 + 15) * unit * 1.3));
    EXPECT_EQ(page.PageHeight(), page.viewport()->height());
    EXPECT_EQ(page.verticalScrollBar()->maximum(), page.ContentHeight() - page.PageHeight());
    EXPECT_EQ(page.verticalScrollBar()->pageStep(), page.PageHeight());
    EXPECT_EQ(page.verticalScrollBar()->singleStep(), 10);

    page.SetBill(Bill(1));
    ASSERT_TRUE(FiguresIn(page));
    EXPECT_EQ(page.ContentHeight(), (6 + 13) * static_cast<int>(unit * 1.5));

    const int atReadable = page.ContentHeight();

    // A wider page keeps the form as it was; a narrower one fits it to its width, smaller.
    page.resize(1400, 400);
    EXPECT_EQ(page.ContentHeight(), atReadable);
    page.resize((page.LeastFittedPageWidth() + page.WholeSheetPageWidth()) / 2, 400);
    const int narrower = page.SheetRect().width();
    ASSERT_LT(narrower, width);
    ASSERT_GT(narrower, page.LeastFittedSheetWidth());
    EXPECT_EQ(page.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(page.ContentHeight(), (6 + 13) * static_cast<int>(narrower / 35 * 1.5));
}

TEST_F(PageTest, CellMapFollowsScrollingAndIsEmptyWhenSubmitted)
{
    theConfig.m_InvoiceSetups.payeeSwitch = 1;
    page.SetBill(Bill(1));
    ASSERT_TRUE(FiguresIn(page));
    const auto atTop = page.EditCells();
    ASSERT_EQ(atTop.size(), 7u);
    const int s = 37;
    page.verticalScrollBar()->setValue(s);
    ASSERT_EQ(page.EditCells().size(), atTop.size());
    for (const auto& [key, cell] : atTop) {
        const FaceRect moved = page.EditCells().at(key);
        EXPECT_EQ(moved, (FaceRect{cell.left, cell.top - s, cell.right, cell.bottom - s})) << key.toStdString();
    }

    ReimbBillInfo submitted = Bill(1, 2);
    page.SetBill(submitted);
    ASSERT_TRUE(FiguresIn(page));
    EXPECT_TRUE(page.EditCells().empty());
}

// A notch of the wheel scrolls the form by about three of its lines, as the lists scroll (it
// moved 10 pixels, a third of a line); a touchpad's smaller steps move in proportion.
TEST_F(PageTest, WheelScrollsAboutThreeLinesANotchAndInProportion)
{
    page.resize(720, 200);  // a low pane, with room to scroll several notches
    page.SetBill(Bill(1));
    ASSERT_TRUE(FiguresIn(page));
    // The form's line as drawn: the usual step between the tops of its texts' rows.
    RecordingFaceCanvas canvas;
    page.DrawGeneralForm(canvas, page.SheetRect());
    std::vector<int> tops;
    for (const FaceOp& op : canvas.texts())
        tops.push_back(op.rect.top);
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    std::vector<int> steps;
    for (size_t i = 1; i < tops.size(); ++i)
        steps.push_back(tops[i] - tops[i - 1]);
    ASSERT_GE(steps.size(), 5u);
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const int line = steps[steps.size() / 2];

    Wheel(-120);
    const int notch = Position();
    EXPECT_GE(notch, 5 * line / 2) << "a notch scrolled " << notch << " px over lines of " << line;
    EXPECT_LE(notch, 4 * line) << "a notch scrolled " << notch << " px over lines of " << line;
    ASSERT_GT(page.verticalScrollBar()->maximum(), 4 * notch);
    struct Step
    {
        int angle;
        double notches;
    };
    for (const Step& step : {Step{-240, 3}, Step{-60, 3.5}, Step{120, 2.5}, Step{480, 0}}) {
        Wheel(step.angle);
        EXPECT_NEAR(Position(), step.notches * notch, 1.0) << step.angle;
    }
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    Wheel(-120);
    EXPECT_EQ(Position(), page.verticalScrollBar()->maximum());
}

TEST_F(PageTest, EnterAndEscapeStopAtThePageAndCtrlEnterIsRelayed)
{
    page.SetBill(Bill(2));
    ASSERT_TRUE(FiguresIn(page));
    QLineEdit* editor = page.viewport()->findChildren<QLineEdit*>().value(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible());
    QSignalSpy relayed(&page, &CPageBillinputReimMain::HotkeyRelayed);
    struct Key
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
        int relays;
    };
    for (const Key& k : {Key{Qt::Key_Return, Qt::NoModifier, true, 0}, Key{Qt::Key_Enter, Qt::KeypadModifier, true, 0},
                         Key{Qt::Key_Escape, Qt::NoModifier, true, 0}, Key{Qt::Key_Return, Qt::ControlModifier, true, 1},
                         Key{Qt::Key_A, Qt::NoModifier, false, 0}}) {
        relayed.clear();
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.key == Qt::Key_A ? QStringLiteral("a") : QString());
        press.ignore();
        QApplication::sendEvent(editor, &press);
        EXPECT_EQ(relayed.count(), k.relays) << k.key;
        if (k.relays) {
            EXPECT_EQ(relayed.at(0).at(0).toInt(), 17);
            EXPECT_EQ(relayed.at(0).at(1).toInt(), 13);
        }
        if (!k.consumed) {
            EXPECT_EQ(editor->text(), QStringLiteral("a"));
        }
    }
}

TEST_F(PageTest, ABillsDataAreReadOffTheGuiThreadAndALateAnswerIsDropped)
{
    // The second company request (bill A's) is held until released; it would name bill A's
    // company "旧公司". Every other one names it as kCompanies does.
    server.clearAnswers();
    std::mutex mutex;
    std::condition_variable released;
    bool holding = true;
    int orgRequests = 0;
    server.addHandler("/agent/org/getOrgs", [&](const standin::RecordedRequest&, standin::ServiceContext&) {
        std::unique_lock<std::mutex> lock(mutex);
        if (++orgRequests == 2) {
            released.wait_for(lock, std::chrono::milliseconds(testsupport::kPatientMs), [&] { return !holding; });
            return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":[{"orgId":101,"orgName":"旧公司"}]})");
        }
        return standin::Reply::Coded(kCompanies);
    });
    auto releaseA = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        holding = false;
        released.notify_all();
    };
    const auto releasedAtTheEnd = qScopeGuard(releaseA);
    server.addHandler("/users/getUserInfo", [](const standin::RecordedRequest& request, standin::ServiceContext&) {
        const bool reimburserB = request.text("uid").value_or("") == "1006";
        return standin::Reply::Coded(UserAnswer(reimburserB ? R"({\"差旅补贴/天\":\"120\"})" : kQuota80));
    });
    auto allWhite = [this] {
        const QImage shown = page.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    };
    QSignalSpy shown(&page, &CPageBillinputReimMain::FiguresShown);

    theConfig.m_InvoiceSetups.payeeSwitch = 1;
    SetFeeTypes({"交通费"});
    ReimbBillInfo before = Bill(2);
    before.invoices = {Invoice(QStringLiteral("交通费"), "10")};
    page.SetBill(before);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shown.count() == 1; }));
    ASSERT_FALSE(allWhite()) << "the first bill's form is drawn";

    // Bill A's companies are held at the stand-in: SetBill has returned, and the page shows
    // nothing of the bill before.
    ReimbBillInfo billA = Bill(1);
    page.SetBill(billA);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.requestsFor("/agent/org/getOrgs").size() == 2; }));
    EXPECT_TRUE(page.FiguresPending());
    EXPECT_TRUE(allWhite()) << "the page shows nothing of the bill before while bill A's data is read";
    EXPECT_TRUE(page.EditCells().empty());

    // Bill B is chosen meanwhile; then A's answer comes, late.
    ReimbBillInfo billB = Bill(1);
    billB.bid = 8;
    billB.uid = 1006;
    page.SetBill(billB);
    releaseA();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shown.count() == 2; }));
    EXPECT_EQ(server.answersSentFor("/agent/org/getOrgs"), 3u);
    EXPECT_FALSE(page.FiguresPending());
    EXPECT_EQ(page.GetBill().bid, 8);
    EXPECT_EQ(page.Figures().CompanyName(), QStringLiteral("杭州青禾贸易有限公司"));
    EXPECT_DOUBLE_EQ(page.Figures().SubsidyPerDay(), 120.0);
    EXPECT_FALSE(page.EditCells().empty());
    EXPECT_FALSE(allWhite());
}

// 备注: stands inside the remarks box, clear of the frame line it was written on, with and without
// the payee's lines.
TEST_F(PageTest, TheRemarksCaptionStandsClearOfTheBoxsFrameLine)
{
    for (const int payee : {0, 1}) {
        SCOPED_TRACE(payee ? "with the payee's lines" : "without the payee's lines");
        theConfig.m_InvoiceSetups.payeeSwitch = payee;
        page.SetBill(Bill(1));
        ASSERT_TRUE(FiguresIn(page));
        RecordingFaceCanvas canvas;
        page.DrawGeneralForm(canvas, page.SheetRect());
        const FaceOp* caption = canvas.findText(QStringLiteral("备注:"));
        ASSERT_NE(caption, nullptr);
        const int middle = (caption->rect.top + caption->rect.bottom) / 2;
        // The nearest vertical line at or left of the caption, across its middle.
        int lineRight = std::numeric_limits<int>::min();
        for (const FaceOp& line : canvas.opsOf(FaceOp::Kind::Line)) {
            if (line.from.x() != line.to.x() || line.from.x() > caption->rect.left)
                continue;
            if (std::min(line.from.y(), line.to.y()) <= middle && std::max(line.from.y(), line.to.y()) >= middle)
                lineRight = std::max(lineRight, line.from.x() + (line.pen.width + 1) / 2);
        }
        ASSERT_NE(lineRight, std::numeric_limits<int>::min()) << "no frame line beside 备注:";
        EXPECT_GE(caption->rect.left - lineRight, 3) << "备注: at " << caption->rect.left << ", the line ends at " << lineRight;
    }
}
