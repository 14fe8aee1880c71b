// The manual-entry dialog against the demo stand-in: rows by the field dictionary, the checks,
// the hand-over of verified kinds and the JSON text of the kinds sent at once.

#include "CaptureFixture.h"
#include "support/Waits.h"
#include "invoicecapture/CDlgBillInputManualInput.h"
#include "platform/Clock.h"
#include "support/ButtonCaptionLook.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CGdipButton.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

using capturetest::CaptureFixture;
using standin::ScriptedAnswer;

namespace {

// Makes one row of the field dictionary. By default a field is optional and shown, so Field("x",
// "y") gets a row in the dialog, while a fourth argument of 0 hides it, as with salesName below.
InvFieldInfo Field(const char* key, const char* name, int required = 0, int shown = 1)
{
    InvFieldInfo field;
    field.CloudName = QString::fromUtf8(key);
    field.FieldName = QString::fromUtf8(name);
    field.nImperSort = required;
    field.bEditShow = shown;
    return field;
}

// The order of the fields matters: the dialog builds its rows in it and the JSON text repeats it,
// so the tests address inputs by their position here.
InvTypeInfo Type(int code, const char* name, std::vector<InvFieldInfo> fields)
{
    InvTypeInfo type;
    type.InvoiceTypeIndex = code;
    type.InvoiceTypeName = QString::fromUtf8(name);
    type.vecField = std::move(fields);
    return type;
}

// Runs the dialog over a small type list put in place of the global configuration. The dialog sees
// these types by position (0 to 4) while the requests carry their codes (4, 15, 21, 30, 31); a
// test that pushes another type gets position 5, then 6.
class ManualInput : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        // The list is copied before it is overwritten, since the configuration is a global that
        // outlives the test.
        savedTypes = theConfig.m_vecInvType;
        theConfig.m_vecInvType = {
            Type(4, "增值税普通发票",
                 {Field("invoiceType", "发票类型"), Field("invoiceCode", "发票代码"), Field("invoiceNumber", "发票号码"),
                  Field("billingDate", "开票时间"), Field("totalAmount", "金额"), Field("checkCode", "校验码"),
                  Field("salesName", "销方名称", 0, 0)}),
            Type(15, "二手车销售统一发票",
                 {Field("invoiceCode", "发票代码"), Field("invoiceNumber", "发票号码"), Field("billingDate", "开票日期"),
                  Field("totalAmount", "车价"), Field("amountTax", "价税合计")}),
            Type(21, "区块链发票",
                 {Field("invoiceType", "发票类型", 1), Field("invoiceCode", "发票代码", 1),
                  Field("invoiceNumber", "发票号码", 1), Field("billingDate", "开票日期"),
                  Field("salesTaxNo", "销方税号", 1), Field("amountTax", "票面金额"), Field("checkCode", "校验码", 1),
                  Field("invoiceLists", "商品明细"), Field("remark", "备注")}),
            Type(30, "出租车票",
                 {Field("ticketNo", "票号", 1), Field("billingDate", "开票日期"), Field("hidden", "隐藏", 0, 0),
                  Field("amountTax", "票面金额", 1), Field("remark", "备注")}),
            Type(31, "过路费发票", {Field("place", "地点", 1)}),
        };
    }
    void TearDown() override
    {
        // Puts back the whole list, which also drops the types a test pushed onto it, so positions
        // start from the same five in the next test.
        theConfig.m_vecInvType = savedTypes;
        CaptureFixture::TearDown();
    }

    // Opens the dialog on a type by its position, not its code. useHost comes first because the
    // owner is taken from the controller right after it. Types pushed by a test must be in the
    // configuration before this call, as the type list is filled while the dialog is built.
    std::unique_ptr<CDlgBillInputManualInput> open(CaptureFamily family, int typeIndex)
    {
        useHost(family);
        auto dialog = std::make_unique<CDlgBillInputManualInput>();
        dialog->m_pOwner = controller.get();
        dialog->m_nMode = static_cast<int>(family);
        dialog->typeCombo()->setCurrentIndex(typeIndex);
        return dialog;
    }

    // The index counts date pickers too. For a picker the cast gives null, and an index past the
    // last row throws from at().
    static QLineEdit* edit(const CDlgBillInputManualInput& dialog, size_t index)
    {
        return qobject_cast<QLineEdit*>(dialog.inputs().at(index));
    }
    // Types the texts into the edits in order; null entries skip an input (a date picker).
    static void type(const CDlgBillInputManualInput& dialog, std::vector<const char*> texts)
    {
        // A list shorter than the inputs leaves the rest as they were, while "" empties an edit. A
        // text given at a picker's position would dereference null, so such a position needs
        // nullptr. setText also skips the key-by-key entry: "9.995" can be put into a money field
        // this way, though typing stops at two decimals.
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i])
                edit(dialog, i)->setText(QString::fromUtf8(texts[i]));
        }
    }
    // Reads back the edits and leaves pickers out, so the result can be shorter than inputs(): the
    // blockchain type has 8 inputs and 7 texts, the taxi type 4 and 3.
    static QStringList texts(const CDlgBillInputManualInput& dialog)
    {
        QStringList result;
        for (QWidget* input : dialog.inputs()) {
            if (auto* line = qobject_cast<QLineEdit*>(input))
                result << line->text();
        }
        return result;
    }

    // Pins the day to 2026-12-12, which is the billing date expected from a picker nobody touched.
    // As a member it exists before SetUp runs and so before a dialog reads the date.
    const platform::TestClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    std::vector<InvTypeInfo> savedTypes;
};

