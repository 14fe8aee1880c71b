// "报销单审核" against a stand-in with written answers: the review navigator's reloads, marks and
// loads, the work area's layouts and sizes, the panes a bill fills, the keys relayed to the check
// results pane, 反审 and 导出发票.

#include "ReviewWorkAreaFixture.h"

#include "export/NavigatorInvoiceExport.h"
#include "export/ScriptedExportQuestions.h"
#include "platform/SpreadsheetReader.h"
#include "reimburse/CPageBillinputReimDetail.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/ReimbSheetPage.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageDetailTable.h"
#include "review/CViewExpenseManageList.h"
#include "review/CViewExpenseManageMainTable.h"
#include "review/CViewExpenseManageReimbDetail.h"
#include "review/CViewExpenseManageTitle.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListSizing.h"
#include "foundation/CCommonTool.h"
#include "webservice/InvoiceSortRules.h"
#include "support/Waits.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>

using namespace reimbtest;

namespace {

TEST_F(ReviewWorkAreaTest, TheFirstShowingListsWaitingMarksAndTheTopCompanysFirstMonth)
{
    setBills("2024-5", kMayBills);
    openReview();
    QTreeWidget* companies = rnav()->m_treeCompany;
    EXPECT_EQ(TopTexts(companies), (QStringList{"C公司", "B公司", "A公司"}));
    EXPECT_EQ(companies->currentItem(), companies->topLevelItem(0));
    EXPECT_EQ(Images(companies->topLevelItem(0)), std::make_pair(8, 9));
    EXPECT_EQ(Images(companies->topLevelItem(1)), std::make_pair(10, 11));  // bills waiting
    EXPECT_EQ(Images(companies->topLevelItem(2)), std::make_pair(8, 9));    // a count of 0 is none

    // The state filter offers three states; every query says it comes from the review view.
    QComboBox* filter = rnav()->m_comboState;
    ASSERT_EQ(filter->count(), 3);
    EXPECT_EQ(filter->itemData(1).toInt(), 2);
    EXPECT_EQ(filter->itemData(2).toInt(), 4);
    for (const char* path : {"/agent/bill/getCompany", "/agent/bill/getBillTimeNode", "/agent/bill/getBill"})
        EXPECT_EQ(lastSent(path, "review"), "review") << path;
    EXPECT_EQ(requests("/agent/bill/hasWait"), 1u);
    EXPECT_EQ(requests("/agent/bill/hasNoPass"), 0u);

    // The first month (not the current one) is selected and loaded into the query layout.
    EXPECT_EQ(TopTexts(rnav()->m_treeBill), (QStringList{"2024-5", "2024-6"}));
    EXPECT_EQ(rnav()->m_treeBill->currentItem(), rmonth("2024-5"));
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
    ASSERT_NE(review->QueryList(), nullptr);
    EXPECT_EQ(review->Title()->TitleText(), QStringLiteral("C公司"));
    EXPECT_EQ(review->Title()->ReviewCount(), 0);
    EXPECT_FALSE(review->Title()->BrowseButton()->isVisible());
    EXPECT_EQ(review->QueryList()->List()->GetItemCount(), 4);
    EXPECT_EQ(review->QueryList()->List()->GetItemText(0, 0), QStringLiteral("a"));
    EXPECT_EQ(ChildTexts(rmonth("2024-5")), (QStringList{"b", "a", "c", "d"}));
    EXPECT_EQ(review->CheckResult(), nullptr);
}

TEST_F(ReviewWorkAreaTest, MonthIconsFollowTheirStateAndExpansionForEveryMonth)
{
    setMonths("2024-4#2024-5#2024-6", R"({"2024-4":{"val":4},"2024-5":{"val":2},"2024-6":{"val":3}})");
    openReview();
    EXPECT_EQ(Images(rmonth("2024-4")).first, 0);
    EXPECT_EQ(Images(rmonth("2024-5")).first, 6);
    EXPECT_EQ(Images(rmonth("2024-6")).first, 0);
    // Months after the first follow their expansion too.
    for (const auto& [text, open, closed] : {std::tuple{"2024-5", 7, 6}, std::tuple{"2024-6", 5, 0}}) {
        rmonth(text)->setExpanded(true);
        EXPECT_EQ(Images(rmonth(text)).first, open) << text;
        rmonth(text)->setExpanded(false);
        EXPECT_EQ(Images(rmonth(text)).first, closed) << text;
    }
}

TEST_F(ReviewWorkAreaTest, TheWorkAreaSizesItsPanesAndKeepsTheLayoutItShows)
{
    setBills("2024-5", kMayBills);
    openReview();
    QApplication::processEvents();
    const int slack = 2 * review->m_pSplitterMain->handleWidth() + 4;
    // A quarter of the page, or the navigator's least where its names need more, or what shows its
    // bills' kinds and numbers and its companies' own parts whole.
    const int ownParts = std::min(rnav()->OwnPartsWidth(review->width()), review->width() / 2);
    const int opened = std::max({250, rnav()->minimumSizeHint().width(), ownParts});
    EXPECT_NEAR(review->m_pSplitterMain->sizes().at(0), opened, slack);
    EXPECT_NEAR(review->m_pSplitterRight->sizes().at(0), 48, slack);

    // The layout shown asked again keeps every pane and what it shows.
    CViewExpenseManageTitle* title = review->Title();
    CViewExpenseManageReimbDetail* list = review->QueryList();
    review->SwitchLayout(CDlgExpenseMgrWorkArea::kQueryLayout);
    review->SwitchLayout(3);
    QApplication::processEvents();
    EXPECT_EQ(review->Title(), title);
    EXPECT_EQ(review->QueryList(), list);
    EXPECT_EQ(list->List()->GetItemCount(), 4);

    showBill(QStringLiteral("2024-5"), 0);
    QApplication::processEvents();
    // The invoices take four tenths of the page where that leaves the forms their whole sheet;
    // else the forms get more room, beside the invoices or under them.
    QSplitter& middle = *review->m_pSplitterMiddle;
    const int whole = review->MainTable()->WholeSheetWidth();
    if (middle.orientation() == Qt::Horizontal && middle.width() - 400 - middle.handleWidth() >= whole) {
        EXPECT_NEAR(middle.sizes().at(0), 400, slack);
    } else {
        EXPECT_GE(review->MainTable()->width(), std::min(review->MainTable()->FittedSheetWidth(), middle.width()));
    }
    EXPECT_NEAR(review->m_pSplitterMain->sizes().at(0), opened, slack);
    CViewExpenseManageCheckResult* check = review->CheckResult();
    review->SwitchLayout(CDlgExpenseMgrWorkArea::kBillLayout);
    EXPECT_EQ(review->CheckResult(), check);
    EXPECT_EQ(review->QueryList(), nullptr);

    // Leaving hides the stamp in the bill layout only; entering shows it, and the bill chosen
    // before is chosen and shown again.
    review->LeavePage();
    EXPECT_FALSE(review->Title()->FloatingImageShown());
    review->EnterPage();
    waitForReviewLoads();
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
    EXPECT_EQ(rnav()->m_treeBill->currentItem(), rmonth(QStringLiteral("2024-5"))->child(0));
    EXPECT_EQ(review->Title()->TitleText(), rmonth(QStringLiteral("2024-5"))->child(0)->text(0));
    EXPECT_TRUE(review->Title()->FloatingImageShown());

    // A month chosen stays chosen, in the query layout, where leaving keeps the stamp.
    Click(rnav()->m_treeBill, rmonth(QStringLiteral("2024-6")));
    waitForReviewLoads();
    review->LeavePage();
    review->EnterPage();
    waitForReviewLoads();
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
    EXPECT_EQ(rnav()->m_treeBill->currentItem(), rmonth(QStringLiteral("2024-6")));
    EXPECT_EQ(lastSent("/agent/bill/getBill", "month"), "6");
    EXPECT_TRUE(review->Title()->FloatingImageShown());
    review->LeavePage();
    EXPECT_TRUE(review->Title()->FloatingImageShown());
}

TEST_F(ReviewWorkAreaTest, SearchBoxesKeepTheirEditingKeysAndEnterReloadsAtOnce)
{
    openReview();
    QApplication::setActiveWindow(review.get());
    const size_t companiesAsked = requests("/agent/bill/getCompany");
    for (QLineEdit* edit : {rnav()->CompanySearchEdit(), rnav()->BillSearchEdit()}) {
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(edit->text(), QStringLiteral("b"));
        EXPECT_EQ(requests("/agent/bill/getCompany"), companiesAsked);
    }
    // A company search matching none empties both trees and the query list at Enter, and the
    // title says what was not found.
    rnav()->CompanySearchEdit()->setText(QStringLiteral("无此公司"));
    QTest::keyClick(rnav()->CompanySearchEdit(), Qt::Key_Return);
    waitForReviewLoads();
    EXPECT_EQ(requests("/agent/bill/getCompany"), companiesAsked + 1);
    EXPECT_EQ(lastSent("/agent/bill/getCompany", "billName"), "b");
    EXPECT_EQ(rnav()->m_treeCompany->topLevelItemCount(), 0);
    EXPECT_EQ(rnav()->m_treeBill->topLevelItemCount(), 0);
    EXPECT_EQ(review->Title()->TitleText(), QStringLiteral("没有名称含“无此公司”的公司"));
    EXPECT_EQ(review->QueryList()->List()->GetItemCount(), 0);

    // Entering the page again empties the bill-name search before the reload.
    review->EnterPage();
    waitForReviewLoads();
    EXPECT_TRUE(rnav()->BillSearchEdit()->text().isEmpty());
    EXPECT_EQ(lastSent("/agent/bill/getCompany", "billName"), "");
}

TEST_F(ReviewWorkAreaTest, AMonthShowsLoadingThenItsBillsAndIsNotLoadedTwiceAtOnce)
{
    setBills("2024-6", "[" + BillJson(61, "x", 4, 13) + "," + BillJson(62, "y", 4, 13) + "]");
    openReview();
    // June answers late, May at once.
    std::atomic<int> juneDelay{400};
    server.addHandler("/agent/bill/getBill", [&juneDelay](const standin::RecordedRequest& request, standin::ServiceContext&) {
        if (request.text("month").value_or("") != "6")
            return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":[]})");
        std::this_thread::sleep_for(std::chrono::milliseconds(juneDelay.load()));
        return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":[)" + BillJson(61, "x", 4, 13) + "," +
                                     BillJson(62, "y", 4, 13) + "]}");
    });
    const size_t before = requests("/agent/bill/getBill");
    Click(rnav()->m_treeBill, rmonth("2024-6"));
    EXPECT_EQ(ChildTexts(rmonth("2024-6")), QStringList{CViewExpenseTree::kLoadingText});
    // Clicked again while it loads: nothing more is asked. Up then Down back onto it: no second
    // load, but the query list follows the tree back to the month.
    Click(rnav()->m_treeBill, rmonth("2024-6"));
    EXPECT_TRUE(Key(rnav()->m_treeBill, Qt::Key_Up));
    EXPECT_TRUE(Key(rnav()->m_treeBill, Qt::Key_Down));
    EXPECT_EQ(rnav()->m_treeBill->currentItem(), rmonth("2024-6"));
    waitForReviewLoads();
    EXPECT_EQ(ChildTexts(rmonth("2024-6")), (QStringList{"y", "x"}));
    // The click's read and Up's for 2024-5; Down waits for the read of 2024-6 that runs.
    const std::vector<std::string> months = sent("/agent/bill/getBill", "month");
    EXPECT_EQ(months.size(), before + 2);
    EXPECT_EQ(std::count(months.begin() + before, months.end(), "6"), 1);
}

