// A bill's invoice list acting on its invoices: sorting by a column, the column menu and the
// dragged order, 重新审核 and 删除 of the checked rows, the commits of its cell editors and the
// invoice dialogs of a double click, against a stand-in whose answers the tests write.
#include "ExpenseListFixture.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "invoicecapture/CDlgBillInputManualInput.h"
#include "invoicecapture/CDlgBillInputModify.h"
#include "invoicecapture/CDlgBillInputModifyEdit.h"
#include "invoicecapture/CaptureController.h"
#include "invoicemanage/CCDlgBillManageModify.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "uikit/CGdipButton.h"
#include "uikit/ModalDriver.h"
#include "uikit/Restrict_Edit.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/ReportListDelegate.h"
#include "uikit/WidgetPixels.h"
#include "webservice/InvoiceSortRules.h"
#include "webservice/OrderedJsonWriter.h"
#include "support/KeyboardBackOnList.h"
#include "support/FetchesEnded.h"
#include "support/JpegBytes.h"
#include "support/SortArrowPixels.h"
#include "support/TextFit.h"
#include "support/TickPixels.h"
#include "support/Waits.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace reimbtest;
using standin::ScriptedAnswer;

namespace {

const std::string kReim = "/agent/bill/invoice/getReim";
const std::string kVerify = "/agent/bill/invoice/verInvoiceReimb";
const std::string kDelete = "/agent/bill/invoice/deleteReim";
const std::string kUpdate = "/agent/bill/invoice/updateReimb";
const std::string kLegs = "/agent/bill/invoice/updateSubsidy";
const std::string kFeeType = "/invoicereim/getFeeType";
const std::string kBind = "/agent/bill/invoice/autobind";
const std::string kDone = R"({"code":0,"msg":"成功"})";

const QString kCapped = QStringLiteral("【实报金额】小于等于【票面金额】，如果超出，以最大值赋值！");
const QString kChanged = QStringLiteral("【实报金额】已修改");

std::string Refusal(int code, const std::string& message)
{
    return R"({"code":)" + std::to_string(code) + R"(,"msg":")" + message + R"("})";
}

std::string Answer(const std::vector<std::string>& invoices)
{
    std::string list;
    for (const std::string& invoice : invoices) list += (list.empty() ? "" : ",") + invoice;
    return R"({"code":0,"msg":"成功","data":[)" + list + "]}";
}

// Once a popup menu is up, hands it to the action and closes it.
void WhenMenuShown(std::function<void(QMenu*)> action)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(menu);
        menu->close();
    });
    timer->start();
}

QAction* Item(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

const std::string kReimPath = "/agent/bill/invoice/getReim";

class ExpenseListCommands : public ExpenseListTest
{
protected:
    void SetUp() override
    {
        ExpenseListTest::SetUp();
        theInvoiceSortRules.Clear();
        m_savedTypes = theConfig.m_vecInvType;
        for (const std::string& path : {kVerify, kDelete, kUpdate, kLegs})
            server.setAnswer(path, ScriptedAnswer::Json(kDone));
        // Fee types come in with the first set-up.
        ASSERT_TRUE(testsupport::WaitUntil([this] { return view->FeeTypes().size() == 3; }));
    }
    void TearDown() override
    {
        theInvoiceSortRules.Clear();
        theConfig.m_vecInvType = m_savedTypes;
        ExpenseListTest::TearDown();
    }

    void showBillOf(int type, int state = 1)
    {
        ReimbBillInfo bill = Bill(type, state);
        std::vector<InvoiceInfo> all;
        theWebClient.GetReim(bill.bid, 0, &bill.invoices, &all, nullptr);
        view->m_vecAllInvoices = all;
        view->SetBill(bill);
    }
    void check(std::initializer_list<int> rows)
    {
        for (int row : rows) list().SetCheck(row, true);
    }
    void clickHeader(const char* title)
    {
        QHeaderView* header = list().horizontalHeader();
        const int logical = column(QString::fromUtf8(title));
        const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void editCell(int row, const char* title, const QString& text)
    {
        click(row, title);
        ASSERT_TRUE(view->m_editCell->isVisible()) << title;
        view->m_editCell->setText(text);
        QTest::keyClick(view->m_editCell, Qt::Key_Return);
    }
    std::string sent(const std::string& path, const char* field) const
    {
        const auto recorded = server.requestsFor(path);
        return recorded.empty() ? std::string("<none>") : recorded.back().text(field).value_or("<absent>");
    }
    QString digits(const char* title) const
    {
        for (const TitleFieldInfo& entry : theConfig.m_vecTitleField)
            if (entry.FieldNameCN == QString::fromUtf8(title)) return ColumnChooser::ViewOrder(entry.OrderIndex, 3);
        return {};
    }
    QStringList titles() const
    {
        QStringList shown;
        for (int visual = 2; visual < list().GetColumnCount(); ++visual)
            shown << list().GetColumnTitle(list().horizontalHeader()->logicalIndex(visual));
        return shown;
    }
    QStringList causes() const
    {
        QStringList shown;
        for (int row = 0; row < list().GetItemCount(); ++row) shown << cell(row, "事由");
        return shown;
    }
    bool previewShown() const { return !form->m_pageImage->GetImage()->IsEmpty(); }
    // 手动 offers one kind: 增值税普通发票 with its four fields.
    void offerPlainInvoiceType()
    {
        InvTypeInfo plain;
        plain.InvoiceTypeIndex = invoicekind::kVatOrdinary;
        plain.InvoiceTypeName = QStringLiteral("增值税普通发票");
        for (const auto& [key, name] : {std::pair{"invoiceCode", "发票代码"}, std::pair{"invoiceNumber", "发票号码"},
                                        std::pair{"billingDate", "开票时间"}, std::pair{"checkCode", "校验码"}}) {
            InvFieldInfo field;
            field.CloudName = QString::fromUtf8(key);
            field.FieldName = QString::fromUtf8(name);
            field.bEditShow = 1;
            plain.vecField.push_back(field);
        }
        theConfig.m_vecInvType = {plain};
    }
    // 手动: one invoice typed and confirmed, then the dialog left. It is dated before the bill
    // (2024-03-05), so nothing is asked of its date.
    void enterOneInvoiceManually()
    {
        modaldriver::WhenShown<CDlgBillInputManualInput>([](CDlgBillInputManualInput* dialog) {
            const QStringList typed{"044001900111", "12345678", "2024-03-01", "12345678901234567890"};
            for (int i = 0; i < typed.size(); ++i)
                qobject_cast<QLineEdit*>(dialog->inputs().at(static_cast<size_t>(i)))->setText(typed[i]);
            dialog->OnBnClickedConfirm();
            dialog->OnBnClickedExit();
        });
        view->m_btnManual->click();
    }
    // The user clicks the boxes of the rows that show these invoices.
    void tick(std::initializer_list<int> invIds)
    {
        for (const int invId : invIds) {
            const auto& shown = view->Bill().invoices;
            const auto found = std::find_if(shown.begin(), shown.end(),
                                            [invId](const InvoiceInfo& invoice) { return invoice.invId == invId; });
            ASSERT_NE(found, shown.end()) << invId;
            const int row = static_cast<int>(found - shown.begin());
            const QRect box = ReportListDelegate::CheckBoxRect(list().GetSubItemRect(row, 0));
            QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
            ASSERT_TRUE(list().GetCheck(row)) << invId;
        }
    }
    // The 事由 of each row the list shows ticked, read from its pixels, in row order; the rows'
    // own check states say the same.
    QStringList tickedCauses()
    {
        QStringList ticked;
        for (int row = 0; row < list().GetItemCount(); ++row) {
            const bool shown = testsupport::TickShown(list(), row);
            EXPECT_EQ(shown, list().GetCheck(row)) << "row " << row;
            if (shown) ticked << cell(row, "事由");
        }
        return ticked;
    }
    // The reading and binding ticks a sort or a command started have ended.
    void waitUntilPollingEnds()
    {
        ASSERT_TRUE(testsupport::WaitUntil([this] { return !view->IsReading() && !view->IsBinding(); }));
    }

private:
    std::vector<InvTypeInfo> m_savedTypes;
};

// ---- columns ----

TEST_F(ExpenseListCommands, HeaderClicksSortDescendingThenAscendingAndTheRowsFollowAtOnce)
{
    answerReim({Listed(2), Listed(1), Listed(3)});
    showBill();
    ASSERT_EQ(causes(), (QStringList{"事由2", "事由1", "事由3"}));
    check({0});  // 事由2

    // The rows take the new order with the click, before any read; the reading goes on.
    const size_t reads = requests(kReim);
    clickHeader("实报金额");
    EXPECT_EQ(theInvoiceSortRules.Snapshot(), (InvoiceSortRules::Rules{{"trueAmount", 0}}));
    EXPECT_EQ(causes(), (QStringList{"事由3", "事由2", "事由1"}));
    EXPECT_EQ(requests(kReim), reads);
    EXPECT_TRUE(list().GetCheck(1) && !list().GetCheck(0) && !list().GetCheck(2));
    EXPECT_TRUE(view->IsReading());
    EXPECT_EQ(view->ReadInterval(), CViewExpenseList::kReadIntervalMs);
    // The next tick's answer, asked in the new order, keeps it.
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this, reads] { return requests(kReim) > reads; }));
    EXPECT_EQ(causes(), (QStringList{"事由3", "事由2", "事由1"}));

    clickHeader("实报金额");
    EXPECT_EQ(theInvoiceSortRules.Snapshot(), (InvoiceSortRules::Rules{{"trueAmount", 1}}));
    EXPECT_EQ(causes(), (QStringList{"事由1", "事由2", "事由3"}));

    // Another column sorts alone.
    clickHeader("事由");
    EXPECT_EQ(theInvoiceSortRules.Snapshot(), (InvoiceSortRules::Rules{{"cause", 0}}));
    EXPECT_EQ(causes(), (QStringList{"事由3", "事由2", "事由1"}));
    check({0, 2});

    // The check column and the clip column stand for no field: a click there flips the row checks
    // (the check column) and leaves the order, its arrow and the rows read again as they were.
    const QHeaderView& header = *list().horizontalHeader();
    for (const int noField : {0, 1}) {
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header.sectionViewportPosition(noField) + header.sectionSize(noField) / 2, 5));
        EXPECT_EQ(theInvoiceSortRules.Snapshot(), (InvoiceSortRules::Rules{{"cause", 0}})) << "column " << noField;
        EXPECT_EQ(list().GetHeaderCtrl()->SortArrowColumn(), column(QStringLiteral("事由"))) << "column " << noField;
        view->SetTimer(CViewExpenseList::kReadTimer, 10);
        // The tick's answer is shown once the reading stops (the list then asks for the binding).
        ASSERT_TRUE(testsupport::WaitUntil([this, reads = server.requestsFor(kReimPath).size()] {
            return server.requestsFor(kReimPath).size() > reads && !view->IsReading();
        }));
        EXPECT_EQ(causes(), (QStringList{"事由3", "事由2", "事由1"})) << "column " << noField;
    }
    EXPECT_TRUE(list().GetCheck(0) && list().GetCheck(2));
}

