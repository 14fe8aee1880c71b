// 导出发票 of the bill navigator: it exports the invoices handed in as the bill it is given, and
// leaves the navigator's choices as they were.
#include "ExpenseListFixture.h"
#include "ExpenseWorkAreaFixture.h"
#include "MainFrameForArea.h"
#include "PrintChoiceAnswer.h"

#include "export/NavigatorInvoiceExport.h"
#include "export/ScriptedExportQuestions.h"

#include "foundation/CGlobalConfig.h"
#include "platform/SpreadsheetReader.h"
#include "reimburse/CViewExpenseReimbDetail.h"
#include "uikit/CListCtrlCl.h"
#include "standin/MinimalPdf.h"
#include "support/PdfPrintout.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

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

// A print made after an export is the page's latest job: the export's end text goes from the
// status line, though the exported bill stays shown. A print chosen and then cancelled leaves it.
TEST_F(ExpenseWorkAreaTest, APrintAfterAnExportTakesTheExportsWordsOffTheStatusLine)
{
    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFileOpener opener;
    setBills("2024-6", "[" + BillJson(31, "a", 1) + "]");
    server.context().files.put("billpdf/31.pdf", standin::MultiPagePdf({"bill table"}), false);
    server.setAnswer("/agent/bill/creatpdf",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"pdfpath":"billpdf/31.pdf"}})"));
    QTemporaryDir scratch;
    const QString pdf = QDir(scratch.path()).filePath(QStringLiteral("bill.pdf"));
    testsupport::ScopedPdfPrinter printer{pdf};
    printer.Use(QSize(595, 842), QPageLayout::Portrait);
    reimbtest::MainFrameForArea window(area);
    CMainFrame& frame = window.frame();
    area = std::make_unique<CDlgExpenseWorkArea>(QRect(0, 0, 1600, 900), frame.document(), &frame);
    area->resize(1600, 900);
    area->show();
    ASSERT_TRUE(area->OnCreate());
    waitForMonthLoads();
    Click(nav()->m_treeBill, month("2024-6")->child(0));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->FormView()->MainPage()->GetBill().bid == 31; }));
    auto scripted = std::make_unique<ScriptedExportQuestions>();
    scripted->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel,
                                                   testsupport::FreshFolder(QStringLiteral("export-then-print")) + QStringLiteral("/bill"),
                                                   ExportSaveAnswer::PdfUnset, ScriptedExportQuestions::Template("20"));
    nav()->InvoiceExport().SetQuestions(std::move(scripted));
    nav()->OnExportInvoices();
    ASSERT_TRUE(frame.statusText().startsWith(QStringLiteral("共导出"))) << frame.statusText().toStdString();
    const QString endText = frame.statusText();

    int listed = 0;
    AnswerPrintChoice(&listed, [](CDlgReimbursePrint& choice) { choice.reject(); });
    area->FormView()->PrintBill();
    ASSERT_EQ(listed, 1);
    EXPECT_EQ(frame.statusText(), endText) << "nothing was printed";

    AnswerPrintChoice(&listed, [](CDlgReimbursePrint& choice) {
        choice.BillTableBox()->setChecked(true);
        choice.DetailTableBox()->setChecked(false);
        choice.OkButton()->click();
    });
    area->FormView()->PrintBill();
    ASSERT_EQ(testsupport::RenderedPages(pdf).size(), 1u) << "the bill table was not printed";
    EXPECT_EQ(frame.statusText(), QString()) << frame.statusText().toStdString();
    EXPECT_EQ(area->FormView()->MainPage()->GetBill().bid, 31);
}

// The end text speaks of the list it was exported from: a new state filter or a name searched for
// makes another list, and the text goes even where the exported bill stays chosen.
TEST_F(ExpenseWorkAreaTest, TheExportsEndTextGoesWhenTheNavigatorsFilterChanges)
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
    const QString folder = testsupport::FreshFolder(QStringLiteral("navigator-filter-end-text"));
    int exports = 0;
    const auto exportFirstBill = [&] {
        QTreeWidgetItem* june = month("2024-6");
        ASSERT_NE(june, nullptr);
        Click(nav()->m_treeBill, june->child(0));
        auto scripted = std::make_unique<ScriptedExportQuestions>();
        scripted->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, folder + QStringLiteral("/bill%1").arg(++exports),
                                                       ExportSaveAnswer::PdfUnset, ScriptedExportQuestions::Template("20"));
        nav()->InvoiceExport().SetQuestions(std::move(scripted));
        nav()->OnExportInvoices();
        ASSERT_TRUE(frame.statusText().startsWith(QStringLiteral("共导出"))) << frame.statusText().toStdString();
    };

    exportFirstBill();
    QComboBox* state = nav()->m_comboState;
    state->setCurrentIndex(state->currentIndex() == 0 ? 1 : 0);
    emit state->activated(state->currentIndex());
    waitForMonthLoads();
    EXPECT_EQ(frame.statusText(), QString()) << "another state";

    state->setCurrentIndex(0);
    emit state->activated(0);
    waitForMonthLoads();
    exportFirstBill();
    nav()->BillSearchEdit()->setText(QStringLiteral("a"));
    Key(nav()->BillSearchEdit(), Qt::Key_Return);
    waitForMonthLoads();
    EXPECT_EQ(frame.statusText(), QString()) << "a name searched for";
}