// Builds the dialog directly, without an owner or a mode, because nothing is confirmed here. The
// first type has seven fields; invoiceType and the hidden salesName drop out, which leaves five
// rows.
TEST_F(ManualInput, OpensOnTheFirstTypeWithItsRowsAndTheButtonsOffUntilAnEditHoldsText)
{
    useHost(CaptureFamily::BillInvoiceList);
    CDlgBillInputManualInput dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("手动录入"));
    EXPECT_EQ(dialog.typeCombo()->count(), 5);
    EXPECT_EQ(dialog.typeCombo()->currentText(), QStringLiteral("增值税普通发票"));
    // Hidden fields and the type itself get no row.
    ASSERT_EQ(dialog.inputs().size(), 5u);
    QStringList labels;
    for (const QLabel* label : dialog.labels())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{"发票代码:", "发票号码:", "开票时间:", "金额:", "校验码:"}));
    // No field of this type is marked required in the dictionary, so these stars do not come from
    // nImperSort. The amount is the one row without a star.
    EXPECT_EQ(dialog.stars().size(), 4u);  // code, number, date and check code for this type
    EXPECT_EQ(dialog.stars().front()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    EXPECT_FALSE(dialog.clearButton()->isEnabled());

    // Text in a single edit, here the optional amount, is enough to turn both buttons on. Required
    // fields are not judged until confirm is clicked.
    edit(dialog, 3)->setText(QStringLiteral("1"));
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    EXPECT_TRUE(dialog.clearButton()->isEnabled());
    dialog.OnBnClickedClear();
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());

    // A billing date named as a date gets a picker; the type's own stars follow the table.
    dialog.typeCombo()->setCurrentIndex(1);
    ASSERT_EQ(dialog.inputs().size(), 5u);
    // The choice goes by the field's name, not its key: billingDate named 开票日期 becomes a picker,
    // but the same key named 开票时间 (type 4) or 乘车日期 stays a text edit.
    EXPECT_NE(qobject_cast<CDateTimeCtrlEX*>(dialog.inputs()[2]), nullptr);
    EXPECT_EQ(dialog.stars().size(), 4u);
    // A type whose shown fields are all hidden leaves only the buttons, right below the type list.
    theConfig.m_vecInvType.push_back(Type(40, "空类型", {Field("x", "不显示", 1, 0)}));
    // The combo was filled when the dialog was built, so the new type has to be added to it by
    // hand. Both lists had five entries, so index 5 means the same type in each.
    dialog.typeCombo()->addItem(QStringLiteral("空类型"));
    dialog.typeCombo()->setCurrentIndex(5);
    EXPECT_TRUE(dialog.inputs().empty());
    // Maps to the dialog's own coordinates, so that controls with different parents can be
    // compared.
    const auto top = [&](const QWidget* control) { return control->mapTo(&dialog, QPoint(0, 0)).y(); };
    EXPECT_GT(top(dialog.confirmButton()), top(dialog.typeCombo()) + dialog.typeCombo()->height() - 1);
}

