#include "export/PrintComposer.h"

#include "imaging/CRawImage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

PrintPage Page(int width, int height, double dpi, bool landscape)
{
    PrintPage page;
    page.area = QSize(width, height);
    page.dpiX = dpi;
    page.dpiY = dpi;
    page.landscape = landscape;
    return page;
}

TEST(PrintComposer, InvoiceBoxesAtPaperSizeTurnedWithThePageAndCentred)
{
    const struct {
        PrintPage page;
        int invoiceType;
        QRect box;
    } cases[] = {
        // A VAT invoice at 600 dpi: 240 × 140 mm.
        {Page(7000, 4900, 600, true), 1, QRect(665, 796, 5669, 3307)},
        {Page(4900, 7000, 600, false), 1, QRect(796, 665, 3307, 5669)},
        // A code without a form of its own takes the VAT size.
        {Page(7000, 4900, 600, true), 999, QRect(665, 796, 5669, 3307)},
        // Train ticket, 90 × 60 mm at 300 dpi.
        {Page(3000, 2000, 300, true), 20, QRect(969, 646, 1062, 708)},
        // Larger than the printable area: shrunk with its proportions until it fits.
        {Page(2834, 1000, 300, true), 1, QRect(560, 0, 1714, 1000)},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintComposer::InvoiceBox(c.page, c.invoiceType), c.box) << c.invoiceType;
}