// An invoice without a fee type of its own sorts where the list shows it (办公费, by the settings
// set's rule), between the fee types chosen for the others, both ways.
TEST_F(ExpenseListCommands, SortingByFeeTypeOrdersTheRowsByTheFeeTypesTheyShow)
{
    FeeTypeInfo office;
    office.name = QStringLiteral("办公费");
    office.rules = {FeeRuleInfo{QStringLiteral("发票类型"), QStringLiteral("invoiceType"), {QStringLiteral("1")}}};
    theConfig.m_vecFeeType = {office};
    std::string answer = ReimAnswer({Listed(1), Listed(2), Listed(3)});
    const std::string chosen = R"("costType":"办公费")";
    answer.replace(answer.find(chosen), chosen.size(), R"("costType":"其他费")");
    answer.replace(answer.find(chosen), chosen.size(), R"("costType":"")");
    answer.replace(answer.find(chosen), chosen.size(), R"("costType":"差旅补贴")");
    server.setAnswer(kReim, ScriptedAnswer::Json(answer));
    showBill();
    const auto feeTypes = [this] {
        QStringList shown;
        for (int row = 0; row < list().GetItemCount(); ++row) shown << cell(row, "费用类型");
        return shown;
    };
    ASSERT_EQ(feeTypes(), (QStringList{"其他费", "办公费", "差旅补贴"}));
    waitUntilPollingEnds();

    // Descending first, then ascending: the rows as the next reading tick brings them.
    for (const QStringList& order : {QStringList{"差旅补贴", "办公费", "其他费"}, QStringList{"其他费", "办公费", "差旅补贴"}}) {
        clickHeader("费用类型");
        const size_t reads = requests(kReim);
        view->SetTimer(CViewExpenseList::kReadTimer, 10);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return requests(kReim) > reads && !view->IsReading(); }));
        EXPECT_EQ(feeTypes(), order);
        waitUntilPollingEnds();
    }
}

// 手动 on a list sorted by 实报金额: the new invoice comes in above the chosen one, and the choice
// moves to it: the chosen row and the picture show the captured invoice.
TEST_F(ExpenseListCommands, AfterManualEntryOnASortedListTheChosenRowAndThePictureShowOneInvoice)
{
    offerPlainInvoiceType();
    server.context().files.put("/img/one.jpg", testsupport::JpegBytes(30, 20), true);
    server.context().files.put("/img/two.jpg", testsupport::JpegBytes(40, 20), true);
    server.context().files.put("/img/nine.jpg", testsupport::JpegBytes(90, 20), true);
    const auto one = Listed(1, 2, 1, "", 1, "/img/one.jpg");
    const auto two = Listed(2, 2, 1, "", 1, "/img/two.jpg");
    answerReim({one, two});
    showBill();
    clickHeader("实报金额");
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return causes() == QStringList{"事由2", "事由1"}; }));
    // The user chooses invoice 2, now first.
    list().SetSelectedItem(-1);
    list().SetSelectedItem(0);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return previewShown() && form->m_pageImage->GetImage()->GetWidth() == 40; }));

    // The typed invoice is listed in check with the largest amount: it sorts first.
    answerReim({one, two, Listed(9, 4, 1, "", 1, "/img/nine.jpg")});
    enterOneInvoiceManually();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return causes() == QStringList{"事由9", "事由2", "事由1"}; }));
    ASSERT_TRUE(testsupport::WaitUntil(
        [this] { return view->Capture().m_nRunningWorkers == 0 && testsupport::FetchesEnded(*view); }));
    QCoreApplication::processEvents();

    const int chosen = list().GetSelectedItem();
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(cell(chosen, "事由"), QStringLiteral("事由%1").arg(view->m_invSelected.invId));
    EXPECT_EQ(view->m_invSelected.invId, 9);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(form->m_pageImage->GetImage()->GetWidth(), 90);
}

// ---- ticks ----

