// The page's exports with scripted dialog answers against the stand-in: the refusals, the line
// 1329 after an export of the ticked invoices, and the export of a time-tree node with its
// page-by-page fetch (values sent, progress, failures, cancel).
#include "ManagementPageFixture.h"

#include "export/ScriptedExportQuestions.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/FeeTypeInfo.h"
#include "invoicemanage/CCDlgBillManageModify.h"
#include "foundation/PageWalk.h"
#include "support/Waits.h"
#include "platform/SpreadsheetReader.h"
#include "shell/ReverifyCount.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "support/TextFit.h"
#include "uikit/CDlgProgress.h"
#include "uikit/ModalDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace managetest;

namespace {

constexpr int kNothingFound = -90003;

std::string OfType(int id)
{
    // Invoices 1 and 3 are of type 14, the rest of type 20; all came in as purchase invoices.
    return "\"invoiceType\":{\"value\":" + std::to_string(id == 1 || id == 3 ? 14 : 20) + "},\"inputType\":{\"value\":1}";
}

// The answer naming another page count.
std::string ClaimingPages(std::string answer, int pages)
{
    const std::string key = "\"totalPage\":";
    const size_t at = answer.find(key) + key.size();
    return answer.replace(at, answer.find(',', at) - at, std::to_string(pages));
}

class ManagementExportTest : public ManagementPageTest
{
protected:
    void SetUp() override
    {
        ManagementPageTest::SetUp();
        folder = testsupport::FreshFolder(QStringLiteral("manage-export"));
        setInvoiceMembers(OfType);
        // Node pages: a test may hold back page 2 or fail one page.
        server.addHandler("/agent/invoice/getInvoices", [this](const standin::RecordedRequest& request, standin::ServiceContext&) {
            const int pageNumber = std::max(1, std::atoi(request.text("page").value_or("1").c_str()));
            if (pageNumber == 2 && holdPageTwo) {
                pageTwoAsked = true;
                for (int waited = 0; holdPageTwo && waited < 10000; waited += 5)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (pageNumber == failPage)
                return standin::Reply::Coded(R"({"code":1004,"msg":""})");
            const std::lock_guard<std::mutex> lock(serviceMutex);
            const int answered = repeatFirstPage ? 1 : pageNumber;
            std::string answer = invoices.answer(answered, std::atoi(request.text("length").value_or("0").c_str()));
            if (const int claimed = pageNumber == 1 ? claimedFirstPages.load() : claimedLaterPages.load(); claimed != 0)
                answer = ClaimingPages(answer, claimed);
            return standin::Reply::Coded(answer);
        });
    }
    void TearDown() override
    {
        holdPageTwo = false;
        ManagementPageTest::TearDown();
    }

    // Opens the page and answers its exports with an Excel workbook of the standard template.
    void openWith(int total, const char* types = "14")
    {
        open(total);
        auto scripted = std::make_unique<ScriptedExportQuestions>();
        questions = scripted.get();
        questions->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, workbook(),
                                                        ExportSaveAnswer::PdfUnset, ScriptedExportQuestions::Template(types));
        page->SetExportQuestions(std::move(scripted));
    }
    QString workbook() const { return folder + QStringLiteral("/node"); }
    int workbookRows() const
    {
        platform::SpreadsheetReader reader;
        return reader.load(workbook() + QStringLiteral(".xlsx")) ? reader.sheet().lastRow() : -1;
    }
    void tick(std::initializer_list<int> rows)
    {
        for (int row : rows)
            Peek(*page).list()->SetCheck(row, true);
        page->SyncCheckedInvoices();
    }
    QString bandText() const { return static_cast<QLabel*>(page->control(CViewBillManage::StaticBandText))->text(); }
    // The node requests: those asking for pages of 300.
    std::vector<std::string> nodePages() const
    {
        std::vector<std::string> pages;
        for (const auto& request : server.requestsFor("/agent/invoice/getInvoices"))
            if (request.text("length").value_or("") == "300")
                pages.push_back(request.text("page").value_or(""));
        return pages;
    }
    std::string nodeSent(const std::string& field) const
    {
        for (const auto& request : server.requestsFor("/agent/invoice/getInvoices"))
            if (request.text("length").value_or("") == "300")
                return request.text(field).value_or("<none>");
        return "<no node request>";
    }
    void selectTimeNode(int child)
    {
        QTreeWidgetItem* root = page->timeTree()->topLevelItem(0);
        page->timeTree()->setCurrentItem(child < 0 ? root : root->child(child));
    }

    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFileOpener opener;
    ScriptedExportQuestions* questions = nullptr;
    QString folder;
    ScopedExportColumn column{"inputType", "录入方式"};  // every invoice row has a value in it
    std::atomic<bool> holdPageTwo{false};
    std::atomic<bool> pageTwoAsked{false};
    std::atomic<int> failPage{0};
    // The page count the answers name instead of the true one (page 1's, the later pages').
    std::atomic<int> claimedFirstPages{0};
    std::atomic<int> claimedLaterPages{0};
    std::atomic<bool> repeatFirstPage{false};  // every page answers with page 1's invoices
};

TEST_F(ManagementExportTest, RefusalsAndACancelledSaveLeaveTheLineAsItWas)
{
    openWith(5);
    static_cast<QLabel*>(page->control(CViewBillManage::StaticBandText))->setText(QStringLiteral("before"));
    page->ExportInvoices();
    tick({0, 1});
    theReverifyCount = 1;
    page->ExportInvoices();
    theReverifyCount = 0;
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请选择导出数据!"), QStringLiteral("当前正在进行重审操作,请稍等!")}));
    EXPECT_EQ(questions->saveAsked, 0);
    questions->save.reset();
    page->ExportInvoices();
    EXPECT_EQ(questions->saveAsked, 1);
    EXPECT_EQ(bandText(), QStringLiteral("before"));
}

TEST_F(ManagementExportTest, TheTickedInvoicesTheTemplateLetsPassAreCountedInTheLine)
{
    openWith(5);
    tick({0, 1, 2});
    QTest::keyClick(Peek(*page).list(), Qt::Key_E, Qt::ControlModifier);
    // The line says that one ticked invoice is not in the workbook and where the workbook names it
    // with why, in words it shows whole: not only the count.
    EXPECT_TRUE(bandText().startsWith(QStringLiteral("共导出 2 条数据！(1 张不符合模板，见工作表“不符合模板”)")))
        << bandText().toStdString();
    auto* band = static_cast<QLabel*>(page->control(CViewBillManage::StaticBandText));
    EXPECT_TRUE(testsupport::CutTexts(band).isEmpty()) << testsupport::CutTexts(band).join('\n').toStdString();
    EXPECT_EQ(workbookRows(), 2);
    EXPECT_EQ(checkedIds(), (QStringList{"1", "2", "3"}));
}

// The end text speaks of the invoices listed when it came: it stays while they stay and goes
// when the list shows others, for another query or another company.
TEST_F(ManagementExportTest, TheEndTextGoesWhenTheListOrTheCompanyChanges)
{
    openWith(5);
    tick({0, 1, 2});
    QTest::keyClick(Peek(*page).list(), Qt::Key_E, Qt::ControlModifier);
    const QString endText = bandText();
    ASSERT_TRUE(endText.startsWith(QStringLiteral("共导出"))) << endText.toStdString();
    // The same invoices read again keep it.
    page->OnBnClickedQuery();
    EXPECT_EQ(bandText(), endText);
    // Fewer invoices (some deleted meanwhile): gone.
    setInvoices(3);
    page->OnBnClickedQuery();
    EXPECT_EQ(bandText(), QString());

    // Another company: gone, though its list looks alike.
    setInvoices(5);
    page->OnBnClickedQuery();
    tick({0, 1, 2});
    QTest::keyClick(Peek(*page).list(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(bandText().startsWith(QStringLiteral("共导出")));
    const int company = page->orgId();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(page->companyTree(), &down);
    ASSERT_NE(page->orgId(), company);
    EXPECT_EQ(bandText(), QString());
}

TEST_F(ManagementExportTest, ANodeSendsItsPeriodAndExportsEveryInvoiceOfIt)
{
    openWith(5, "14,20");
    tick({1});
    selectTimeNode(-1);
    page->ExportTreeNode();
    EXPECT_EQ(nodePages(), std::vector<std::string>{"1"});
    for (const char* field : {"year", "month", "day", "name", "commodityName", "veragainState"})
        EXPECT_EQ(nodeSent(field), "") << field;
    EXPECT_EQ(nodeSent("orgId"), std::to_string(page->orgId()));
    EXPECT_EQ(bandText(), QStringLiteral("共导出 5 条数据！ 保存位置：node.xlsx"));
    EXPECT_EQ(workbookRows(), 5);
    EXPECT_EQ(checkedIds(), QStringList{"2"});

    server.clearRequests();
    selectTimeNode(0);  // "2024年5月"
    page->ExportTreeNode();
    EXPECT_EQ(nodeSent("year"), "2024");
    EXPECT_EQ(nodeSent("month"), "5");
    EXPECT_EQ(nodeSent("day"), "");
}

TEST_F(ManagementExportTest, ANodeOfMoreThanOnePageIsFetchedPageByPage)
{
    openWith(301, "14,20");
    holdPageTwo = true;
    QString shownWhilePageTwoWasAsked;
    modaldriver::WhenShown<CDlgProgress>([&](CDlgProgress* dialog) {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return pageTwoAsked.load(); }));
        // The dialog shows what it was told on its own timer, so an earlier figure may still stand
        // for a while; page two stays held until the first page's share is shown.
        const auto shownPreparation = [dialog] {
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("数据准备已完成"))) return label->text();
            return QString();
        };
        static_cast<void>(testsupport::WaitUntil([&] { return (shownWhilePageTwoWasAsked = shownPreparation()) == QStringLiteral("数据准备已完成 50.00%"); }));
        holdPageTwo = false;
    });
    page->ExportTreeNode();
    EXPECT_EQ(shownWhilePageTwoWasAsked, QStringLiteral("数据准备已完成 50.00%"));
    EXPECT_EQ(nodePages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(bandText(), QStringLiteral("共导出 301 条数据！ 保存位置：node.xlsx"));
    EXPECT_EQ(workbookRows(), 301);

    server.clearRequests();
    setInvoices(300);
    page->ExportTreeNode();
    EXPECT_EQ(nodePages(), std::vector<std::string>{"1"});
    EXPECT_EQ(bandText(), QStringLiteral("共导出 300 条数据！ 保存位置：node.xlsx"));
}

