// A bill's invoice list: rows and their colours, showing a bill, check boxes, cell editors and
// the check-state filter.
#include "ExpenseListFixture.h"

#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/RecordingFaceCanvas.h"
#include "invoicemanage/CCDlgBillManageModify.h"
#include "foundation/AnswerFailureText.h"
#include "reimburse/PrintChoiceRecords.h"
#include "webservice/TransferLimits.h"
#include "uikit/CGdipButton.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/Restrict_Edit.h"
#include "uikit/SlowReadSign.h"
#include "uikit/WidgetPixels.h"
#include "support/PointerShown.h"

#include <QApplication>

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

using namespace reimbtest;

namespace {

const QColor kRed(255, 0, 0);
const QColor kSuspect(237, 175, 31);
const QColor kBlack(0, 0, 0);

TEST_F(ExpenseListTest, RowsShowTheirKeysAndAttachmentRecordsOnlyTheirOwnTexts)
{
    answerReim({Listed(1, 2, 1, "9", 1, "/img/a.jpg", R"(,"rejectInfo":"缺章")"),
                Listed(9, 2, 101, "", 1, "/img/a.jpg", R"(,"rejectInfo":"附件")"),
                Listed(2, 1)});
    showBill();
    ASSERT_EQ(list().GetItemCount(), 3);
    // The shown columns follow the two fixed ones in dictionary order; the hidden one is left out.
    EXPECT_EQ(list().GetColumnCount(), 2 + 10);
    EXPECT_EQ(column(QStringLiteral("序号")), 2);
    EXPECT_EQ(column(QStringLiteral("隐藏")), -1);

    EXPECT_EQ(cell(0, "序号"), QStringLiteral("1"));
    EXPECT_EQ(cell(0, "事由"), QStringLiteral("事由1"));
    EXPECT_EQ(cell(0, "实报金额"), QStringLiteral("1.00"));
    EXPECT_EQ(cell(0, "金额"), QStringLiteral("9.00"));
    EXPECT_EQ(cell(0, "审核状态"), QStringLiteral("审核成功"));
    EXPECT_EQ(cell(0, "驳回原因"), QStringLiteral("缺章"));
    EXPECT_EQ(cell(0, "销方名称"), QString());
    const auto* model = static_cast<const ReportListModel*>(list().model());
    EXPECT_TRUE(model->Pictures(0, 1).has_value());  // the invoice with an attachment: the clip
    EXPECT_EQ(model->TextColour(0, 1), QColor(255, 100, 0));

    // The attachment record right after its invoice: its type, rejection, cause and state only.
    EXPECT_FALSE(model->Pictures(1, 1).has_value());
    for (const char* empty : {"序号", "审核状态", "费用类型", "金额", "实报金额", "销方名称"})
        EXPECT_EQ(cell(1, empty), QString()) << empty;
    EXPECT_EQ(cell(1, "驳回原因"), QStringLiteral("附件"));
    EXPECT_EQ(cell(1, "事由"), QStringLiteral("事由9"));
    EXPECT_EQ(cell(1, "报销状态"), QStringLiteral("未提交"));
    EXPECT_FALSE(cell(1, "发票类型").isEmpty());

    // A dictionary key shows the invoice's field of that name; an invoice without one leaves the
    // cell of a rewritten row as it was, unless the row now shows another invoice; an attachment
    // record's is emptied.
    InvoiceInfo invoice = view->Bill().invoices[0];
    InvFieldInfo seller;
    seller.CloudName = QStringLiteral("sellerName");
    seller.strValue = QStringLiteral("甲公司");
    invoice.val.push_back(seller);
    view->FillInvoiceRow(invoice, false, 0);
    EXPECT_EQ(cell(0, "销方名称"), QStringLiteral("甲公司"));
    invoice.val.clear();
    view->FillInvoiceRow(invoice, false, 0);
    EXPECT_EQ(cell(0, "销方名称"), QStringLiteral("甲公司"));
    InvoiceInfo another = view->Bill().invoices[2];
    ASSERT_NE(another.invId, invoice.invId);
    view->FillInvoiceRow(another, false, 0);
    EXPECT_EQ(cell(0, "销方名称"), QString());
    view->FillInvoiceRow(invoice, false, 0);
    invoice.invoiceTypeCode = invoicekind::kAttachment;
    view->FillInvoiceRow(invoice, false, 0);
    EXPECT_EQ(cell(0, "销方名称"), QString());
}

// A quota invoice has no date on its face: the list shows the record's date of issue, as the
// detail table and the management page do; a railway ticket's in the same form.
TEST_F(ExpenseListTest, EveryKindShowsItsDateOfIssueAsTheOtherListsDo)
{
    theConfig.m_vecTitleField.push_back(Column("billingDate", "开票日期", 12));
    view->SetupColumns();
    answerReim({Listed(1, 2, 23, "", 1, "/img/a.jpg", R"(,"invoiceNumber":"038563244270","billingDate":"2026-10-16")"),
                Listed(2, 2, 20, "", 1, "/img/a.jpg", R"(,"billingDate":"2026年10月19日")")});
    showBill();
    ASSERT_EQ(list().GetItemCount(), 2);
    ASSERT_GE(column(QStringLiteral("开票日期")), 0);
    EXPECT_EQ(cell(0, "开票日期"), QStringLiteral("2026-10-16"));
    EXPECT_EQ(cell(1, "开票日期"), QStringLiteral("2026-10-19"));
}

// An air itinerary has no fields named 发票代码 and 发票号码: its face prints 印刷序号 where other
// faces print the code and 电子客票号码 beside the flights. The list shows those two in its code
// and number columns, as the face and 发票详情 show them.
TEST_F(ExpenseListTest, AnAirItineraryListsTheNumbersItsFaceAndDetailShow)
{
    InvTypeInfo itinerary;
    itinerary.InvoiceTypeIndex = invoicekind::kAirItinerary;
    for (const auto& [key, name] : {std::pair{"name", "旅客姓名"}, std::pair{"eticketNumber", "电子客票号码"},
                                    std::pair{"printNumber", "印刷序号"}, std::pair{"amountTax", "合计"}}) {
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(key);
        field.FieldName = QString::fromUtf8(name);
        itinerary.vecField.push_back(field);
    }
    theConfig.m_vecInvType.push_back(itinerary);
    theConfig.m_vecTitleField.push_back(Column("invoiceCode", "发票代码", 12));
    theConfig.m_vecTitleField.push_back(Column("invoiceNumber", "发票号码", 13));
    view->SetupColumns();
    answerReim({Listed(1, 2, invoicekind::kAirItinerary, "", 1, "/img/a.jpg",
                       R"(,"val":{"name":"林静","eticketNumber":"999-2345678901","printNumber":"5012345678","amountTax":"1290.00"})"),
                Listed(2, 2, invoicekind::kVatOrdinary, "", 1, "/img/a.jpg",
                       R"(,"val":{"invoiceCode":"032001900111","invoiceNumber":"12345678"})")});
    InvTypeInfo vat;
    vat.InvoiceTypeIndex = invoicekind::kVatOrdinary;
    for (const char* key : {"invoiceCode", "invoiceNumber"}) {
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(key);
        vat.vecField.push_back(field);
    }
    theConfig.m_vecInvType.push_back(vat);
    showBill();
    ASSERT_EQ(list().GetItemCount(), 2);
    EXPECT_EQ(cell(0, "发票代码"), QStringLiteral("5012345678"));
    EXPECT_EQ(cell(0, "发票号码"), QStringLiteral("999-2345678901"));
    EXPECT_EQ(cell(1, "发票代码"), QStringLiteral("032001900111"));
    EXPECT_EQ(cell(1, "发票号码"), QStringLiteral("12345678"));

    const InvoiceInfo& shown = view->Bill().invoices[0];
    InvoiceFaceRenderer face;
    face.SetInvoiceInfo(shown);
    RecordingFaceCanvas canvas;
    face.DrawInvoiceFace(canvas, FaceRect{0, 0, 2811, 1251}, true);
    for (const QString& number : {QStringLiteral("5012345678"), QStringLiteral("999-2345678901")})
        EXPECT_NE(canvas.findText(number), nullptr) << number.toStdString();
    const QString detail = CCDlgBillManageModify::DetailText(shown, theConfig.m_vecInvType);
    EXPECT_TRUE(detail.contains(QStringLiteral("印刷序号:5012345678")) &&
                detail.contains(QStringLiteral("电子客票号码:999-2345678901")))
        << detail.toStdString();
    // The list printed from 打印 writes them alike.
    EXPECT_EQ(printchoice::CellText(shown, QStringLiteral("invoiceCode"), 0), QStringLiteral("5012345678"));
    EXPECT_EQ(printchoice::CellText(shown, QStringLiteral("invoiceNumber"), 0), QStringLiteral("999-2345678901"));
}

// An invoice without a fee type of its own shows the one the bill's forms file it under: the
// first fee type whose rule matches it, else 其他费; one chosen for it stays as chosen. Its
// editor opens with no entry chosen, so that leaving it untouched saves nothing.
TEST_F(ExpenseListTest, TheFeeTypeColumnShowsWhereTheFormsFileAnInvoiceWithoutOne)
{
    FeeTypeInfo trips;
    trips.name = QStringLiteral("异地交通费");
    trips.rules = {FeeRuleInfo{QStringLiteral("发票类型"), QStringLiteral("invoiceType"), {QStringLiteral("20")}}};
    FeeTypeInfo office;
    office.name = QStringLiteral("办公费");
    theConfig.m_vecFeeType = {office, trips};
    std::string answer = ReimAnswer({Listed(1, 2, 20), Listed(2), Listed(3)});
    const std::string chosen = R"("costType":"办公费")";
    answer.replace(answer.find(chosen), chosen.size(), R"("costType":"")");
    answer.replace(answer.find(chosen), chosen.size(), R"("costType":"")");
    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(answer));
    showBill();
    ASSERT_EQ(list().GetItemCount(), 3);
    EXPECT_EQ(cell(0, "费用类型"), QStringLiteral("异地交通费"));
    EXPECT_EQ(cell(1, "费用类型"), QStringLiteral("其他费"));
    EXPECT_EQ(cell(2, "费用类型"), QStringLiteral("办公费"));