// The buttons stood tight under the last field: they keep a line's height clear of it.
TEST_F(ManualInput, TheButtonsStandALineClearOfTheLastField)
{
    useHost(CaptureFamily::BillInvoiceList);
    CDlgBillInputManualInput dialog;
    ASSERT_FALSE(dialog.inputs().empty());
    const auto top = [&](const QWidget* control) { return control->mapTo(&dialog, QPoint(0, 0)).y(); };
    const QWidget* last = dialog.inputs().back();
    const int line = dialog.labels().back()->height();
    // The dialog is not shown, so the positions must already be right once the rows are built. The
    // gap runs from the last field's bottom to the button's top: with a field at y 200, 24 high,
    // and a label 20 high, a button may start at 244 or lower.
    for (const QWidget* button : {static_cast<QWidget*>(dialog.clearButton()), static_cast<QWidget*>(dialog.confirmButton())})
        EXPECT_GE(top(button) - (top(last) + last->height()), line) << "a gap below the last field of a line " << line << " high";
}

// Walks the checks in their order: code, number, date, check code. A refused entry must stay in
// the edits and start neither a worker nor a request.
TEST_F(ManualInput, ChecksStopAtTheFirstFailureAndKeepTheInputs)
{
    const auto dialog = open(CaptureFamily::BillInvoiceList, 0);
    struct Case {
        std::vector<const char*> texts;  // code, number, date, amount, check code
        const char* message;
    };
    // Apart from the first, these cases leave later fields blank or wrong where they can, to show
    // that the earliest failure is the one reported. The codes have 11 digits (refused), then 12
    // and 10 (both taken); the check codes have 5 and 21 digits, one outside either end of 6 to
    // 20.
    const Case cases[] = {
        {{"", "12345678", "2024-03-15", "10", "123456"}, "发票代码不能为空！"},
        {{"04400190011", "", "", "", ""}, "发票代码为10或12位数字组成！"},
        {{"044001900111", "", "", "", ""}, "发票号码不能为空！"},
        {{"4400190011", "1234567", "", "", ""}, "发票号码为8位数字组成！"},
        {{"044001900111", "12345678", "", "", ""}, "开票日期不能为空！"},
        {{"044001900111", "12345678", "2024/03/15", "", ""}, "开票日期为'年-月-日'结构！"},
        {{"044001900111", "12345678", "2024-03-15", "10", "12345"}, "校验码为6-20位数字！"},
        {{"044001900111", "12345678", "2024-03-15", "10", "123456789012345678901"}, "校验码为6-20位数字！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case gives five texts, one per input, so nothing typed for the case before is left
        // over.
        type(*dialog, c.texts);
        const QStringList before = texts(*dialog);
        dialog->OnBnClickedConfirm();
        // The messages pile up over the cases, so the newest is read with back(), which needs the
        // list not to be empty.
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_EQ(messages.texts().back(), QString::fromUtf8(c.message));
        EXPECT_EQ(messages.requests().back().flags & platform::MsgIconMask, unsigned(platform::MsgIconError));
        EXPECT_EQ(texts(*dialog), before);
    }
    EXPECT_EQ(controller->m_nRunningWorkers, 0);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ManualInput, VerifiedKindsGoToTheUploadWorkerAsManualEntries)
{
    const auto dialog = open(CaptureFamily::BillInvoiceList, 0);
    // The amount may stay blank for this type, and a check code of 20 digits is the longest one
    // taken.
    type(*dialog, {"044001900111", "12345678", "2024-03-15", "", "12345678901234567890"});
    dialog->OnBnClickedConfirm();
    EXPECT_TRUE(messages.texts().isEmpty());
    // These checks come before the wait on purpose: the edits are emptied and the poll timer is
    // set at the hand-over, without waiting for the service's answer.
    EXPECT_EQ(controller->m_nRunningWorkers, 1);
    EXPECT_EQ(texts(*dialog), QStringList(5, QString()));
    EXPECT_EQ(dialog->typeCombo()->currentIndex(), 0);
    EXPECT_EQ(host->timers.front(), std::make_pair(CaptureHost::kPollTimer, 2000));
    // The worker sends in the background, so the requests can be read only after it has finished.
    ASSERT_TRUE(waitForWorkers());
    const std::string path = "/agent/bill/invoice/verInvoiceReimb";
    ASSERT_EQ(server.requestsFor(path).size(), 1u);
    const auto request = server.requestsFor(path).front();
    // Both values are "4" here by coincidence; the used-car request below, with type 15 and
    // collection type 4, tells the two apart.
    EXPECT_EQ(request.text("collectionType").value_or(""), "4");
    EXPECT_EQ(request.text("invoiceType").value_or(""), "4");
    EXPECT_EQ(request.text("billingDate").value_or(""), "2024-03-15");
    EXPECT_EQ(request.text("checkCode").value_or(""), "12345678901234567890");
    EXPECT_EQ(request.text("bid").value_or(""), std::to_string(*host->bill));

    // The used-car invoice's starred amount is checked and sent as the amount.
    const auto usedCar = open(CaptureFamily::PurchasePage, 1);
    // The null entry skips the date picker. The price 车价 is filled in but 价税合计 is not, and that
    // blank alone is refused.
    type(*usedCar, {"044001900222", "87654321", nullptr, "100.00", ""});
    usedCar->OnBnClickedConfirm();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("金额不能为空！")});
    edit(*usedCar, 4)->setText(QStringLiteral("113.00"));
    usedCar->OnBnClickedConfirm();
    EXPECT_EQ(host->refreshes, (std::vector<ListRefreshSteps>{ListRefreshStep::ClearFilterTexts |
                                                              ListRefreshStep::ReloadFirstPage |
                                                              ListRefreshStep::SelectFirstFilters}));
    EXPECT_EQ(host->timers.front(), std::make_pair(CaptureHost::kPollTimer, 3000));
    ASSERT_TRUE(waitForWorkers());
    const auto purchase = server.requestsFor("/invoicepur/verInvoicePur");
    ASSERT_EQ(purchase.size(), 1u);
    // The amount sent is 价税合计, 113.00, and not the 100.00 typed as the price, although the latter
    // field has the key totalAmount.
    EXPECT_EQ(purchase.front().text("totalAmount").value_or(""), "113.00");
    EXPECT_EQ(purchase.front().text("billingDate").value_or(""), "2026-12-12");
    EXPECT_EQ(purchase.front().text("invoiceType").value_or(""), "15");
    EXPECT_EQ(purchase.front().text("collectionType").value_or(""), "4");
}

