/*
 * Checks what the face renderer does around and between the individual layouts: insetting the
 * frame, choosing a layout by type code, falling back to a generic list of fields, giving the
 * caller's font and pen back, paper sizes and the watermark. Most tests draw a small record onto a
 * recording canvas and inspect the operations; where blending or real painting matters, they paint
 * into an image and read pixels. The type dictionary in theConfig and the watermark cache are
 * shared by the whole process, so a test that changes the dictionary has to put it back.
 */
#include "FaceTestRecords.h"

#include "foundation/CGlobalConfig.h"
#include "invoiceface/FacePaperSize.h"
#include "invoiceface/FaceWatermark.h"
#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/QPainterFaceCanvas.h"
#include "invoiceface/RecordingFaceCanvas.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

using facetest::Record;

namespace {

// Deliberately not square, so that an exchange of width and height shows in the expected numbers.
const FaceRect kFace{0, 0, 1000, 700};

TEST(FaceFrame, LayoutInsetsMoveEdgesInTheFramesOrder)
{
    // The bottom edge moves before the top one, and the top inset is taken from the height that is
    // left: 700 - 7 = 693, then 693 × 0.01 = 6.93, cut to 6. Taking both from the full height
    // would give 7.
    EXPECT_EQ(InsetFaceRect(kFace, 0.01, 0.01, 0.01, 0.01), (FaceRect{10, 6, 990, 693}));
    EXPECT_EQ(InsetFaceRect(kFace, 0.02, 0.02, 0.02, 0.02), (FaceRect{20, 13, 980, 686}));
    // Only the second fraction differs from the case above, and only the bottom edge moves: 700 -
    // 700 × 0.05 = 665. The top stays at 13, as 665 × 0.02 is 13.3.
    EXPECT_EQ(InsetFaceRect(kFace, 0.02, 0.05, 0.02, 0.02), (FaceRect{20, 13, 980, 665}));
}

// Zero, a negative code and codes without a layout all end in the same place: one grey fill over
// the whole rectangle and no watermark.
TEST(FaceFrame, CodesWithoutALayoutDrawTheGenericList)
{
    for (int code : {0, 5, 101, -7}) {
        InvoiceFaceRenderer renderer;
        renderer.SetInvoiceInfo(Record(code, {{"invoiceCode", "1100"}}));
        RecordingFaceCanvas canvas;
        renderer.DrawInvoiceFace(canvas, kFace, true);
        const auto fills = canvas.opsOf(FaceOp::Kind::Fill);
        ASSERT_EQ(fills.size(), 1u) << code;
        EXPECT_EQ(fills[0].rect, kFace) << code;
        EXPECT_EQ(fills[0].color, QColor(240, 240, 240)) << code;
        EXPECT_TRUE(canvas.opsOf(FaceOp::Kind::Watermark).empty()) << code;
    }
}

// Each code is recognised by the title its layout prints. The records are empty, so the title must
// not depend on any field being present.
TEST(FaceFrame, CodesReachTheirOwnLayouts)
{
    const std::vector<std::pair<int, QString>> cases = {{3, "机 动 车 销 售 统 一 发 票"},
                                                        {15, "二 手 车 销售 统 一 发 票"},
                                                        {25, "出租车专用发票"}};
    for (const auto& [code, title] : cases) {
        InvoiceFaceRenderer renderer;
        renderer.SetInvoiceInfo(Record(code, {}));
        RecordingFaceCanvas canvas;
        renderer.DrawInvoiceFace(canvas, kFace, true);
        EXPECT_NE(canvas.findText(title), nullptr) << code;
    }
}

// A new record must start with type 0, which selects the generic list, so a renderer that was
// never given an invoice has a defined face.
TEST(FaceFrame, EmptyRecordHasTypeZero)
{
    EXPECT_EQ(InvoiceInfo().invoiceTypeCode, 0);
    InvoiceFaceRenderer renderer;
    EXPECT_EQ(renderer.m_invoiceInfo.invoiceTypeCode, 0);
    EXPECT_TRUE(renderer.m_rtGoodsList.isNull());
}

// Fields fill the rows from left to right, two pairs to a row: a and b, c and d, then e alone.
// Each field gives a label and a value, which makes ten texts.
TEST(GenericFace, FiveFieldsFillThreeRowsOfTwoPairs)
{
    InvoiceFaceRenderer renderer;
    renderer.SetInvoiceInfo(Record(5, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}));
    RecordingFaceCanvas canvas;
    renderer.DrawInvoiceFace(canvas, kFace, true);