// 手动 on a list sorted by 实报金额 lists the new invoice above the ticked ones: each tick stays on
// its invoice, the new row comes unticked, and 删除 sends the ticked invoices only.
TEST_F(ExpenseListCommands, AfterManualEntryOnASortedListTheTicksStayOnTheirInvoicesAndDeleteSendsThoseOnly)
{
    offerPlainInvoiceType();
    server.setAnswer(kBind, ScriptedAnswer::Json(R"({"code":1,"msg":"没有待关联的发票"})"));
    answerReim({Listed(1), Listed(2), Listed(3)});
    showBill();
    clickHeader("实报金额");
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return causes() == QStringList{"事由3", "事由2", "事由1"}; }));
    waitUntilPollingEnds();
    tick({2, 1});
    ASSERT_EQ(tickedCauses(), (QStringList{"事由2", "事由1"}));

    answerReim({Listed(1), Listed(2), Listed(3), Listed(9, 4)});
    enterOneInvoiceManually();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return causes() == QStringList{"事由9", "事由3", "事由2", "事由1"}; }));
    ASSERT_TRUE(testsupport::WaitUntil([this] { return view->Capture().m_nRunningWorkers == 0; }));
    EXPECT_EQ(tickedCauses(), (QStringList{"事由2", "事由1"}));
    EXPECT_FALSE(list().GetHeaderCheck());

    answerReim({Listed(3), Listed(9, 4)});
    view->m_btnDelete->click();
    EXPECT_EQ(sent(kDelete, "invIds"), "2,1");
}

// The reading ticks and the binding's reads put the rows in another order: a tick follows its
// invoice to whatever row it lands on, goes when the invoice leaves the bill, and 重新审核 sends
// the ticked invoices only.
TEST_F(ExpenseListCommands, TicksFollowTheirInvoicesThroughRereadsAndGoWithAnInvoiceThatLeaves)
{
    server.setAnswer(kBind, ScriptedAnswer::Json(R"({"code":1,"msg":"没有待关联的发票"})"));
    answerReim({Listed(1), Listed(2), Listed(3), Listed(4)});
    showBill();
    tick({3, 4});

    // A reading tick sorts by 实报金额, largest first.
    clickHeader("实报金额");
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return causes() == QStringList{"事由4", "事由3", "事由2", "事由1"}; }));
    EXPECT_EQ(tickedCauses(), (QStringList{"事由4", "事由3"}));

    // The binding's read sorts the other way.
    clickHeader("实报金额");
    view->SetTimer(CViewExpenseList::kBindTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return causes() == QStringList{"事由1", "事由2", "事由3", "事由4"}; }));
    EXPECT_EQ(tickedCauses(), (QStringList{"事由3", "事由4"}));

    // Invoice 4 leaves the bill and a capture comes in: only invoice 3 stays ticked.
    waitUntilPollingEnds();
    answerReim({Listed(1), Listed(2), Listed(3), Listed(5, 4)});
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return causes() == QStringList{"事由1", "事由2", "事由3", "事由5"}; }));
    EXPECT_EQ(tickedCauses(), QStringList{"事由3"});
    EXPECT_FALSE(list().GetHeaderCheck());

    view->m_btnRecheck->click();
    const auto verified = server.requestsFor(kVerify);
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(verified[0].text("invId"), "3");
}

// The header's box says whether every row is ticked, also after a read brought or took rows.
TEST_F(ExpenseListCommands, TheHeaderBoxFollowsTheRowsARereadBringsAndTakes)
{
    server.setAnswer(kBind, ScriptedAnswer::Json(R"({"code":1,"msg":"没有待关联的发票"})"));
    answerReim({Listed(1), Listed(2)});
    showBill();
    const QHeaderView& header = *list().horizontalHeader();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header.sectionViewportPosition(0) + header.sectionSize(0) / 2, header.height() / 2));
    ASSERT_TRUE(list().GetHeaderCheck());
    ASSERT_EQ(tickedCauses(), (QStringList{"事由1", "事由2"}));

    answerReim({Listed(1), Listed(2), Listed(3, 4)});
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return list().GetItemCount() == 3; }));
    EXPECT_EQ(tickedCauses(), (QStringList{"事由1", "事由2"}));
    EXPECT_FALSE(list().GetHeaderCheck());

    tick({3});
    EXPECT_TRUE(list().GetHeaderCheck());
    answerReim({Listed(2), Listed(3)});
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return list().GetItemCount() == 2; }));
    EXPECT_EQ(tickedCauses(), (QStringList{"事由2", "事由3"}));
    EXPECT_TRUE(list().GetHeaderCheck());
}

// A saved 事由 moves its invoice in a list sorted by 事由: the rows show the new order at once,
// each tick on its invoice, and 删除 sends the ticked invoices only.
TEST_F(ExpenseListCommands, AnEditThatMovesItsInvoiceInTheOrderRewritesTheRowsWithTheirTicks)
{
    server.setAnswer(kBind, ScriptedAnswer::Json(R"({"code":1,"msg":"没有待关联的发票"})"));
    answerReim({Listed(1), Listed(2), Listed(3)});
    showBill();
    clickHeader("事由");
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return causes() == QStringList{"事由3", "事由2", "事由1"}; }));
    waitUntilPollingEnds();
    tick({1, 2});

    answerReim({Listed(1, 2, 1, "", 1, "/img/a.jpg", R"(,"cause":"事由9")"), Listed(2), Listed(3)});
    editCell(2, "事由", QStringLiteral("事由9"));
    ASSERT_EQ(sent(kUpdate, "cause"), "事由9");
    EXPECT_EQ(causes(), (QStringList{"事由9", "事由3", "事由2"}));
    EXPECT_EQ(tickedCauses(), (QStringList{"事由9", "事由2"}));

    answerReim({Listed(3)});
    view->m_btnDelete->click();
    EXPECT_EQ(sent(kDelete, "invIds"), "1,2");
}

// Hiding a column builds the rows again, and a closed correction dialog reads the bill again (the
// dialog may have changed or removed invoices): the ticks stay on their invoices.
TEST_F(ExpenseListCommands, TicksOutlastTheColumnMenuAndTheRereadAfterADialog)
{
    answerReim({Listed(1), Listed(2), Listed(3)});
    showBill();
    tick({2, 3});
    WhenMenuShown([](QMenu* menu) { Item(menu, QStringLiteral("费用类型"))->trigger(); });
    view->OnHeaderRightClick(QPoint(10, 5));
    ASSERT_EQ(column(QStringLiteral("费用类型")), -1);
    EXPECT_EQ(tickedCauses(), (QStringList{"事由2", "事由3"}));

    answerReim({Listed(2), Listed(1)});
    modaldriver::WhenShown<CDlgBillInputModify>([](CDlgBillInputModify* dialog) { dialog->reject(); });
    view->OpenInvoiceDialog(0);
    ASSERT_EQ(causes(), (QStringList{"事由2", "事由1"}));
    EXPECT_EQ(tickedCauses(), QStringList{"事由2"});
    EXPECT_FALSE(list().GetHeaderCheck());
}