TEST(PrintComposer, AttachmentsAtPhysicalSizeShrunkToFit)
{
    const struct {
        PrintPage page;
        QSize pixels;
        int xDpi, yDpi;
        QRect box;
    } cases[] = {
        // 4960 × 7016 naturally, s = 4960 / 4800.
        {Page(4800, 6800, 600, false), QSize(1240, 1754), 150, 150, QRect(0, 5, 4800, 6789)},
        // Smaller than the page: natural size, centred.
        {Page(4800, 6800, 600, false), QSize(600, 300), 300, 300, QRect(1800, 3100, 1200, 600)},
        // 96 dpi is no multiple of 50: both sides with 96.
        {Page(4800, 6800, 600, false), QSize(96, 96), 96, 200, QRect(2100, 3100, 600, 600)},
        // A multiple of 50: the height with the vertical resolution.
        {Page(4800, 6800, 600, false), QSize(100, 100), 100, 200, QRect(2100, 3250, 600, 300)},
        // No recorded resolution counts as 96.
        {Page(4800, 6800, 600, false), QSize(96, 96), 0, 0, QRect(2100, 3100, 600, 600)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintComposer::AttachmentBox(c.page, c.pixels, c.xDpi, c.yDpi), c.box) << c.pixels.width();
    EXPECT_EQ(PrintComposer::VoucherBox(Page(4800, 6800, 600, false)), QRect(0, 0, 4800, 6800));
}

TEST(PrintComposer, BillBoxesOnAPrinterOf4760By6814)
{
    const PrintPage portrait = Page(4760, 6814, 600, false);
    const PrintPage landscape = Page(6814, 4760, 600, true);
    EXPECT_EQ(PrintComposer::InvoiceBox(portrait, 1), QRect(726, 572, 3307, 5669));
    EXPECT_EQ(PrintComposer::InvoiceBox(portrait, 25), QRect(880, 2887, 3000, 1039));
    EXPECT_EQ(PrintComposer::InvoiceBox(landscape, 1), QRect(572, 726, 5669, 3307));
    EXPECT_EQ(PrintComposer::AttachmentBox(portrait, QSize(1240, 1754), 150, 150), QRect(0, 40, 4760, 6733));
    EXPECT_EQ(PrintComposer::AttachmentBox(portrait, QSize(600, 900), 300, 300), QRect(1780, 2507, 1200, 1800));
    EXPECT_EQ(PrintComposer::AttachmentBox(portrait, QSize(960, 1280), 96, 72), QRect(0, 234, 4760, 6346));

    const struct {
        PrintPage page;
        int invoiceType;
        QSize pixels;
        int xDpi, yDpi;
        QRect box;
        bool drawnPage = false;
    } bill[] = {
        // A type outside the paper table at 96 dpi counts as 300 dpi: 6000 × 3000, turned.
        {portrait, 99, QSize(3000, 1500), 96, 96, QRect(880, 407, 3000, 6000)},
        // A whole multiple of 50: its own resolutions.
        {portrait, 99, QSize(600, 300), 300, 150, QRect(1780, 2807, 1200, 1200)},
        {landscape, 99, QSize(600, 300), 300, 300, QRect(2807, 2080, 1200, 600)},
        // No resolution counts as 96 dpi, so as 300 too.
        {landscape, 101, QSize(300, 300), 0, 0, QRect(3107, 2080, 600, 600)},
        // Types of the table keep their paper whatever the picture.
        {portrait, 1, QSize(3000, 1500), 96, 96, QRect(726, 572, 3307, 5669)},
        {portrait, 25, QSize(10, 10), 600, 600, QRect(880, 2887, 3000, 1039)},
        // Larger than the page: shrunk with its proportions.
        {portrait, 99, QSize(3000, 3000), 50, 50, QRect(0, 1027, 4760, 4760)},
        // A PDF page the program drew (a scan at its own 96 dpi) keeps the page's size.
        {portrait, 99, QSize(1000, 500), 96, 96, QRect(817, 282, 3125, 6250), true},
    };
    for (const auto& c : bill)
        EXPECT_EQ(PrintComposer::BillInvoiceBox(c.page, c.invoiceType, c.pixels, c.xDpi, c.yDpi, c.drawnPage), c.box)
            << c.invoiceType << " " << c.pixels.width() << "@" << c.xDpi;
    // The management page prints such a type on the VAT paper.
    EXPECT_EQ(PrintComposer::InvoiceBox(portrait, 99), QRect(726, 572, 3307, 5669));
}

TEST(PrintComposer, PicturesLyingAcrossTheBoxTurnAQuarterClockwise)
{
    EXPECT_TRUE(PrintComposer::NeedsQuarterTurn(QSize(600, 800), QSize(1000, 700)));
    EXPECT_TRUE(PrintComposer::NeedsQuarterTurn(QSize(800, 600), QSize(700, 1000)));
    EXPECT_FALSE(PrintComposer::NeedsQuarterTurn(QSize(800, 600), QSize(1000, 700)));
    EXPECT_FALSE(PrintComposer::NeedsQuarterTurn(QSize(600, 800), QSize(500, 500)));
    EXPECT_FALSE(PrintComposer::NeedsQuarterTurn(QSize(800, 600), QSize(500, 500)));
    // A square box is not wider than tall: a wide picture turns.
    EXPECT_TRUE(PrintComposer::NeedsQuarterTurn(QSize(500, 500), QSize(1000, 700)));

    // Left half red, right half blue; turned clockwise the left edge goes to the top.
    QImage source(1000, 700, QImage::Format_RGB888);
    source.fill(Qt::blue);
    QPainter(&source).fillRect(0, 0, 500, 700, Qt::red);
    CRawImage picture;
    picture.Create(1000, 700, 24, 96);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1000; ++x) {
            const QRgb rgb = source.pixel(x, y);
            uchar* pixel = picture.GetRow(y) + 3 * x;
            pixel[0] = uchar(qBlue(rgb));
            pixel[1] = uchar(qGreen(rgb));
            pixel[2] = uchar(qRed(rgb));
        }
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        PrintComposer::DrawPicture(painter, picture, QRect(0, 0, 600, 800));
    }
    EXPECT_EQ(page.pixelColor(300, 100), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(300, 700), QColor(Qt::blue));
    // The whole box is covered: no white corner is left.
    EXPECT_NE(page.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_NE(page.pixelColor(597, 797), QColor(Qt::white));
}

}  // namespace
