// The bill form view: buttons by bill state, the review area, when the pages are renewed, what a
// bill without a user hides, and the keys and relays that reach its two commands.

#include "ReimburseTestBills.h"

#include "imaging/CPageBillInputShowImage.h"
#include "reimburse/CPageBillinputReimDetail.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/ReviewFeedbackText.h"
#include "support/ShownPixels.h"
#include "uikit/CGdipButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTest>

using namespace reimbtest;

namespace {

// Counts the two commands instead of running them.
class ObservedView : public CViewExpenseShowTable
{
public:
    void OnBnClickedSubmit() override { ++submits; }
    void PrintBill() override { ++prints; }
    int submits = 0;
    int prints = 0;
};

class ViewTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        view.resize(1000, 760);
        view.show();
        QApplication::setActiveWindow(&view);
    }
    static ReimbBillInfo ShownBill(int state = 1)
    {
        ReimbBillInfo bill = Bill(2, state);
        InvoiceInfo invoice = Invoice(QStringLiteral("办公费"), QStringLiteral("12"), 1);
        invoice.val = {InvFieldInfo{QStringLiteral("100"), {}, {}, QStringLiteral("amountTax"), 0, 0, {}}};
        invoice.allopatry = {Trip("2024-3-1", "2024-3-2", "80")};
        bill.invoices = {invoice};
        return bill;
    }
    size_t CompanyLookups() const { return server.requestsFor("/agent/org/getOrgs").size(); }

    ObservedView view;
};

}  // namespace

TEST_F(ViewTest, ButtonsFollowTheBillState)
{
    struct Row
    {
        int state;
        const char* caption;
        bool submitEnabled;
        bool printEnabled;
    };
    for (const Row& row : {Row{1, "提交", true, true}, Row{2, "编辑", true, true}, Row{3, "编辑", true, true},
                           Row{4, "编辑", false, true}, Row{5, "提交", false, false}, Row{0, "提交", false, false}}) {
        view.SetButtonsByState(row.state);
        EXPECT_EQ(view.SubmitButton()->text(), QString::fromUtf8(row.caption)) << row.state;
        EXPECT_EQ(view.SubmitButton()->isEnabled(), row.submitEnabled) << row.state;
        EXPECT_EQ(view.PrintButton()->isEnabled(), row.printEnabled) << row.state;
    }
    // The grey look follows too: a disabled button draws in grey, an enabled one in colour. An
    // approved bill shows 编辑 greyed, not a grey 提交: the grey of the face it shows.
    auto submitCentre = [&] {
        const QImage submit = view.SubmitButton()->grab().toImage();
        return submit.pixelColor(submit.width() / 4, submit.height() / 2);
    };
    auto grey = [](const QColor& c) { return qRound(0.3 * c.red() + 0.59 * c.green() + 0.11 * c.blue()); };
    view.SetButtonsByState(1);
    const QColor submitFace = submitCentre();
    view.SetButtonsByState(2);
    const QColor editFace = submitCentre();
    ASSERT_GT(std::abs(grey(submitFace) - grey(editFace)), 10) << "the two faces differ in their grey";
    view.SetButtonsByState(4);
    const QColor approved = submitCentre();
    EXPECT_EQ(approved.red(), approved.blue());
    EXPECT_NEAR(approved.red(), grey(editFace), 2);
    const QImage print = view.PrintButton()->grab().toImage();
    const QColor printCentre = print.pixelColor(print.width() / 4, print.height() / 2);
    EXPECT_NE(printCentre.red(), printCentre.blue());
}