// A correction moves its invoice in a list sorted by 事由: once the dialog closed, the chosen row,
// the list's current row and the picture are those of the corrected invoice, not of the invoice
// that came to stand on its old row.
TEST_F(ExpenseListCommands, AfterACorrectionMovesItsInvoiceTheChosenRowAndThePictureFollowIt)
{
    server.setAnswer(kBind, ScriptedAnswer::Json(R"({"code":1,"msg":"没有待关联的发票"})"));
    server.context().files.put("/img/one.jpg", testsupport::JpegBytes(30, 20), true);
    server.context().files.put("/img/two.jpg", testsupport::JpegBytes(40, 20), true);
    server.context().files.put("/img/three.jpg", testsupport::JpegBytes(50, 20), true);
    const auto one = Listed(1, 2, 1, "", 1, "/img/one.jpg");
    const auto three = Listed(3, 2, 1, "", 1, "/img/three.jpg");
    answerReim({one, Listed(2, 2, 1, "", 1, "/img/two.jpg"), three});
    showBill();
    clickHeader("事由");
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return causes() == QStringList{"事由3", "事由2", "事由1"}; }));
    waitUntilPollingEnds();

    // The user opens invoice 2 and gives it a 事由 that sorts first.
    answerReim({one, Listed(2, 2, 1, "", 1, "/img/two.jpg", R"(,"cause":"事由9")"), three});
    modaldriver::WhenShown<CDlgBillInputModify>([](CDlgBillInputModify* dialog) { dialog->reject(); });
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, list().GetSubItemRect(1, 1).center());
    ASSERT_EQ(causes(), (QStringList{"事由9", "事由3", "事由1"}));
    ASSERT_TRUE(testsupport::WaitUntil([this] { return testsupport::FetchesEnded(*view); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(list().GetSelectedItem(), 0);
    EXPECT_EQ(list().currentIndex().row(), 0);
    EXPECT_EQ(view->m_invSelected.invId, 2);
    ASSERT_TRUE(previewShown());
    EXPECT_EQ(form->m_pageImage->GetImage()->GetWidth(), 40);
}

// The column the list is sorted by carries the header's arrow, pointing the way of the order from
// the click on; the other columns carry none, and the title shows whole beside the arrow.
TEST_F(ExpenseListCommands, TheHeaderShowsAnArrowOnTheColumnTheListIsSortedBy)
{
    using testsupport::Arrow;
    answerReim({Listed(2), Listed(1), Listed(3)});
    showBill();
    const QHeaderView& header = *list().horizontalHeader();
    const auto shown = [&](const char* title) {
        QCoreApplication::processEvents();
        header.viewport()->repaint();
        return testsupport::ArrowAtRightEnd(header, column(QString::fromUtf8(title)));
    };
    EXPECT_EQ(shown("实报金额"), Arrow::None);
    EXPECT_EQ(shown("事由"), Arrow::None);

    clickHeader("实报金额");  // descending first
    EXPECT_EQ(shown("实报金额"), Arrow::Down);
    EXPECT_EQ(shown("事由"), Arrow::None);
    clickHeader("实报金额");
    EXPECT_EQ(shown("实报金额"), Arrow::Up);

    clickHeader("事由");
    EXPECT_EQ(shown("事由"), Arrow::Down);
    EXPECT_EQ(shown("实报金额"), Arrow::None);
    const QStringList cut = testsupport::CutTexts(&list());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();

    // The arrow stays with its order when the columns are built again.
    view->SetupColumns();
    EXPECT_EQ(shown("事由"), Arrow::Down);
}

TEST_F(ExpenseListCommands, TheHeaderMenuGroupsColumnsHidesAndShowsThemAndRebuildsTheList)
{
    auto& dictionary = theConfig.m_vecTitleField;
    for (TitleFieldInfo& entry : dictionary) {
        if (entry.FieldNameEN == "sellerName" || entry.FieldNameEN == "rejectInfo") {
            entry.CategoryID = 2;
            entry.CategoryCN = QStringLiteral("其他信息");
        }
    }
    answerReim({Listed(1), Listed(2)});
    showBill();

    // Hiding 费用类型 (position 4): "999", the shown columns after it move up by one.
    QStringList topLevel;
    bool greyed = false;
    QStringList grouped;
    WhenMenuShown([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            topLevel << action->text();
            if (action->menu())
                for (QAction* inner : action->menu()->actions()) grouped << inner->text();
        }
        greyed = !Item(menu, QStringLiteral("审核状态"))->isEnabled();
        Item(menu, QStringLiteral("费用类型"))->trigger();
    });
    view->OnHeaderRightClick(QPoint(10, 5));
    EXPECT_EQ(topLevel, (QStringList{"序号", "发票类型", "审核状态", "费用类型", "金额", "实报金额", "事由", "报销状态",
                                     "隐藏", "其他信息"}));
    EXPECT_EQ(grouped, (QStringList{"驳回原因", "销方名称"}));
    EXPECT_TRUE(greyed);
    EXPECT_EQ(digits("费用类型"), "999");
    EXPECT_EQ(digits("金额"), "004");
    EXPECT_EQ(digits("销方名称"), "009");
    EXPECT_EQ(titles(), (QStringList{"序号", "发票类型", "审核状态", "金额", "实报金额", "事由", "报销状态", "驳回原因",
                                     "销方名称"}));
    EXPECT_EQ(list().GetItemCount(), 2);
    EXPECT_EQ(cell(1, "事由"), QStringLiteral("事由2"));
    EXPECT_EQ(list().GetSelectedItem(), 0);

    // Showing a hidden column puts it after the last shown one.
    WhenMenuShown([](QMenu* menu) { Item(menu, QStringLiteral("隐藏"))->trigger(); });
    view->OnHeaderRightClick(QPoint(10, 5));
    EXPECT_EQ(digits("隐藏"), "010");
    EXPECT_EQ(titles().back(), QStringLiteral("隐藏"));

    // Without invoices the picture goes.
    answerReim({});
    showBill();
    WhenMenuShown([](QMenu* menu) { Item(menu, QStringLiteral("隐藏"))->trigger(); });
    view->OnHeaderRightClick(QPoint(10, 5));
    EXPECT_FALSE(titles().contains(QStringLiteral("隐藏")));
    EXPECT_FALSE(previewShown());
}

// The bill's preview shows the chosen invoice only: the picture before goes at once, the busy sign
// shows while the chosen one is long on its way, the slow picture is waited for, and a download
// the service did not answer comes once the service answers again.
TEST_F(ExpenseListCommands, ThePreviewShowsOnlyTheChosenInvoiceAndItsPictureOnceTheServiceAnswers)
{
    using namespace std::chrono_literals;
    server.context().files.put("/img/one.jpg", testsupport::JpegBytes(30, 20), true);
    server.context().files.put("/img/three.jpg", testsupport::JpegBytes(50, 20), true);
    answerReim({Listed(1, 2, 1, "", 1, "/img/one.jpg"), Listed(2), Listed(3, 2, 1, "", 1, "/img/three.jpg")});
    showBill();
    for (ImageFetcher* fetcher : view->findChildren<ImageFetcher*>()) fetcher->SetRetryPauses(300, 300);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, list().GetSubItemRect(0, 1).center());
    ASSERT_TRUE(testsupport::WaitUntil([this] { return previewShown() && form->m_pageImage->GetImage()->GetWidth() == 30; }));

    server.setAnswer("/download/downloadImg", standin::ScriptedAnswer::PassThrough().after(2500ms));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, list().GetSubItemRect(2, 1).center());
    EXPECT_FALSE(previewShown()) << "the first invoice's picture is gone";
    ASSERT_TRUE(testsupport::WaitUntil([this] { return form->m_pageImage->IsShowingBusy(); }));
    ASSERT_TRUE(testsupport::WaitUntil([this] { return previewShown() && form->m_pageImage->GetImage()->GetWidth() == 50; }));
    EXPECT_FALSE(form->m_pageImage->IsShowingBusy());

    server.setAnswer("/download/downloadImg", standin::ScriptedAnswer::Dropped(standin::ScriptedAnswer::Drop::BeforeAnswer));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, list().GetSubItemRect(0, 1).center());
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !server.requestsFor("/download/downloadImg").empty() && previewShown() &&
                                                      form->m_pageImage->GetImage()->GetWidth() != 30; }));
    server.clearAnswers("/download/downloadImg");
    ASSERT_TRUE(testsupport::WaitUntil([this] { return previewShown() && form->m_pageImage->GetImage()->GetWidth() == 30; }));
}

