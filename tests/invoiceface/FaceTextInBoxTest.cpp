// Every text a face writes stays whole inside its box, at the sizes a face is drawn at on the
// screens tried (a small preview, a laptop's dialog, a large scaled screen's), with the long
// names and large amounts real invoices carry: a value wider than its cell was cut at the cell's
// edge, against the next pair's name.

#include "FaceDrawingFixture.h"
#include "FaceTestRecords.h"

#include "foundation/CCommonTool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using facetest::Field;

const QString kLongSeller = QStringLiteral("深圳市前海微众区块链技术服务股份有限公司第一分公司");
const QString kLongBuyer = QStringLiteral("杭州西湖区湖滨街道智慧城市数据运营管理有限责任公司");

InvoiceInfo BlockchainInvoice()
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = 21;
    invoice.val = {Field(QStringLiteral("invoiceCode"), QStringLiteral("144032009110"), QStringLiteral("发票代码")),
                   Field(QStringLiteral("invoiceNumber"), QStringLiteral("00873615"), QStringLiteral("发票号码")),
                   Field(QStringLiteral("salerName"), kLongSeller, QStringLiteral("销售方名称")),
                   Field(QStringLiteral("purchaserName"), kLongBuyer, QStringLiteral("购买方名称")),
                   Field(QStringLiteral("salerTaxNo"), QStringLiteral("91440300MA5DC1234X"), QStringLiteral("销售方纳税人识别号")),
                   Field(QStringLiteral("totalAmount"), QStringLiteral("1234567.89"), QStringLiteral("合计金额"))};
    return invoice;
}

InvoiceInfo VatInvoice()
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = 4;
    invoice.invoiceTexts[InvoiceText::invoiceCode] = QStringLiteral("3100191130");
    invoice.invoiceTexts[InvoiceText::invoiceNumber] = QStringLiteral("12345678");
    invoice.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2019-05-01");
    invoice.invoiceTexts[InvoiceText::totalAmount] = QStringLiteral("12345678.90");
    invoice.val = {Field(QStringLiteral("purchaserName"), kLongBuyer), Field(QStringLiteral("salerName"), kLongSeller),
                   Field(QStringLiteral("purchaserBank"), QStringLiteral("中国工商银行股份有限公司杭州湖滨支行 1202020209900123456789")),
                   Field(QStringLiteral("totalTax"), QStringLiteral("1604938.16")),
                   Field(QStringLiteral("amountTax"), QStringLiteral("13950616.06")),
                   Field(QStringLiteral("invoiceLists"),
                         QStringLiteral("commodityName:*信息技术服务*区块链电子发票平台年度技术服务费&0_0&specificationModel:标准版&0_0&"
                                        "unit:年&0_0&quantity:1&0_0&unitPrice:12345678.9&0_0&amount:12345678.90&0_0&"
                                        "taxRate:13%&0_0&tax:1604938.16"))};
    return invoice;
}

class FaceTextInBox : public facetest::FaceDrawingTest
{
protected:
    void SetUp() override { theCommonTool.SetDpiScale(1.0); }

    // The texts of the face drawn into a box of that width, the proportions of an invoice,
    // that do not fit their boxes' widths in the font they were written in.
    std::vector<std::string> CutTexts(const InvoiceInfo& invoice, int width)
    {
        const int height = width * 3 / 5;
        DrawInto(invoice, FaceRect{0, 0, width, height});
        std::vector<std::string> cut;
        RecordingFaceCanvas measure;
        for (const FaceOp& op : m_canvas.texts()) {
            if (op.text.isEmpty() || op.rect.width() <= 0)
                continue;
            measure.setFont(op.font);
            const int textWidth = measure.textExtent(op.text).width();
            if (textWidth > op.rect.width())
                cut.push_back(op.text.toStdString() + " (" + std::to_string(textWidth) + " in " +
                              std::to_string(op.rect.width()) + ")");
        }
        return cut;
    }
};

TEST_F(FaceTextInBox, EveryTextOfAFaceFitsItsBoxAtEverySize)
{
    const struct {
        const char* kind;
        InvoiceInfo invoice;
        QString mustShow;
    } faces[] = {{"区块链电子发票", BlockchainInvoice(), kLongSeller}, {"增值税电子普通发票", VatInvoice(), kLongBuyer}};
    for (const auto& face : faces) {
        for (int width : {360, 520, 760, 1000, 1500}) {
            SCOPED_TRACE(std::string(face.kind) + " drawn " + std::to_string(width) + " wide");
            const std::vector<std::string> cut = CutTexts(face.invoice, width);
            std::string listed;
            for (const std::string& text : cut)
                listed += "\n  " + text;
            EXPECT_TRUE(cut.empty()) << "cut at the box's edge:" << listed;
            EXPECT_NE(m_canvas.findText(face.mustShow), nullptr);
        }
    }
}

}  // namespace
