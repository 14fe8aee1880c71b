// The texts of the invoice review dialog: the detail text in both forms with its goods and flight
// rows, and the three-line warning.

#include "review/ReviewDialogTexts.h"
#include "support/InvoiceFields.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using testsupport::Field;

// Gives the detail text tests one invoice whose head values stay fixed, so that a case differs
// only in the fields passed in. kHead and the short form's expected text repeat these values
// letter for letter; a change here has to be made there too.
InvoiceInfo Invoice(std::vector<InvFieldInfo> fields)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeText = QStringLiteral("增值税专用发票");
    invoice.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2024-05-01");
    invoice.invoiceTexts[InvoiceText::amountTax] = QStringLiteral("113.00");
    invoice.trueAmount = QStringLiteral("100.00");
    invoice.cause = QStringLiteral("出差");
    invoice.val = std::move(fields);
    return invoice;
}

// Only two kinds are listed, so the invoiceType value "7" in the full form cases finds no name and
// leaves the text after its caption empty.
std::vector<InvTypeInfo> Dictionary()
{
    InvTypeInfo special;
    special.InvoiceTypeName = QStringLiteral("专票");
    special.InvoiceTypeIndex = invoicekind::kVatOrdinary;
    InvTypeInfo plain;
    plain.InvoiceTypeName = QStringLiteral("普票");
    plain.InvoiceTypeIndex = invoicekind::kVatElectronicOrdinary;
    return {special, plain};
}

// The full form's opening, which has the type line that the short form lacks. It ends with a blank
// line, so the expected text of a field can be appended directly.
const QString kHead = QStringLiteral(
    "发票类型: 增值税专用发票\r\n\r\n开票日期: 2024-05-01\r\n\r\n实报金额: 100.00\r\n\r\n票面金额: 113.00\r\n\r\n事由: 出差\r\n\r\n");

}  // namespace

TEST(ReviewDialogTexts, ShortFormEndsWithTheCause)
{
    InvoiceInfo invoice = Invoice({Field("sellerName", "销方", "甲")});
    EXPECT_EQ(ReviewDetailText(invoice, false, Dictionary()),
              QStringLiteral("开票日期: 2024-05-01\r\n\r\n实报金额: 100.00\r\n\r\n票面金额: 113.00\r\n\r\n事由: 出差"));
    // An empty cause keeps its caption and the space after it, so the text still ends in the same
    // place.
    invoice.cause.clear();
    EXPECT_TRUE(ReviewDetailText(invoice, false, Dictionary()).endsWith(QStringLiteral("\r\n\r\n事由: ")));
}

TEST(ReviewDialogTexts, FullFormListsTheFieldsWithTheirSpecialValues)
{
    struct Case {
        InvFieldInfo field;
        const char* shown;  // after the five head lines; "" when skipped
    };
    // The caption decides what is skipped as already in the head: "发票类型" drops an invoiceType
    // field, while "票种" with the same key is shown. In list values "&0_0&" parts the cells of a
    // row and "&&" parts rows. A closing "&&" leaves an empty last row that still gets its rule,
    // so "taxRate:6%&&tax:1&&" shows three rules, and an empty value shows one.
    const Case cases[] = {
        {Field("sellerName", "销方名称", "甲公司"), "销方名称: 甲公司\r\n\r\n"},
        {Field("anything", "开票日期", "x"), ""},
        {Field("invoiceType", "发票类型", "4"), ""},  // the head shows it already
        {Field("invoiceType", "票种", "4"), "票种: 专票\r\n\r\n"},
        {Field("invoiceType", "票种", "10张"), "票种: 普票\r\n\r\n"},  // read as the number it begins with
        {Field("invoiceType", "票种", "7"), "票种: \r\n\r\n"},
        {Field("companySeal", "印章", "1"), "印章: 是\r\n\r\n"},
        {Field("companySeal", "印章", "0"), "印章: 否\r\n\r\n"},
        {Field("state", "状态", "1"), "状态: 疑票\r\n\r\n"},
        {Field("state", "状态", ""), "状态: 正常\r\n\r\n"},
        {Field("invoiceLists", "明细", ""), "==== 明细列表 ====\r\n\r\n===============\r\n\r\n\r\n"},
        {Field("invoiceLists", "明细", "commodityName:笔&0_0&unitPrice:2&0_0&amount:4"),
         "==== 明细列表 ====\r\n货物名称:笔\r\n单价:2\r\n金额:4\r\n===============\r\n\r\n\r\n"},
        {Field("invoiceLists", "明细", "taxRate:6%&&tax:1&&"),
         "==== 明细列表 ====\r\n税率:6%\r\n===============\r\n税额:1\r\n===============\r\n\r\n===============\r\n\r\n\r\n"},
        {Field("flights", "航班", "from:杭州&0_0&to:北京&0_0&flightNumber:MU1&&seat:经济舱"),
         "==== 航班信息 ====\r\n出发地:杭州\r\n到达地:北京\r\n航班号:MU1\r\n===============\r\n座位类型:经济舱\r\n"
         "===============\r\n\r\n\r\n"},
    };
    // Each case is an invoice with a single field, so whatever follows kHead comes from that field
    // alone.
    for (const Case& c : cases)
        EXPECT_EQ(ReviewDetailText(Invoice({c.field}), true, Dictionary()), kHead + QString::fromUtf8(c.shown))
            << c.field.CloudName.toStdString() << " " << c.field.strValue.toStdString();
}