// A column added from the header menu: the rows are built again, and the chosen row, its
// highlight and the picture stay on the invoice the user chose.
TEST_F(ExpenseListCommands, AddingAColumnKeepsTheChosenRowOnItsInvoice)
{
    server.context().files.put("/img/one.jpg", testsupport::JpegBytes(30, 20), true);
    server.context().files.put("/img/three.jpg", testsupport::JpegBytes(50, 20), true);
    answerReim({Listed(1, 2, 1, "", 1, "/img/one.jpg"), Listed(2), Listed(3, 2, 1, "", 1, "/img/three.jpg")});
    showBill();
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, list().GetSubItemRect(2, 1).center());
    ASSERT_TRUE(testsupport::WaitUntil([this] { return previewShown() && form->m_pageImage->GetImage()->GetWidth() == 50; }));

    WhenMenuShown([](QMenu* menu) { Item(menu, QStringLiteral("隐藏"))->trigger(); });
    view->OnHeaderRightClick(QPoint(10, 5));
    ASSERT_TRUE(titles().contains(QStringLiteral("隐藏")));
    QCoreApplication::processEvents();

    EXPECT_EQ(list().GetSelectedItem(), 2);
    EXPECT_EQ(view->m_invSelected.invId, 3);
    EXPECT_EQ(form->m_pageImage->GetImage()->GetWidth(), 50);
    list().setFocus();
    const QColor highlight = list().palette().color(QPalette::Active, QPalette::Highlight);
    const QImage shot = widgetpixels::Grab(*list().viewport());
    const QRect index0 = list().GetSubItemRect(0, column(QStringLiteral("序号")));
    const QRect index2 = list().GetSubItemRect(2, column(QStringLiteral("序号")));
    EXPECT_GT(widgetpixels::CountNear(shot, index2, highlight, 12), index2.width() * index2.height() / 2);
    EXPECT_EQ(widgetpixels::CountNear(shot, index0, highlight, 12), 0);
}

TEST_F(ExpenseListCommands, ADraggedOrderHoldsForTheNextBillAndTheFirstPlaceIsNotStored)
{
    answerReim({Listed(1)});
    showBill();
    QHeaderView* header = list().horizontalHeader();
    header->moveSection(column(QStringLiteral("事由")), 2);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return digits("事由") == "002"; })) << digits("事由").toStdString();
    EXPECT_EQ(digits("序号"), "003");
    EXPECT_EQ(digits("实报金额"), "008");
    showBill();
    EXPECT_EQ(titles().mid(0, 3), (QStringList{"事由", "序号", "发票类型"}));

    // To the first place: the column itself keeps its digits, the others move on.
    const QString before = digits("销方名称");
    header->moveSection(header->visualIndex(column(QStringLiteral("销方名称"))), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return digits("事由") == "003"; })) << digits("事由").toStdString();
    EXPECT_EQ(digits("销方名称"), before);
}

TEST_F(ExpenseListCommands, ARightClickOnARowOpensNoMenu)
{
    answerReim({Listed(1)});
    showBill();
    int menus = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&menus] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++menus;
            popup->close();
        }
    });
    closer.start(5);
    const QPoint at = list().GetSubItemRect(0, 3).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
    QApplication::sendEvent(list().viewport(), &event);
    QTest::qWait(50);
    EXPECT_EQ(menus, 0);
}

// ---- 重新审核 ----

TEST_F(ExpenseListCommands, RecheckRefusesFirstThenSendsTheVerifiedKindsOnlyAndStartsPolling)
{
    answerReim({Listed(1, 1, 1, "", 1, "/img/a.jpg", R"(,"invoiceCode":"033001","invoiceNumber":"N1","checkCode":"C1")"),
                Listed(2, 1, 20), Listed(3, 5, 10), Listed(4, 2, 27), Listed(5, 2, 101)});
    showBill();

    // Nothing checked says so even while a capture runs; a running capture refuses next.
    view->Capture().m_nRunningWorkers = 1;
    view->RecheckInvoices();
    check({0, 1, 2, 3, 4});
    view->RecheckInvoices();
    view->Capture().m_nRunningWorkers = 0;
    EXPECT_EQ(boxes.texts(), (QStringList{"请勾选需要重新审核的数据！", "当前存在正在审核数据，不能进行重新审核操作！"}));
    EXPECT_EQ(requests(kVerify), 0u);

    const size_t reads = requests(kReim);
    view->RecheckInvoices();
    const auto verified = server.requestsFor(kVerify);
    ASSERT_EQ(verified.size(), 2u);
    EXPECT_EQ(verified[0].text("invId"), "1");
    EXPECT_EQ(verified[0].text("invoiceCode"), "033001");
    EXPECT_EQ(verified[0].text("checkCode"), "C1");
    EXPECT_EQ(verified[0].text("uid"), "1002");
    EXPECT_EQ(verified[0].text("trueAmount"), "");
    EXPECT_EQ(verified[0].text("cause"), "事由1");
    EXPECT_EQ(verified[0].text("bid"), "7");
    EXPECT_EQ(verified[1].text("invId"), "3");
    EXPECT_EQ(verified[1].text("invoiceType"), "10");
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.requests().back().text, QStringLiteral("重新审核完成！"));
    EXPECT_EQ(boxes.requests().back().flags, unsigned(platform::MsgOk));
    EXPECT_EQ(requests(kReim), reads + 1);
    EXPECT_FALSE(list().GetCheck(0));
    EXPECT_FALSE(list().GetHeaderCheck());
    EXPECT_FALSE(previewShown());
    EXPECT_TRUE(form->FeedbackEdit()->toPlainText().isEmpty());
    EXPECT_TRUE(view->IsReading());
    EXPECT_EQ(view->ReadInterval(), CViewExpenseList::kReadIntervalMs);

    // A refusal: every invoice is still sent, the first refusal is the box.
    server.queueAnswer(kVerify, ScriptedAnswer::Json(Refusal(-3, "发票代码有误")));
    server.queueAnswer(kVerify, ScriptedAnswer::Json(Refusal(-4, "查验次数超限")));
    check({0, 2});
    view->RecheckInvoices();
    EXPECT_EQ(server.requestsFor(kVerify).size(), 4u);
    EXPECT_EQ(boxes.requests().back().text, QStringLiteral("发票代码有误"));
    EXPECT_EQ(boxes.requests().back().flags, unsigned(platform::MsgOk | platform::MsgIconError));

    // Kinds the service does not verify again: nothing is sent and nothing failed.
    check({1, 3});
    view->RecheckInvoices();
    EXPECT_EQ(server.requestsFor(kVerify).size(), 4u);
    EXPECT_EQ(boxes.requests().back().text, QStringLiteral("重新审核完成！"));
}

// ---- 删除 ----