TEST_F(ManagementExportTest, ANodeThatCannotBeFetchedWholeExportsNothing)
{
    openWith(400);
    tick({0});
    const QString failure = AnswerFailureText(1004, QString());
    failPage = 1;
    page->ExportTreeNode();
    failPage = 2;
    page->ExportTreeNode();
    EXPECT_EQ(boxes.texts(), (QStringList{failure, failure}));
    setInvoices(0, kNothingFound);
    page->ExportTreeNode();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选择导出数据!"));
    EXPECT_EQ(questions->saveAsked, 0);
    EXPECT_FALSE(page->progressDialog()->isVisible());
    EXPECT_EQ(checkedIds(), QStringList{"1"});
}

TEST_F(ManagementExportTest, ANodeGoesNoFurtherThanItsFirstAnswerSaidAndAnAbsurdCountIsRefusedOnce)
{
    openWith(301, "14,20");
    claimedFirstPages = 2147483647;
    page->ExportTreeNode();
    EXPECT_EQ(nodePages(), std::vector<std::string>{"1"});
    EXPECT_EQ(boxes.texts(), QStringList{PageWalk::RefusedCountText(2147483647)});
    EXPECT_EQ(questions->saveAsked, 0);

    // Later answers cannot stretch the node.
    server.clearRequests();
    claimedFirstPages = 0;
    claimedLaterPages = 50;
    page->ExportTreeNode();
    EXPECT_EQ(nodePages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(bandText(), QStringLiteral("共导出 301 条数据！ 保存位置：node.xlsx"));

    // A page that repeats one already read ends the node.
    server.clearRequests();
    claimedLaterPages = 0;
    claimedFirstPages = 5;
    repeatFirstPage = true;
    page->ExportTreeNode();
    EXPECT_EQ(nodePages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(bandText(), QStringLiteral("共导出 300 条数据！ 保存位置：node.xlsx"));
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ManagementExportTest, ACancelledFetchExportsNothingAndTheNextNodeExportRuns)
{
    openWith(301, "14,20");
    holdPageTwo = true;
    modaldriver::WhenShown<CDlgProgress>([&](CDlgProgress* dialog) {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return pageTwoAsked.load(); }));
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    });
    page->ExportTreeNode();
    EXPECT_EQ(questions->saveAsked, 0);
    holdPageTwo = false;
    page->ExportTreeNode();
    EXPECT_EQ(questions->saveAsked, 1);
    EXPECT_EQ(bandText(), QStringLiteral("共导出 301 条数据！ 保存位置：node.xlsx"));
}