// This kind is posted within the confirm click itself, so the requests are read without waiting
// for a worker. The dictionary's nine fields give eight inputs, as invoiceType has no row.
TEST_F(ManualInput, ABlockchainInvoiceGoesAtOnceWithItsFieldsAsJson)
{
    const auto dialog = open(CaptureFamily::PurchasePage, 2);
    ASSERT_EQ(dialog->inputs().size(), 8u);
    //          code            number      date     tax number            face      check   goods         remark
    type(*dialog, {"044001900111", "12345678", nullptr, "91330100MA2DEMO101", "100.00", "ab12", "随便写的", "说\"明\"\\"});
    dialog->OnBnClickedConfirm();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("校验码为5位数字！")});
    EXPECT_EQ(server.requestCount(), 0u);

    // Letters are accepted in this check code; "ab12" failed on its length of four, and "ab12C"
    // passes with five.
    edit(*dialog, 5)->setText(QStringLiteral("ab12C"));
    dialog->OnBnClickedConfirm();
    EXPECT_EQ(messages.texts().size(), 1);
    const auto requests = server.requestsFor("/agent/bill/invoice/verBlockchainInvoicePur");
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    // Compared as exact text, so the dictionary's order counts. What was typed for the goods is
    // dropped in favour of one line of empty values, and the quotes and backslash in the remark
    // arrive escaped.
    EXPECT_EQ(request.text("val").value_or(""),
              R"({"invoiceType":"21","invoiceCode":"044001900111","invoiceNumber":"12345678",)"
              R"("billingDate":"2026-12-12","salesTaxNo":"91330100MA2DEMO101","amountTax":"100.00",)"
              R"("checkCode":"ab12C","invoiceLists":[{"commodityName":"","specificationModel":"","unit":"",)"
              R"("quantity":"","unitPrice":"","amount":"","taxRate":"","tax":""}],"remark":"说\"明\"\\"})");
    EXPECT_EQ(request.text("bid").value_or(""), "0");
    EXPECT_EQ(request.text("invId").value_or(""), "0");
    EXPECT_EQ(request.text("collectionType").value_or(""), "4");
    EXPECT_EQ(request.text("invoiceType").value_or(""), "21");
    EXPECT_EQ(request.text("salesTaxNo").value_or(""), "91330100MA2DEMO101");
    EXPECT_EQ(request.text("amountTax").value_or(""), "100.00");
    EXPECT_EQ(request.text("trueAmount").value_or(""), "100.00");
    EXPECT_EQ(request.text("checkCode").value_or(""), "ab12C");
    EXPECT_EQ(request.text("isver").value_or(""), "1");
    EXPECT_EQ(request.text("cause").value_or("<none>"), "");
    EXPECT_EQ(request.text("costtype").value_or("<none>"), "");
    // The poll interval is 2000 here even on the purchase page, where the other kinds tested set
    // 3000.
    EXPECT_EQ(host->timers, (std::vector<std::pair<int, int>>{{CaptureHost::kPollTimer, 2000}}));
    EXPECT_EQ(texts(*dialog), QStringList(7, QString()));
    EXPECT_EQ(dialog->typeCombo()->currentIndex(), 2);
    const auto invoices = added();
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_TRUE(invoices.front().purchase);
    EXPECT_EQ(invoices.front().invoiceType, 21);
}