TEST_F(ExpenseListCommands, DeleteRefusesFirstAsksThenRemovesTheCheckedInvoices)
{
    const auto numbered = [](int invId, const char* number) {
        return Listed(invId, 2, 1, {}, 1, "/img/a.jpg", std::string(R"(,"invoiceNumber":")") + number + "\"");
    };
    answerReim({numbered(1, "11110001"), Listed(2), numbered(3, "11110003"), Listed(4)});
    showBill();
    view->Capture().m_nRunningWorkers = 1;
    view->DeleteInvoices();
    check({0, 1, 2});
    view->DeleteInvoices();
    view->Capture().m_nRunningWorkers = 0;
    boxes.queueAnswer(platform::AnswerCancel);
    view->DeleteInvoices();
    // The question says how many invoices of which kinds would go, and which: each by its row and
    // the number the list shows.
    EXPECT_EQ(boxes.texts(), (QStringList{"请勾选需要删除的数据！", "当前存在正在审核数据，不能进行删除操作！",
                                          QStringLiteral("确定删除所选数据?\n\n将删除 3 张：%1 3 张。\n"
                                                         "第 1 张 (11110001)、第 2 张、第 3 张 (11110003)。")
                                              .arg(theCommonTool.GetInvoiceTypeName(view->Bill().invoices[0].invoiceTypeCode))}));
    EXPECT_EQ(boxes.requests().back().flags, unsigned(platform::MsgOkCancel | platform::MsgIconWarning));
    EXPECT_EQ(requests(kDelete), 0u);

    // A refusal keeps the list as it was.
    server.queueAnswer(kDelete, ScriptedAnswer::Json(Refusal(-6, "")));
    const size_t reads = requests(kReim);
    view->DeleteInvoices();
    EXPECT_EQ(sent(kDelete, "invIds"), "1,2,3");
    EXPECT_EQ(boxes.requests().back().text,
              RefusedChangeText(QStringLiteral("报销单“%1”所选的 3 张发票").arg(view->Bill().billName), QStringLiteral("删除"), -6, QString()));
    EXPECT_EQ(boxes.requests().back().flags, unsigned(platform::MsgOk | platform::MsgIconError));
    EXPECT_EQ(requests(kReim), reads);
    EXPECT_EQ(list().GetItemCount(), 4);

    answerReim({Listed(4)});
    view->DeleteInvoices();
    ASSERT_EQ(list().GetItemCount(), 1);
    EXPECT_EQ(list().GetSelectedItem(), 0);
    EXPECT_FALSE(list().GetHeaderCheck());
    EXPECT_EQ(view->Bill().invoices.size(), 1u);
    EXPECT_TRUE(view->IsReading());

    // The last invoice gone: the picture goes; the review area keeps the bill's own words, which
    // a bill never reviewed has none of.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return previewShown(); }));
    form->ReviewerEdit()->setPlainText(QStringLiteral("审核人"));
    answerReim({});
    check({0});
    view->DeleteInvoices();
    EXPECT_EQ(list().GetItemCount(), 0);
    EXPECT_FALSE(previewShown());
    EXPECT_TRUE(form->ReviewerEdit()->toPlainText().isEmpty());
}

// ---- cell commits ----

TEST_F(ExpenseListCommands, AnAmountIsCappedAtWhatTheInvoiceAllowsAndTheStatusSaysSo)
{
    InvTypeInfo itinerary;
    itinerary.InvoiceTypeIndex = invoicekind::kAirItinerary;
    InvFieldInfo insurance;
    insurance.CloudName = QStringLiteral("insurance");
    itinerary.vecField = {insurance};
    theConfig.m_vecInvType.push_back(itinerary);

    struct Case {
        const char* name;
        int type;
        const char* face;
        QString typed;
        std::string sent;
        QString status;
    };
    const Case cases[] = {
        {"above the face: the face text as it stands", 1, "99.5", "120", "99.5", kCapped},
        {"equal to the face", 1, "100.00", "100", "100", kChanged},
        {"below the face", 1, "100.00", "12.5", "12.5", kChanged},
        {"no plain number goes out as one", 1, "100.00", ".", "0.00", kChanged},
        {"a trailing point", 1, "100.00", "12.", "12.00", kChanged},
        {"cents as typed", 1, "100.00", "12.34", "12.34", kChanged},
        {"below a cent rounds half up", 1, "100.00", "1.005", "1.01", kChanged},
        {"below a cent rounds down", 1, "100.00", "1.0049", "1.00", kChanged},
        {"rounding up carries", 1, "100.00", "9.995", "10.00", kChanged},
        {"rounded, then held against the face", 1, "99.5", "99.504", "99.50", kChanged},
        {"rounded above the face is capped", 1, "99.5", "99.505", "99.5", kCapped},
        {"itinerary above face plus insurance", 27, "100", "130", "120.00", kCapped},
        {"itinerary within face plus insurance", 27, "100", "110", "110", kChanged},
    };
    QSignalSpy status(view.get(), &CViewExpenseList::statusTextShown);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerReim({Listed(1, 2, c.type, "", 1, "/img/a.jpg",
                           std::string(R"(,"amountTax":")") + c.face + R"(","val":{"insurance":"20"})")});
        showBill();
        status.clear();
        editCell(0, "实报金额", c.typed);
        EXPECT_EQ(sent(kUpdate, "trueAmount"), c.sent);
        EXPECT_EQ(sent(kUpdate, "reimbId"), "1");
        ASSERT_EQ(status.size(), 1);
        EXPECT_EQ(status.back().at(0).toString(), c.status);
        EXPECT_EQ(status.back().at(1).value<QColor>(), c.status == kCapped ? QColor(255, 0, 0) : QColor(0, 0, 0));
        EXPECT_FALSE(view->m_editCell->isVisible());
        EXPECT_EQ(view->m_nEditRow, -1);
    }
    EXPECT_EQ(requests(kLegs), 0u);

    // The red text gives way to "就绪" after 3 s.
    ASSERT_TRUE(status.wait(testsupport::kPatientMs));
    EXPECT_EQ(status.back().at(0).toString(), QStringLiteral("就绪"));
}

TEST_F(ExpenseListCommands, UnchangedTextsSendNothingAndACauseOrARefusalTellsTheStatus)
{
    answerReim({Listed(1)});
    showBill();
    QSignalSpy status(view.get(), &CViewExpenseList::statusTextShown);
    editCell(0, "实报金额", QStringLiteral("1.00"));
    editCell(0, "事由", QStringLiteral("事由1"));
    EXPECT_EQ(requests(kUpdate), 0u);
    EXPECT_EQ(status.size(), 0);

    // The cause goes out with the other values as they are; the list shows the fresh read.
    answerReim({Listed(1, 2, 1, "", 1, "/img/a.jpg", R"(,"cause":"出差")")});
    editCell(0, "事由", QStringLiteral("出差"));
    EXPECT_EQ(sent(kUpdate, "cause"), "出差");
    EXPECT_EQ(sent(kUpdate, "trueAmount"), "1.00");
    EXPECT_EQ(sent(kUpdate, "costtype"), "办公费");
    EXPECT_EQ(status.back().at(0).toString(), kChanged);

    // A refusal changes nothing and says why in red.
    server.queueAnswer(kUpdate, ScriptedAnswer::Json(Refusal(-5, "发票已提交")));
    const size_t reads = requests(kReim);
    editCell(0, "事由", QStringLiteral("培训"));
    EXPECT_EQ(status.back().at(0).toString(), QStringLiteral("发票已提交"));
    EXPECT_EQ(status.back().at(1).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(requests(kReim), reads);
}

TEST_F(ExpenseListCommands, ATravelBillSendsTheTripsBeforeTheAmountAndARefusedTripUpdateStopsThere)
{
    // The service keeps the trips as a JSON text.
    const std::string trips =
        R"(,"amountTax":"100.00","allopatry":)" +
        JsonQuotedString(
            R"([{"invId":5,"leaveDate":"2024-03-01","from":"杭州\"东\"","arriveDate":"2024-03-02","to":"北京","vehicle":"火车","invCount":1,"amount":80},)"
            R"({"invId":6,"leaveDate":"2024-03-03","from":"北京","arriveDate":"2024-03-04","to":"杭州","vehicle":"飞机","invCount":2,"amount":60.5}])");
    std::string transport = InvoiceJson(Listed(1, 2, 1, "", 1, "/img/a.jpg", trips));
    transport.replace(transport.find("办公费"), std::string("办公费").size(), "异地交通费");
    server.setAnswer(kReim, ScriptedAnswer::Json(Answer({transport})));
    showBillOf(1);

    server.clearRequests();
    editCell(0, "实报金额", QStringLiteral("150"));
    const auto sentInOrder = server.requests();
    std::vector<std::string> paths;
    for (const auto& request : sentInOrder)
        if (const std::string path = standin::NormalisedPath(request.path); path == kLegs || path == kUpdate)
            paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<std::string>{kLegs, kUpdate}));
    EXPECT_EQ(sent(kLegs, "allopatry"),
              R"([{"invId":5,"leaveDate":"2024-03-01","from":"杭州\"东\"","arriveDate":"2024-03-02","to":"北京","vehicle":"火车","invCount":1,"amount":100.00},)"
              R"({"invId":6,"leaveDate":"2024-03-03","from":"北京","arriveDate":"2024-03-04","to":"杭州","vehicle":"飞机","invCount":2,"amount":60.500000}])");
    EXPECT_EQ(sent(kLegs, "invId"), "1");
    EXPECT_EQ(sent(kLegs, "bid"), "7");
    EXPECT_EQ(sent(kLegs, "billInfo"), "");
    EXPECT_EQ(sent(kLegs, "trueAmount"), "");
    EXPECT_EQ(sent(kUpdate, "trueAmount"), "100.00");

    // A refused trip update sends no amount.
    QSignalSpy status(view.get(), &CViewExpenseList::statusTextShown);
    server.queueAnswer(kLegs, ScriptedAnswer::Json(Refusal(-8, "行程格式错误")));
    server.clearRequests();
    editCell(0, "实报金额", QStringLiteral("50"));
    EXPECT_EQ(requests(kLegs), 1u);
    EXPECT_EQ(requests(kUpdate), 0u);
    EXPECT_EQ(status.back().at(0).toString(), AnswerFailureText(-8, QString()));
    EXPECT_EQ(status.back().at(1).value<QColor>(), QColor(255, 0, 0));

    // A general bill sends the amount only.
    showBillOf(2);
    server.clearRequests();
    editCell(0, "实报金额", QStringLiteral("50"));
    EXPECT_EQ(requests(kLegs), 0u);
    EXPECT_EQ(sent(kUpdate, "trueAmount"), "50");
}

