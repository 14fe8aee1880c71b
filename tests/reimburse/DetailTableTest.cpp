// The detail table of a bill: the deductible tax by invoice type, the drawn rows and totals, and
// the page's scroll range.

#include "ReimburseTestBills.h"

#include "invoiceface/RecordingFaceCanvas.h"
#include "reimburse/CPageBillinputReimDetail.h"
#include "reimburse/DeductibleTaxText.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace reimbtest;

namespace {

InvFieldInfo Field(const char* key, const QString& value)
{
    InvFieldInfo field;
    field.CloudName = QString::fromLatin1(key);
    field.strValue = value;
    return field;
}

InvoiceInfo Typed(int type, std::vector<InvFieldInfo> fields)
{
    InvoiceInfo invoice = Invoice(QStringLiteral("交通费"), QStringLiteral("10"), 1, type);
    invoice.val = std::move(fields);
    return invoice;
}

TaxRateItem Rate(int type, double result)
{
    return TaxRateItem{type, QString::number(result), result};
}

const QString kTransportGoods =
    QStringLiteral("commodityName:*运输服务*客运&0_0&tax:3.00&&commodityName:*运输服务*运费&0_0&tax:6.50");
const QString kOtherGoodsLast = QStringLiteral("commodityName:*运输服务*客运&0_0&tax:3.00&&commodityName:*餐饮服务*餐费&0_0&tax:6.50");

TEST(DeductibleTax, ByTypeFieldsAndRates)
{
    struct Case
    {
        const char* name;
        InvoiceInfo invoice;
        std::vector<TaxRateItem> rates;
        QString expected;
    };
    const std::vector<TaxRateItem> allRates{Rate(20, 0.03), Rate(22, 0.03), Rate(26, 0.03), Rate(27, 0.09), Rate(10, 0.06)};
    const Case cases[] = {
        {"1 as stored", Typed(1, {Field("totalTax", "12.5")}), {}, "12.5"},
        {"14 as stored", Typed(14, {Field("totalTax", "3.20")}), {}, "3.20"},
        {"1 zero", Typed(1, {Field("totalTax", "0")}), {}, ""},
        {"1 zero one decimal", Typed(1, {Field("totalTax", "0.0")}), {}, ""},
        {"1 zero two decimals", Typed(1, {Field("totalTax", "0.00")}), {}, ""},
        {"1 without the field", Typed(1, {}), {}, ""},
        {"1 last key wins", Typed(1, {Field("totalTax", "1.00"), Field("totalTax", "2.00")}), {}, "2.00"},
        {"20", Typed(20, {Field("amountTax", "100")}), allRates, "3.00"},
        {"22", Typed(22, {Field("amountTax", "200")}), allRates, "6.00"},
        {"26", Typed(26, {Field("amountTax", "50")}), allRates, "1.50"},
        {"20 without its field", Typed(20, {}), allRates, ""},
        {"20 without a rate", Typed(20, {Field("amountTax", "100")}), {Rate(22, 0.03)}, ""},
        {"20 last rate wins", Typed(20, {Field("amountTax", "100")}), {Rate(20, 0.03), Rate(20, 0.06)}, "6.00"},
        {"27", Typed(27, {Field("totalAmount", "1000"), Field("fuelSurcharge", "50")}), allRates, "94.50"},
        {"10 transport last", Typed(10, {Field("invoiceLists", kTransportGoods)}), allRates, "9.50"},
        {"10 other goods last", Typed(10, {Field("invoiceLists", kOtherGoodsLast)}), allRates, ""},
        {"10 without a rate", Typed(10, {Field("invoiceLists", kTransportGoods)}), {Rate(20, 0.03)}, ""},
        {"10 first goods field", Typed(10, {Field("invoiceLists", kOtherGoodsLast), Field("invoiceLists", kTransportGoods)}),
         allRates, ""},
        {"other type", Typed(4, {Field("totalTax", "5.00"), Field("amountTax", "100")}), allRates, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeductibleTaxText(c.invoice, c.rates), c.expected) << c.name;
}

class DetailPageTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        m_savedRates = theConfig.m_vecTaxRate;
        theConfig.m_vecTaxRate = {Rate(27, 0.09)};
        page.resize(700, 400);
        page.show();
    }
    void TearDown() override
    {
        theConfig.m_vecTaxRate = m_savedRates;
        ReimburseFixture::TearDown();
    }
    RecordingFaceCanvas Drawn() const
    {
        RecordingFaceCanvas canvas;
        page.DrawDetailTable(canvas, page.viewport()->rect());
        return canvas;
    }
    static QStringList Texts(const RecordingFaceCanvas& canvas)
    {
        QStringList texts;
        for (const FaceOp& op : canvas.texts())
            texts << op.text;
        return texts;
    }

