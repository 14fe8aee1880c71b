/*
 * Tests the used-car invoice, type 15, mostly on a face of 2846 × 2200, where one unit u is 100
 * pixels and the form starts 150 below the top. TextsOf records a draw and returns its texts; Find
 * then picks one by wording and colour, because code and number appear twice with the same
 * wording. Red marks the copies at the top, black the values inside the form and brown the printed
 * captions. Further tests deal with the page margins and with a watermark picture that is not
 * there, the latter for two other vehicle faces as well.
 */
#include "FaceTestRecords.h"

#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/RecordingFaceCanvas.h"
#include "support/TestEnvironment.h"

#include <QPainter>
#include <gtest/gtest.h>

using facetest::Record;

namespace {

const QColor kRed(255, 0, 0);
const QColor kLabel(205, 102, 0);

// Returns a copy of the texts, which outlives the local canvas.
std::vector<FaceOp> TextsOf(InvoiceFaceRenderer& renderer, const FaceRect& rect, bool useGivenRect = true)
{
    RecordingFaceCanvas canvas;
    renderer.DrawInvoiceFace(canvas, rect, useGivenRect);
    return canvas.texts();
}

// The result points into the vector passed in. Keep that vector in a variable, and do not use the
// pointer after the vector is assigned again.
const FaceOp* Find(const std::vector<FaceOp>& ops, const QString& text, const QColor& color)
{
    for (const FaceOp& op : ops)
        if (op.text == text && op.color == color)
            return &op;
    return nullptr;
}

TEST(UsedCarFace, CodeAndNumberAloneShowTwiceAndEveryOtherValueIsEmpty)
{
    InvoiceFaceRenderer renderer;
    renderer.SetInvoiceInfo(Record(15, {{"invoiceCode", "011002"}, {"invoiceNumber", "12345678"}}));
    const FaceRect face{0, 0, 2846, 2200};
    const auto texts = TextsOf(renderer, face);

    // The form's own measures for this face: u is 2200 / 22 and y0 is one and a half units. The
    // block's value column then runs from 0.13 × 2846 = 369 to 0.45 × 2846 = 1280.
    const int L = 0, W = 2846, u = 100, y0 = 150;
    for (const QString& value : {QStringLiteral("011002"), QStringLiteral("12345678")}) {
        const FaceOp* top = Find(texts, value, kRed);
        const FaceOp* block = Find(texts, value, Qt::black);
        ASSERT_TRUE(top && block) << value.toStdString();
        EXPECT_EQ(top->rect.right, face.right);
        EXPECT_EQ(block->rect.left, L + static_cast<int>(0.13 * W));
        EXPECT_EQ(block->rect.right, L + static_cast<int>(0.45 * W));
    }
    EXPECT_EQ(Find(texts, "12345678", Qt::black)->rect.top, y0 + 3 * u);
    // Black texts without content are skipped, since fields missing from the record may still be
    // drawn as empty texts. The two left over are the code and the number.
    int filledValues = 0;
    for (const FaceOp& op : texts)
        if (op.color == Qt::black && !op.text.isEmpty())
            ++filledValues;
    EXPECT_EQ(filledValues, 2);
    // Every caption of the form is there all the same.
    for (const char* caption : {"二 手 车 销售 统 一 发 票", "发  票  联", "机 器 编 码", "买方单位/个人", "车价合计（大写）",
                                "二手车市场", "地址", "备注", "开票单位（盖章）", "手写无效"})
        EXPECT_NE(Find(texts, QString::fromUtf8(caption), kLabel), nullptr) << caption;
}

TEST(UsedCarFace, CodeBlockMovesLeftAsTheLongerValueGrows)
{
    const FaceRect face{0, 0, 2846, 2200};
    InvoiceFaceRenderer renderer;
    renderer.SetInvoiceInfo(Record(15, {}));
    auto texts = TextsOf(renderer, face);
    const FaceOp* codeLabel = Find(texts, "发票代码 ", kLabel);
    const FaceOp* numberLabel = Find(texts, "发票号码 ", kLabel);
    ASSERT_TRUE(codeLabel && numberLabel);
    // With neither value present there is nothing to make room for, so both captions end at the
    // face's right edge.
    EXPECT_EQ(codeLabel->rect.right, face.right);
    EXPECT_EQ(numberLabel->rect.right, face.right);

    int previous = face.right;
    // The code stays \"011\", so in the first round it is the longer of the two and sets the
    // shift. From eight digits on the number takes over, and the captions must move further left
    // in each round.
    for (const char* number : {"1", "12345678", "123456789012345678"}) {
        renderer.SetInvoiceInfo(Record(15, {{"invoiceCode", "011"}, {"invoiceNumber", number}}));
        texts = TextsOf(renderer, face);
        const int labelEnd = Find(texts, "发票代码 ", kLabel)->rect.right;
        EXPECT_LT(labelEnd, previous) << number;
        EXPECT_EQ(Find(texts, "发票号码 ", kLabel)->rect.right, labelEnd);
        EXPECT_EQ(Find(texts, QString::fromUtf8(number), kRed)->rect.left, labelEnd);
        previous = labelEnd;
    }
}

TEST(UsedCarFace, UnitsFontsAndRowsOnA2200PixelFace)
{
    InvoiceFaceRenderer renderer;
    renderer.SetInvoiceInfo(Record(15, {{"remarks", "备注内容"}}));
    // The face starts at y = 10, so that a position computed without the rectangle's top would be
    // noticed. The sums below keep this 10 as a separate term.
    const FaceRect face{0, 10, 2846, 2210};
    const auto texts = TextsOf(renderer, face);
    const FaceOp* title = Find(texts, "二 手 车 销售 统 一 发 票", kLabel);
    const FaceOp* copy = Find(texts, "发  票  联", kLabel);
    const FaceOp* remark = Find(texts, "备注内容", Qt::black);
    const FaceOp* sign = Find(texts, "开票单位（盖章）", kLabel);
    ASSERT_TRUE(title && copy && remark && sign);
    EXPECT_EQ(title->font.cellHeight, 110);
    EXPECT_EQ(title->font.family, QStringLiteral("黑体"));
    EXPECT_EQ(copy->font.cellHeight, 100);
    EXPECT_EQ(remark->font.cellHeight, 55);
    EXPECT_EQ(remark->font.family, QStringLiteral("楷体"));
    EXPECT_EQ(copy->rect.top, 10 + 150);
    // Row 18 of the form: 150 + 18 × 100 below the top, starting at a fifth of the width, 569. The
    // signature line follows directly at 2050.
    EXPECT_EQ(remark->rect, (FaceRect{569, 10 + 150 + 1800, 2846, 10 + 150 + 1900}));
    EXPECT_EQ(sign->rect.top, 10 + 2050);
    EXPECT_EQ(Find(texts, "地址", kLabel)->rect, (FaceRect{1565, 10 + 1750, 1849, 10 + 1850}));
}

TEST(UsedCarFace, PageModeInsetsAndGreyStrip)
{
    InvoiceFaceRenderer renderer;
    renderer.SetHostRect(QRect(0, 0, 1000, 700));
    renderer.SetInvoiceInfo(Record(15, {}));
    RecordingFaceCanvas canvas;
    // The small rectangle is ignored because the flag asks for the host area.
    renderer.DrawInvoiceFace(canvas, FaceRect{0, 0, 5, 5}, false);
    const auto fills = canvas.opsOf(FaceOp::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    // Grey covers the whole host while the form, seen here through its watermark, keeps about two
    // hundredths away from each edge. What lies between is the strip sampled below.
    EXPECT_EQ(fills[0].rect, (FaceRect{0, 0, 1000, 700}));
    EXPECT_EQ(fills[0].color, QColor(250, 250, 250));
    const auto watermark = canvas.opsOf(FaceOp::Kind::Watermark);
    ASSERT_EQ(watermark.size(), 1u);
    EXPECT_EQ(watermark[0].rect, (FaceRect{20, 13, 981, 686}));

    const QImage image = [&] {
        QImage picture(1000, 700, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        renderer.DrawInvoiceFace(painter, picture.rect(), false);
        return picture;
    }();
    // Both points are outside the form, which spans 20 to 981 across and 13 to 686 down. White
    // would mean that the strip was not painted.
    EXPECT_EQ(image.pixelColor(5, 350), QColor(250, 250, 250));
    EXPECT_EQ(image.pixelColor(995, 695), QColor(250, 250, 250));
}

TEST(UsedCarFace, GivenRectangleIsNotFilled)
{
    InvoiceFaceRenderer renderer;
    renderer.SetInvoiceInfo(Record(15, {}));
    RecordingFaceCanvas canvas;
    renderer.DrawInvoiceFace(canvas, FaceRect{0, 0, 2846, 2090}, true);
    // In a rectangle chosen by the caller the ground stays the caller's, and the form uses the
    // full area without margins.
    EXPECT_TRUE(canvas.opsOf(FaceOp::Kind::Fill).empty());
    EXPECT_EQ(canvas.opsOf(FaceOp::Kind::Watermark).at(0).rect, (FaceRect{0, 0, 2846, 2090}));
}

TEST(UsedCarFace, MissingWatermarkStillDrawsTheWholeFace)
{
    // The same rule holds for the motor-vehicle invoice and the taxi receipt.
    const QString missing = testsupport::FreshFolder("vehicle-nowatermark") + "/WaterMark.png";
    for (int code : {15, 3, 25}) {
        InvoiceFaceRenderer withPicture;
        InvoiceFaceRenderer without;
        without.SetWatermarkPath(missing);
        const InvoiceInfo invoice = Record(code, {{"invoiceCode", "011"}, {"salesName", "卖方"}});
        withPicture.SetInvoiceInfo(invoice);
        without.SetInvoiceInfo(invoice);
        RecordingFaceCanvas a;
        RecordingFaceCanvas b;
        withPicture.DrawInvoiceFace(a, FaceRect{0, 0, 1000, 800}, true);
        without.DrawInvoiceFace(b, FaceRect{0, 0, 1000, 800}, true);
        // One watermark against none proves that the two renderers really differ. Equal numbers of
        // texts and lines then show that the absent picture cost nothing else, and the code's
        // presence that the faces are not both empty.
        EXPECT_EQ(a.opsOf(FaceOp::Kind::Watermark).size(), 1u) << code;
        EXPECT_TRUE(b.opsOf(FaceOp::Kind::Watermark).empty()) << code;
        EXPECT_EQ(a.texts().size(), b.texts().size()) << code;
        EXPECT_EQ(a.opsOf(FaceOp::Kind::Line).size(), b.opsOf(FaceOp::Kind::Line).size()) << code;
        EXPECT_NE(b.findText("011"), nullptr) << code;
    }
}

}  // namespace