TEST_F(ExpenseListCommands, TheFeeTypeGoesOutAloneAndARefusalShowsItsBoxAndKeepsTheRow)
{
    EXPECT_EQ(sent(kFeeType, "setId"), "0");
    EXPECT_EQ(view->m_comboFeeType->count(), 3);
    answerReim({Listed(1), Listed(2)});
    showBill();
    QSignalSpy status(view.get(), &CViewExpenseList::statusTextShown);

    click(1, "费用类型");
    ASSERT_TRUE(view->m_comboFeeType->isVisible());
    view->m_comboFeeType->setCurrentText(QStringLiteral("交通费"));
    list().setFocus();
    EXPECT_EQ(sent(kUpdate, "reimbId"), "2");
    EXPECT_EQ(sent(kUpdate, "costtype"), "交通费");
    EXPECT_EQ(sent(kUpdate, "cause"), "事由2");
    EXPECT_FALSE(view->m_comboFeeType->isVisible());

    server.queueAnswer(kUpdate, ScriptedAnswer::Json(Refusal(-9, "费用类型不存在")));
    click(1, "费用类型");
    view->m_comboFeeType->setCurrentText(QStringLiteral("异地交通费"));
    list().setFocus();
    EXPECT_EQ(boxes.texts(), QStringList{"费用类型不存在"});
    EXPECT_EQ(boxes.requests().back().flags, unsigned(platform::MsgOk | platform::MsgIconError));
    EXPECT_EQ(view->m_nEditRow, 1);
    EXPECT_FALSE(view->m_comboFeeType->isVisible());
    EXPECT_EQ(status.size(), 0);

    // Another settings set: its own fee types.
    theConfig.m_InvoiceSetups.setId = 42;
    CViewExpenseList other(&document);
    ASSERT_TRUE(testsupport::WaitUntil([&other] { return !other.FeeTypes().empty(); }));
    EXPECT_EQ(sent(kFeeType, "setId"), "42");
}

TEST_F(ExpenseListCommands, AFeeTypeCellLeftWithoutAChoiceSavesNothing)
{
    // Invoice 1 has no fee type yet; invoice 2 one that is not among the names of the settings
    // set. Each editor offers and opens on what its cell shows (invoice 1's where the rules file
    // it), and left on that entry saves nothing.
    std::string answer = ReimAnswer({Listed(1), Listed(2)});
    const std::string office = R"("costType":"办公费")";
    answer.replace(answer.find(office), office.size(), R"("costType":"")");
    answer.replace(answer.find(office), office.size(), R"("costType":"会议费")");
    server.setAnswer(kReim, ScriptedAnswer::Json(answer));
    showBill();
    server.clearRequests();

    for (const auto& [row, shown] : {std::pair{0, QStringLiteral("其他费")}, std::pair{1, QStringLiteral("会议费")}}) {
        click(row, "费用类型");
        ASSERT_TRUE(view->m_comboFeeType->isVisible()) << row;
        EXPECT_EQ(view->m_comboFeeType->currentText(), shown) << row;
        EXPECT_GE(view->m_comboFeeType->findText(cell(row, "费用类型"), Qt::MatchExactly), 0) << row;
        list().setFocus();
        EXPECT_FALSE(view->m_comboFeeType->isVisible()) << row;
    }
    EXPECT_EQ(requests(kUpdate), 0u);
    // Without a fee type of its own the cell shows where the rules file the invoice.
    EXPECT_EQ(cell(0, "费用类型"), QStringLiteral("其他费"));
    EXPECT_EQ(cell(1, "费用类型"), QStringLiteral("会议费"));

    // Alt+Down opens the box's list, as in any drop-down box, and leaves the editing open; the
    // list's choice is taken once the box is left.
    click(0, "费用类型");
    QTest::keyClick(view->m_comboFeeType, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return view->m_comboFeeType->view()->isVisible(); }));
    EXPECT_TRUE(view->m_comboFeeType->isVisible());
    QTest::keyClick(view->m_comboFeeType->view(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !view->m_comboFeeType->view()->isVisible(); }));
    EXPECT_TRUE(view->m_comboFeeType->isVisible());
    EXPECT_EQ(requests(kUpdate), 0u);
    list().setFocus();

    // A name chosen there is saved.
    click(0, "费用类型");
    const int other = view->m_comboFeeType->currentIndex() == 0 ? 1 : 0;
    view->m_comboFeeType->setCurrentIndex(other);
    list().setFocus();
    EXPECT_EQ(requests(kUpdate), 1u);
    EXPECT_EQ(sent(kUpdate, "costtype"), view->m_comboFeeType->itemText(other).toStdString());
}

// Escape gives up a new choice in the fee-type box: the box closes on the fee type it opened on,
// and neither leaving it nor the next click sends anything; the cell shows what it showed.
TEST_F(ExpenseListCommands, EscapeInTheFeeTypeBoxDropsTheNewChoice)
{
    answerReim({Listed(1), Listed(2)});
    showBill();
    server.clearRequests();
    const QString before = cell(1, "费用类型");

    click(1, "费用类型");
    ASSERT_TRUE(view->m_comboFeeType->isVisible());
    const int opened = view->m_comboFeeType->currentIndex();
    const int other = view->m_comboFeeType->findText(QStringLiteral("交通费"));
    ASSERT_GE(other, 0);
    ASSERT_NE(other, opened);
    view->m_comboFeeType->setCurrentIndex(other);
    QTest::keyClick(view->m_comboFeeType, Qt::Key_Escape);
    EXPECT_FALSE(view->m_comboFeeType->isVisible());
    EXPECT_EQ(view->m_comboFeeType->currentIndex(), opened);
    list().setFocus();
    click(0, "事由");
    list().setFocus();
    EXPECT_EQ(requests(kUpdate), 0u);
    EXPECT_EQ(cell(1, "费用类型"), before);

    // Opened again, it starts on the cell's fee type and a choice left by focus is still saved.
    click(1, "费用类型");
    EXPECT_EQ(view->m_comboFeeType->currentIndex(), opened);
    view->m_comboFeeType->setCurrentIndex(other);
    list().setFocus();
    EXPECT_EQ(requests(kUpdate), 1u);
    EXPECT_EQ(sent(kUpdate, "costtype"), "交通费");
}