// The second argument picks the captions: false for goods keys, true for flight keys. The order of
// replacement matters because "unit" is also the start of "unitPrice"; replaced first, it would
// leave "单位Price".
TEST(ReviewDialogTexts, ListRowsReplaceKeysEverywhereInTheirOrder)
{
    // "unitPrice" goes before "unit", and a word inside a value is replaced as well.
    EXPECT_EQ(ReviewListRowsText(QStringLiteral("unit:个&0_0&commodityName:amount卡"), false),
              QStringLiteral("单位:个\r\n货物名称:金额卡\r\n===============\r\n"));
    // Overlapping marks each begin a row.
    EXPECT_EQ(ReviewListRowsText(QStringLiteral("a&&&b"), false),
              QStringLiteral("a\r\n===============\r\n&b\r\n===============\r\n\r\n===============\r\n"));
    EXPECT_EQ(ReviewListRowsText(QStringLiteral("date:1&0_0&time:2&0_0&carrier:东航"), true),
              QStringLiteral("日期:1\r\n时间:2\r\n承运人:东航\r\n===============\r\n"));
}

TEST(ReviewDialogTexts, AWarningBecomesThreeLinesWhenItHasItsMarks)
{
    // The split needs a "，" and two "元". "金额超标，300元" has one "元" and "300元200元" has no comma, so
    // both come back unchanged. In "超标，1元元" nothing stands before the second "元", and the third
    // line is empty but still there.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"住宿费超标，实报300元，限额200元。", "住宿费超标\r\n实报300元\r\n限额200元"},
        {"超标，1元元", "超标\r\n1元\r\n"},
        {"金额超标，请核对", "金额超标，请核对"},
        {"金额超标，300元", "金额超标，300元"},
        {"300元200元", "300元200元"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ThreeLineWarning(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

// A line wider than the box breaks after its caption; one that fits, a line without a caption
// (a time's "09:05" is none) and a caption alone stay as they are.
TEST(ReviewDialogTexts, ALineTooWideForTheBoxBreaksAfterItsCaption)
{
    const QFont font(QStringLiteral("宋体"), 11);
    const QFontMetrics metrics(font);
    const QString fits = QStringLiteral("事由: 出差");
    const QString wide = QStringLiteral("销方纳税人识别号: 91500100MAQBGRMG18");
    // The box is measured with the same metrics the function gets, so the cases don't depend on
    // which font the machine really supplies. It holds the long caption and four more characters,
    // which makes the whole line too wide.
    const int box = metrics.horizontalAdvance(QStringLiteral("销方纳税人识别号: 9150"));
    // If the short line were wider than the box, the cases that expect it unchanged would mean
    // nothing, so the test stops here.
    ASSERT_LE(metrics.horizontalAdvance(fits), box);
    struct Case {
        QString text;
        QString shown;
    };
    // The last case shows that lines are judged one by one: the short line and the blank line
    // stay, and only the wide line breaks.
    const Case cases[] = {
        {fits, fits},
        {wide, QStringLiteral("销方纳税人识别号:\r\n91500100MAQBGRMG18")},
        {QStringLiteral("09:05 出发 重庆江北国际机场 T3 航站楼"), QStringLiteral("09:05 出发 重庆江北国际机场 T3 航站楼")},
        {QStringLiteral("销方纳税人识别号:"), QStringLiteral("销方纳税人识别号:")},
        {fits + QStringLiteral("\r\n\r\n") + wide,
         fits + QStringLiteral("\r\n\r\n销方纳税人识别号:\r\n91500100MAQBGRMG18")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionsWholeText(c.text, metrics, box).toStdString(), c.shown.toStdString());
    // Captions come back in line order with their colon, and "09:05" adds none.
    EXPECT_EQ(DetailCaptions(fits + QStringLiteral("\r\n") + wide + QStringLiteral("\r\n09:05")),
              (QStringList{QStringLiteral("事由:"), QStringLiteral("销方纳税人识别号:")}));
}