    view->m_comboFeeType->clear();
    view->m_comboFeeType->addItems({QStringLiteral("办公费"), QStringLiteral("异地交通费")});
    server.clearRequests();
    // The box opens on what the cell shows; left so, it saves nothing.
    click(0, "费用类型");
    ASSERT_TRUE(view->m_comboFeeType->isVisible());
    EXPECT_EQ(view->m_comboFeeType->currentIndex(), view->m_comboFeeType->findText(cell(0, "费用类型")));
    list().setFocus();
    EXPECT_EQ(server.requestsFor("/agent/bill/invoice/updateReimb").size(), 0u);
}

TEST_F(ExpenseListTest, AnInvoiceWithAttachmentsShowsItsClipAndTheClipColumnsHeaderNoDigits)
{
    // Row 0 is selected once the bill shows; row 1 holds the invoice with attachments.
    answerReim({Listed(1, 2), Listed(2, 2, 1, "9")});
    showBill();
    QApplication::processEvents();
    const QColor grey(0x8c, 0x8c, 0x8c);

    // The grey clip in the attachment column of the invoice with attachments, none in the other row.
    QImage shot = widgetpixels::Grab(*list().viewport());
    EXPECT_GT(widgetpixels::CountNear(shot, list().GetSubItemRect(1, 1), grey, 12), 30);
    EXPECT_EQ(widgetpixels::CountNear(shot, list().GetSubItemRect(0, 1), grey, 12), 0);
    EXPECT_EQ(widgetpixels::CountNear(shot, list().GetSubItemRect(0, 1), Qt::white, 8), 0);

    // The header shows the white clip, not the digits that only hold the column's width.
    CHeaderCtrlCl& header = *list().GetHeaderCtrl();
    const QImage top = widgetpixels::Grab(*header.viewport());
    const QRect section(header.sectionViewportPosition(1), 0, header.sectionSize(1), header.height());
    EXPECT_GT(widgetpixels::CountNear(top, section, Qt::white, 8), 20);
    EXPECT_EQ(widgetpixels::CountNear(top, section, Qt::black, 60), 0);
}

