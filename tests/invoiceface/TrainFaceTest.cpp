/*
 * Exercises the train ticket, type 20, on a 1062 × 708 sheet. TrainFaceTest draws a record into
 * the recording canvas, and the tests check boxes, colours and fonts, the way a date is split up,
 * and which fixed characters stay when a field is empty. Vertical positions are counted in units
 * of 64 from a top margin of 7, and DateRow depends on that to find its text.
 */
#include "FaceDrawingFixture.h"
#include "FaceTestRecords.h"

#include <gtest/gtest.h>

namespace {

InvoiceInfo Ticket(std::initializer_list<std::pair<const char*, QString>> fields)
{
    return facetest::Record(20, fields);
}

class TrainFaceTest : public facetest::FaceDrawingTest
{
protected:
    const RecordingFaceCanvas& Draw(const InvoiceInfo& invoice) { return DrawInto(invoice, FaceRect{0, 0, 1062, 708}); }

    // The text drawn into the date row (the row below the stations).
    QString DateRow(const QString& billingDate)
    {
        // The time is the same for every date, so a row that has lost its date still shows \"
        // 08:30 开\".
        Draw(Ticket({{"billingDate", billingDate}, {"billingTime", QStringLiteral("08:30")}}));
        for (const FaceOp& op : m_canvas.texts())
            if (op.rect.top == 7 + 3 * 64)
                return op.text;
        return QStringLiteral("<none>");
    }

};

TEST_F(TrainFaceTest, TicketGeometryOnItsPaperSize)
{
    Draw(Ticket({{"number", QStringLiteral("E012345")}, {"from", QStringLiteral("北京南")}}));
    const auto fills = m_canvas.opsOf(FaceOp::Kind::Fill);
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[0].rect, (FaceRect{0, 0, 1062, 708}));
    EXPECT_EQ(fills[0].color, QColor(220, 255, 255));
    // The band is the lowest unit of the sheet: 708 − 64 = 644.
    EXPECT_EQ(fills[1].rect, (FaceRect{0, 644, 1062, 708}));  // u = 64
    EXPECT_EQ(fills[1].color, QColor(100, 255, 255));

    const FaceOp* number = m_canvas.findText(QStringLiteral("E012345"));
    ASSERT_NE(number, nullptr);
    // The side margins are 53, a twentieth of the width, and the first row runs from 7 to 7 + 64.
    // The stations take the next two units, 71 to 199, where the date row starts.
    EXPECT_EQ(number->rect, (FaceRect{53, 7, 1009, 71}));
    EXPECT_EQ(number->color, QColor(255, 0, 0));
    EXPECT_EQ(number->font, FaceFont::Cell(QStringLiteral("黑体"), 64));

    const FaceOp* from = m_canvas.findText(QStringLiteral("北京南"));
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->rect, (FaceRect{53, 71, 368, 199}));  // its third of the width, clipped there
    EXPECT_EQ(from->color, QColor(0, 0, 0));

    const auto frames = m_canvas.opsOf(FaceOp::Kind::Frame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pen.style, Qt::DashLine);
    EXPECT_NE(m_canvas.findText(QStringLiteral("中国铁路祝您旅途愉快")), nullptr);
}

TEST_F(TrainFaceTest, DateRowCases)
{
    const struct
    {
        const char* billingDate;
        const char* row;
    } cases[] = {
        {"2019-05-01", "2019年05月01日  08:30 开"},
        {"20190501", "  08:30 开"},
        {"2019-05", "  08:30 开"},
        {"2019-05-", "  08:30 开"},
        {"2019--01", "2019年月01日  08:30 开"},
        {"2019-05-01-x", "2019年05月01日  08:30 开"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateRow(QString::fromUtf8(c.billingDate)), QString::fromUtf8(c.row)) << c.billingDate;
}

TEST_F(TrainFaceTest, EmptyFieldsKeepTheirFixedNeighbours)
{
    Draw(Ticket({{"userCardNo", QStringLiteral("110101199001011234")}}));
    // Currency sign and unit surround the price even when there is none, and the card number keeps
    // the space that parts it from what follows.
    EXPECT_NE(m_canvas.findText(QStringLiteral("\u00a5元")), nullptr);
    EXPECT_NE(m_canvas.findText(QStringLiteral("110101199001011234 ")), nullptr);
}

TEST_F(TrainFaceTest, BackgroundAndBandPixels)
{
    m_renderer.SetInvoiceInfo(Ticket({}));
    const QImage image = PaintWithoutWatermark({1062, 708}, Qt::white, QRect(0, 0, 1062, 708));
    // Column 1040 lies right of the text margin at 1009, so no row's text can reach the sampled
    // pixel. Row 700 is inside the band that starts at 644.
    EXPECT_EQ(image.pixelColor(1040, 300), QColor(220, 255, 255));
    EXPECT_EQ(image.pixelColor(1040, 700), QColor(100, 255, 255));
}

}  // namespace
