#include "invoicemanage/CCDlgBillManageModify.h"

#include "ModalDialogAnswer.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "platform/PrinterPicker.h"
#include "webservice/WebServiceFixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

using standin::ScriptedAnswer;

namespace {

// A JPEG of one colour that records its resolution.
std::string Picture(int width, int height, const QColor& colour, int dpi = 96)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes.toStdString();
}

// Prints into a PDF file at 600 dpi on a page of the given size in points, no margins.
class PdfPrinterPicker : public platform::PrinterPicker {
public:
    PdfPrinterPicker(QString file, QSize points, QPageLayout::Orientation orientation, platform::PrinterChoice choice)
        : m_file(std::move(file)), m_points(points), m_orientation(orientation), m_choice(choice)
    {
    }
    platform::PrinterChoice Pick(QPrinter& printer) override
    {
        ++picks;
        if (m_choice != platform::PrinterChoice::Chosen) return m_choice;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        printer.setResolution(600);
        printer.setPageLayout(QPageLayout(QPageSize(m_points, QString(), QPageSize::ExactMatch), m_orientation,
                                          QMarginsF(0, 0, 0, 0)));
        return platform::PrinterChoice::Chosen;
    }
    int picks = 0;

private:
    QString m_file;
    QSize m_points;
    QPageLayout::Orientation m_orientation;
    platform::PrinterChoice m_choice;
};

// The rectangle of the page's pixels that are not (nearly) white.
QRect InkBox(const QImage& page)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 235) box |= QRect(x, y, 1, 1);
    return box;
}

bool Near(const QRect& actual, const QRect& expected, int tolerance = 2)
{
    return std::abs(actual.left() - expected.left()) <= tolerance &&
           std::abs(actual.top() - expected.top()) <= tolerance &&
           std::abs(actual.right() - expected.right()) <= tolerance &&
           std::abs(actual.bottom() - expected.bottom()) <= tolerance;
}

const std::string kAttachments =
    R"({"code":0,"msg":"","data":[{"imgPath":"annex/a1.jpg"},{"imgPath":"annex/missing.jpg"}]})";

}  // namespace

class DetailDialogPrint : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        savedSetups = theConfig.m_InvoiceSetups;
        theConfig.m_InvoiceSetups.returnVoucher = 1;
        server.setAnswer("/agent/bill/invoice/selAnnex", ScriptedAnswer::Json(kAttachments));
        pdf = QDir(folder.path()).filePath(QStringLiteral("print.pdf"));
    }
    void TearDown() override
    {
        platform::SetPrinterPicker(previousPicker);
        theConfig.m_InvoiceSetups = savedSetups;
        WebServiceFixture::TearDown();
    }
    std::shared_ptr<PdfPrinterPicker> UsePrinter(QSize points, QPageLayout::Orientation orientation,
                                                 platform::PrinterChoice choice = platform::PrinterChoice::Chosen)
    {
        auto picker = std::make_shared<PdfPrinterPicker>(pdf, points, orientation, choice);
        const auto previous = platform::SetPrinterPicker(picker);
        if (!previousPicker) previousPicker = previous;
        return picker;
    }
    // The printed pages at 30 dpi (a twentieth of the printer's pixels).
    std::vector<QImage> Pages() const
    {
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), pdf,
                        QDir(folder.path()).filePath(QStringLiteral("page"))});
        EXPECT_TRUE(pdftoppm.waitForFinished(60000));
        EXPECT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
        std::vector<QImage> pages;
        for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name))
            pages.emplace_back(QDir(folder.path()).filePath(name));
        return pages;
    }
    InvoiceSetups savedSetups;
    QTemporaryDir folder;
    QString pdf;
    std::shared_ptr<platform::PrinterPicker> previousPicker;
};

TEST_F(DetailDialogPrint, InvoiceVoucherAndAttachmentsEachOnTheirPage)
{
    auto& files = server.context().files;
    files.put("scan/inv.jpg", Picture(300, 200, Qt::red), true);
    files.put("voucher/v.jpg", Picture(50, 80, Qt::darkGreen), true);
    files.put("annex/a1.jpg", Picture(600, 300, Qt::blue, 300), true);
    UsePrinter(QSize(588, 840), QPageLayout::Landscape);  // 7000 × 4900 printer pixels

    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::InvoiceManagementList;
    dialog.m_invoice.invoiceTypeCode = 1;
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
    EXPECT_GT(qRed(pages[0].pixel(175, 122)), 200);
    // The voucher covers the printable area.
    EXPECT_TRUE(Near(InkBox(pages[1]), QRect(0, 0, 350, 245)));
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
    theConfig.m_InvoiceSetups.returnVoucher = 0;

    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
    dialog.m_invoice.invoiceTypeCode = 1;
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
    EXPECT_TRUE(QRect(QPoint(35, 26), QPoint(203, 313)).contains(face)) << face.x() << "," << face.y();
    EXPECT_GT(face.height(), face.width());
    // 1240 × 1754 at 150 dpi is 4960 × 7016: shrunk to 4800 × 6789.
    EXPECT_TRUE(Near(InkBox(pages[1]), QRect(0, 0, 240, 340)));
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
    EXPECT_TRUE(server.requestsFor("/download/downloadImg").empty());
    EXPECT_FALSE(QFile::exists(pdf));

    // A cancelled choice asks for no printer.
    AnswerNextModal<CDlgBillManageModifySelect>([](CDlgBillManageModifySelect& choice) { choice.reject(); });
    dialog.OnBnClickedPrint();
    EXPECT_EQ(picker->picks, 1);
}