TEST_F(ReviewWorkAreaTest, WithWaitingChosenTheTreeAndTheQueryListShowWaitingBillsOnly)
{
    setBills("2024-5", kMayBills);
    openReview();
    const size_t before = requests("/agent/bill/getBill");
    rnav()->m_comboState->setCurrentIndex(1);
    rnav()->OnCbnSelchangeStateFilter();
    waitForReviewLoads();
    EXPECT_EQ(lastSent("/agent/bill/getCompany", "reimbursementState"), "2");
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "reimbursementState"), "2");
    // The month's one read, for the query list and the tree alike, asks the filter's state.
    const std::vector<std::string> states = sent("/agent/bill/getBill", "reimbursementState");
    ASSERT_EQ(states.size(), before + 1);
    EXPECT_EQ(states.back(), "2");
}

// Under the 待审核 filter a month whose bills the filter leaves out says so in its list, rather
// than only "没有报销单", which read as a month without bills.
TEST_F(ReviewWorkAreaTest, AMonthWhoseBillsTheFilterLeavesOutSaysWhy)
{
    setBills("2024-5", kMayBills);
    openReview();
    setBills("2024-5", "[]");  // its bills approved meanwhile
    rnav()->m_comboState->setCurrentIndex(1);
    rnav()->OnCbnSelchangeStateFilter();
    waitForReviewLoads();
    QTreeWidgetItem* may = rmonth(QStringLiteral("2024-5"));
    ASSERT_NE(may, nullptr);
    Click(rnav()->m_treeBill, may);
    waitForReviewLoads();
    ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
    const QLabel* word = review->QueryList()->NothingFoundLabel();
    EXPECT_FALSE(word->isHidden());
    EXPECT_TRUE(word->text().startsWith(QStringLiteral("2024-5没有待审核的报销单"))) << word->text().toStdString();
    EXPECT_TRUE(word->text().contains(QStringLiteral("全部"))) << word->text().toStdString();
}