// A blank required field stops the entry before it is sent; a refusal by the service comes after.
// Both leave the edits filled, and the second lets the user confirm again without retyping.
TEST_F(ManualInput, AnUnverifiedKindRefusedByTheServiceKeepsItsInputs)
{
    const auto dialog = open(CaptureFamily::BillInvoiceList, 3);
    ASSERT_EQ(dialog->inputs().size(), 4u);  // ticket, date, face amount, remark
    type(*dialog, {"A8", nullptr, "", "夜班"});
    dialog->OnBnClickedConfirm();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("带 * 为必填项, 请确保必填项填写完整! ")});

    const std::string path = "/agent/bill/invoice/otherInvoiceReimb";
    server.queueAnswer(path, ScriptedAnswer::Json(R"({"code":10001,"msg":"发票重复录入"})"));
    type(*dialog, {"A8", nullptr, "35.50", "夜班"});
    dialog->OnBnClickedConfirm();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("发票重复录入"));
    EXPECT_EQ(texts(*dialog), (QStringList{"A8", "35.50", "夜班"}));
    EXPECT_TRUE(host->timers.empty());

    dialog->OnBnClickedConfirm();
    EXPECT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(texts(*dialog), QStringList(3, QString()));
    EXPECT_EQ(dialog->typeCombo()->currentIndex(), 3);
    EXPECT_EQ(host->timers, (std::vector<std::pair<int, int>>{{CaptureHost::kPollTimer, 2000}}));
    const auto requests = server.requestsFor(path);
    // The refused attempt counts as a request too, so the accepted one is the last. Just one
    // invoice was added.
    ASSERT_EQ(requests.size(), 2u);
    const auto& request = requests.back();
    // invoiceType leads the text although this type's dictionary has no such field, and the hidden
    // field is left out.
    EXPECT_EQ(request.text("val").value_or(""),
              R"({"invoiceType":"30","ticketNo":"A8","billingDate":"2026-12-12","amountTax":"35.50","remark":"夜班"})");
    EXPECT_EQ(request.text("amountTax").value_or(""), "35.50");
    EXPECT_EQ(request.text("trueAmount").value_or(""), "35.50");
    EXPECT_EQ(request.text("billingDate").value_or(""), "2026-12-12");
    EXPECT_EQ(request.text("bid").value_or(""), std::to_string(*host->bill));
    EXPECT_EQ(request.text("collectionType").value_or(""), "4");
    const auto invoices = added();
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices.front().bid, *host->bill);

    // On the purchase page; a kind without a face amount sends "0".
    const auto toll = open(CaptureFamily::PurchasePage, 4);
    type(*toll, {"杭州"});
    toll->OnBnClickedConfirm();
    const auto purchase = server.requestsFor("/invoicepur/otherInvoicePur");
    ASSERT_EQ(purchase.size(), 1u);
    EXPECT_EQ(purchase.front().text("val").value_or(""), R"({"invoiceType":"31","place":"杭州"})");
    EXPECT_EQ(purchase.front().text("amountTax").value_or(""), "0");
    // This type has no date field, and the date is still sent, as an empty text.
    EXPECT_EQ(purchase.front().text("billingDate").value_or("<none>"), "");
    // open() has called useHost again, so the timers hold the purchase page's entry alone and not
    // the one set earlier.
    EXPECT_EQ(host->timers, (std::vector<std::pair<int, int>>{{CaptureHost::kPollTimer, 3000}}));
    EXPECT_EQ(host->refreshes.size(), 1u);
}