    CPageBillinputReimDetail page;

private:
    std::vector<TaxRateItem> m_savedRates;
};

}  // namespace

TEST_F(DetailPageTest, AnEmptyBillShowsTheFrameAndZeroTotals)
{
    ReimbBillInfo bill = Bill(2);
    bill.invoices.push_back(Invoice(QStringLiteral("其他费"), QStringLiteral("88"), 9, invoicekind::kAttachment));
    page.SetBill(bill);
    EXPECT_TRUE(page.Bill().invoices.empty());
    const RecordingFaceCanvas canvas = Drawn();
    const QStringList texts = Texts(canvas);
    EXPECT_TRUE(texts.contains(QStringLiteral("报销明细表")));
    EXPECT_TRUE(texts.contains(QStringLiteral("报销日期:2024-03-05")));
    EXPECT_EQ(texts.count(QStringLiteral("0.00")), 3);
    EXPECT_FALSE(texts.contains(QStringLiteral("88")));
    EXPECT_FALSE(texts.contains(QStringLiteral("1")));
    // The totals row lies right under the header row.
    const FaceOp* header = canvas.findText(QStringLiteral("序号"));
    const FaceOp* total = canvas.findText(QStringLiteral("总          计"));
    ASSERT_TRUE(header && total);
    EXPECT_EQ(total->rect.top, header->rect.bottom);
    EXPECT_TRUE(texts.contains(QStringLiteral("报销部门:财务部")));
    EXPECT_TRUE(texts.contains(QStringLiteral("报销人:赵磊")));
}