TEST_F(ExpenseListTest, RowColoursFollowCheckStateAndRejectedReimbursementByColumnOrder)
{
    struct Case {
        int examineState;
        int reimbursementState;
        bool stateColumnFirst;
        QColor row;
    };
    const Case cases[] = {
        {1, 1, true, kRed},      {5, 1, true, kSuspect}, {2, 1, true, kBlack},
        {2, 3, true, kRed},      // the later reimbursement-state column turns the row red
        {5, 3, false, kSuspect},  // a later check-state column recolours it
    };
    for (const Case& c : cases) {
        if (!c.stateColumnFirst) {
            theConfig.m_vecTitleField[2].OrderIndex = QStringLiteral("000000009000000");
            theConfig.m_vecTitleField[7].OrderIndex = QStringLiteral("000000003000000");
        }
        answerReim({Listed(1, c.examineState, 1, "", c.reimbursementState)});
        showBill();
        ASSERT_EQ(list().GetItemCount(), 1);
        EXPECT_EQ(colour(0, "事由"), c.row) << c.examineState << "/" << c.reimbursementState;
    }
}

TEST_F(ExpenseListTest, ABlankBillHidesEverythingAndStartsNoPolling)
{
    ReimbBillInfo blank;
    view->SetBill(blank);
    EXPECT_FALSE(list().isVisible());
    for (QWidget* control : {static_cast<QWidget*>(view->m_btnScanner), static_cast<QWidget*>(view->m_btnImage),
                             static_cast<QWidget*>(view->m_btnManual), static_cast<QWidget*>(view->m_btnDelete),
                             static_cast<QWidget*>(view->m_btnRecheck), static_cast<QWidget*>(view->m_comboStateFilter),
                             static_cast<QWidget*>(view->m_labelStateFilter)})
        EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();
    EXPECT_FALSE(view->IsReading());

    answerReim({});
    showBill();
    EXPECT_TRUE(list().isVisible());
    EXPECT_TRUE(view->m_btnScanner->isVisible());
    EXPECT_TRUE(view->m_comboStateFilter->isVisible());
    EXPECT_FALSE(view->m_btnBarcode->isVisible());
    EXPECT_TRUE(view->IsReading());
    EXPECT_EQ(view->ReadInterval(), 2000);
}

