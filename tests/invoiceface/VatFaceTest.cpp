/*
 * Pins down the VAT invoice face: geometry, goods table, title, header codes and font sizes.
 * VatInvoice and GoodsText build the records, VatFaceTest draws them into a recording canvas, and
 * the tests look texts up by wording or by exact box. Two globals take part: the DPI scale in
 * theCommonTool, reset before each test, and the list of invoice types in theConfig, which
 * supplies the title. A test that fills that list empties it again, because others expect the
 * title of an unknown type.
 */
#include "FaceDrawingFixture.h"
#include "FaceTestRecords.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "invoiceface/FaceFontResolver.h"

#include <QFontMetrics>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QColor kValueBlue{50, 97, 238};

using facetest::Field;

// Builds rows that differ only in the number behind the goods name, so a test can tell which row
// landed where. The chained arg calls fill %1 first and then %2; the percent sign in \"13%\" is
// followed by no digit and stays as it is.
QString GoodsText(int rows, const QString& unitPrice = QStringLiteral("3.5"))
{
    QStringList lines;
    for (int i = 0; i < rows; ++i)
        lines << QStringLiteral("commodityName:货物%1&0_0&specificationModel:M&0_0&unit:个&0_0&quantity:2&0_0&"
                                "unitPrice:%2&0_0&amount:7.00&0_0&taxRate:13%&0_0&tax:0.91")
                     .arg(i)
                     .arg(unitPrice);
    return lines.join(QStringLiteral("&&"));
}

// The main texts and the list of further fields are separate parts of a record. With zero rows no
// goods field is added, which lets a test append its own without having two of them.
InvoiceInfo VatInvoice(int goodsRows, std::vector<InvFieldInfo> fields = {})
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = invoicekind::kVatOrdinary;
    invoice.invoiceTexts[InvoiceText::invoiceCode] = QStringLiteral("3100191130");
    invoice.invoiceTexts[InvoiceText::invoiceNumber] = QStringLiteral("12345678");
    invoice.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2019-05-01");
    invoice.invoiceTexts[InvoiceText::totalAmount] = QStringLiteral("100.00");
    invoice.val = std::move(fields);
    if (goodsRows > 0)
        invoice.val.push_back(Field("invoiceLists", GoodsText(goodsRows)));
    return invoice;
}

class VatFaceTest : public facetest::FaceDrawingTest
{
protected:
    void SetUp() override { theCommonTool.SetDpiScale(1.0); }

    RecordingFaceCanvas& Draw(const InvoiceInfo& invoice, FaceRect rect = {0, 0, 1000, 600}, bool useGivenRect = true)
    {
        return DrawInto(invoice, rect, useGivenRect);
    }

    // Matches the whole box exactly, so a text shifted by one pixel is not found. Several texts
    // may share a box, hence a list.
    std::vector<FaceOp> TextsIn(const FaceRect& box) const
    {
        std::vector<FaceOp> found;
        for (const FaceOp& op : m_canvas.texts())
            if (op.rect == box)
                found.push_back(op);
        return found;
    }

    // Direction counts: a line recorded from right to left is not found when its ends are given
    // the other way round.
    bool HasLine(QPoint from, QPoint to) const
    {
        for (const FaceOp& op : m_canvas.opsOf(FaceOp::Kind::Line))
            if (op.from == from && op.to == to)
                return true;
        return false;
    }
};