TEST_F(DetailPageTest, RowsWrapTheCauseAndSumTheAmounts)
{
    ReimbBillInfo bill = Bill(2);
    bill.createTime = QStringLiteral("2024-3-5");  // shorter than a date: shown whole
    InvoiceInfo first = Typed(27, {Field("totalAmount", "1000"), Field("fuelSurcharge", "50")});
    first.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2024-03-01");
    first.invoiceTexts[InvoiceText::amountTax] = QStringLiteral("1050");
    first.trueAmount = QStringLiteral("1000");
    first.cause = QString(40, QChar(0x6D4B));  // far wider than the cause column
    InvoiceInfo second = Invoice(QString(), QStringLiteral("二十"), 2, 1);
    second.invoiceTexts[InvoiceText::amountTax] = QStringLiteral("20.5");
    bill.invoices = {first, Invoice(QString(), QStringLiteral("5"), 3, invoicekind::kAttachment), second};
    page.SetBill(bill);

    const RecordingFaceCanvas canvas = Drawn();
    const QStringList texts = Texts(canvas);
    EXPECT_TRUE(texts.contains(QStringLiteral("报销日期:2024-3-5")));
    std::vector<FaceOp> causeLines;
    for (const FaceOp& op : canvas.texts()) {
        if (!op.text.isEmpty() && op.text.count(QChar(0x6D4B)) == op.text.size())
            causeLines.push_back(op);
    }
    ASSERT_GE(causeLines.size(), 2u);
    QString joined;
    for (const FaceOp& op : causeLines)
        joined += op.text;
    EXPECT_EQ(joined, first.cause);
    // The row's other cells stand on the cause's last line; the next row follows below it.
    const FaceOp* number = canvas.findText(QStringLiteral("1"));
    const FaceOp* secondNumber = canvas.findText(QStringLiteral("2"));
    ASSERT_TRUE(number && secondNumber);
    EXPECT_EQ(number->rect.top, causeLines.back().rect.top);
    EXPECT_EQ(secondNumber->rect.top, number->rect.bottom);
    EXPECT_FALSE(texts.contains(QStringLiteral("3")));  // the attachment has no number
    EXPECT_TRUE(texts.contains(QStringLiteral("94.50")));
    // Amounts show as stored and count as numbers: "二十" counts 0.
    EXPECT_TRUE(texts.contains(QStringLiteral("二十")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1070.50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1000.00")));
    // An empty fee type shows the settings set's rule, "其他费" without one.
    EXPECT_TRUE(texts.contains(QStringLiteral("其他费")));
    EXPECT_TRUE(texts.contains(QStringLiteral("交通费")));

    // A cause one character longer than two full lines ends with a line of that character.
    const qsizetype perLine = causeLines.front().text.size();
    bill.invoices = {first};
    bill.invoices[0].cause = QString(2 * perLine + 1, QChar(0x6D4B));
    page.SetBill(bill);
    const QStringList wrapped = Texts(Drawn());
    EXPECT_EQ(wrapped.count(QString(perLine, QChar(0x6D4B))), 2);
    EXPECT_EQ(wrapped.count(QString(1, QChar(0x6D4B))), 1);
}

TEST_F(DetailPageTest, TheScrollRangeComesFromTheLayoutNotFromPainting)
{
    ReimbBillInfo bill = Bill(2);
    for (int i = 0; i < 30; ++i)
        bill.invoices.push_back(Invoice(QStringLiteral("办公费"), QStringLiteral("1"), i + 1));
    // Wide enough to draw the table at the viewport's width (a narrower one scrolls it sideways).
    page.resize(1400, 400);
    page.SetBill(bill);
    ASSERT_EQ(page.horizontalScrollBar()->maximum(), 0);
    const int height = page.viewport()->height();
    const int before = page.ContentHeight();
    RecordingFaceCanvas atTop;
    const int signatureTop = page.DrawDetailTable(atTop, page.SheetRect());
    EXPECT_EQ(before, static_cast<int>(0.2 * height + signatureTop + 80));
    EXPECT_EQ(page.PageHeight(), height);
    EXPECT_EQ(page.verticalScrollBar()->maximum(), before - height);
    EXPECT_EQ(page.verticalScrollBar()->pageStep(), height);

    page.verticalScrollBar()->setValue(120);
    RecordingFaceCanvas scrolled;
    EXPECT_EQ(page.DrawDetailTable(scrolled, page.SheetRect()), signatureTop - 120);
    page.repaint();
    EXPECT_EQ(page.ContentHeight(), before);

    // Wider than the table at the lists' text size, the rows keep that size; a page narrower than
    // that has smaller rows: the range follows at once.
    ASSERT_EQ(page.SheetRect().width(), page.ReadableSheetWidth());
    page.resize(1100, 400);
    EXPECT_EQ(page.ContentHeight(), before);
    page.resize((page.LeastFittedPageWidth() + page.WholeSheetPageWidth()) / 2, 400);
    const int narrower = page.ContentHeight();
    EXPECT_LT(narrower, before);
    // Below the width at which its figures read, the rows stay at that width's size and the
    // table scrolls sideways.
    page.resize(500, 400);
    const int readable = page.ContentHeight();
    EXPECT_GT(page.horizontalScrollBar()->maximum(), 0);
    page.resize(350, 400);
    EXPECT_EQ(page.ContentHeight(), readable);
}

TEST_F(DetailPageTest, WheelAndKeys)
{
    ReimbBillInfo bill = Bill(2);
    for (int i = 0; i < 40; ++i)
        bill.invoices.push_back(Invoice(QStringLiteral("办公费"), QStringLiteral("1"), i + 1));
    page.SetBill(bill);
    const QPointF at(50, 50);
    QWheelEvent wheel(at, page.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.viewport(), &wheel);
    // A notch: three of the table's rows, which stand as tall as the lists' at the readable width
    // and no less than three quarters of that where the table is fitted to its pane (the form's
    // own test measures them on the sheet).
    const int notch = page.verticalScrollBar()->value();
    EXPECT_EQ(notch, page.WheelNotchPixels());
    EXPECT_GE(notch, 3 * 20 * 3 / 4);

    QSignalSpy relayed(&page, &CPageBillinputReimDetail::HotkeyRelayed);
    QApplication::setActiveWindow(&page);
    page.setFocus();
    QTest::keyClick(&page, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(relayed.count(), 1);
    EXPECT_EQ(relayed.at(0).at(1).toInt(), 13);
    // The table's paging keys are swallowed; the scroll position stays.
    QTest::keyClick(&page, Qt::Key_PageDown);
    EXPECT_EQ(page.verticalScrollBar()->value(), notch);
}