TEST_F(ViewTest, TheReviewAreaShowsTheReasonAndTheReviewer)
{
    struct Case
    {
        QString errorInfo;
        QString feedback;
    };
    const Case cases[] = {
        {QStringLiteral(R"({"bill":"金额/发票+不符"})"), QStringLiteral("报销单驳回原因:金额/发票+不符\r\n")},
        {QStringLiteral("发票金额与报销金额不符"), QString()},
        {QStringLiteral(R"({"invoice":"x"})"), QString()},
        {QStringLiteral("[1,2]"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReviewFeedbackText(c.errorInfo, 3), c.feedback) << c.errorInfo.toStdString();

    view.ShowReviewInfo(QStringLiteral("不是JSON"), QStringLiteral("王审核"));
    EXPECT_EQ(view.FeedbackEdit()->toPlainText(), QString());
    EXPECT_EQ(view.ReviewerEdit()->toPlainText(), QStringLiteral("王审核"));

    view.ShowReviewInfo(QStringLiteral(R"({"bill":"缺少/行程+说明"})"), QStringLiteral("王审核"));
    EXPECT_EQ(view.FeedbackEdit()->toPlainText(), QStringLiteral("报销单驳回原因:缺少/行程+说明\n"));
    // The author reads the reviewer's reason as it was typed: blanks, "+", "/", quote and
    // backslash included (the errorInfo a rejection sends).
    view.ShowReviewInfo(QStringLiteral(R"({"fee":{},"bill":"A\"B\\C 1+1/2请核对"})"), QStringLiteral("王审核"));
    EXPECT_EQ(view.FeedbackEdit()->toPlainText(), QStringLiteral("报销单驳回原因:A\"B\\C 1+1/2请核对\n"));
    EXPECT_EQ(view.FeedbackEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QString longReason;
    for (int i = 0; i < 40; ++i)
        longReason += QStringLiteral("第%1条：发票抬头与单位名称不一致，").arg(i);
    view.ShowReviewInfo(QStringLiteral(R"({"bill":"%1"})").arg(longReason), QString());
    EXPECT_EQ(view.FeedbackEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// The service keeps a bill's last rejection after the bill is taken back and submitted again. The
// form shows it as its feedback, in red, only while the bill is rejected or back with its author;
// once it waits for review again or is approved the area is empty.
TEST_F(ViewTest, OnlyARejectedOrTakenBackBillShowsItsRejectionAsFeedback)
{
    const auto redPixels = [](const QWidget& widget) {
        const QImage shown = testsupport::ShownPixels(widget);
        int red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        return red;
    };
    struct Case
    {
        int state;
        bool shown;
    };
    const Case cases[] = {{3, true}, {1, true}, {2, false}, {4, false}, {3, true}};
    for (const Case& c : cases) {
        ReimbBillInfo bill = ShownBill(c.state);
        bill.errorInfo = QStringLiteral(R"({"fee":{},"bill":"发票金额与报销金额不符"})");
        bill.operatorName = c.state == 2 ? QString() : QStringLiteral("王审核");
        view.SetBill(bill, bill.invoices, true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.FeedbackEdit()->viewport()->repaint();
        const QString text = view.FeedbackEdit()->toPlainText();
        EXPECT_EQ(text.isEmpty(), !c.shown) << "state " << c.state << ": " << text.toStdString();
        if (c.shown) {
            EXPECT_EQ(text, QStringLiteral("报销单驳回原因:发票金额与报销金额不符\n"));
        }
        EXPECT_EQ(redPixels(*view.FeedbackEdit()->viewport()) > 0, c.shown) << "state " << c.state;
    }
}

TEST_F(ViewTest, PagesAreRenewedOnlyWhenWhatTheyShowChanged)
{
    ReimbBillInfo bill = ShownBill(3);
    bill.errorInfo = QStringLiteral(R"({"bill":"缺票"})");
    bill.operatorName = QStringLiteral("王审核");
    view.SetBill(bill, bill.invoices, true);
    ASSERT_TRUE(FiguresIn(*view.MainPage()));
    EXPECT_EQ(view.SubmitButton()->text(), QStringLiteral("编辑"));
    EXPECT_EQ(view.MainPage()->GetBill().bid, 7);
    EXPECT_EQ(view.DetailPage()->Bill().invoices.size(), 1u);
    EXPECT_FALSE(view.FeedbackEdit()->toPlainText().isEmpty());
    const size_t lookups = CompanyLookups();

    // Same invoices, not forced: only the record is taken; pages, buttons and review area stay.
    ReimbBillInfo same = ShownBill(1);
    same.billName = QStringLiteral("新名称");
    view.SetBill(same, same.invoices, false);
    EXPECT_EQ(view.Bill().billName, QStringLiteral("新名称"));
    EXPECT_EQ(view.SubmitButton()->text(), QStringLiteral("编辑"));
    EXPECT_FALSE(view.FeedbackEdit()->toPlainText().isEmpty());
    EXPECT_EQ(CompanyLookups(), lookups);

    // One field value, or one travel leg, renews both pages.
    ReimbBillInfo valueChanged = same;
    valueChanged.invoices[0].val[0].strValue = QStringLiteral("101");
    view.SetBill(valueChanged, valueChanged.invoices, false);
    ASSERT_TRUE(FiguresIn(*view.MainPage()));
    EXPECT_EQ(CompanyLookups(), lookups + 1);
    EXPECT_EQ(view.SubmitButton()->text(), QStringLiteral("提交"));
    EXPECT_EQ(view.DetailPage()->Bill().invoices[0].val[0].strValue, QStringLiteral("101"));
    ReimbBillInfo legChanged = valueChanged;
    legChanged.invoices[0].allopatry[0].vehicle = QStringLiteral("飞机");
    view.SetBill(legChanged, legChanged.invoices, false);
    ASSERT_TRUE(FiguresIn(*view.MainPage()));
    EXPECT_EQ(CompanyLookups(), lookups + 2);
    EXPECT_EQ(view.DetailPage()->Bill().invoices[0].allopatry[0].vehicle, QStringLiteral("飞机"));
}

TEST_F(ViewTest, ABillWithoutUserHidesEverything)
{
    ReimbBillInfo bill = ShownBill();
    view.SetBill(bill, bill.invoices, true);
    ASSERT_TRUE(view.Tabs()->isVisible());
    ASSERT_TRUE(view.m_pageImage->isVisible());
    const QRect frame = view.ImageRect().adjusted(-1, -1, 1, 1);
    QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(frame.topLeft()), QColor(Qt::black));

    view.SetBill(ReimbBillInfo(), {}, true);
    for (QWidget* control : std::initializer_list<QWidget*>{view.Tabs(), view.SubmitButton(), view.PrintButton(),
                                                            view.ReviewerEdit(), view.FeedbackEdit(), view.m_pageImage})
        EXPECT_FALSE(control->isVisible());
    EXPECT_FALSE(view.ShowsImage());
    const QImage empty = view.grab().toImage();
    EXPECT_EQ(empty.pixelColor(frame.topLeft()), QColor(Qt::white));
}

TEST_F(ViewTest, KeysButtonsAndRelaysReachTheCommands)
{
    ReimbBillInfo bill = ShownBill();
    view.SetBill(bill, bill.invoices, true);
    QTest::mouseClick(view.SubmitButton(), Qt::LeftButton);
    QTest::mouseClick(view.PrintButton(), Qt::LeftButton);
    EXPECT_EQ(view.submits, 1);
    EXPECT_EQ(view.prints, 1);

    view.ReviewerEdit()->setFocus();
    QTest::keyClick(view.FeedbackEdit(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(view.FeedbackEdit(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(view.submits, 2);
    EXPECT_EQ(view.prints, 2);

    // The other panes post their relays.
    for (const auto& [modifier, key] : std::initializer_list<std::pair<int, int>>{{17, 13}, {17, 'P'}, {17, 'X'}, {16, 13}})
        QMetaObject::invokeMethod(&view, "OnHotKeyRelay", Qt::QueuedConnection, Q_ARG(int, modifier), Q_ARG(int, key));
    EXPECT_EQ(view.submits, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.submits, 3);
    EXPECT_EQ(view.prints, 3);

    // A half-edited cell is never submitted: the form page's relay stops at the tab control.
    QLineEdit* editor = view.MainPage()->viewport()->findChildren<QLineEdit*>().value(0);
    ASSERT_NE(editor, nullptr);
    editor->show();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    view.Tabs()->setCurrentIndex(1);
    view.DetailPage()->setFocus();
    QTest::keyClick(view.DetailPage(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(view.submits, 3);
    editor->hide();

    // Ctrl+N and Ctrl+O end where they are pressed; so do the table's other keys.
    struct KeyCounter : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The Ctrl key's own press is no command.
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control)
                ++count;
            return false;
        }
    } reachedView;
    view.installEventFilter(&reachedView);
    view.FeedbackEdit()->setFocus();
    for (const auto& [key, modifiers] : std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_N, Qt::ControlModifier}, {Qt::Key_O, Qt::ControlModifier}, {Qt::Key_Delete, Qt::NoModifier},
             {Qt::Key_PageDown, Qt::NoModifier}})
        QTest::keyClick(view.FeedbackEdit(), key, modifiers);
    QTest::keyClick(view.FeedbackEdit(), Qt::Key_F, Qt::ControlModifier);  // not the view's: goes on up
    EXPECT_EQ(reachedView.count, 1);
    view.removeEventFilter(&reachedView);
}

TEST_F(ViewTest, TabsCaptionsAndTheReviewerShowWhole)
{
    view.SetBill(ShownBill(3), {}, true);
    view.ShowReviewInfo(QString(), QStringLiteral("王审核"));
    QApplication::processEvents();

    // The view's template font, and tabs wide enough for their captions in it.
    EXPECT_EQ(view.font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(view.font().pointSize(), 9);
    const QTabBar* bar = view.Tabs()->tabBar();
    ASSERT_EQ(bar->count(), 2);
    for (int i = 0; i < bar->count(); ++i) {
        QStyleOptionTab option;
        option.initFrom(bar);
        option.rect = bar->tabRect(i);
        option.text = bar->tabText(i);
        option.shape = bar->shape();
        const QRect textRect = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->tabText(i)), textRect.width()) << bar->tabText(i).toStdString();
    }

    // The captions of the review area fit their labels.
    for (const QLabel* label : view.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
    }

    // The one-line reviewer box shows its name without a scroll bar, the line whole.
    const QPlainTextEdit* reviewer = view.ReviewerEdit();
    EXPECT_FALSE(reviewer->verticalScrollBar()->isVisible());
    EXPECT_GE(reviewer->viewport()->height(),
              reviewer->fontMetrics().height() + 2 * static_cast<int>(reviewer->document()->documentMargin()));
}