TEST_F(VatFaceTest, FormGeometryFollowsTheRectangle)
{
    Draw(VatInvoice(0));

    const auto fills = m_canvas.opsOf(FaceOp::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().rect, (FaceRect{0, 0, 1000, 600}));
    EXPECT_EQ(fills.front().color, QColor(250, 250, 250));

    // Header codes: a = 12.75, 127 tenths; the lines at T0, T0 + 2a, T0 + 4a.
    const auto header = m_canvas.opsOf(FaceOp::Kind::TextAt);
    // Three lines, each a caption followed by its value, so the even indexes are the captions and
    // their y values step from line to line.
    ASSERT_EQ(header.size(), 6u);
    EXPECT_EQ(header[0].from.y(), 2);
    EXPECT_EQ(header[2].from.y(), 27);
    EXPECT_EQ(header[4].from.y(), 53);
    EXPECT_EQ(header[0].font, FaceFont::Point(QStringLiteral("黑体"), 127, 1.0));

    // Title box and its 284-tenth font.
    const FaceOp* title = m_canvas.findText(QStringLiteral("未知发票"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->rect, (FaceRect{5, 2, 995, 73}));
    EXPECT_EQ(title->font, FaceFont::Point(QStringLiteral("宋体"), 284, 1.0));

    EXPECT_TRUE(HasLine({302, 61}, {698, 61}));
    EXPECT_TRUE(HasLine({302, 66}, {698, 66}));
    EXPECT_TRUE(HasLine({5, 91}, {995, 91}));  // T = 91
    for (int y : {192, 445, 495})
        EXPECT_TRUE(HasLine({5, y}, {995, y})) << y;
    // These are the column borders of the goods table. The cell boxes used in the other tests run
    // between them, for example 599 to 747 for the unit price.
    for (int x : {351, 450, 500, 599, 747, 846, 896})
        EXPECT_TRUE(HasLine({x, 192}, {x, 445})) << x;

    const FaceOp* header0 = m_canvas.findText(QStringLiteral("货物或应税劳务名称"));
    ASSERT_NE(header0, nullptr);
    EXPECT_EQ(header0->font, FaceFont::Point(QStringLiteral("黑体"), 112, 1.0));
}

TEST_F(VatFaceTest, EightGoodsRowsFillTheTableWithoutNote)
{
    Draw(VatInvoice(8));
    // Rows start at 234 and are slightly over 21 high, so the eighth begins at 234 + 7 × 21 = 381.
    // It ends at 403, still above the total row at 424. Eight is the most the table shows.
    ASSERT_EQ(TextsIn({10, 234, 351, 255}).size(), 1u);
    EXPECT_EQ(TextsIn({10, 234, 351, 255})[0].text, QStringLiteral("货物0"));
    ASSERT_EQ(TextsIn({10, 381, 351, 403}).size(), 1u);
    EXPECT_EQ(TextsIn({10, 381, 351, 403})[0].text, QStringLiteral("货物7"));
    const FaceOp* total = m_canvas.findText(QStringLiteral("\u00a5 100.00"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->rect, (FaceRect{747, 424, 846, 445}));
    EXPECT_EQ(m_canvas.findText(QStringLiteral("(详见销货清单)")), nullptr);
    // Without a note there is nothing to click, and the hit area is null.
    EXPECT_TRUE(m_renderer.GoodsNoteRect({0, 0, 1000, 600}, true).isNull());
}

TEST_F(VatFaceTest, NineGoodsRowsDrawTheNoteInTheHitArea)
{
    Draw(VatInvoice(9));
    // One row too many replaces the whole list by the note, not just the surplus rows. The note
    // stands where the first goods name would.
    EXPECT_EQ(m_canvas.findText(QStringLiteral("货物0")), nullptr);
    const FaceOp* note = m_canvas.findText(QStringLiteral("(详见销货清单)"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->rect, (FaceRect{10, 234, 351, 255}));
    EXPECT_EQ(note->font.cellHeight, 21);
    EXPECT_EQ(note->font.weight, 700);
    EXPECT_TRUE(note->font.italic);
    EXPECT_TRUE(note->font.underline);
    EXPECT_EQ(note->color, kValueBlue);
    // Drawing and hit testing must agree on the place, or a click on the visible note would miss
    // it.
    EXPECT_EQ(m_renderer.GoodsNoteRect({0, 0, 1000, 600}, true), note->rect);
    // The table font is back for the total row.
    EXPECT_EQ(m_canvas.findText(QStringLiteral("\u00a5 100.00"))->font,
              FaceFont::Point(QStringLiteral("黑体"), 112, 1.0));
}

TEST_F(VatFaceTest, HostAreaIsInsetTwice)
{
    m_renderer.SetHostRect(QRect(0, 0, 1000, 700));
    Draw(VatInvoice(0), {0, 0, 10, 10}, false);
    // Two insets of about a hundredth leave 20 on the left and 13 at the top. The form's own
    // margin is then taken from the reduced area, 0.005 × 960 = 4.8, which puts the title at 24.
    EXPECT_EQ(m_canvas.opsOf(FaceOp::Kind::Fill).front().rect, (FaceRect{20, 13, 980, 665}));
    const FaceOp* title = m_canvas.findText(QStringLiteral("未知发票"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->rect.left, 24);
    EXPECT_EQ(title->rect.top, 16);
    EXPECT_EQ(title->rect.right, 975);
    // The lower border is drawn from right to left, so the right end comes first here.
    EXPECT_TRUE(HasLine({975, 661}, {24, 661}));
}

TEST_F(VatFaceTest, UnitPriceIsWrittenWithSixDecimals)
{
    InvoiceInfo invoice = VatInvoice(0);
    // GoodsText gives one price to all its rows, so two single rows are joined to get a filled
    // price and an empty one into the same list.
    invoice.val.push_back(Field("invoiceLists", GoodsText(1) + QStringLiteral("&&") + GoodsText(1, QString())));
    Draw(invoice);
    const auto prices = TextsIn({599, 234, 747, 255});
    ASSERT_EQ(prices.size(), 1u);
    EXPECT_EQ(prices[0].text, QStringLiteral("3.500000"));
    // The second row, one row height lower. An empty price is written as zero with the same six
    // decimals.
    const auto blank = TextsIn({599, 255, 747, 276});
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].text, QStringLiteral("0.000000"));
}

TEST_F(VatFaceTest, ShortGoodsRowDrawsOnlyItsCells)
{
    InvoiceInfo invoice = VatInvoice(0);
    invoice.val.push_back(Field("invoiceLists", QStringLiteral("commodityName:笔&0_0&specificationModel:A4&0_0&unit:支")));
    Draw(invoice);
    int drawnInRow = 0;
    for (const FaceOp& op : m_canvas.texts())
        if (op.rect.top == 234)
            ++drawnInRow;
    // Three cells in the record make three texts. Columns without a cell get none, not even an
    // empty one.
    EXPECT_EQ(drawnInRow, 3);
}

TEST_F(VatFaceTest, TitleRunsRegionAndTypeNameTogether)
{
    InvTypeInfo type;
    type.InvoiceTypeName = QStringLiteral("增值税普通发票");
    type.InvoiceTypeIndex = invoicekind::kVatOrdinary;
    // The title's type name is looked up here by the record's type code, so the index has to be
    // the one VatInvoice uses.
    theConfig.m_vecInvType = {type};
    Draw(VatInvoice(0, {Field("administrativeDivisionName", QStringLiteral("上海"))}));
    EXPECT_NE(m_canvas.findText(QStringLiteral("上海增值税普通发票")), nullptr);
    Draw(VatInvoice(0));
    EXPECT_NE(m_canvas.findText(QStringLiteral("增值税普通发票")), nullptr);
    // Emptied first, so that the same record now meets a code without an entry.
    theConfig.m_vecInvType.clear();

    // A code the dictionary does not know.
    Draw(VatInvoice(0, {Field("administrativeDivisionName", QStringLiteral("上海"))}));
    EXPECT_NE(m_canvas.findText(QStringLiteral("上海未知发票")), nullptr);
}

TEST_F(VatFaceTest, DuplicateKeysAreDrawnIntoOneBox)
{
    Draw(VatInvoice(0, {Field("purchaserName", QStringLiteral("甲公司")), Field("purchaserName", QStringLiteral("乙公司"))}));
    const FaceOp* first = m_canvas.findText(QStringLiteral("甲公司"));
    const FaceOp* second = m_canvas.findText(QStringLiteral("乙公司"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->rect, second->rect);
    // Both pointers lead into the same recording, so their order is the order of drawing: the
    // later field comes on top of the earlier one.
    EXPECT_LT(first, second);
    EXPECT_EQ(first->color, kValueBlue);
    EXPECT_EQ(first->alignment, Qt::AlignLeft | Qt::AlignTop);
}

TEST_F(VatFaceTest, TotalRowWithoutTotalTaxLeavesTheTaxColumnEmpty)
{
    Draw(VatInvoice(0, {Field("amountTax", QStringLiteral("113.00"))}));
    // The amount including tax does not stand in for the missing tax, and nothing is worked out
    // from 113.00 − 100.00. The cell stays without a text.
    EXPECT_TRUE(TextsIn({896, 424, 995, 445}).empty());
    EXPECT_NE(m_canvas.findText(QStringLiteral("\u00a5 100.00")), nullptr);

    Draw(VatInvoice(0, {Field("totalTax", QStringLiteral("13.00"))}));
    ASSERT_EQ(TextsIn({896, 424, 995, 445}).size(), 1u);
    EXPECT_EQ(TextsIn({896, 424, 995, 445})[0].text, QStringLiteral("\u00a5 13.00"));
}

TEST_F(VatFaceTest, WidestHeaderValueEndsAtTheRightEdge)
{
    InvoiceInfo invoice = VatInvoice(0);
    // Far wider than the face, so this value alone decides where the column of values begins.
    invoice.invoiceTexts[InvoiceText::invoiceNumber] = QString(150, QLatin1Char('9'));
    Draw(invoice);
    const auto header = m_canvas.opsOf(FaceOp::Kind::TextAt);
    ASSERT_EQ(header.size(), 6u);
    RecordingFaceCanvas measure;
    measure.setFont(header[3].font);
    // The widest value is placed first, against the right edge at 995. The other values start at
    // the same x, and the captions end there, which here drives them to a negative x.
    EXPECT_EQ(header[3].from.x() + measure.textExtent(header[3].text).width(), 995);
    EXPECT_EQ(header[1].from.x(), header[3].from.x());
    EXPECT_EQ(header[0].from.x() + measure.textExtent(QStringLiteral("发票代码:")).width(), header[1].from.x());
    EXPECT_LT(header[0].from.x(), 0);  // runs off to the left, unclipped
}

TEST_F(VatFaceTest, PointFontsKeepTheirPixelSizeAtEveryScale)
{
    const InvoiceInfo invoice = VatInvoice(2);
    Draw(invoice);
    const std::vector<FaceOp> atOne = m_canvas.texts();
    // Point sizes depend on the screen's scale. The renderer has to make up for it, so that a face
    // fitted to a pixel rectangle looks alike on every screen.
    theCommonTool.SetDpiScale(1.5);
    Draw(invoice);
    const std::vector<FaceOp> atOneAndHalf = m_canvas.texts();
    // Set back before the checks, as a failing ASSERT would leave the test at once and keep 1.5 in
    // the global.
    theCommonTool.SetDpiScale(1.0);

    ASSERT_EQ(atOne.size(), atOneAndHalf.size());
    for (size_t i = 0; i < atOne.size(); ++i) {
        // One pixel of play for rounding the scaled point size. Fonts given by cell height do not
        // depend on the scale and must match exactly.
        EXPECT_NEAR(atOne[i].font.pixelSize, atOneAndHalf[i].font.pixelSize, 1) << atOne[i].text.toStdString();
        EXPECT_EQ(atOne[i].font.cellHeight, atOneAndHalf[i].font.cellHeight);
    }
}

TEST_F(VatFaceTest, BackgroundPixelIsNearWhite)
{
    m_renderer.SetInvoiceInfo(VatInvoice(3));
    const QImage image = PaintWithoutWatermark({500, 300}, Qt::red, QRect(0, 0, 500, 300));
    // Both points are outside the form's side margins, 2.5 pixels at this width, so neither a
    // border nor a text can cover them. Red would mean that the fill stopped short of the edge.
    EXPECT_EQ(image.pixelColor(1, 299), QColor(250, 250, 250));
    EXPECT_EQ(image.pixelColor(499, 150), QColor(250, 250, 250));
}

}  // namespace

namespace {

// The room a recorded text takes when drawn in its box with its alignment, in the font it was
// drawn in.
QRect DrawnRect(const FaceOp& op)
{
    FaceFontResolver fonts;
    const QFontMetrics metrics(fonts.resolve(op.font));
    // Measures the text on a single line and lets it stick out of the box when it is wider, which
    // is what the overlap check needs. The box alone would not show a title that is too long.
    return QStyle::alignedRect(Qt::LeftToRight, op.alignment, QSize(metrics.horizontalAdvance(op.text), metrics.height()),
                               op.rect.toQRect());
}

}  // namespace

TEST_F(VatFaceTest, LongTitlesStayClearOfTheCodesAndLongAccountsInsideTheirBlock)
{
    const QString account = QStringLiteral("中国工商银行股份有限公司武汉东湖新技术开发区支行营业部 3202000119200066688");
    for (const char* name : {"增值税电子普通发票(通行费)", "货物运输业增值税专用发票", "增值税普通发票"}) {
        SCOPED_TRACE(name);
        InvTypeInfo type;
        type.InvoiceTypeName = QString::fromUtf8(name);
        type.InvoiceTypeIndex = invoicekind::kVatOrdinary;
        // The record's type stays the same; changing the name stored for it runs the same face
        // with titles of different length.
        theConfig.m_vecInvType = {type};
        // A code that names no region leaves the title to the face's own, long division name.
        InvoiceInfo invoice = VatInvoice(0, {Field("administrativeDivisionName", QStringLiteral("内蒙古自治区")),
                                             Field("purchaserBank", account)});
        invoice.invoiceTexts[InvoiceText::invoiceCode] = QStringLiteral("9900191130");
        Draw(invoice, {0, 0, 800, 480});
        const FaceOp* title = m_canvas.findText(QStringLiteral("内蒙古自治区") + QString::fromUtf8(name));
        ASSERT_NE(title, nullptr);
        // Starts at the face's right edge and moves to the leftmost caption, the one the title
        // would meet first. Captions are told from values by their final colon.
        int codesLeft = 800;
        for (const FaceOp& code : m_canvas.opsOf(FaceOp::Kind::TextAt))
            if (code.text.endsWith(QLatin1Char(':')))
                codesLeft = std::min(codesLeft, code.from.x());
        EXPECT_LT(DrawnRect(*title).right(), codesLeft) << "the title runs into \"发票号码\"";

        const FaceOp* bank = m_canvas.findText(account);
        ASSERT_NE(bank, nullptr);
        FaceFontResolver fonts;
        // Measured in the font really used for drawing, so it does not matter whether the text
        // fits through a smaller font or a wider box.
        EXPECT_LE(QFontMetrics(fonts.resolve(bank->font)).horizontalAdvance(account), bank->rect.width())
            << "the account runs over the 密码区 border";
    }
    theConfig.m_vecInvType.clear();
}

TEST_F(VatFaceTest, HeaderValuesOfAFaceDrawnTinyAreDrawnWhateverTheyMeasure)
{
    // Boxes of a face a few pixels wide have no or negative width; a value may measure nothing.
    for (const QString& value : {QString(), QStringLiteral(" "), QStringLiteral("中国工商银行 3202000119200066688")}) {
        for (const FaceRect& rect : {FaceRect{0, 0, 1, 1}, FaceRect{0, 0, 3, 2}, FaceRect{0, 0, 40, 25}}) {
            SCOPED_TRACE(value.toStdString() + " in " + std::to_string(rect.width()) + "x" + std::to_string(rect.height()));
            // The purchaser's and the seller's side get the same value, so both blocks go through
            // the fitting of text to box.
            Draw(VatInvoice(0, {Field("purchaserBank", value), Field("salesBankNo", value)}), rect);
            // Getting this far is most of the test: the draw has to come to an end with such
            // boxes. What is drawn is not checked further.
            EXPECT_FALSE(m_canvas.texts().empty());
        }
    }
    m_renderer.SetInvoiceInfo(VatInvoice(0, {Field("purchaserBank", QString()), Field("salesName", QStringLiteral("x"))}));
    // The same again through the path that makes a real picture, which must keep the requested
    // size even at one pixel.
    EXPECT_EQ(m_renderer.RenderImage(QSize(1, 1)).size(), QSize(1, 1));
}

// The title names the province the invoice code was issued in (the region digits of a ten- or
// twelve-digit code), whatever division the face's field names; a code that names none leaves
// the field's.
TEST_F(VatFaceTest, TheTitleNamesTheProvinceOfTheInvoiceCode)
{
    InvTypeInfo type;
    type.InvoiceTypeName = QStringLiteral("增值税普通发票");
    type.InvoiceTypeIndex = invoicekind::kVatOrdinary;
    theConfig.m_vecInvType = {type};
    const struct {
        const char* code;
        const char* title;
    } cases[] = {
        {"032001900111", "江苏增值税普通发票"},  // Jiangsu, twelve digits
        {"1100191130", "北京增值税普通发票"},    // Beijing, ten digits
        {"044031900111", "深圳增值税普通发票"},  // a city with its own tax bureau
        {"099001900111", "北京增值税普通发票"},  // no region: the field's
        {"03200190011", "北京增值税普通发票"},   // no code of ten or twelve digits: the field's
    };
    // The field names Beijing in every case, so any other region in the title can only have come
    // from the code. Twelve digits carry the region from the second digit on, 0-32 for Jiangsu,
    // and ten digits from the first, 11 for Beijing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        InvoiceInfo invoice = VatInvoice(0, {Field("administrativeDivisionName", QStringLiteral("北京"))});
        invoice.invoiceTexts[InvoiceText::invoiceCode] = QString::fromUtf8(c.code);
        Draw(invoice);
        EXPECT_NE(m_canvas.findText(QString::fromUtf8(c.title)), nullptr);
    }
}