// Money typed by hand is held to whole cents where it is typed, half up on its digits, and a kind
// whose face total goes by its own name (面额, 票价) is reimbursed by that total, not by nothing; a
// money field that holds no number is refused with its name. The ticket is dated by its 乘车日期.
TEST_F(ManualInput, TypedMoneyIsHeldToCentsAndAFaceTotalByAnyNameIsReimbursed)
{
    // Both types are pushed before a dialog is opened, which puts them at positions 5 and 6 of its
    // type list.
    theConfig.m_vecInvType.push_back(
        Type(23, "通用定额发票", {Field("invoiceCode", "发票代码"), Field("invoiceNumber", "发票号码"),
                                  Field("amountTax", "面额", 1)}));
    theConfig.m_vecInvType.push_back(Type(20, "火车票", {Field("billingDate", "乘车日期"), Field("from", "出发站"),
                                                         Field("to", "到达站"), Field("amountTax", "票价", 1)}));
    const std::string path = "/agent/bill/invoice/otherInvoiceReimb";
    const auto quota = open(CaptureFamily::BillInvoiceList, 5);
    type(*quota, {"144031900111", "00012345", "9.995元"});
    quota->OnBnClickedConfirm();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("面额须为数字！")});
    EXPECT_TRUE(server.requestsFor(path).empty());
    EXPECT_EQ(texts(*quota), (QStringList{"144031900111", "00012345", "9.995元"}));

    // 9.995 becomes 10.00 when rounded on its decimal digits. As a binary double it lies slightly
    // below 9.995 and would round to 9.99, so the rounding must not go through one.
    edit(*quota, 2)->setText(QStringLiteral("9.995"));
    quota->OnBnClickedConfirm();
    const auto ticket = open(CaptureFamily::BillInvoiceList, 6);
    type(*ticket, {"2026-12-01", "深圳北", "广州南", "74.6"});
    ticket->OnBnClickedConfirm();
    EXPECT_EQ(messages.texts().size(), 1);
    const auto requests = server.requestsFor(path);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].text("val").value_or(""),
              R"({"invoiceType":"23","invoiceCode":"144031900111","invoiceNumber":"00012345","amountTax":"10.00"})");
    EXPECT_EQ(requests[0].text("amountTax").value_or(""), "10.00");
    EXPECT_EQ(requests[0].text("trueAmount").value_or(""), "10.00");
    // An amount that already fits in cents goes out as typed: 74.6 is not padded to 74.60.
    EXPECT_EQ(requests[1].text("val").value_or(""),
              R"({"invoiceType":"20","billingDate":"2026-12-01","from":"深圳北","to":"广州南","amountTax":"74.6"})");
    EXPECT_EQ(requests[1].text("amountTax").value_or(""), "74.6");
    EXPECT_EQ(requests[1].text("trueAmount").value_or(""), "74.6");
    EXPECT_EQ(requests[1].text("billingDate").value_or(""), "2026-12-01");

    // A verified kind's typed amount goes to the upload worker in cents too.
    const auto vat = open(CaptureFamily::BillInvoiceList, 0);
    // The same rule on the worker's path: 1.005 goes out as 1.01, where a double would give 1.00.
    type(*vat, {"044001900111", "12345678", "2024-03-15", "1.005", "12345678901234567890"});
    vat->OnBnClickedConfirm();
    ASSERT_TRUE(waitForWorkers());
    const auto verified = server.requestsFor("/agent/bill/invoice/verInvoiceReimb");
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(verified.front().text("totalAmount").value_or(""), "1.01");
    EXPECT_EQ(messages.texts().size(), 1);
}

}  // namespace

