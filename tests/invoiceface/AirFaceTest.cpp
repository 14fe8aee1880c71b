/*
 * Checks the air itinerary face by reading back what the renderer puts on a recording canvas:
 * texts, boxes, fills and fonts. A test builds a flights string, wraps it in a record of type 27,
 * draws it and looks up texts by the exact box they were drawn in. Most geometry is worked out for
 * a 1000 × 1000 rectangle that the face must fill as given, while one test lets the layout fit the
 * face into a host area. The last test paints real pixels and measures the ink of the fare
 * captions at several sizes and pixel ratios.
 */
#include "FaceDrawingFixture.h"
#include "FaceTestRecords.h"
#include "support/FaceTextInk.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// The trailing spaces belong to the label. Label and city are drawn as one string, so a line
// without a city holds exactly this constant, spaces included.
const QString kFrom = QStringLiteral("自FROM  ");
const QString kTo = QStringLiteral("至TO    ");

// Builds one leg in the record's own notation: cells are separated by &0_0&, and a cell is a key,
// a colon and its value. The time value has a colon of its own, so a key ends at the first colon.
// Legs are joined by the callers with &&.
QString Leg(const QString& from, const QString& to, const QString& carrier, const QString& time)
{
    return QStringLiteral("from:%1&0_0&to:%2&0_0&carrier:%3&0_0&flightNumber:%3100&0_0&seat:Y&0_0&date:2019-05-01&0_0&time:%4")
        .arg(from, to, carrier, time);
}

InvoiceInfo Itinerary(const QString& flights)
{
    return facetest::Record(27, {{"flights", flights}});
}

class AirFaceTest : public facetest::FaceDrawingTest
{
protected:
    // Flag set on 1000 × 1000: L 20, R 980, T0 40, U 51.
    static constexpr int U = 51;
    static int LineTop(int line) { return 40 + (7 + line) * U; }

    const RecordingFaceCanvas& Draw(const InvoiceInfo& invoice) { return DrawInto(invoice, FaceRect{0, 0, 1000, 1000}); }

    // Texts of the first column on one leg line, in drawing order.
    std::vector<QString> PlaceTexts(int line) const
    {
        std::vector<QString> texts;
        // Several texts can share one box on a leg line, so all of them are collected here; Cell
        // would report only the first.
        for (const FaceOp& op : m_canvas.texts())
            if (op.rect == FaceRect{20, LineTop(line), 212, LineTop(line) + U})
                texts.push_back(op.text);
        return texts;
    }

    // The value drawn in a column of the flight table on one leg line.
    QString Cell(int line, int left, int right) const
    {
        return TextIn(FaceRect{left, LineTop(line), right, LineTop(line) + U});
    }
};

// Leg n starts on line n and its destination stands on line n + 1, so a journey reads down the
// column as 北京, 上海, 广州. The origin of the second leg is the destination of the first and must not
// appear again behind a FROM label.
TEST_F(AirFaceTest, TwoLegsReadDownTheFirstColumn)
{
    Draw(Itinerary(Leg(QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("CA"), QStringLiteral("08:30")) +
                   QStringLiteral("&&") +
                   Leg(QStringLiteral("上海"), QStringLiteral("广州"), QStringLiteral("MU"), QStringLiteral("14:00"))));
    EXPECT_EQ(PlaceTexts(0), (std::vector<QString>{kFrom + QStringLiteral("北京")}));
    EXPECT_EQ(Cell(0, 212, 288), QStringLiteral("CA"));
    EXPECT_EQ(Cell(0, 519, 576), QStringLiteral("08:30"));
    // The destination of the leg above comes first, then a bare TO label in the same box. The
    // order matters, because the vectors are compared element by element.
    EXPECT_EQ(PlaceTexts(1), (std::vector<QString>{kTo + QStringLiteral("上海"), kTo}));
    EXPECT_EQ(Cell(1, 212, 288), QStringLiteral("MU"));
    EXPECT_EQ(PlaceTexts(2), (std::vector<QString>{kTo + QStringLiteral("广州"), kTo}));
    EXPECT_EQ(PlaceTexts(3), (std::vector<QString>{kTo, kTo}));
    EXPECT_EQ(Cell(3, 212, 288), QString());
    EXPECT_EQ(PlaceTexts(4), (std::vector<QString>{kTo}));  // beside the fare box
    EXPECT_EQ(m_canvas.findText(kFrom + QStringLiteral("上海")), nullptr);
}