    const auto texts = canvas.texts();
    ASSERT_EQ(texts.size(), 10u);
    // Inner rectangle (20, 13, 981, 665): W = 961, font cell int(652 × 0.05 × 0.8) = 26.
    EXPECT_EQ(texts[0].font.family, QStringLiteral("楷体"));
    EXPECT_EQ(texts[0].font.cellHeight, 26);
    // Rows follow each other at the measured height of a line in this font, so the expected boxes
    // are built from the same measurement. With h = 26 the third row runs from 65 to 91.
    canvas.setFont(texts[0].font);
    const int h = canvas.textExtent(QStringLiteral("中")).height();
    EXPECT_EQ(h, 26);

    // The second pair starts half the inner width further right: 961 / 2 is 480, so its label
    // begins at 20 + 480 = 500 and its value at 212 + 480 = 692.
    const std::vector<std::pair<QString, FaceRect>> expected = {
        {"a:", {20, 13, 192, 13 + h}},         {"1", {212, 13, 480, 13 + h}},
        {"b:", {500, 13, 672, 13 + h}},        {"2", {692, 13, 961, 13 + h}},
        {"e:", {20, 13 + 2 * h, 192, 13 + 3 * h}}, {"5", {212, 13 + 2 * h, 480, 13 + 3 * h}},
    };
    for (const auto& [text, rect] : expected) {
        const FaceOp* op = canvas.findText(text);
        ASSERT_NE(op, nullptr) << text.toStdString();
        EXPECT_EQ(op->rect, rect) << text.toStdString();
        EXPECT_EQ(op->color, QColor(205, 102, 0));
    }
    // Labels are set to the right and values to the left, so that the two meet at the gap between
    // 192 and 212.
    EXPECT_EQ(canvas.findText("a:")->alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(canvas.findText("1")->alignment, Qt::AlignLeft | Qt::AlignVCenter);
    // Nothing stands in the right half of the third row.
    for (const FaceOp& op : texts)
        EXPECT_FALSE(op.rect.top == 13 + 2 * h && op.rect.left >= 500) << op.text.toStdString();
}

// The field holds a code, and the face shows its name from the dictionary. Of two entries with the
// same code the later one wins. Leading digits are enough, so 99abc reads as 99, while x1 does not
// find the entry for 1; a code without an entry leaves the value empty.
TEST(GenericFace, TypeFieldShowsTheLastDictionaryNameOrNothing)
{
    // Later tests in the same process read this list too, so it is kept here and put back after
    // the loop.
    const auto saved = theConfig.m_vecInvType;
    theConfig.m_vecInvType = {{QStringLiteral("旧名"), 99, {}}, {QStringLiteral("通用机打发票"), 99, {}},
                              {QStringLiteral("增值税专用发票"), 1, {}}};
    const std::vector<std::pair<QString, QString>> cases = {
        {"99", "通用机打发票"}, {"99abc", "通用机打发票"}, {"9999", ""}, {"", ""}, {"x1", ""}};
    for (const auto& [value, shown] : cases) {
        InvoiceFaceRenderer renderer;
        renderer.SetInvoiceInfo(Record(0, {{"invoiceType", value}}));
        RecordingFaceCanvas canvas;
        renderer.DrawInvoiceFace(canvas, kFace, true);
        const auto texts = canvas.texts();
        ASSERT_EQ(texts.size(), 2u);
        // The first text is the label and the second the value. An unknown type still draws both,
        // the value as an empty text.
        EXPECT_EQ(texts[1].text, shown) << value.toStdString();
    }
    theConfig.m_vecInvType = saved;
}

// A rectangle is passed but must be ignored when the flag is false; the fill then has the size of
// the host area.
TEST(GenericFace, WithoutTheFlagTheHostRectangleIsUsed)
{
    InvoiceFaceRenderer renderer;
    renderer.SetHostRect(QRect(0, 0, 500, 300));
    renderer.SetInvoiceInfo(Record(0, {{"a", "1"}}));
    RecordingFaceCanvas canvas;
    renderer.DrawInvoiceFace(canvas, kFace, false);
    EXPECT_EQ(canvas.opsOf(FaceOp::Kind::Fill).at(0).rect, (FaceRect{0, 0, 500, 300}));
}

TEST(GenericFace, PaintsItsGroundAndLabelsIntoAnImage)
{
    InvoiceFaceRenderer renderer;
    renderer.SetInvoiceInfo(Record(0, {{"purchaserName", "测试公司测试公司"}}));
    const QImage image = renderer.RenderImage(QSize(1000, 700));
    ASSERT_EQ(image.size(), QSize(1000, 700));
    // This point lies outside the inner rectangle, which starts at (20, 13), so no text can cover
    // it. The next one is the last pixel of the image and shows that the ground reaches the far
    // edges.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(240, 240, 240));
    EXPECT_EQ(image.pixelColor(999, 699), QColor(240, 240, 240));
    int labelPixels = 0;
    for (int y = 13; y < 40; ++y)
        for (int x = 212; x < 480; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts pixels in the text's orange (205, 102, 0), whose channels lie about 100
            // apart. The limit of 40 still accepts a pixel blended half with the ground, where
            // they are 51 apart, and rejects the ground itself, whose channels are equal.
            labelPixels += c.red() > c.green() + 40 && c.green() > c.blue() + 40;
        }
    EXPECT_GT(labelPixels, 20);
}

// A layout sets fonts and pens of its own while drawing, and the caller must not notice. The test
// goes through every type code, because each layout could forget to restore them.
TEST(FaceFrame, PainterGetsItsFontAndPenBack)
{
    for (int code : facetest::kAllTypeCodes) {
        InvoiceFaceRenderer renderer;
        renderer.SetInvoiceInfo(Record(code, {{"invoiceCode", "011002"}, {"invoiceNumber", "123"}}));
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Unusual on purpose: a green pen of width 3 is not what a fresh painter has, so a reset
        // to the defaults would not pass for a restored state.
        const QFont font(QStringLiteral("DejaVu Sans"), 9);
        const QPen pen(Qt::green, 3);
        painter.setFont(font);
        painter.setPen(pen);
        renderer.DrawInvoiceFace(painter, image.rect(), true);
        EXPECT_EQ(painter.font(), font) << code;
        EXPECT_EQ(painter.pen(), pen) << code;

        RecordingFaceCanvas canvas;
        const FaceFont before = canvas.font();
        const FacePen penBefore = canvas.pen();
        renderer.DrawInvoiceFace(canvas, kFace, true);
        EXPECT_EQ(canvas.font(), before) << code;
        EXPECT_EQ(canvas.pen(), penBefore) << code;
    }
}

// Sizes are cut to whole pixels, not rounded. The air itinerary, code 27, is 23.8 × 10.6 cm, and
// 10.6 / 2.54 × 300 = 1251.97 gives 1251. Code 0 has no layout of its own but still gets a paper
// size.
TEST(FaceFrame, PaperSizesAt300Dpi)
{
    const std::vector<std::pair<int, QSize>> cases = {
        {1, {2834, 1653}}, {14, {2834, 1653}}, {0, {2834, 1653}}, {3, {2846, 2090}}, {15, {2846, 2090}},
        {20, {1062, 708}}, {27, {2811, 1251}}, {25, {519, 1500}},  {11, {897, 2100}},  {23, {1299, 897}},
    };
    for (const auto& [code, size] : cases)
        EXPECT_EQ(FacePaperSize(code).pixelsAt(300), size) << code;
}

// A target narrower in proportion than the picture keeps the full height and loses the right side.
// A wider one keeps the full width and loses the bottom: for 300 × 100 the height is 200 × 100 /
// 300 = 66.7, cut to 66. A target without width or a picture without size gives an empty
// rectangle.
TEST(Watermark, SourceKeepsProportionsCroppingRightOrBottom)
{
    EXPECT_EQ(WatermarkSourceRect(QSize(200, 100), {0, 0, 100, 100}), QRect(0, 0, 100, 100));
    EXPECT_EQ(WatermarkSourceRect(QSize(200, 100), {0, 0, 300, 100}), QRect(0, 0, 200, 66));
    EXPECT_EQ(WatermarkSourceRect(QSize(200, 100), {5, 5, 5, 100}), QRect());
    EXPECT_EQ(WatermarkSourceRect(QSize(), {0, 0, 10, 10}), QRect());
}

QString WriteHalvesPicture(const QString& folder)
{
    // Left half red, right half blue, both half transparent: what part is drawn shows by colour.
    QImage picture(200, 100, QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixelColor(x, y, x < 100 ? QColor(255, 0, 0, 128) : QColor(0, 0, 255, 128));
    const QString path = folder + "/halves.png";
    // A helper that returns a value cannot use ASSERT_TRUE, which returns without one; a failed
    // save is reported here and the caller's null check then stops the test.
    EXPECT_TRUE(picture.save(path));
    return path;
}

// The square target takes only the left 100 columns of the picture, so all three points are red
// over white, even the one at the far right. Were the whole picture squeezed in, that one would be
// blue.
TEST(Watermark, SquareShowsTheLeftHalfBlendedOverTheGround)
{
    const QString path = WriteHalvesPicture(testsupport::FreshFolder("halves"));
    const QImage picture = WatermarkCache::Instance().image(path);
    ASSERT_FALSE(picture.isNull());

    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // pixels are read.
        QPainter painter(&image);
        FaceFontResolver fonts;
        QPainterFaceCanvas canvas(painter, fonts);
        const FaceRect target{0, 0, 100, 100};
        canvas.drawWatermark(target, picture, WatermarkSourceRect(picture.size(), target));
    }
    for (QPoint p : {QPoint(1, 1), QPoint(50, 50), QPoint(98, 98)}) {
        const QColor c = image.pixelColor(p);
        EXPECT_NEAR(c.red(), 255, 1);
        // An alpha of 128 lets 127 of 255 parts of the white ground through, which leaves green
        // and blue at 127 and red at 255. The tolerance is for rounding in the blend.
        EXPECT_NEAR(c.green(), 127, 1);
        EXPECT_NEAR(c.blue(), 127, 1);
    }
}

TEST(Watermark, MissingPictureGivesNullAndIsLoggedOnce)
{
    // Static because the message handler is a plain function pointer and its lambda cannot
    // capture. It outlives the test, so it is cleared before use.
    static QStringList messages;
    messages.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (QLatin1String(context.category) == QLatin1String("talvorium.invoiceface"))
            messages << text;
    });
    const QString path = testsupport::FreshFolder("nowatermark") + "/WaterMark.png";
    EXPECT_TRUE(WatermarkCache::Instance().image(path).isNull());
    // The second request must come back null without a second message, so the failure is
    // remembered as well.
    EXPECT_TRUE(WatermarkCache::Instance().image(path).isNull());
    // Put back before the assertions, since a failing ASSERT leaves the test at once.
    qInstallMessageHandler(previous);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(path));
}

// Without an alpha channel the watermark would cover the ground beneath it instead of blending
// with it.
TEST(Watermark, ShippedPictureHasAnAlphaChannel)
{
    const QImage picture = WatermarkCache::Instance().image(testpaths::BinDir() +
                                                            "/Images/MainFrame/WaterMark.png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.hasAlphaChannel());
}

}  // namespace