TEST_F(ReviewWorkAreaTest, ABillFillsEveryPaneOfTheBillLayout)
{
    setBills("2024-5", kMayBills);
    server.setAnswer("/agent/bill/invoice/getReim",
                     standin::ScriptedAnswer::Json(
                         R"({"code":0,"msg":"成功","data":[{"invId":5,"invoiceNumber":"N5"},{"invId":6,"invoiceNumber":"N6"}]})"));
    openReview();
    theReviewSortRules.Set(QStringLiteral("invoiceNumber"), 0);
    showBill(QStringLiteral("2024-5"), 2);  // c, approved
    theReviewSortRules.Clear();
    EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), "53");

    CViewExpenseManageTitle* title = review->Title();
    EXPECT_EQ(title->TitleText(), QStringLiteral("c"));
    EXPECT_EQ(title->StateImage(), 4);
    EXPECT_EQ(title->Bill().bid, 53);
    ASSERT_EQ(title->AllInvoices().size(), 2u);
    EXPECT_EQ(title->AllInvoices()[0].invId, 6);  // the review page's sort
    EXPECT_TRUE(title->BrowseButton()->isVisible());
    EXPECT_FALSE(title->BrowseButton()->isEnabled());
    EXPECT_FALSE(title->ScanButton()->isEnabled());
    EXPECT_EQ(review->InvoiceList()->Bill().bid, 53);
    EXPECT_EQ(review->InvoiceList()->AllInvoices().size(), 2u);
    EXPECT_EQ(review->CheckResult()->Bill().bid, 53);
    EXPECT_TRUE(review->CheckResult()->IsReadOnly());
    EXPECT_EQ(review->MainTable()->Bill().bid, 53);
    EXPECT_TRUE(review->MainTable()->Page()->isVisible());
    EXPECT_EQ(review->DetailTable()->Page()->Bill().bid, 53);

    // A waiting bill: usable buttons, a check pane to decide in, its marks cleared.
    review->CheckResult()->m_bScanReviewed = true;
    Click(rnav()->m_treeBill, rmonth("2024-5")->child(0));  // b, waiting
    EXPECT_TRUE(review->Title()->ScanButton()->isEnabled());
    EXPECT_FALSE(review->CheckResult()->IsReadOnly());
    EXPECT_FALSE(review->CheckResult()->m_bScanReviewed);

    // The buttons start the review modes of the list shown.
    QSignalSpy started(review->InvoiceList(), &CViewExpenseManageList::reviewStarted);
    QTest::mouseClick(review->Title()->ScanButton(), Qt::LeftButton);
    QTest::mouseClick(review->Title()->BrowseButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(started.size(), 2);
    EXPECT_TRUE(started.at(0).at(0).toBool());
    EXPECT_FALSE(started.at(1).at(0).toBool());

    // A host given a bill without claimant hides its page.
    ReimbBillInfo empty;
    review->DetailTable()->SetBill(empty);
    review->MainTable()->SetBill(empty);
    EXPECT_FALSE(review->DetailTable()->Page()->isVisible());
    EXPECT_FALSE(review->MainTable()->Page()->isVisible());
}

