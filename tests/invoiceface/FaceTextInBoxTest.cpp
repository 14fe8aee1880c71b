// Every text a face writes stays whole inside its box, at the sizes a face is drawn at on the
// screens tried (a small preview, a laptop's dialog, a large scaled screen's), with the long
// names and large amounts real invoices carry: a value wider than its cell was cut at the cell's
// edge, against the next pair's name.

#include "FaceDrawingFixture.h"
#include "FaceTestRecords.h"

#include "foundation/CCommonTool.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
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

// The longest codes real invoices carry: a 12-digit 发票代码 and a 20-digit 发票号码.
const QString kLongCode = QStringLiteral("031001900111");
const QString kLongNumber = QStringLiteral("24312000000012345678");

InvoiceInfo VatInvoiceWithLongCodes()
{
    InvoiceInfo invoice = VatInvoice();
    invoice.invoiceTypeCode = 10;
    invoice.invoiceTexts[InvoiceText::invoiceCode] = kLongCode;
    invoice.invoiceTexts[InvoiceText::invoiceNumber] = kLongNumber;
    return invoice;
}

// A kind whose face writes its codes from its fields.
InvoiceInfo CodedInvoice(int kind)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = kind;
    invoice.val = {Field(QStringLiteral("invoiceCode"), kLongCode, QStringLiteral("发票代码")),
                   Field(QStringLiteral("invoiceNumber"), kLongNumber, QStringLiteral("发票号码")),
                   Field(QStringLiteral("machineCode"), QStringLiteral("661234567890"), QStringLiteral("机器编号")),
                   Field(QStringLiteral("checkCode"), QStringLiteral("12345678901234567890"), QStringLiteral("校验码")),
                   Field(QStringLiteral("salerName"), kLongSeller, QStringLiteral("销售方名称")),
                   Field(QStringLiteral("purchaserName"), kLongBuyer, QStringLiteral("购买方名称")),
                   Field(QStringLiteral("amountTax"), QStringLiteral("123456.78"), QStringLiteral("价税合计")),
                   Field(QStringLiteral("totalAmount"), QStringLiteral("123456.78"), QStringLiteral("合计金额"))};
    return invoice;
}

InvoiceInfo BlockchainInvoiceWithLongNumber()
{
    InvoiceInfo invoice = BlockchainInvoice();
    invoice.val[1] = Field(QStringLiteral("invoiceNumber"), kLongNumber, QStringLiteral("发票号码"));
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
    } faces[] = {{"区块链电子发票", BlockchainInvoice(), kLongSeller},
                 {"增值税电子普通发票", VatInvoice(), kLongBuyer},
                 {"增值税电子普通发票 of long codes", VatInvoiceWithLongCodes(), kLongCode},
                 {"区块链电子发票 of a long number", BlockchainInvoiceWithLongNumber(), kLongNumber},
                 {"卷票", CodedInvoice(11), kLongCode},
                 {"出租车票", CodedInvoice(25), kLongCode},
                 {"通用定额发票", CodedInvoice(23), QStringLiteral("发票号码：") + kLongNumber}};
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

// The codes at a VAT face's top right, as long as they come: a 12-digit 发票代码 (an electronic
// invoice's) and a 20-digit 发票号码 (a fully digital one's), painted by a real painter at the
// desktop's scales, keep their last digit inside the face: right of the face's frame nothing is
// written. The header's value was placed by its measured width, which a scaled painter's hinted
// digits overran, cutting the last one at the face's edge.
TEST_F(FaceTextInBox, TheLongestCodesAtAVatFacesTopStayInsideTheFaceAtEveryScale)
{
    InvoiceInfo invoice = VatInvoice();
    invoice.invoiceTexts[InvoiceText::invoiceCode] = QStringLiteral("031001900111");
    invoice.invoiceTexts[InvoiceText::invoiceNumber] = QStringLiteral("24312000000012345678");
    m_renderer.SetInvoiceInfo(invoice);
    m_renderer.SetWatermarkPath(QStringLiteral("/nonexistent/WaterMark.png"));
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (int width : {360, 520, 760, 1000, 1500}) {
            SCOPED_TRACE(std::to_string(width) + " wide at " + std::to_string(ratio));
            const QSize logical(width, width * 3 / 5);
            QImage image(logical * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            // The face inside a white margin as wide as a digit: what it writes past its right
            // edge lands there.
            const int margin = width / 20;
            const QRect face(margin, 0, width - 2 * margin, logical.height());
            {
                QPainter painter(&image);
                m_renderer.DrawInvoiceFace(painter, face, true);
            }
            // The top band holding the title and the codes.
            const int bandBottom = int(face.height() * 0.15 * ratio);
            const int faceRight = int(std::ceil((face.right() + 1) * ratio));
            int inkRight = -1;
            for (int y = 0; y < bandBottom; ++y)
                for (int x = faceRight; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 200)
                        inkRight = std::max(inkRight, x);
            EXPECT_LT(inkRight, 0) << "ink at x " << inkRight << " right of the face's edge at " << faceRight;
        }
    }
}

}  // namespace