// The end text of an Excel 导出发票 whose template leaves invoices out names every one of them with
// why where the status line shows that whole; where it would not, it says which sheet of the
// workbook lists them. Then where the workbook went: its path, or its name where the path would
// not show whole. Either way the status line shows it whole, its closing bracket included.
TEST_F(ExpenseWorkAreaTest, TheEndTextNamesEveryInvoiceLeftOutOrWhereTheWorkbookListsThem)
{
    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFileOpener opener;
    setBills("2024-6", "[" + BillJson(31, "a", 1) + "]");
    reimbtest::MainFrameForArea window(area);
    CMainFrame& frame = window.frame();
    frame.resize(1366, 738);
    frame.show();
    area = std::make_unique<CDlgExpenseWorkArea>(QRect(0, 0, 1366, 700), nullptr, &frame);
    area->resize(1366, 700);
    area->show();
    ASSERT_TRUE(area->OnCreate());
    waitForMonthLoads();
    const QString folder = testsupport::FreshFolder(QStringLiteral("navigator-left-out"));
    const auto exportBillOf = [&](int invoices, const QString& name) {
        std::vector<ListedInvoice> listed;
        for (int i = 1; i <= invoices; ++i)
            listed.push_back(Listed(100 + i, 2, invoicekind::kVatSpecial));
        server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(ReimAnswer(listed)));
        Click(nav()->m_treeBill, month("2024-6")->child(0));
        waitForMonthLoads();
        auto scripted = std::make_unique<ScriptedExportQuestions>();
        // Railway tickets only: every invoice of the bill is left out for its type.
        scripted->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, folder + QLatin1Char('/') + name,
                                                       ExportSaveAnswer::PdfUnset, ScriptedExportQuestions::Template("20"));
        nav()->InvoiceExport().SetQuestions(std::move(scripted));
        nav()->OnExportInvoices();
        QCoreApplication::processEvents();
        return frame.statusText();
    };
    const QLabel* line = frame.statusBar()->findChild<QLabel*>();
    ASSERT_NE(line, nullptr);
    const auto shownWhole = [&](const QString& text) {
        return line->text() == text && line->fontMetrics().horizontalAdvance(text) <= line->contentsRect().width();
    };
    // The words, then where the workbook of that name went.
    const auto savedIn = [&](const QString& text, const QString& words, const QString& name) {
        return text == words + QStringLiteral(" 保存位置：") + folder + QLatin1Char('/') + name ||
               text == words + QStringLiteral(" 保存位置：") + name;
    };

    // Four, more than the end text once named: every one is named.
    const QString four = exportBillOf(4, QStringLiteral("four"));
    EXPECT_TRUE(savedIn(four, QStringLiteral("共导出 0 条数据！(4 张不符合模板：第 1 张、第 2 张、第 3 张、第 4 张 发票类型不在模板之列)"),
                        QStringLiteral("four.xlsx")))
        << four.toStdString();
    EXPECT_TRUE(shownWhole(four)) << line->fontMetrics().horizontalAdvance(four) << " > " << line->contentsRect().width();

    // Forty do not fit the line: it says where they are, and the workbook lists each.
    const QString forty = exportBillOf(40, QStringLiteral("forty"));
    EXPECT_TRUE(savedIn(forty, QStringLiteral("共导出 0 条数据！(40 张不符合模板，逐张原因见工作簿的工作表“不符合模板”)"),
                        QStringLiteral("forty.xlsx")))
        << forty.toStdString();
    EXPECT_TRUE(shownWhole(forty)) << line->fontMetrics().horizontalAdvance(forty) << " > " << line->contentsRect().width();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

}  // namespace