TEST_F(ManagementExportTest, WithoutACompanyNothingIsAsked)
{
    openWith(5);
    server.clearRequests();
    page->companyTree()->setCurrentItem(nullptr);
    page->ExportTreeNode();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择当前公司！")});
    EXPECT_TRUE(server.requestsFor("/agent/invoice/getInvoices").empty());
}

// One invoice without a fee type of its own, in a bill whose 报销人 is not the person who entered
// it: the list, the detail dialog's bill text and the workbook give it the same fee type (the one
// its bill files it under) and the same 录入人 (who entered it).
TEST_F(ManagementExportTest, AnInvoicesFeeTypeAndInputerReadAlikeInTheListTheDetailDialogAndTheWorkbook)
{
    const std::vector<FeeTypeInfo> savedFees = theConfig.m_vecFeeType;
    const std::vector<InvFieldInfo> savedExport = theConfig.m_vecExportField;
    const auto restore = qScopeGuard([&] {
        theConfig.m_vecFeeType = savedFees;
        theConfig.m_vecExportField = savedExport;
    });
    theConfig.m_vecFeeType = {FeeTypeInfo{QStringLiteral("办公费"),
                                          {FeeRuleInfo{QStringLiteral("发票类型"), QStringLiteral("invoiceType"), {QStringLiteral("14")}}}}};
    theConfig.m_vecTitleField.push_back(Column("costType", "费用类型", 2, "000007"));
    theConfig.m_vecTitleField.push_back(Column("userName", "录入人", 2, "000008"));
    std::vector<InvFieldInfo> exported(2);
    exported[0].CloudName = QStringLiteral("costType");
    exported[0].strOtherName = QStringLiteral("费用类型");
    exported[1].CloudName = QStringLiteral("inputer");
    exported[1].strOtherName = QStringLiteral("录入人");
    theConfig.m_vecExportField = exported;
    setInvoiceMembers([](int id) { return OfType(id) + R"(,"costType":"","userName":"何志强","inputer":"李娜")"; });
    openWith(1);
    CListCtrlCl* list = Peek(*page).list();
    ASSERT_EQ(list->GetItemCount(), 1);
    const auto listed = [&](const QString& title) {
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            if (list->GetColumnTitle(column) == title) return list->GetItemText(0, column);
        }
        return QStringLiteral("<no column %1>").arg(title);
    };
    EXPECT_EQ(listed(QStringLiteral("费用类型")), QStringLiteral("办公费"));
    EXPECT_EQ(listed(QStringLiteral("录入人")), QStringLiteral("李娜"));

    // 发票详情 names the bill's 录入人 as the service gives it for the bill (its subName).
    const QString detail = CCDlgBillManageModify::BillText({{QStringLiteral("报销人"), QStringLiteral("何志强")},
                                                             {QStringLiteral("录入人"), QStringLiteral("李娜")}},
                                                            Peek(*page).pageInvoices().at(0));
    EXPECT_TRUE(detail.contains(QStringLiteral("费用类型:办公费"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("录入人:李娜"))) << detail.toStdString();

    tick({0});
    page->ExportInvoices();
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(workbook() + QStringLiteral(".xlsx")));
    ASSERT_EQ(reader.sheet().lastRow(), 1);
    EXPECT_EQ(reader.sheet().cell(1, 0).text, QStringLiteral("办公费"));
    EXPECT_EQ(reader.sheet().cell(1, 1).text, QStringLiteral("李娜"));
}

}  // namespace