TEST_F(ReviewWorkAreaTest, CtrlEnterInEveryPaneReachesTheCheckPaneOnce)
{
    setBills("2024-5", kMayBills);
    openReview();
    QApplication::setActiveWindow(review.get());
    showBill(QStringLiteral("2024-5"), 0);
    QSignalSpy relayed(review->CheckResult(), &CViewExpenseManageCheckResult::hotKeyRelayed);
    const std::vector<QWidget*> panes{rnav()->m_treeBill, review->Title(), review->InvoiceList(), review->CheckResult(),
                                      review->MainTable()->Page()->viewport(), review->DetailTable()->Page()->viewport(),
                                      review->DetailTable(), rnav()->BillSearchEdit()};
    for (QWidget* pane : panes) {
        relayed.clear();
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(pane, Qt::Key_P, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_EQ(relayed.size(), 1) << pane->metaObject()->className();
        EXPECT_EQ(relayed.at(0).at(0).toInt(), 17);
        EXPECT_EQ(relayed.at(0).at(1).toInt(), 13);
    }
    // A relay with other parameters is dropped; none reaches a pane outside the bill layout.
    relayed.clear();
    review->MainTable()->OnHotKeyRelay(17, 14);
    review->PostHotKeyRelay(17, 13);
    review->SwitchLayout(CDlgExpenseMgrWorkArea::kQueryLayout);
    QApplication::processEvents();
    EXPECT_EQ(relayed.size(), 0);
}

TEST_F(ReviewWorkAreaTest, WithdrawingAnApprovalReloadsTheMonthAndShowsTheBillInItsNewState)
{
    testsupport::ScopedMessageResponder boxes;
    setBills("2024-5", kMayBills);
    openReview();
    showBill(QStringLiteral("2024-5"), 2);  // c, approved
    QTreeWidget* tree = rnav()->m_treeBill;

    // The menu's 反审 is usable on the approved bill only.
    const QPoint onBill = tree->visualItemRect(tree->currentItem()).center();
    rnav()->OnNMRClickBillTree(onBill);
    EXPECT_TRUE(rnav()->WithdrawAction()->isEnabled());
    EXPECT_TRUE(rnav()->ExportAction()->isEnabled());
    // As large as the lists' rows: a menu is a window of its own and took the dialogs' smaller text.
    EXPECT_GE(QFontInfo(rnav()->ReviewMenu()->font()).pixelSize(),
              QFontInfo(uikit::ScaledListFont(theCommonTool.GetDpiScale())).pixelSize());
    rnav()->ReviewMenu()->hide();
    Click(tree, rmonth("2024-5")->child(0));
    rnav()->OnNMRClickBillTree(tree->visualItemRect(tree->currentItem()).center());
    EXPECT_FALSE(rnav()->WithdrawAction()->isEnabled());
    rnav()->ReviewMenu()->hide();
    // A right click on an item that is not selected does nothing.
    const size_t reims = requests("/agent/bill/invoice/getReim");
    rnav()->OnNMRClickBillTree(tree->visualItemRect(rmonth("2024-5")->child(2)).center());
    EXPECT_FALSE(rnav()->ReviewMenu()->isVisible());
    EXPECT_EQ(requests("/agent/bill/invoice/getReim"), reims);

    // Refused: the bill, the decision and the service's message, nothing else.
    Click(tree, rmonth("2024-5")->child(2));
    server.setAnswer("/agent/bill/deApprove", standin::ScriptedAnswer::Json(R"({"code":7,"msg":"已归档，不能反审"})"));
    rnav()->OnWithdrawApproval();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().endsWith(QStringLiteral("”未能反审：已归档，不能反审"))) << boxes.texts().front().toStdString();
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), 1u);

    // Accepted: the month is read again in place and the bill shown in its new state.
    server.setAnswer("/agent/bill/deApprove", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    setBills("2024-5", "[" + BillJson(51, "a", 2, 13) + "," + BillJson(52, "b", 2, 13) + "," + BillJson(53, "c", 2, 13) +
                           "," + BillJson(54, "d", 2, 13) + "]");
    rnav()->OnWithdrawApproval();
    EXPECT_EQ(lastSent("/agent/bill/deApprove", "bid"), "53");
    EXPECT_EQ(lastSent("/agent/bill/deApprove", "operatorId"), "1002");
    EXPECT_EQ(lastSent("/agent/bill/deApprove", "operator"), "审核员");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return review->Title() && review->Title()->StateImage() == 2; }));
    waitForReviewLoads();
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("c"));
    // Now in the state of the others, c keeps its place among them, and so do they.
    EXPECT_EQ(ChildTexts(rmonth("2024-5")), (QStringList{"b", "a", "c", "d"}));
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
    EXPECT_FALSE(review->CheckResult()->IsReadOnly());
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), 2u);
    EXPECT_EQ(rnav()->m_treeCompany->currentItem()->text(0), QStringLiteral("C公司"));
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST_F(ReviewWorkAreaTest, ExportingABillNeverShownReadsItsInvoicesOnceAndHandsThemOver)
{
    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFileOpener opener;
    const ScopedExportColumn column("billName", "报销单名称");
    setBills("2024-5", kMayBills);
    openReview();
    auto scripted = std::make_unique<ScriptedExportQuestions>();
    ScriptedExportQuestions& questions = *scripted;
    const QString path = testsupport::FreshFolder(QStringLiteral("review-export")) + QStringLiteral("/bill");
    questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, path, ExportSaveAnswer::PdfUnset,
                                                   ScriptedExportQuestions::Template("20"));
    rnav()->InvoiceExport().SetQuestions(std::move(scripted));
    server.setAnswer("/agent/bill/invoice/getReim",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[{"invId":5,"invoiceNumber":"N5",)"
                                                   R"("invoiceType":{"value":20,"description":"出租车票"}}]})"));

    // Selected without being shown: its records hold no invoices yet.
    QTreeWidget* tree = rnav()->m_treeBill;
    tree->setCurrentItem(rmonth("2024-5")->child(1));  // a
    const size_t before = requests("/agent/bill/invoice/getReim");
    rnav()->ExportAction()->trigger();
    EXPECT_EQ(requests("/agent/bill/invoice/getReim"), before + 1);
    EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), "51");
    ASSERT_EQ(rnav()->m_vecExportInvoices.size(), 1u);
    EXPECT_EQ(rnav()->m_vecExportInvoices[0].invId, 5);
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path + QStringLiteral(".xlsx")));
    EXPECT_EQ(reader.sheet().cell(1, 0).text, QStringLiteral("a"));

    // A refused read shows its failure and hands nothing over.
    tree->setCurrentItem(rmonth("2024-5")->child(0));  // b
    rnav()->m_vecExportInvoices.clear();
    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":-90003,"msg":"无数据"})"));
    rnav()->ExportAction()->trigger();
    EXPECT_TRUE(rnav()->m_vecExportInvoices.empty());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_FALSE(boxes.texts().at(0).isEmpty());
}