TEST_F(ExpenseListTest, CommandsOnlyForAnUnsubmittedBillAndRowZeroStartsThePreview)
{
    answerReim({Listed(1), Listed(2)});
    showBill(2);
    EXPECT_FALSE(view->m_btnImage->isEnabled());
    EXPECT_FALSE(view->m_btnRecheck->isEnabled());
    showBill(1);
    for (CGdipButton* button : {view->m_btnScanner, view->m_btnImage, view->m_btnManual, view->m_btnDelete, view->m_btnRecheck})
        EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(list().GetSelectedItem(), 0);
    EXPECT_EQ(view->m_invSelected.invId, 1);
}

TEST_F(ExpenseListTest, ShowingTheBillAgainKeepsTheTopRow)
{
    std::vector<ListedInvoice> many;
    for (int i = 1; i <= 80; ++i) many.push_back(Listed(i));
    answerReim(many);
    showBill();
    list().scrollTo(list().model()->index(40, 0), QAbstractItemView::PositionAtTop);
    const int top = list().GetTopIndex();
    ASSERT_GT(top, 0);
    showBill();
    EXPECT_EQ(list().GetTopIndex(), top);
}

TEST_F(ExpenseListTest, ClicksFlipOneRowOnceAndTheHeaderBoxFollowsTheRows)
{
    answerReim({Listed(1), Listed(2)});
    showBill(2);
    EXPECT_FALSE(list().GetHeaderCheck());

    // The header box of the check column checks every row, a second click clears them.
    emit list().columnClicked(0);
    EXPECT_TRUE(list().GetCheck(0) && list().GetCheck(1));
    EXPECT_TRUE(list().GetHeaderCheck());

    // A click in the check column beside the box flips that row once; the header box follows.
    const QRect first = list().GetSubItemRect(0, 0);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(first.right() - 1, first.center().y()));
    EXPECT_FALSE(list().GetCheck(0));
    EXPECT_FALSE(list().GetHeaderCheck());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(first.right() - 1, first.center().y()));
    EXPECT_TRUE(list().GetCheck(0));
    EXPECT_TRUE(list().GetHeaderCheck());

    // An empty list never shows it checked.
    answerReim({});
    showBill(2);
    view->SyncHeaderCheck();
    EXPECT_FALSE(list().GetHeaderCheck());
}

