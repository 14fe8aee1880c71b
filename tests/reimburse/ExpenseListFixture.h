/*
 * Builds the JSON a getReim request is answered with and sets up the widgets that display it. A
 * test describes its invoices with Listed, and answerReim or queueReim turns them into a scripted
 * answer on the server. showBill then fetches that answer through the web client and hands the
 * result to the view, so an answer has to be scripted before it is called. The remaining helpers
 * look up cells by column title, which ties them to the dictionary that SetUp installs in the
 * global theConfig and TearDown takes out again.
 */
#pragma once
// A bill's invoice list with its form view on the offscreen platform, against a stand-in whose
// getReim and autoBind answers the test writes. The dictionary offers view 3 a fixed set of
// columns.

#include "ReimburseTestBills.h"

#include "reimburse/CViewExpenseList.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListModel.h"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace reimbtest {

// One invoice as getReim lists it.
struct ListedInvoice {
    int invId = 1;
    // Indexes kExamine in InvoiceJson without a bounds check, so it must stay within 0 to 5; the
    // default 2 gives 审核成功.
    int examineState = 2;
    int type = 1;
    std::string annexid;
    // Indexes kBill the same way, so only 0 to 4 are valid; 1 gives 未提交.
    int reimbursementState = 1;
    std::string imgPath = "/img/a.jpg";
    std::string extra;  // further members, each with its leading comma
};

inline ListedInvoice Listed(int invId, int examineState = 2, int type = 1, std::string annexid = {},
                            int reimbursementState = 1, std::string imgPath = "/img/a.jpg", std::string extra = {})
{
    ListedInvoice invoice;
    invoice.invId = invId;
    invoice.examineState = examineState;
    invoice.type = type;
    invoice.annexid = std::move(annexid);
    invoice.reimbursementState = reimbursementState;
    invoice.imgPath = std::move(imgPath);
    invoice.extra = std::move(extra);
    return invoice;
}

// The id also shapes the texts, so rows can be told apart: invId 2 gives cause 事由2 and trueAmount
// 2.00, while totalAmount is 9.00 for every invoice. Strings go in unescaped, so a quote or
// backslash in a field must already be written as JSON.
inline std::string InvoiceJson(const ListedInvoice& i)
{
    static const char* const kExamine[] = {"", "审核失败", "审核成功", "人工审核", "审核中", "疑似错票"};
    static const char* const kBill[] = {"", "未提交", "待审核", "被驳回", "审核通过"};
    return "{\"invId\":" + std::to_string(i.invId) + ",\"invoiceType\":{\"value\":" + std::to_string(i.type) +
           ",\"description\":\"类型\"},\"examineState\":{\"val\":" + std::to_string(i.examineState) +
           ",\"description\":\"" + kExamine[i.examineState] + "\"},\"costType\":\"办公费\",\"cause\":\"事由" +
           std::to_string(i.invId) + "\",\"trueAmount\":\"" + std::to_string(i.invId) +
           ".00\",\"totalAmount\":\"9.00\",\"imgPath\":\"" + i.imgPath + "\",\"annexid\":\"" + i.annexid +
           "\",\"reimbursementState\":{\"val\":" + std::to_string(i.reimbursementState) + ",\"description\":\"" +
           kBill[i.reimbursementState] + "\"}" + i.extra + "}";
}

// The comma goes in only once the list has text, so no invoices give a valid empty data array.
inline std::string ReimAnswer(const std::vector<ListedInvoice>& invoices)
{
    std::string list;
    for (const ListedInvoice& invoice : invoices) list += (list.empty() ? "" : ",") + InvoiceJson(invoice);
    return R"({"code":0,"msg":"成功","data":[)" + list + "]}";
}

// A dictionary entry offered in view 3 at that position.
inline TitleFieldInfo Column(const char* key, const char* title, int position, bool shown = true)
{
    TitleFieldInfo field;
    field.FieldNameEN = QString::fromUtf8(key);
    field.FieldNameCN = QString::fromUtf8(title);
    field.strVisible = QStringLiteral("00100");
    field.bShow = shown ? 4 : 0;
    field.bVisible = 31;
    // The position is padded to three digits behind six zeros, so 4 puts 004 in characters seven
    // to nine.
    field.OrderIndex = QStringLiteral("000000%1000000").arg(position, 3, 10, QLatin1Char('0'));
    return field;
}

class ExpenseListTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        // Saved before the overwrite, because theConfig outlives a single test.
        m_savedColumns = theConfig.m_vecTitleField;
        theConfig.m_vecTitleField = {
            Column("index", "序号", 1),          Column("invoiceType", "发票类型", 2), Column("examineState", "审核状态", 3),
            Column("costType", "费用类型", 4),   Column("totalAmount", "金额", 5),     Column("trueAmount", "实报金额", 6),
            Column("cause", "事由", 7),          Column("reimbursementState", "报销状态", 8),
            Column("rejectInfo", "驳回原因", 9), Column("sellerName", "销方名称", 10), Column("hidden", "隐藏", 11, false),
        };
        form = std::make_unique<CViewExpenseShowTable>();
        view = std::make_unique<CViewExpenseList>(&document);
        view->SetFormView(form.get());
        view->resize(800, 700);
        view->show();
        view->activateWindow();
        // A failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    void TearDown() override
    {
        // The view goes first because it was given a plain pointer to the form.
        view.reset();
        form.reset();
        theConfig.m_vecTitleField = m_savedColumns;
        ReimburseFixture::TearDown();
    }

    // Stays in force for every later read, whereas queueReim's answers are used up one per read
    // ahead of it.
    void answerReim(const std::vector<ListedInvoice>& invoices)
    {
        server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(ReimAnswer(invoices)));
    }
    void queueReim(const std::vector<ListedInvoice>& invoices)
    {
        server.queueAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(ReimAnswer(invoices)));
    }

    // Reads the bill as the bill loader does and shows it.
    void showBill(int state = 1, int filter = 0)
    {
        ReimbBillInfo bill = Bill(2, state);
        std::vector<InvoiceInfo> all;
        // Fills two lists from one read: the bill's own under the filter, and all invoices.
        theWebClient.GetReim(bill.bid, filter, &bill.invoices, &all, nullptr);
        view->m_vecAllInvoices = all;
        view->SetStateFilter(filter);
        view->SetBill(bill);
    }

    CListCtrlCl& list() const { return *view->m_listInvoice; }
    int column(const QString& title) const
    {
        for (int c = 0; c < list().GetColumnCount(); ++c)
            if (list().GetColumnTitle(c) == title) return c;
        // An unknown title yields -1, which cell, colour and click pass on unchecked.
        return -1;
    }
    QString cell(int row, const char* title) const { return list().GetItemText(row, column(QString::fromUtf8(title))); }
    QColor colour(int row, const char* title) const
    {
        const auto* model = static_cast<const ReportListModel*>(list().model());
        // A cell without a text colour of its own gives an invalid QColor, which differs from any
        // real colour a test expects.
        return model->TextColour(row, column(QString::fromUtf8(title))).value_or(QColor());
    }
    void click(int row, const char* title)
    {
        const QRect rect = list().GetSubItemRect(row, column(QString::fromUtf8(title)));
        // The click goes to the viewport, since the cell's rectangle is in its coordinates.
        QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    size_t requests(const std::string& path) const { return server.requestsFor(path).size(); }

    // Declared before document, which is constructed from it and must be destroyed first.
    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
    std::unique_ptr<CViewExpenseShowTable> form;
    std::unique_ptr<CViewExpenseList> view;

private:
    std::vector<TitleFieldInfo> m_savedColumns;
};

}  // namespace reimbtest