// "退 出" is drawn like the working buttons of its row (确 定, 清 空): a face as bright and as
// coloured, a caption as high and as clear, not the washed-out look of a disabled button.
TEST_F(ManualInput, ExitLooksLikeTheWorkingButtonsBesideIt)
{
    auto dialog = open(CaptureFamily::BillInvoiceList, 0);
    // One filled edit enables confirm and clear; without it the exit button would be measured
    // against two disabled ones.
    type(*dialog, {"044001900111"});
    dialog->show();
    // The captions are measured from what is drawn, so the window has to be on screen and its
    // pending events handled first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QCoreApplication::processEvents();
    auto* exit = dialog->findChild<CGdipButton*>(QStringLiteral("退 出"));
    ASSERT_TRUE(exit);
    const auto exitLook = testsupport::MeasureButtonCaption(*exit);
    for (CGdipButton* neighbour : {dialog->confirmButton(), dialog->clearButton()}) {
        ASSERT_TRUE(neighbour->isEnabled()) << neighbour->text().toStdString();
        EXPECT_TRUE(testsupport::LooksLikeItsWorkingNeighbour(exitLook, testsupport::MeasureButtonCaption(*neighbour)))
            << "退 出 beside " << neighbour->text().toStdString();
    }
}

// A figure finer than a cent is not taken as it is typed, and the refusal is said beside the
// field: "1.005" typed key by key stays "1.00" with the reason shown.
TEST_F(ManualInput, AThirdDecimalTypedIntoMoneyIsRefusedWithAWord)
{
    auto dialog = open(CaptureFamily::BillInvoiceList, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QLineEdit* amount = edit(*dialog, 3);
    ASSERT_TRUE(amount);
    amount->setFocus();
    // Real key events are needed here, because setText would put the whole figure in at once. Two
    // decimals bring up no tip; the 5 that follows is dropped and does.
    QTest::keyClicks(amount, QStringLiteral("1.00"));
    EXPECT_FALSE(QToolTip::isVisible());
    QTest::keyClicks(amount, QStringLiteral("5"));
    EXPECT_EQ(amount->text(), QStringLiteral("1.00"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("金额只能精确到分（最多两位小数）"));
    // The tip belongs to the whole application, so it is hidden again for tests that check its
    // visibility later.
    QToolTip::hideText();
}

// An invoice dated after its bill's date is asked about before it goes: No sends nothing and
// keeps what was typed, Yes sends it; one dated on the bill's day goes without a question.
TEST_F(ManualInput, AnInvoiceDatedAfterItsBillIsAskedAboutFirst)
{
    theConfig.m_vecInvType.push_back(Type(20, "火车票", {Field("billingDate", "乘车日期"), Field("from", "出发站"),
                                                         Field("to", "到达站"), Field("amountTax", "票价", 1)}));
    const std::string path = "/agent/bill/invoice/otherInvoiceReimb";
    const auto ticket = open(CaptureFamily::BillInvoiceList, 5);
    // Set after open(), whose call to useHost prepares the host this date is stored on.
    host->billDate = QStringLiteral("2026-12-10");
    type(*ticket, {"2026-12-11", "深圳北", "广州南", "74.6"});
    // The answer is queued before the click because the question is asked and answered inside
    // OnBnClickedConfirm.
    messages.queueAnswer(platform::AnswerNo);
    ticket->OnBnClickedConfirm();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("2026-12-11")));
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("晚于报销单的报销日期2026-12-10")));
    EXPECT_EQ(messages.requests()[0].flags & platform::MsgButtonMask, platform::MsgYesNo);
    EXPECT_TRUE(server.requestsFor(path).empty());
    EXPECT_EQ(texts(*ticket), (QStringList{"2026-12-11", "深圳北", "广州南", "74.6"}));

    // The edits still hold the ticket after No, so the same entry is confirmed again without
    // typing.
    messages.queueAnswer(platform::AnswerYes);
    ticket->OnBnClickedConfirm();
    EXPECT_EQ(messages.count(), 2);
    ASSERT_EQ(server.requestsFor(path).size(), 1u);

    // The accepted entry emptied the edits, so the ticket is typed anew. Dated 2026-12-10, the
    // same day as the bill, it is not later than the bill, and the question count stays at two.
    type(*ticket, {"2026-12-10", "深圳北", "广州南", "74.6"});
    ticket->OnBnClickedConfirm();
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(server.requestsFor(path).size(), 2u);
}

