/*
 * Checks the static functions behind the invoice detail dialog without creating the dialog: the
 * text of an invoice's fields and goods rows, the text about its bill, and the placement of the
 * controls. Each test fills plain records, passes them in with a dictionary or header map where
 * one is needed, and compares the returned string or rectangles with expected values. The fee
 * types in theConfig are state shared between tests, because BillText consults them when an
 * invoice has no cost type of its own.
 */
#include "foundation/CGlobalConfig.h"
#include "invoicemanage/CCDlgBillManageModify.h"
#include "support/InvoiceFields.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Field;

const QString kSeparator = QStringLiteral(
    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\r\n");
const QString kHeader = QStringLiteral("=========== 明细列表 ============\r\n");
// Closes every goods row, the last one included; an empty goods list gets the header but no such
// line.
const QString kRowEnd = QString(41, QLatin1Char('=')) + QStringLiteral("\r\n");

TEST(DetailText, SeparatorsFollowTheSixthAndEleventhLine)
{
    InvoiceInfo invoice;
    QString expected;
    // Twelve fields run one past the second separator, so indexes 5 and 10 must be followed by one
    // and the last line must not.
    for (int i = 0; i < 12; ++i) {
        const QByteArray key = "k" + QByteArray::number(i);
        const QByteArray name = "名" + QByteArray::number(i);
        invoice.val.push_back(Field(key.constData(), name.constData(), "v"));
        expected += QString::fromUtf8(name) + QStringLiteral(":v\r\n");
        if (i == 5 || i == 10) expected += kSeparator;
    }
    // CloudName decides the value: a field called invoiceType prints invoiceTypeText instead of
    // its stored "v", while its caption 名2 stays.
    invoice.val[2].CloudName = QStringLiteral("invoiceType");
    invoice.invoiceTypeText = QStringLiteral("增值税专用发票");
    expected.replace(QStringLiteral("名2:v"), QStringLiteral("名2:增值税专用发票"));
    EXPECT_EQ(CCDlgBillManageModify::DetailText(invoice, {}), expected);
}

TEST(DetailText, GoodsRowsWithDictionaryNames)
{
    InvTypeInfo vat;
    vat.InvoiceTypeIndex = invoicekind::kVatOrdinary;
    InvFieldInfo goods;
    // Two entries share the key "name"; the later one must win, so rows read 货物名称 and not 旧名.
    goods.vecDetail.push_back(InvFieldDetail{{}, QStringLiteral("旧名"), QStringLiteral("name"), 1, 0, {}});
    goods.vecDetail.push_back(InvFieldDetail{{}, QStringLiteral("货物名称"), QStringLiteral("name"), 1, 0, {}});
    vat.vecField.push_back(goods);
    // A second invoice type with another caption for the same key shows that the dictionary entry
    // is picked by the invoice's type code.
    InvTypeInfo other = vat;
    other.InvoiceTypeIndex = invoicekind::kMotorVehicleSales;
    other.vecField[0].vecDetail[1].FieldName = QStringLiteral("别的种类");
    const std::vector<InvTypeInfo> dictionary{vat, other};

    struct Case {
        const char* goods;
        QString body;
    };
    // In the goods string "&0_0&" parts the fields of a row and "&&" parts rows. Only the first
    // colon splits key from value, so "t:08:30" keeps its time whole. An empty value or a missing
    // colon prints a single space after the colon, and a key absent from the dictionary is its own
    // caption.
    const Case cases[] = {
        {"", QString()},                                                             // header only
        {"name:笔&0_0&a:&0_0&t:08:30", QStringLiteral("货物名称:笔\r\na: \r\nt:08:30\r\n") + kRowEnd},
        {"name:笔&&name:纸", QStringLiteral("货物名称:笔\r\n") + kRowEnd + QStringLiteral("货物名称:纸\r\n") + kRowEnd},
        {"solo", QStringLiteral("solo: \r\n") + kRowEnd},
    };
    for (const Case& c : cases) {
        // Each of these three keys marks a goods list: its caption 明细 is not printed, and the
        // neighbouring fields keep their places around the block.
        for (const char* key : {"invoiceLists", "flights", "items"}) {
            InvoiceInfo invoice;
            invoice.invoiceTypeCode = invoicekind::kVatOrdinary;
            invoice.val = {Field("a", "甲", "1"), Field(key, "明细", c.goods), Field("b", "乙", "2")};
            EXPECT_EQ(CCDlgBillManageModify::DetailText(invoice, dictionary),
                      QStringLiteral("甲:1\r\n") + kHeader + c.body + QStringLiteral("乙:2\r\n"))
                << c.goods << key;
        }
    }
}

TEST(DetailText, AttachmentRecordsEndWithTheirTypes)
{
    InvoiceInfo annex;
    annex.invoiceTypeCode = invoicekind::kAttachment;
    annex.invoiceTypeText = QStringLiteral("附件");
    annex.annexTexts[AnnexText::annexTypeText] = QStringLiteral("合同");
    annex.val = {Field("x", "名", "值")};
    EXPECT_EQ(CCDlgBillManageModify::DetailText(annex, {}),
              QStringLiteral("名:值\r\n发票类型:附件\r\n附件类型:合同\r\n"));
}

TEST(DetailDialogLayout, PlacementAndScaledSizes)
{
    // The dialog takes 90% of the screen's width and 80% of its height, centred: 96 + 1728 + 96 =
    // 1920 and 108 + 864 + 108 = 1080.
    EXPECT_EQ(CCDlgBillManageModify::Placement(QSize(1920, 1080)), QRect(96, 108, 1728, 864));

    const auto one = CCDlgBillManageModify::ComputeLayout(QSize(1728, 864), 1.0, 0);
    EXPECT_EQ(one.controls.at(1248).size(), QSize(80, 25));
    EXPECT_EQ(one.controls.at(1410), QRect(15, 15, 30, 30));
    // Scaled sizes are truncated, not rounded: 25 * 1.5 = 37.5 gives 37. The 15 pixel margin does
    // not scale, as the edge checks below show.
    const auto big = CCDlgBillManageModify::ComputeLayout(QSize(1728, 864), 1.5, 0);
    for (int id : {1574, 1515, 1516, 1249, 1248}) EXPECT_EQ(big.controls.at(id).size(), QSize(120, 37)) << id;
    for (int id : {1410, 1411, 1618, 1619, 1620}) EXPECT_EQ(big.controls.at(id).size(), QSize(45, 45)) << id;
    // The command row ends 10 pixels left of the client area's inner right edge.
    EXPECT_EQ(big.controls.at(1248).right() + 1, 1728 - 15 - 10);
    EXPECT_EQ(big.controls.at(1248).bottom() + 1, 864 - 15);

    // Fractions apply to the height inside both margins, 834, and are truncated after the margin
    // is added: 15 + 0.41 * 834 = 356.94 gives 356.
    const double h = 864 - 30;
    EXPECT_TRUE(big.billTextShown);
    EXPECT_EQ(big.controls.at(1606).y(), int(15 + 0.41 * h));
    EXPECT_EQ(big.controls.at(1251).y(), int(15 + 0.61 * h));
    // With 1 as the last argument the bill text has no rectangle at all, and control 1251 starts
    // at the height where 1606 stood.
    const auto purchase = CCDlgBillManageModify::ComputeLayout(QSize(1728, 864), 1.5, 1);
    EXPECT_FALSE(purchase.billTextShown);
    EXPECT_EQ(purchase.controls.count(1606), 0u);
    EXPECT_EQ(purchase.controls.at(1251), QRect(int(15 + 0.61 * 1698), int(15 + 0.41 * h), int(0.39 * 1698),
                                                int(0.59 * h - 37)));
}

TEST(BillText, CaptionsInOrderThenAmounts)
{
    InvoiceInfo invoice;
    invoice.trueAmount = QStringLiteral("12.50");
    invoice.costType = QStringLiteral("差旅费");
    invoice.cause = QStringLiteral("出差");
    const std::map<QString, QString> header{{QStringLiteral("报销人"), QStringLiteral("张三")},
                                            {QStringLiteral("公司名称"), QStringLiteral("甲公司")}};
    EXPECT_EQ(CCDlgBillManageModify::BillText(header, invoice),
              QStringLiteral("公司名称:甲公司\r\n报销人:张三\r\n实报金额:12.50\r\n费用类型:差旅费\r\n事由:出差\r\n"));
}

// What the reviewer decided on an invoice of a reviewed bill: its state, and for a rejected one
// its reason, empty where the bill was rejected as a whole.
TEST(BillText, TheReviewersDecisionFollows)
{
    InvoiceInfo invoice;
    invoice.trueAmount = QStringLiteral("12.50");
    // An empty cause still prints its caption. 其他费 appears here only while no fee type in
    // theConfig takes this invoice.
    const QString head = QStringLiteral("实报金额:12.50\r\n费用类型:其他费\r\n事由:\r\n");
    struct Case {
        int state;
        const char* stateText;
        const char* reason;
        QString tail;
    };
    // State 3 prints the reason line even when the reason is empty, state 4 prints the state
    // alone, and state 0 adds nothing.
    const Case cases[] = {
        {3, "被驳回", "", QStringLiteral("报销状态:被驳回\r\n驳回原因:\r\n")},
        {3, "被驳回", "缺行程单", QStringLiteral("报销状态:被驳回\r\n驳回原因:缺行程单\r\n")},
        {4, "审核通过", "", QStringLiteral("报销状态:审核通过\r\n")},
        {0, "", "", QString()},
    };
    for (const Case& c : cases) {
        invoice.reimbursementStateCode = c.state;
        invoice.reimbursementStateText = QString::fromUtf8(c.stateText);
        invoice.rejectInfo = QString::fromUtf8(c.reason);
        EXPECT_EQ(CCDlgBillManageModify::BillText({}, invoice), head + c.tail) << c.state << c.reason;
    }
}

// An invoice captured into a bill without a fee type of its own shows the fee type the bill's
// invoice list and form file it under: the company's first fee type whose rule takes it, else
// 其他费; one chosen for it shows as chosen.
TEST(BillText, FeeTypeIsTheOneTheBillFilesTheInvoiceUnder)
{
    // Restored at the end of the test, so the checks in between must stay EXPECT: a failing ASSERT
    // would return early and leak the list into later tests.
    const std::vector<FeeTypeInfo> saved = theConfig.m_vecFeeType;
    theConfig.m_vecFeeType = {FeeTypeInfo{QStringLiteral("办公费"), {FeeRuleInfo{QStringLiteral("发票类型"), QStringLiteral("invoiceType"),
                                                                              {QStringLiteral("1"), QStringLiteral("10")}}}}};
    struct Case {
        int type;
        const char* own;
        const char* shown;
    };
    // Type 10 is in the rule's list and type 4 is not; the third case matches the rule too, yet
    // its own 住宿费 wins.
    for (const Case& c : {Case{10, "", "办公费"}, Case{4, "", "其他费"}, Case{10, "住宿费", "住宿费"}}) {
        InvoiceInfo invoice;
        invoice.invoiceTypeCode = c.type;
        invoice.costType = QString::fromUtf8(c.own);
        EXPECT_TRUE(CCDlgBillManageModify::BillText({}, invoice).contains(QStringLiteral("费用类型:%1\r\n").arg(QString::fromUtf8(c.shown))))
            << c.type << " " << c.own << ": " << CCDlgBillManageModify::BillText({}, invoice).toStdString();
    }
    theConfig.m_vecFeeType = saved;
}

}  // namespace
