/*
 * Tests printing from the invoice detail dialog by clicking its print button and examining the PDF
 * that results. Pictures are put on the test server and the answers to the modal file choice and
 * the printer are prepared first; only then is OnBnClickedPrint called, which settles files,
 * printer and downloads in that order. The PDF is rendered at one pixel to 20 printer pixels, and
 * ink boxes, colours, requests and message boxes are checked.
 */
#include "invoicemanage/CCDlgBillManageModify.h"

#include "ModalDialogAnswer.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "platform/PrinterPicker.h"
#include "support/PdfPrintout.h"
#include "webservice/WebServiceFixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

using standin::ScriptedAnswer;

using testsupport::InkBox;
using testsupport::Near;

namespace {

// The dpi matters for attachments, which print at their physical size, while the scan and the
// voucher are stretched over a given area.
std::string Picture(int width, int height, const QColor& colour, int dpi = 96)
{
    return testsupport::DpiPicture(width, height, colour, dpi);
}

// No test here stores the second file, so its download fails although the list itself arrives.
const std::string kAttachments =
    R"({"code":0,"msg":"","data":[{"imgPath":"annex/a1.jpg"},{"imgPath":"annex/missing.jpg"}]})";

}  // namespace

class DetailDialogPrint : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        // theConfig is global, so its settings are kept here and handed back in TearDown.
        // returnVoucher 1 lets the voucher be printed.
        savedSetups = theConfig.m_InvoiceSetups;
        theConfig.m_InvoiceSetups.returnVoucher = 1;
        server.setAnswer("/agent/bill/invoice/selAnnex", ScriptedAnswer::Json(kAttachments));
    }
    void TearDown() override
    {
        theConfig.m_InvoiceSetups = savedSetups;
        WebServiceFixture::TearDown();
    }
    std::shared_ptr<testsupport::PdfPrinterPicker> UsePrinter(QSize points, QPageLayout::Orientation orientation,
                                                              platform::PrinterChoice choice = platform::PrinterChoice::Chosen)
    {
        return printer.Use(points, orientation, choice);
    }
    std::vector<QImage> Pages() const { return testsupport::RenderedPages(pdf); }
    InvoiceSetups savedSetups;
    QTemporaryDir folder;
    // Built from folder and passed on to printer, so the three must stay declared in this order;
    // destruction then also drops the printer before the folder is removed.
    QString pdf = QDir(folder.path()).filePath(QStringLiteral("print.pdf"));
    testsupport::ScopedPdfPrinter printer{pdf};
};

TEST_F(DetailDialogPrint, InvoiceVoucherAndAttachmentsEachOnTheirPage)
{
    auto& files = server.context().files;
    files.put("scan/inv.jpg", Picture(300, 200, Qt::red), true);
    files.put("voucher/v.jpg", Picture(50, 80, Qt::darkGreen), true);
    files.put("annex/a1.jpg", Picture(600, 300, Qt::blue, 300), true);
    // At 600 dpi, 840 points are 840 / 72 × 600 = 7000 pixels, which the rendered page shows as
    // 350.
    UsePrinter(QSize(588, 840), QPageLayout::Landscape);  // 7000 × 4900 printer pixels

    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::InvoiceManagementList;
    dialog.m_invoice.invoiceTypeCode = invoicekind::kVatSpecial;
    dialog.m_invoice.collectionTypeCode = 1;
    dialog.m_invoice.imgPath = QStringLiteral("scan/inv.jpg");
    dialog.m_invoice.voucherPath = QStringLiteral("voucher/v.jpg");
    dialog.m_invoice.annexid = QStringLiteral("11,12");
    ChooseFiles(true);
    dialog.OnBnClickedPrint();

    const std::vector<QImage> pages = Pages();
    ASSERT_EQ(pages.size(), 4u);
    // The VAT box 5669 × 3307 in the middle of the page.
    EXPECT_TRUE(Near(InkBox(pages[0]), QRect(QPoint(33, 40), QPoint(316, 205)))) << InkBox(pages[0]).x();
    // The 300 × 200 scan is stretched to the box, about 12:7, rather than kept at 3:2. The box
    // starts at (7000 − 5669) / 2 / 20 = 33 rendered pixels.
    EXPECT_GT(qRed(pages[0].pixel(175, 122)), 200);
    // The voucher covers the printable area.
    EXPECT_TRUE(Near(InkBox(pages[1]), QRect(0, 0, 350, 245)));
    // Qt::darkGreen has a green value of only 128, hence a lower limit than the 200 used for the
    // pure colours.
    EXPECT_GT(qGreen(pages[1].pixel(175, 122)), 60);
    // 600 × 300 at 300 dpi: 1200 × 600 printer pixels, centred.
    EXPECT_TRUE(Near(InkBox(pages[2]), QRect(QPoint(145, 107), QPoint(204, 137))));
    EXPECT_GT(qBlue(pages[2].pixel(175, 122)), 200);
    // The attachment that could not be had keeps its page, blank, and is reported.
    EXPECT_TRUE(InkBox(pages[3]).isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("1 项未能打印:")));
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("附件2")));
    // No fetched picture is left behind.
    EXPECT_TRUE(QDir(theCommonTool.GetTempWorkPath()).entryList({"fetched-*"}, QDir::Files).isEmpty());
}