// The date's calendar is open when the user clicks 退 出: that one click closes the calendar and
// the dialog, also where the window system takes a click beside an open calendar for the
// calendar alone (the dialog stayed open until a second click).
TEST_F(ManualInput, OneClickOnExitClosesTheDialogWhileTheDatesCalendarIsOpen)
{
    // Rows enough below the date for its calendar to open clear of the buttons.
    std::vector<InvFieldInfo> fields{Field("billingDate", "开票日期")};
    for (const char* key : {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"})
        fields.push_back(Field(key, key));
    theConfig.m_vecInvType.push_back(Type(32, "多行票据", fields));
    auto dialog = open(CaptureFamily::BillInvoiceList, 5);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* picker = qobject_cast<CDateTimeCtrlEX*>(dialog->inputs().at(0));
    ASSERT_TRUE(picker);
    // The drop-down arrow at the picker's right end.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 4, picker->height() / 2));
    // The calendar widget sits inside a popup; window() gives that popup, whose visibility and
    // place on the screen are what matter below.
    QWidget* calendar = picker->calendarWidget()->window();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return calendar->isVisible(); }));

    auto* exit = dialog->findChild<CGdipButton*>(QStringLiteral("退 出"));
    ASSERT_TRUE(exit);
    // If the popup covered the button, the click would land on the calendar and show nothing about
    // the button, so the test stops here.
    ASSERT_FALSE(calendar->geometry().contains(exit->mapToGlobal(exit->rect().center())));
    // Through the dialog's window, as the window system brings a click, not to the button itself.
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, exit->mapTo(dialog.get(), exit->rect().center()));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_FALSE(dialog->isVisible()) << "the first 退 出 left the dialog open";
    // A QDialog's result is Rejected from the start, so this counts together with the hidden
    // dialog above: it closed, and not by being accepted.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}
