// What the author of a demo bill reads of the reviewer's decision on "我的报销单", against the
// stand-in's own bill handling: each invoice of a bill rejected as a whole says so in the invoice
// list (报销状态 被驳回, the row drawn red); the review area shows a rejection only while it is
// the bill's current one, and no filter of the invoice list takes it away.

#include "DemoBillFixture.h"

#include "foundation/CCommonTool.h"
#include "support/ShownPixels.h"
#include "webservice/ReferenceDataLoading.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

using namespace reimbtest;

constexpr const char* kReason = "发票与行程不符";

class BillReviewWordsTest : public DemoBillFixture
{
protected:
    void SetUp() override
    {
        DemoBillFixture::SetUp();
        m_savedColumns = theConfig.m_vecTitleField;
    }
    void TearDown() override
    {
        theConfig.m_vecTitleField = m_savedColumns;
        DemoBillFixture::TearDown();
    }

    // The columns a first start of the program has: the program folder's dictionary merged with
    // the service's list.
    static void loadColumnsAsAFirstStart()
    {
        QFile::remove(theCommonTool.GetAppDataWorkPath() + QLatin1Char('/') + CGlobalConfig::kTitleFieldFile);
        webservice::CopyTitleFieldFileWhenMissing({});
        webservice::LoadTitleFields({});
    }

    // The reviewer rejects the bill as a whole: a reason for the bill, none for its invoices.
    void rejectAsAWhole(int bid)
    {
        server.context().model.write([&](standin::model::ModelData& data) {
            standin::model::Bill* bill = data.bills.find(bid);
            bill->state = standin::model::kRejected;
            bill->operatorId = 1002;
            bill->operatorName = "李娜";
            bill->errorInfo = std::string(R"({"fee":{},"bill":")") + kReason + "\"}";
            bill->invoInfo.clear();
            ++bill->examineCount;
        });
    }

    QString feedback() const { return area->FormView()->FeedbackEdit()->toPlainText(); }
    QString reviewer() const { return area->FormView()->ReviewerEdit()->toPlainText(); }

    std::vector<TitleFieldInfo> m_savedColumns;
};

TEST_F(BillReviewWordsTest, EachInvoiceOfABillRejectedAsAWholeReadsRejectedInRed)
{
    signIn(admintest::kCashier);
    loadColumnsAsAFirstStart();
    const standin::model::Bill bill = draft();
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    openArea();
    CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    form->OnBnClickedSubmit();
    settle();
    ASSERT_EQ(stateOf(bill.bid), 2) << messages.texts().join("|").toStdString();
    rejectAsAWhole(bill.bid);
    ASSERT_NE(show(bill.orgId, bill.bid), nullptr);

    CListCtrlCl& list = *area->InvoiceList()->m_listInvoice;
    int stateColumn = -1;
    int reasonColumn = -1;
    int checkStateColumn = -1;
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        if (list.GetColumnTitle(column) == QStringLiteral("报销状态")) stateColumn = column;
        if (list.GetColumnTitle(column) == QStringLiteral("驳回原因")) reasonColumn = column;
        if (list.GetColumnTitle(column) == QStringLiteral("审核状态")) checkStateColumn = column;
    }
    ASSERT_GE(stateColumn, 0) << "the invoice list shows no 报销状态";
    EXPECT_GE(reasonColumn, 0) << "the invoice list shows no 驳回原因";
    ASSERT_GT(list.GetItemCount(), 1);

    // A selected row is drawn in the selection's colours. The new columns are the last: the list
    // is scrolled to them.
    list.selectionModel()->clear();
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    list.viewport()->repaint();
    ASSERT_TRUE(list.viewport()->rect().contains(list.GetSubItemRect(0, stateColumn)));
    const QImage shown = testsupport::ShownPixels(*list.viewport());
    for (int row = 0; row < list.GetItemCount(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(list.GetItemText(row, stateColumn), QStringLiteral("被驳回"));
        // The text of the row's cells is drawn in red, none of it in black; the check state's
        // cell keeps a colour of its own.
        for (int column = 2; column < list.GetColumnCount(); ++column) {
            if (column == checkStateColumn || list.GetItemText(row, column).isEmpty() ||
                !list.viewport()->rect().contains(list.GetSubItemRect(row, column)))
                continue;
            SCOPED_TRACE(list.GetColumnTitle(column).toStdString());
            int red = 0;
            int black = 0;
            const QRect cell = list.GetSubItemRect(row, column).intersected(shown.rect());
            for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
                for (int x = cell.left() + 2; x < cell.right() - 1; ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
                    black += c.red() < 80 && c.green() < 80 && c.blue() < 80;
                }
            EXPECT_GT(red, 3);
            EXPECT_EQ(black, 0);
        }
    }
}

// A rejection is the bill's current word until the bill is submitted again: taken back (编辑)
// from the rejection it still shows with its reviewer, whatever rows the filter leaves; taken
// back after a new submission, the bill shows neither.
TEST_F(BillReviewWordsTest, AWithdrawnBillShowsItsRejectionOnlyUntilItIsSubmittedAgain)
{
    signIn(admintest::kCashier);
    const standin::model::Bill bill = draft();
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    rejectAsAWhole(bill.bid);
    openArea();
    CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    const QString rejection = QStringLiteral("报销单驳回原因:%1\n").arg(QString::fromUtf8(kReason));
    EXPECT_EQ(feedback(), rejection);
    EXPECT_EQ(reviewer(), QStringLiteral("李娜"));

    // 编辑: back with its author, the rejection still holds.
    form->OnBnClickedSubmit();
    settle();
    ASSERT_EQ(stateOf(bill.bid), 1);
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("提交")));
    EXPECT_EQ(feedback(), rejection);
    EXPECT_EQ(reviewer(), QStringLiteral("李娜"));

    // A filter that leaves no rows leaves the bill's words.
    QComboBox* filter = area->InvoiceList()->m_comboStateFilter;
    filter->setCurrentIndex(1);  // 审核失败: the draft's invoices all passed their checks
    emit filter->activated(1);
    ASSERT_EQ(area->InvoiceList()->m_listInvoice->GetItemCount(), 0);
    EXPECT_EQ(feedback(), rejection);
    EXPECT_EQ(reviewer(), QStringLiteral("李娜"));
    filter->setCurrentIndex(0);
    emit filter->activated(0);

    // Submitted again and taken back once more: the rejection is an earlier one now.
    area->FormView()->OnBnClickedSubmit();
    settle();
    ASSERT_EQ(stateOf(bill.bid), 2) << messages.texts().join("|").toStdString();
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));
    EXPECT_EQ(feedback(), QString());
    area->FormView()->OnBnClickedSubmit();
    settle();
    ASSERT_EQ(stateOf(bill.bid), 1);
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("提交")));
    EXPECT_EQ(feedback(), QString());
    EXPECT_EQ(reviewer(), QString());
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
}

}  // namespace
