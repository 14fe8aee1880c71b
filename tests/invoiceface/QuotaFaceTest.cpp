#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/RecordingFaceCanvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

const QColor kQuotaText{150, 71, 38};

InvoiceInfo QuotaInvoice(const QString& amountTax)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = 23;
    for (auto [key, value] : {std::pair{"province", QStringLiteral("上海")}, std::pair{"amountTax", amountTax}}) {
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(key);
        field.strValue = value;
        invoice.val.push_back(field);
    }
    return invoice;
}

class QuotaFaceTest : public ::testing::Test
{
protected:
    const RecordingFaceCanvas& Draw(const InvoiceInfo& invoice)
    {
        m_renderer.SetInvoiceInfo(invoice);
        m_canvas.clear();
        m_renderer.DrawInvoiceFace(m_canvas, FaceRect{0, 0, 1299, 897}, true);
        return m_canvas;
    }

    // The text of the face value's box.
    QString FaceValue()
    {
        for (const FaceOp& op : m_canvas.texts())
            if (op.rect == FaceRect{0, 538, 1299, 672})
                return op.text;
        return QStringLiteral("<none>");
    }

    InvoiceFaceRenderer m_renderer;
    RecordingFaceCanvas m_canvas;
};

TEST_F(QuotaFaceTest, SheetGeometryOnItsPaperSize)
{
    Draw(QuotaInvoice(QStringLiteral("12元")));
    const FaceOp* title = m_canvas.findText(QStringLiteral("上海通用定额发票"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->rect, (FaceRect{0, 0, 1299, 134}));
    EXPECT_EQ(title->color, kQuotaText);
    EXPECT_EQ(title->font, FaceFont::Cell(QStringLiteral("楷体"), 80, 700));
    EXPECT_EQ(m_canvas.findText(QStringLiteral("发票联"))->rect, (FaceRect{0, 134, 1299, 269}));
    EXPECT_EQ(m_canvas.findText(QStringLiteral("发票代码："))->rect.left, 389);
    EXPECT_EQ(m_canvas.findText(QStringLiteral("发票号码："))->rect.left, 389);
    EXPECT_EQ(m_canvas.findText(QStringLiteral("工商登记号：***************"))->rect.right, 649);
    EXPECT_EQ(m_canvas.findText(QStringLiteral("国税沪字：***************"))->rect.left, 649);
    const auto frames = m_canvas.opsOf(FaceOp::Kind::Frame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pen.color, QColor(100, 102, 100));
}

TEST_F(QuotaFaceTest, FaceValueInCapitals)
{
    Draw(QuotaInvoice(QStringLiteral("12元")));
    EXPECT_EQ(FaceValue(), QStringLiteral("壹拾贰圆整"));
    Draw(QuotaInvoice(QStringLiteral(" 1.5e1")));
    EXPECT_EQ(FaceValue(), QStringLiteral("壹拾伍圆整"));
    Draw(QuotaInvoice(QStringLiteral("壹拾")));
    EXPECT_EQ(FaceValue(), QString());
    Draw(QuotaInvoice(QStringLiteral("-5")));
    EXPECT_EQ(FaceValue(), QString());
}

TEST_F(QuotaFaceTest, MaskedLinesAlwaysDrawn)
{
    Draw(InvoiceInfo{});  // type 0 goes to the generic list, so draw the quota face itself
    m_canvas.clear();
    m_renderer.DrawQuotaInvoice(m_canvas, FaceRect{0, 0, 1299, 897}, true);
    EXPECT_NE(m_canvas.findText(QStringLiteral("工商登记号：***************")), nullptr);
    EXPECT_NE(m_canvas.findText(QStringLiteral("国税沪字：***************")), nullptr);
    EXPECT_NE(m_canvas.findText(QStringLiteral("通用定额发票")), nullptr);
}

TEST_F(QuotaFaceTest, WhiteInsideAGreyFrame)
{
    m_renderer.SetWatermarkPath(QStringLiteral("/nonexistent/WaterMark.png"));
    m_renderer.SetInvoiceInfo(QuotaInvoice(QString()));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::red);
    {
        QPainter painter(&image);
        m_renderer.DrawInvoiceFace(painter, QRect(0, 0, 400, 300), true);
    }
    EXPECT_EQ(image.pixelColor(0, 150), QColor(100, 102, 100));
    EXPECT_EQ(image.pixelColor(399, 150), QColor(100, 102, 100));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

}  // namespace