// An invoice typed in by 手动 has no fee type of its own: the correction dialog shows the one the
// list shows (办公费 by the settings set's rule, 其他费 where no rule takes it), offers it in its
// drop-down and saves it.
TEST_F(ExpenseListCommands, TheCorrectionDialogShowsOffersAndSavesTheFeeTypeTheListShows)
{
    offerPlainInvoiceType();
    InvTypeInfo quota;
    quota.InvoiceTypeIndex = invoicekind::kQuota;
    quota.InvoiceTypeName = QStringLiteral("定额发票");
    quota.vecField = theConfig.m_vecInvType.front().vecField;
    theConfig.m_vecInvType.push_back(quota);
    FeeTypeInfo office;
    office.name = QStringLiteral("办公费");
    office.rules = {FeeRuleInfo{QStringLiteral("发票类型"), QStringLiteral("invoiceType"), {QStringLiteral("4")}}};
    theConfig.m_vecFeeType = {office};
    server.setAnswer("/agent/bill/invoice/otherInvoiceReimb", ScriptedAnswer::Json(kDone));
    const std::string fields =
        R"(,"val":{"invoiceCode":"044001900111","invoiceNumber":"12345678","billingDate":"2024-03-15","checkCode":"1234"})";
    std::string answer =
        ReimAnswer({Listed(1, 2, 4, "", 1, "/img/a.jpg", fields), Listed(2, 2, 23, "", 1, "/img/a.jpg", fields)});
    const std::string chosen = R"("costType":"办公费")";
    for (int i = 0; i < 2; ++i) answer.replace(answer.find(chosen), chosen.size(), R"("costType":"")");
    server.setAnswer(kReim, ScriptedAnswer::Json(answer));
    showBill();
    ASSERT_EQ(cell(0, "费用类型"), QStringLiteral("办公费"));
    ASSERT_EQ(cell(1, "费用类型"), QStringLiteral("其他费"));

    for (const int row : {0, 1}) {
        QString shown;
        QStringList offered;
        bool visible = false;
        bool saved = false;
        modaldriver::WhenShown<CDlgBillInputModify>([&](CDlgBillInputModify* dialog) {
            const QComboBox* fee = dialog->Editor()->FeeCombo();
            visible = fee->isVisible();
            shown = fee->currentText();
            for (int i = 0; i < fee->count(); ++i) offered << fee->itemText(i);
            dialog->OnBnClickedSaveAndVerify();
            saved = dialog->result() == QDialog::Accepted;
            if (!saved) dialog->reject();
        });
        server.clearRequests();
        view->OpenInvoiceDialog(row);
        EXPECT_TRUE(visible) << row;
        EXPECT_EQ(shown, cell(row, "费用类型")) << row;
        EXPECT_TRUE(offered.contains(cell(row, "费用类型"))) << offered.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(saved) << boxes.texts().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(sent(kUpdate, "reimbId"), std::to_string(row + 1));
        EXPECT_EQ(sent(kUpdate, "costtype"), cell(row, "费用类型").toStdString()) << row;
    }
}

// ---- double click ----

TEST_F(ExpenseListCommands, ADoubleClickOpensTheCorrectionOrTheDetailDialogAndRereadsAfterwards)
{
    answerReim({Listed(1, 2), Listed(2, 2)});
    showBill(1);

    CDlgBillInputModify* correction = nullptr;
    InvoiceInfo given;
    size_t listed = 0;
    int mode = 0, billId = 0, reimbType = 0;
    modaldriver::WhenShown<CDlgBillInputModify>([&](CDlgBillInputModify* dialog) {
        correction = dialog;
        given = dialog->m_invoice;
        mode = dialog->m_nMode;
        billId = dialog->m_nBillId;
        reimbType = dialog->m_nReimbType;
        listed = dialog->m_vecListInvoices.size();
        dialog->reject();
    });
    size_t reads = requests(kReim);
    view->OpenInvoiceDialog(1);
    ASSERT_NE(correction, nullptr);
    EXPECT_EQ(given.invId, 2);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(billId, 7);
    EXPECT_EQ(reimbType, 2);
    EXPECT_EQ(listed, 2u);
    EXPECT_EQ(requests(kReim), reads + 1);
    EXPECT_EQ(list().GetSelectedItem(), 1);

    // A submitted bill: the detail dialog; OK leaves the list, anything else reads again.
    showBill(2);
    int detailMode = 0;
    modaldriver::WhenShown<CCDlgBillManageModify>([&](CCDlgBillManageModify* dialog) {
        detailMode = dialog->m_nMode;
        dialog->accept();
    });
    reads = requests(kReim);
    view->OpenInvoiceDialog(1);
    EXPECT_EQ(detailMode, 2);
    EXPECT_EQ(requests(kReim), reads);
    modaldriver::WhenShown<CCDlgBillManageModify>([](CCDlgBillManageModify* dialog) { dialog->reject(); });
    view->OpenInvoiceDialog(1);
    EXPECT_EQ(requests(kReim), reads + 1);
    EXPECT_EQ(list().GetSelectedItem(), 1);

    // Beside the rows: nothing.
    const QPoint below(5, list().viewport()->height() - 3);
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, below);
    QTest::qWait(50);
    EXPECT_EQ(requests(kReim), reads + 1);
}


// Closing either invoice dialog gives the keyboard back to the list with its cursor on the invoice
// the dialog opened, also when the dialog changed the bill and its re-read lists the invoices in
// another order: the next arrow key goes on from that invoice.
TEST_F(ExpenseListCommands, AfterAnInvoiceDialogTheArrowKeysGoOnFromTheOpenedInvoice)
{
    const std::vector<ListedInvoice> listed = {Listed(1), Listed(2), Listed(3), Listed(4), Listed(5)};
    const std::vector<ListedInvoice> reordered = {Listed(6), Listed(1), Listed(2), Listed(4), Listed(3), Listed(5)};
    struct Case {
        const char* name;
        int billState;  // 1 opens 修改发票信息, 2 opens 发票详情
        bool changed;
    };
    for (const Case& c : {Case{"correction, closed", 1, false}, Case{"correction, changed", 1, true},
                          Case{"detail, closed", 2, false}, Case{"detail, changed", 2, true}}) {
        SCOPED_TRACE(c.name);
        answerReim(listed);
        showBill(c.billState);
        list().setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return list().model()->rowCount() == 5 && list().hasFocus(); }));
        int opened = 0;
        const auto close = [&](QDialog* dialog, int invId) {
            opened = invId;
            if (c.changed) answerReim(reordered);
            dialog->reject();
        };
        if (c.billState == 1)
            modaldriver::WhenShown<CDlgBillInputModify>([&](CDlgBillInputModify* d) { close(d, d->m_invoice.invId); });
        else
            modaldriver::WhenShown<CCDlgBillManageModify>([&](CCDlgBillManageModify* d) { close(d, d->m_invoice.invId); });
        QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, list().GetSubItemRect(2, 2).center());
        ASSERT_EQ(opened, 3);
        const int row = c.changed ? 4 : 2;
        ASSERT_EQ(view->Bill().invoices.at(size_t(row)).invId, 3);
        testsupport::ExpectKeyboardBackOnRow(list(), row, view->windowHandle());
    }
}

}  // namespace