// Five legs get the carriers C1 to C5. The table has room for four, so C4 must be found and C5
// must be dropped without spilling into the fare box.
TEST_F(AirFaceTest, OnlyFourLegsAreDrawn)
{
    QStringList legs;
    for (int i = 1; i <= 5; ++i)
        legs << Leg(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C%1").arg(i), QStringLiteral("08:00"));
    Draw(Itinerary(legs.join(QStringLiteral("&&"))));
    EXPECT_NE(m_canvas.findText(QStringLiteral("C4")), nullptr);
    EXPECT_EQ(m_canvas.findText(QStringLiteral("C5")), nullptr);
}

// The time is cut to hours and minutes: 08:30:45 shows 08:30. A value without a colon, 0830, is
// shown whole, a trailing colon is dropped, and a missing colon or value after the key gives an
// empty cell.
TEST_F(AirFaceTest, TimeCells)
{
    const struct
    {
        const char* cell;
        const char* shown;
    } cases[] = {{"time:08:30:45", "08:30"}, {"time:0830", "0830"}, {"time", ""}, {"time:", ""}, {"time:08:", "08"}};
    for (const auto& c : cases) {
        Draw(Itinerary(QStringLiteral("carrier:CA&0_0&") + QString::fromUtf8(c.cell)));
        EXPECT_EQ(Cell(0, 519, 576), QString::fromUtf8(c.shown)) << c.cell;
    }
}

// Cells are found by key, not by position. An unknown key and a cell without a colon are mixed in
// to show that neither disturbs the others.
TEST_F(AirFaceTest, CellOrderDoesNotMatter)
{
    Draw(Itinerary(QStringLiteral("from:北京&0_0&to:上海&0_0&carrier:CA&0_0&time:08:30&0_0&unknown:x&0_0&bare")));
    // Kept in a vector of its own, because the next Draw clears the canvas.
    std::vector<FaceOp> inOrder = m_canvas.texts();
    Draw(Itinerary(QStringLiteral("bare&0_0&time:08:30&0_0&unknown:x&0_0&carrier:CA&0_0&to:上海&0_0&from:北京")));
    std::vector<FaceOp> shuffled = m_canvas.texts();
    ASSERT_EQ(inOrder.size(), shuffled.size());
    for (size_t i = 0; i < inOrder.size(); ++i) {
        EXPECT_EQ(inOrder[i].text, shuffled[i].text);
        EXPECT_EQ(inOrder[i].rect, shuffled[i].rect);
    }
}

// With the flag set, the ground covers the whole square and is not reduced to the paper's
// proportions; only the contents keep a margin, 20 at the left and right and 40 at the top.
TEST_F(AirFaceTest, GivenRectangleHasMarginsButNoFitting)
{
    Draw(Itinerary(QString()));
    const auto fills = m_canvas.opsOf(FaceOp::Kind::Fill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].rect, (FaceRect{0, 0, 1000, 1000}));
    EXPECT_EQ(fills[0].color, QColor(220, 255, 255));
    // The fare box begins at 212, where the first column ends, and is two units high: 601 to 703.
    // That leaves the last TO line free beside it.
    EXPECT_EQ(fills[1].rect, (FaceRect{212, 40 + 11 * U, 980, 40 + 13 * U}));
    EXPECT_EQ(fills[1].color, QColor(255, 245, 230));
    const FaceOp* title = m_canvas.findText(QStringLiteral("航空运输电子客票行程单"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->rect, (FaceRect{20, 40, 980, 40 + 2 * U}));
    EXPECT_EQ(title->font.cellHeight, 56);
    // Empty flights: four empty legs.
    EXPECT_EQ(PlaceTexts(0), (std::vector<QString>{kFrom}));
    EXPECT_EQ(PlaceTexts(1), (std::vector<QString>{kTo, kTo}));
    // Narrowed captions carry a stretch.
    const FaceOp* caption = m_canvas.findText(QStringLiteral("承运人"));
    ASSERT_NE(caption, nullptr);
    FaceFont natural = caption->font;
    // The average width has to be measured without the stretch, otherwise the expected percentage
    // would be computed from an already narrowed font. 51 × 0.45 × 0.6 is 13.77, cut to 13.
    natural.stretch = 0;
    const int averageWidth = QFontMetrics(FaceFontResolver().resolve(natural)).averageCharWidth();
    EXPECT_EQ(caption->font.stretch, std::lround(100.0 * 13 / averageWidth));  // U × 0.45 × 0.6 = 13
}

// Without the flag the host area is painted white first and the face is fitted into it. The face
// is 960 wide and 429 high, a ratio of 2.238 against 23.8 / 10.6 = 2.245; whole pixels account for
// the difference, hence the tolerance.
TEST_F(AirFaceTest, HostAreaShowsWhiteAroundTheFittedFace)
{
    m_renderer.SetHostRect(QRect(0, 0, 1000, 1000));
    m_renderer.SetInvoiceInfo(Itinerary(QString()));
    m_canvas.clear();
    m_renderer.DrawInvoiceFace(m_canvas, FaceRect{}, false);
    const auto fills = m_canvas.opsOf(FaceOp::Kind::Fill);
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[0].rect, (FaceRect{0, 0, 1000, 1000}));
    EXPECT_EQ(fills[0].color, QColor(Qt::white));
    EXPECT_EQ(fills[1].rect, (FaceRect{20, 285, 980, 714}));
    EXPECT_NEAR(fills[1].rect.width() / double(fills[1].rect.height()), 23.8 / 10.6, 0.01);

    // The red background would show through wherever the white fill failed to reach. The first
    // point lies above the face, which starts at 285, and the second just inside its top left
    // corner.
    const QImage image = PaintWithoutWatermark({1000, 1000}, Qt::red, QRect(), false);
    EXPECT_EQ(image.pixelColor(500, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(22, 288), QColor(220, 255, 255));
}

// The fare captions all stand at their own font's height, a little lower than the face's other
// captions, inside their cells clear of the rules, on a face as small as 发票详情's 虚拟图片 on a
// 1366x768 laptop at 150 % and on larger ones: the long ones, too wide for their cells, are
// narrowed rather than made smaller. Made smaller, they stood at about half the others' height.
TEST_F(AirFaceTest, FareCaptionsStandAtOneHeightInsideTheirCells)
{
    m_renderer.SetInvoiceInfo(Itinerary(Leg(QStringLiteral("武汉天河"), QStringLiteral("南京禄口"), QStringLiteral("HU"),
                                            QStringLiteral("09:05"))));
    const QStringList fareCaptions = {QStringLiteral("票价 FARE"), QStringLiteral("民航发展基金 CAACDEVELOPMENTFUND"),
                                      QStringLiteral("燃油附加费 FUELSURCHARGE"), QStringLiteral("其他税费 OTHER TAXES"),
                                      QStringLiteral("合计 TOTAL")};
    const QStringList otherCaptions = {QStringLiteral("电子客票号码"), QStringLiteral("提示信息"), QStringLiteral("保险费"),
                                       QStringLiteral("填开单位")};
    struct Host {
        QSize size;
        qreal ratio;
    };
    FaceFontResolver fonts;
    for (const Host& host : {Host{{517, 343}, 1.5}, Host{{900, 410}, 1.0}, Host{{1400, 640}, 2.0}}) {
        SCOPED_TRACE(testing::Message() << host.size.width() << "x" << host.size.height() << " at " << host.ratio);
        // Without an index the call serves to learn how many texts the face has; the loop below
        // then paints them one at a time, so that the ink of one is never mixed with that of
        // another.
        const int texts = testsupport::PaintFacePart(m_renderer, fonts, host.size, host.ratio,
                                                     testsupport::FacePartCanvas::kLinesOnly).texts;
        // Each text's ink, in device pixels, and its cell.
        std::map<QString, QRect> ink;
        std::map<QString, QRect> cells;
        for (int i = 0; i < texts; ++i) {
            const testsupport::FacePartPainted one = testsupport::PaintFacePart(m_renderer, fonts, host.size, host.ratio, i);
            if (!fareCaptions.contains(one.text) && !otherCaptions.contains(one.text)) continue;
            const QRect scan = testsupport::TextScanArea(one, host.ratio);
            QRect dark;
            for (int y = scan.top(); y <= scan.bottom(); ++y)
                for (int x = scan.left(); x <= scan.right(); ++x)
                    if (qGray(one.image.pixel(x, y)) < 224) dark |= QRect(x, y, 1, 1);  // small text is grey
            ink[one.text] = dark;
            // Boxes are in logical units and ink in device pixels, so the edges are scaled first:
            // at a ratio of 1.5 an edge at 10 becomes 15.
            cells[one.text] = QRect(QPoint(int(one.box.left * host.ratio), int(one.box.top * host.ratio)),
                                    QPoint(int(one.box.right * host.ratio), int(one.box.bottom * host.ratio)));
        }
        int tallest = 0;
        for (const QString& caption : otherCaptions) {
            // A caption that was never painted has no entry, and the lookup then yields an empty
            // rectangle, so this also catches a missing caption.
            ASSERT_FALSE(ink[caption].isEmpty()) << caption.toStdString();
            tallest = std::max(tallest, ink[caption].height());
        }
        const int fareHeight = ink[fareCaptions.first()].height();
        for (const QString& caption : fareCaptions) {
            SCOPED_TRACE(caption.toStdString());
            const QRect& written = ink[caption];
            ASSERT_FALSE(written.isEmpty());
            EXPECT_NEAR(written.height(), fareHeight, 1.0);
            // At least seven tenths of the tallest other caption, kept in whole numbers: beside 20
            // pixels, 14 pass and 13 fail.
            EXPECT_GE(written.height() * 10, tallest * 7) << written.height() << " device px beside " << tallest;
            // Inside its cell, a pixel or more clear of the rules on its left and right.
            EXPECT_GT(written.left(), cells[caption].left() + 1);
            EXPECT_LT(written.right(), cells[caption].right() - 1);
        }
        for (const testsupport::TextOnLine& touching : testsupport::FaceTextsOnLines(m_renderer, host.size, host.ratio))
            EXPECT_FALSE(fareCaptions.contains(touching.text)) << touching.text.toStdString();
    }
}

}  // namespace