TEST_F(ExpenseListTest, EditorsOpenOnlyOnTheirColumnsOfAnUnsubmittedBill)
{
    theConfig.m_vecFeeType.clear();
    answerReim({Listed(1, 2, 1, "9"), Listed(9, 2, 101)});
    showBill(1);
    view->m_comboFeeType->addItems({QStringLiteral("交通费"), QStringLiteral("办公费")});

    click(0, "事由");
    EXPECT_TRUE(view->m_editCell->isVisible());
    EXPECT_FALSE(view->m_editCell->IsNumericOnly());
    EXPECT_EQ(view->m_editCell->text(), QStringLiteral("事由1"));
    EXPECT_EQ(view->m_nEditRow, 0);

    click(0, "实报金额");  // the first editor lost the focus and closed
    EXPECT_TRUE(view->m_editCell->isVisible());
    EXPECT_TRUE(view->m_editCell->IsNumericOnly());
    EXPECT_EQ(view->m_editCell->text(), QStringLiteral("1.00"));
    // Enter takes the value.
    QTest::keyClick(view->m_editCell, Qt::Key_Return);
    EXPECT_FALSE(view->m_editCell->isVisible());

    click(0, "费用类型");
    EXPECT_TRUE(view->m_comboFeeType->isVisible());
    EXPECT_EQ(view->m_comboFeeType->currentText(), QStringLiteral("办公费"));
    view->m_listInvoice->setFocus();
    EXPECT_FALSE(view->m_comboFeeType->isVisible());

    // The attachment record: no amount or fee type editor, but its cause can be edited.
    click(1, "实报金额");
    EXPECT_FALSE(view->m_editCell->isVisible());
    click(1, "费用类型");
    EXPECT_FALSE(view->m_comboFeeType->isVisible());
    click(1, "序号");
    EXPECT_FALSE(view->m_editCell->isVisible());
    click(1, "事由");
    EXPECT_TRUE(view->m_editCell->isVisible());
    view->m_listInvoice->setFocus();

    // A submitted bill opens none.
    showBill(2);
    for (const char* title : {"事由", "实报金额", "费用类型"}) {
        click(0, title);
        EXPECT_FALSE(view->m_editCell->isVisible()) << title;
        EXPECT_FALSE(view->m_comboFeeType->isVisible()) << title;
    }
}

TEST_F(ExpenseListTest, FilterKeepsInvoicesInCheckAndAFailedReadKeepsTheRows)
{
    answerReim({Listed(1, 2), Listed(2, 5), Listed(3, 4),
                Listed(4, 1)});
    showBill();
    ASSERT_EQ(list().GetItemCount(), 4);

    view->m_comboStateFilter->setCurrentIndex(4);  // 疑似错票
    view->OnStateFilterChange();
    ASSERT_EQ(list().GetItemCount(), 2);
    EXPECT_EQ(cell(0, "事由"), QStringLiteral("事由2"));
    EXPECT_EQ(cell(1, "事由"), QStringLiteral("事由3"));
    EXPECT_EQ(view->StateFilter(), 4);
    EXPECT_EQ(view->m_vecAllInvoices.size(), 4u);
    EXPECT_EQ(form->Bill().invoices.size(), 4u);

    // A refused read: rows, filter and vectors stay; the reason in red.
    QSignalSpy status(view.get(), &CViewExpenseList::statusTextShown);
    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":-2,"msg":"服务繁忙"})"));
    view->m_comboStateFilter->setCurrentIndex(0);
    view->OnStateFilterChange();
    EXPECT_EQ(list().GetItemCount(), 2);
    EXPECT_EQ(view->StateFilter(), 4);
    EXPECT_EQ(view->m_comboStateFilter->currentIndex(), 4);
    EXPECT_EQ(view->Bill().invoices.size(), 2u);
    EXPECT_EQ(view->m_vecAllInvoices.size(), 4u);
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("发票列表未能读取：服务繁忙 仍显示此前读取的内容。"));
    EXPECT_EQ(status.at(0).at(1).value<QColor>(), kRed);
    EXPECT_FALSE(view->IsReading());

    // An answer that does not come in time: the busy sign while it is waited for, then the rows
    // stay and the words say no answer came in time.
    using namespace std::chrono_literals;
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    webservice::TransferLimits shortPosts = limits;
    shortPosts.postTotal = 1500ms;
    webservice::SetTransferLimits(shortPosts);
    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::PassThrough().after(10s));
    bool busySeen = false;
    QObject::connect(&view->ReadSign(), &SlowReadSign::changed, view.get(),
                     [&](bool shown) { busySeen |= shown && testsupport::PointerShownOver(*view) == Qt::BusyCursor; });
    view->m_comboStateFilter->setCurrentIndex(0);
    view->OnStateFilterChange();
    webservice::SetTransferLimits(limits);
    EXPECT_TRUE(busySeen);
    EXPECT_FALSE(view->ReadSign().IsShown());
    EXPECT_EQ(list().GetItemCount(), 2);
    EXPECT_EQ(view->m_comboStateFilter->currentIndex(), 4);
    ASSERT_EQ(status.size(), 2);
    EXPECT_EQ(status.at(1).at(0).toString(), QStringLiteral("发票列表未能读取：%1 仍显示此前读取的内容。")
                                                 .arg(AnswerFailureText(kNoTimelyAnswerCode, QString())));

    // A re-layout keeps the combo on the filter in force.
    view->resize(900, 700);
    view->LayoutControls();
    EXPECT_EQ(view->m_comboStateFilter->currentIndex(), 4);
}

}  // namespace