TEST_F(ReviewWorkAreaTest, ADoubleClickInTheQueryListShowsThatBillWithItsMonthOpen)
{
    setBills("2024-5", kMayBills);
    openReview();
    CListCtrlCl* list = review->QueryList()->List();
    ASSERT_EQ(list->GetItemCount(), 4);
    review->QueryList()->OnNMDblclkList(-1);
    QApplication::processEvents();
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
    EXPECT_EQ(review->QueryList()->StateColor(3), QColor(207, 26, 3));
    EXPECT_EQ(review->QueryList()->StateColor(4), QColor(0, 96, 30));
    review->QueryList()->OnNMDblclkList(3);  // d
    ASSERT_TRUE(testsupport::WaitUntil([&] { return review->Layout() == CDlgExpenseMgrWorkArea::kBillLayout; }));
    EXPECT_EQ(rnav()->m_treeBill->currentItem()->text(0), QStringLiteral("d"));
    EXPECT_TRUE(rmonth("2024-5")->isExpanded());
    EXPECT_EQ(review->Title()->TitleText(), QStringLiteral("d"));
}

TEST_F(ReviewWorkAreaTest, LateMonthAnswersNeverPutABillUnderTheWrongCompany)
{
    // Company 13 answers with its bills, company 12 with its own; every answer comes late.
    server.addHandler("/agent/bill/getBill", [](const standin::RecordedRequest& request, standin::ServiceContext&) {
        const int orgId = std::stoi(request.text("orgId").value_or("0"));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":[)" + BillJson(orgId * 10, "org" + std::to_string(orgId), 2, orgId) +
                                     "]}");
    });
    openReview();
    // Each company chosen loads its first month; the second month's load follows at once. The
    // answers arrive while the next company is already chosen.
    QTreeWidget* companies = rnav()->m_treeCompany;
    for (int round = 0; round < 5; ++round) {
        for (int company : {1, 0}) {
            Click(companies, companies->topLevelItem(company));
            rnav()->m_treeBill->setCurrentItem(rmonth("2024-6"));
            rnav()->LoadSelection(false);
        }
    }
    waitForEveryBillAnswer(rnav());  // the late answers came in after the last choice
    ASSERT_EQ(companies->currentItem()->data(0, CViewExpenseTree::kItemDataRole).toInt(), 13);
    for (const char* text : {"2024-5", "2024-6"})
        EXPECT_EQ(ChildTexts(rmonth(text)), QStringList{QStringLiteral("org13")}) << text;
    for (const ReimbBillInfo& bill : rnav()->Bills())
        EXPECT_EQ(bill.billName, QStringLiteral("org%1").arg(bill.orgId));
}

}  // namespace

