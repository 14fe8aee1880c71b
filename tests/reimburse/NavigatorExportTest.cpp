// 导出发票 of the bill navigator: it exports the invoices handed in as the bill it is given, and
// leaves the navigator's choices as they were.
#include "ExpenseWorkAreaFixture.h"
#include "MainFrameForArea.h"

#include "export/NavigatorInvoiceExport.h"
#include "export/ScriptedExportQuestions.h"

#include "foundation/CGlobalConfig.h"
#include "platform/SpreadsheetReader.h"
#include "reimburse/CViewExpenseReimbDetail.h"
#include "uikit/CListCtrlCl.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"

using namespace reimbtest;

namespace {

TEST_F(ExpenseWorkAreaTest, TheNavigatorExportsTheInvoicesAsTheSelectedBill)
{
    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFileOpener opener;
    const ScopedExportColumn column("billName", "报销单名称");
    open();
    auto scripted = std::make_unique<ScriptedExportQuestions>();
    ScriptedExportQuestions& questions = *scripted;
    const QString path = testsupport::FreshFolder(QStringLiteral("navigator")) + QStringLiteral("/bill");
    questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, path, ExportSaveAnswer::PdfUnset,
                                                   ScriptedExportQuestions::Template("20"));
    nav()->InvoiceExport().SetQuestions(std::move(scripted));

    nav()->ExportInvoices({}, -1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择导出数据!")});
    EXPECT_EQ(questions.saveAsked, 0);

    ReimbBillInfo first, second;
    first.bid = 41;
    first.billName = QStringLiteral("一月差旅");
    second.bid = 42;
    second.billName = QStringLiteral("二月办公");
    nav()->m_vecReimbBills = {first, second};
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = invoicekind::kRailwayTicket;
    nav()->ExportInvoices({invoice}, 42);
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path + QStringLiteral(".xlsx")));
    EXPECT_EQ(reader.sheet().lastRow(), 1);
    EXPECT_EQ(reader.sheet().cell(1, 0).text, QStringLiteral("二月办公"));
}

// After 导出发票 of one bill and a look at another, a click on their month shows the month's query
// list, not the exported bill.
TEST_F(ExpenseWorkAreaTest, AMonthClickedAfterABillsExportShowsTheMonth)
{
    setBills("2024-5", "[" + BillJson(21, "a5", 1) + "," + BillJson(22, "b5", 1) + "]");
    open();
    Click(nav()->m_treeBill, month("2024-5"));
    waitForMonthLoads();
    const auto child = [&](const char* name) {
        QTreeWidgetItem* m = month("2024-5");
        for (int i = 0; m && i < m->childCount(); ++i) {
            if (m->child(i)->text(0) == QString::fromUtf8(name)) return m->child(i);
        }
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    ASSERT_NE(child("a5"), nullptr);
    Click(nav()->m_treeBill, child("a5"));
    ASSERT_EQ(area->Title()->TitleText(), QStringLiteral("a5"));

    // 导出发票 of a5, given up in its save dialog.
    auto scripted = std::make_unique<ScriptedExportQuestions>();
    ScriptedExportQuestions& questions = *scripted;
    nav()->InvoiceExport().SetQuestions(std::move(scripted));
    nav()->OnExportInvoices();
    ASSERT_EQ(questions.saveAsked, 1);

    Click(nav()->m_treeBill, child("b5"));
    ASSERT_EQ(area->Title()->TitleText(), QStringLiteral("b5"));
    Click(nav()->m_treeBill, month("2024-5"));
    waitForMonthLoads();
    EXPECT_EQ(nav()->m_treeBill->currentItem(), month("2024-5"));
    ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
    ASSERT_NE(area->QueryList(), nullptr);
    EXPECT_EQ(area->QueryList()->List()->GetItemCount(), 2);
}

// The end text of 导出发票 speaks of the exported bill: it leaves the status bar once another bill
// or another company is chosen, and stays while the user looks at that bill.
TEST_F(ExpenseWorkAreaTest, TheExportsEndTextGoesWhenAnotherBillOrCompanyIsChosen)
{
    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFileOpener opener;
    setBills("2024-6", "[" + BillJson(31, "a", 1) + "," + BillJson(32, "b", 1) + "]");
    reimbtest::MainFrameForArea window(area);
    CMainFrame& frame = window.frame();
    area = std::make_unique<CDlgExpenseWorkArea>(QRect(0, 0, 1600, 900), nullptr, &frame);
    area->resize(1600, 900);
    area->show();
    ASSERT_TRUE(area->OnCreate());
    waitForMonthLoads();
    const QString folder = testsupport::FreshFolder(QStringLiteral("navigator-end-text"));
    int exports = 0;
    const auto exportShownBill = [&] {
        auto scripted = std::make_unique<ScriptedExportQuestions>();
        scripted->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, folder + QStringLiteral("/bill%1").arg(++exports),
                                                       ExportSaveAnswer::PdfUnset, ScriptedExportQuestions::Template("20"));
        nav()->InvoiceExport().SetQuestions(std::move(scripted));
        nav()->OnExportInvoices();
    };
    QTreeWidgetItem* june = month("2024-6");
    ASSERT_NE(june, nullptr);
    Click(nav()->m_treeBill, june->child(0));
    exportShownBill();
    const QString endText = frame.statusText();
    ASSERT_TRUE(endText.startsWith(QStringLiteral("共导出"))) << endText.toStdString();
    // The bill read again keeps it.
    Click(nav()->m_treeBill, june->child(0));
    EXPECT_EQ(frame.statusText(), endText);

    Click(nav()->m_treeBill, june->child(1));
    EXPECT_EQ(frame.statusText(), QString()) << "another bill";

    exportShownBill();
    ASSERT_TRUE(frame.statusText().startsWith(QStringLiteral("共导出")));
    Click(nav()->m_treeCompany, nav()->m_treeCompany->topLevelItem(1));
    waitForMonthLoads();
    EXPECT_EQ(frame.statusText(), QString()) << "another company";
}

}  // namespace