TEST_F(DetailDialogPrint, FaceWithoutDownloadAndAFittedAttachmentOnAPortraitPage)
{
    server.context().files.put("annex/a1.jpg", Picture(1240, 1754, Qt::blue, 150), true);
    server.setAnswer("/agent/bill/invoice/selAnnex",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"","data":[{"imgPath":"annex/a1.jpg"}]})"));
    UsePrinter(QSize(576, 816), QPageLayout::Portrait);  // 4800 × 6800 printer pixels
    // With the switch off, the voucher path set below adds no page, which leaves the face and one
    // attachment.
    theConfig.m_InvoiceSetups.returnVoucher = 0;

    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
    dialog.m_invoice.invoiceTypeCode = invoicekind::kVatSpecial;
    dialog.m_invoice.collectionTypeCode = 2;  // bar-code gun: no scan on the service
    dialog.m_invoice.imgPath = QStringLiteral("scan/never.jpg");
    dialog.m_invoice.voucherPath = QStringLiteral("voucher/v.jpg");
    dialog.m_invoice.annexid = QStringLiteral("11");
    ChooseFiles(true);
    dialog.OnBnClickedPrint();

    const std::vector<QImage> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    // The face lies across the portrait page: 3307 × 5669 at (746, 565).
    const QRect face = InkBox(pages[0]);
    EXPECT_FALSE(face.isEmpty());
    // The box is 5669 long but the page only 4800 wide, so it is turned upright. Drawn ink need
    // not reach the edges of the box, so only containment is asked, with a little slack.
    EXPECT_TRUE(QRect(QPoint(35, 26), QPoint(203, 313)).contains(face)) << face.x() << "," << face.y();
    EXPECT_GT(face.height(), face.width());
    // 1240 × 1754 at 150 dpi is 4960 × 7016: shrunk to 4800 × 6789.
    EXPECT_TRUE(Near(InkBox(pages[1]), QRect(0, 0, 240, 340)));
    // Neither the scan path, whose face is drawn instead, nor the switched-off voucher may be
    // requested.
    for (const auto& request : server.requestsFor("/download/downloadImg"))
        EXPECT_EQ(request.field("fileName")->value, "annex/a1.jpg");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DetailDialogPrint, NoPrinterSaysSoAndPrintsNothing)
{
    auto picker = UsePrinter(QSize(588, 840), QPageLayout::Landscape, platform::PrinterChoice::NoPrinter);
    CCDlgBillManageModify dialog;
    dialog.m_invoice.collectionTypeCode = 1;
    dialog.m_invoice.imgPath = QStringLiteral("scan/inv.jpg");
    ChooseFiles(true);
    dialog.OnBnClickedPrint();
    EXPECT_EQ(picker->picks, 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请安装PDF相应软件驱动!")});
    EXPECT_EQ(boxes.requests().front().flags & platform::MsgIconMask, unsigned(platform::MsgIconError));
    // The printer is settled before anything is fetched, so without one the service is not asked
    // for a picture.
    EXPECT_TRUE(server.requestsFor("/download/downloadImg").empty());
    EXPECT_FALSE(QFile::exists(pdf));

    // A cancelled choice asks for no printer.
    AnswerNextModal<CDlgBillManageModifySelect>([](CDlgBillManageModifySelect& choice) { choice.reject(); });
    dialog.OnBnClickedPrint();
    // Still 1 from the first click, because the choice of files comes before the printer.
    EXPECT_EQ(picker->picks, 1);
}