namespace {

// The bill names the query list on the right shows, top to bottom.
QStringList QueryListBills(CDlgExpenseMgrWorkArea& review)
{
    QStringList names;
    if (review.Layout() != CDlgExpenseMgrWorkArea::kQueryLayout || !review.QueryList()) return {"<no query list>"};
    CListCtrlCl* list = review.QueryList()->List();
    for (int row = 0; row < list->GetItemCount(); ++row) names << list->GetItemText(row, 0);
    return names;
}

// A left click on the expand arrow of a month.
void ClickArrow(QTreeWidget* tree, QTreeWidgetItem* month)
{
    const QRect text = tree->visualItemRect(month);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(text.left() - tree->indentation() / 2, text.center().y()));
}

TEST_F(ReviewWorkAreaTest, TheChosenMonthIsTheMonthWhoseBillsShowHoweverItWasChosen)
{
    setBills("2024-5", kMayBills);
    setBills("2024-6", "[" + BillJson(61, "x", 4, 13) + "," + BillJson(62, "y", 4, 13) + "]");
    openReview();
    QTreeWidget* tree = rnav()->m_treeBill;
    const auto juneReads = [this] {
        const std::vector<std::string> months = sent("/agent/bill/getBill", "month");
        return std::count(months.begin(), months.end(), "6");
    };
    ASSERT_EQ(QueryListBills(*review), (QStringList{"a", "b", "c", "d"}));

    // June's arrow chooses June and opens it: its bills show, read once for the list and the
    // tree.
    ClickArrow(tree, rmonth("2024-6"));
    waitForReviewLoads();
    EXPECT_EQ(tree->currentItem(), rmonth("2024-6"));
    EXPECT_TRUE(rmonth("2024-6")->isExpanded());
    EXPECT_EQ(QueryListBills(*review), (QStringList{"x", "y"}));
    EXPECT_EQ(ChildTexts(rmonth("2024-6")), (QStringList{"y", "x"}));
    EXPECT_EQ(juneReads(), 1);
    // A click on the chosen month, shown already, reads it again (its bills may have been taken
    // back or decided elsewhere); its arrow only closes it.
    Click(tree, rmonth("2024-6"));
    waitForReviewLoads();
    EXPECT_EQ(juneReads(), 2);
    ClickArrow(tree, rmonth("2024-6"));
    waitForReviewLoads();
    EXPECT_FALSE(rmonth("2024-6")->isExpanded());
    EXPECT_EQ(juneReads(), 2);
    EXPECT_EQ(QueryListBills(*review), (QStringList{"x", "y"}));

    // Home moves the tree onto May, which shows.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Home);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QueryListBills(*review) == QStringList{"a", "b", "c", "d"}; }));
    EXPECT_EQ(tree->currentItem(), rmonth("2024-5"));

    // With a bill of June shown, June's arrow shows June again.
    ClickArrow(tree, rmonth("2024-6"));
    waitForReviewLoads();
    showBill("2024-6", 0);
    const auto readsBefore = juneReads();
    ClickArrow(tree, rmonth("2024-6"));
    waitForReviewLoads();
    EXPECT_EQ(tree->currentItem(), rmonth("2024-6"));
    EXPECT_EQ(QueryListBills(*review), (QStringList{"x", "y"}));
    EXPECT_EQ(juneReads(), readsBefore + 1);
}

TEST_F(ReviewWorkAreaTest, AClickOnTheChosenMonthShowsItWhenABillDecidedOnStillShows)
{
    setBills("2024-5", kMayBills);
    openReview();
    showBill("2024-5", 0);  // b
    // After the pass the month is read again without the bill (the filter shows waiting bills
    // only): the month stays chosen while the panes keep the bill.
    setBills("2024-5", "[" + BillJson(51, "a", 2, 13) + "]");
    rnav()->RefreshAfterDecision(52, true);
    waitForEveryBillAnswer(rnav());
    ASSERT_EQ(rnav()->m_treeBill->currentItem(), rmonth("2024-5"));
    ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);

    Click(rnav()->m_treeBill, rmonth("2024-5"));
    waitForReviewLoads();
    EXPECT_EQ(QueryListBills(*review), QStringList{"a"});
}

// After 驳回 the panes keep the decided bill while its month is read again, then show it with
// its new state: they never fall back to the month's query list meanwhile.
TEST_F(ReviewWorkAreaTest, ARejectedBillStaysShownWhileItsMonthIsReadAgain)
{
    setBills("2024-5", kMayBills);
    openReview();
    showBill("2024-5", 0);  // b
    ASSERT_EQ(review->Title()->TitleText(), QStringLiteral("b"));
    setBills("2024-5", "[" + BillJson(51, "a", 2, 13) + "," + BillJson(52, "b", 3, 13) + "," + BillJson(53, "c", 4, 13) +
                           "," + BillJson(54, "d", 2, 13) + "]");
    // Only the month's first read after the decision is answered until the test lets the rest go.
    holdMonthBillsAfter("2024-5", 1);
    const size_t before = requests("/agent/bill/getBill");
    rnav()->RefreshAfterDecision(52, false);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.answersSentFor("/agent/bill/getBill") > before; }));
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
    EXPECT_EQ(review->Title()->TitleText(), QStringLiteral("b"));

    releaseMonthBills("2024-5");
    waitForEveryBillAnswer(rnav());
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
    ASSERT_NE(rnav()->m_treeBill->currentItem(), nullptr);
    EXPECT_EQ(rnav()->m_treeBill->currentItem()->data(0, CViewExpenseTree::kItemDataRole).toInt(), 52);
    EXPECT_EQ(review->Title()->StateImage(), 3);
}

}  // namespace
