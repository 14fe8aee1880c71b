// Printing the ticked invoices of the management page into a PDF file, rendered back.

#include "ManagementPageFixture.h"
#include "ModalDialogAnswer.h"

#include "export/CDlgBillManagePrint.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "shell/ReverifyCount.h"
#include "support/PdfPrintout.h"

#include <QCheckBox>
#include <QPushButton>
#include <QPainter>
#include <QTemporaryDir>

using namespace managetest;
using testsupport::InkBox;
using testsupport::Near;

namespace {

// A wide scan: left half red, right half blue, at 96 dpi.
std::string HalvesPicture()
{
    // Blue fills the whole image first and red then covers x 0 to 299, which leaves the right half
    // blue. The painter is a temporary that ends with its statement, so painting is finished
    // before the image is saved. The two distinct halves let a test read off the printed page
    // which way the scan was turned.
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 300, 400, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes.toStdString();
}

// The thresholds leave a wide margin because JPEG compression and the rendering of the PDF both
// shift pure red and blue a little. A blend of the two halves, such as 128 of each, counts as
// neither colour.
bool Reddish(QRgb pixel)
{
    return qRed(pixel) > 180 && qBlue(pixel) < 100;
}
bool Bluish(QRgb pixel)
{
    return qBlue(pixel) > 180 && qRed(pixel) < 100;
}

// The members of an invoice of the answer.
std::string Members(int type, int collection, const std::string& img, const std::string& voucher = {},
                    const std::string& annex = {})
{
    // Gives the members without enclosing braces or a trailing comma, ready to be put into an
    // invoice object. The texts go in unescaped, so a path must not contain a quote or a
    // backslash.
    return "\"invoiceType\":{\"value\":" + std::to_string(type) + ",\"description\":\"发票\"},\"collectionType\":{\"value\":" +
           std::to_string(collection) + ",\"description\":\"\"},\"imgPath\":\"" + img + "\",\"voucherPath\":\"" + voucher +
           "\",\"annexid\":\"" + annex + "\"";
}

}  // namespace

// Prints through the page's real choice dialog into a PDF file that the tests render back into
// images. The page works on this fixture's own document, which sets an order for the teardown.
class PrintInvoices : public ManagementPageTest
{
protected:
    void SetUp() override
    {
        // The setups are global, so they are saved before the voucher setting is switched on.
        // Without the copy, a changed setting would carry over into later tests of the same
        // process.
        ManagementPageTest::SetUp();
        savedSetups = theConfig.m_InvoiceSetups;
        theConfig.m_InvoiceSetups.returnVoucher = 1;
    }
    void TearDown() override
    {
        // The page refers to the document, a member of this class that is destroyed before the
        // members of the base class. The page therefore has to go here, while the document still
        // exists.
        page.reset();
        theConfig.m_InvoiceSetups = savedSetups;
        ManagementPageTest::TearDown();
    }
    // The page on the document, with the rows ticked.
    void OpenAndTick(int total, std::function<std::string(int)> members, std::vector<int> rows)
    {
        // The answers are set before the page is built, because its first update already reads the
        // list. Ticking through SetCheck needs the SyncCheckedInvoices afterwards, since that
        // brings the ticks into the selection that is printed. Rows count from 0 and ids from 1:
        // rows 0 and 2 choose invoices 1 and 3.
        setInvoiceMembers(std::move(members));
        setInvoices(total);
        page = std::make_unique<CViewBillManage>(&document, nullptr);
        page->resize(1600, 900);
        page->show();
        page->OnInitialUpdate();
        for (int row : rows) Peek(*page).list()->SetCheck(row, true);
        page->SyncCheckedInvoices();
        ASSERT_EQ(Peek(*page).checkedInvoices().size(), rows.size());
    }
    // Answers the choice dialog with these boxes and prints.
    void Print(bool invoice, bool annex, bool voucher)
    {
        // The answer is armed first because PrintInvoices blocks while the modal dialog is open;
        // the polling timer fires inside the dialog's own event loop. The voucher box can be
        // absent, and then the voucher argument has no effect.
        AnswerNextModal<CDlgBillManagePrint>([this, invoice, annex, voucher](CDlgBillManagePrint& choice) {
            choiceCaption = choice.windowTitle();
            choice.InvoiceBox()->setChecked(invoice);
            choice.AnnexBox()->setChecked(annex);
            if (choice.VoucherBox()) choice.VoucherBox()->setChecked(voucher);
            choice.ActionButton()->click();
        });
        page->PrintInvoices();
    }
    // The file names in the order they were requested, including those the service could not
    // deliver.
    std::vector<std::string> downloaded() const { return sent("/download/downloadImg", "fileName"); }

    // The order of declaration matters: the document is built from the services, the PDF path from
    // the folder and the printer from that path. Members are built top down and destroyed bottom
    // up.
    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
    InvoiceSetups savedSetups;
    QTemporaryDir folder;
    QString pdf = QDir(folder.path()).filePath(QStringLiteral("print.pdf"));
    testsupport::ScopedPdfPrinter printer{pdf};
    QString choiceCaption;
};

TEST_F(PrintInvoices, TwoVatInvoicesLieTurnedInCentredBoxesOnPortraitAndUprightOnLandscape)
{
    server.context().files.put("scan/halves.jpg", HalvesPicture(), true);
    OpenAndTick(3, [](int) { return Members(1, 1, "scan/halves.jpg"); }, {0, 2});

    // At 600 dpi, 140 mm are 140 / 25.4 × 600 = 3307 pixels, and centring gives (4958 - 3307) / 2
    // = 825. The rendered page is 248 pixels wide, a twentieth of the printer's 4958, so the box
    // is expected near x 41 with a width of about 166.
    auto picker = printer.Use(QSize(595, 842), QPageLayout::Portrait);  // A4: 4958 × 7016 printer pixels
    Print(true, false, false);
    EXPECT_EQ(choiceCaption, QStringLiteral("打印选择项界面"));
    EXPECT_EQ(picker->documentName, QStringLiteral("Invoice"));
    std::vector<QImage> pages = testsupport::RenderedPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (const QImage& sheet : pages) {
        // 140 × 240 mm: 3307 × 5669 at (825, 673).
        EXPECT_TRUE(Near(InkBox(sheet), QRect(41, 33, 166, 284))) << InkBox(sheet).x() << "," << InkBox(sheet).y();
        // Turned a quarter clockwise: the left half (red) on top.
        EXPECT_TRUE(Reddish(sheet.pixel(124, 100)));
        EXPECT_TRUE(Bluish(sheet.pixel(124, 250)));
    }

    printer.Use(QSize(595, 842), QPageLayout::Landscape);  // 7016 × 4958
    Print(true, false, false);
    pages = testsupport::RenderedPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    // 240 × 140 mm: 5669 × 3307 at (673, 825), not turned.
    EXPECT_TRUE(Near(InkBox(pages[0]), QRect(33, 41, 284, 166)));
    EXPECT_TRUE(Reddish(pages[0].pixel(100, 124)));
    EXPECT_TRUE(Bluish(pages[0].pixel(250, 124)));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PrintInvoices, FacesVoucherAndAttachmentsInTheirOrderAndWhatFailedIsReported)
{
    auto& files = server.context().files;
    files.put("voucher/v.jpg", testsupport::DpiPicture(80, 50, Qt::darkGreen), true);
    files.put("annex/a1.jpg", testsupport::DpiPicture(600, 300, Qt::blue, 300), true);
    server.setAnswer("/agent/bill/invoice/selAnnex",
                     standin::ScriptedAnswer::Json(
                         R"({"code":0,"msg":"","data":[{"imgPath":"annex/a1.jpg"},{"imgPath":"annex/missing.jpg"}]})"));
    // Collection type 4 makes invoice 1 a manual one, so its scan path must not show up among the
    // downloads. Four pages follow: face, voucher and first attachment of invoice 1, then the face
    // that stands in for the scan of invoice 2.
    OpenAndTick(2, [](int id) {
        // A manual invoice with a voucher and attachments; a PDF scan the service cannot deliver.
        return id == 1 ? Members(1, 4, "scan/never.jpg", "voucher/v.jpg", "31,32") : Members(1, 1, "scan/missing.pdf");
    }, {0, 1});
    printer.Use(QSize(595, 842), QPageLayout::Portrait);
    Print(true, true, true);

    const std::vector<QImage> pages = testsupport::RenderedPages(pdf);
    ASSERT_EQ(pages.size(), 4u);
    // The manual invoice: its face across the page, nothing downloaded for it.
    const QRect face = InkBox(pages[0]);
    EXPECT_FALSE(face.isEmpty());
    EXPECT_TRUE(QRect(40, 32, 168, 286).contains(face)) << face.x() << "," << face.y();
    // Its voucher right after, stretched over the whole page.
    EXPECT_TRUE(Near(InkBox(pages[1]), QRect(0, 0, 248, 351)));
    // 600 × 300 at 300 dpi: 1200 × 600 printer pixels in the middle; turned to the page? No:
    // an attachment keeps its own proportions.
    EXPECT_TRUE(Near(InkBox(pages[2]), QRect(94, 160, 60, 30)));
    // The attachment the service lacks gets no page. The PDF scan that failed: its face instead.
    EXPECT_TRUE(QRect(40, 32, 168, 286).contains(InkBox(pages[3])));
    EXPECT_FALSE(InkBox(pages[3]).isEmpty());

    const std::vector<std::string> expected{"voucher/v.jpg", "annex/a1.jpg", "annex/missing.jpg", "scan/missing.pdf"};
    EXPECT_EQ(downloaded(), expected);
    ASSERT_EQ(boxes.count(), 1);
    // Two downloads fail but one item is reported: the scan of invoice 2 still got a page with its
    // face, while the missing attachment got none. Attachments are numbered from 1 in the message,
    // so the second entry of the answer is 附件2.
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("1 项未能打印:")));
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("附件2“missing.jpg”: 下载失败"))) << boxes.texts().front().toStdString();
}

TEST_F(PrintInvoices, NoVoucherPageWhenTheSettingsReturnNone)
{
    // Overrides the 1 from SetUp before the page is opened. The voucher file is put on the service
    // all the same, so the single page and the empty download list come from the setting and not
    // from a failed download.
    theConfig.m_InvoiceSetups.returnVoucher = 0;
    server.context().files.put("voucher/v.jpg", testsupport::DpiPicture(80, 50, Qt::darkGreen), true);
    OpenAndTick(1, [](int) { return Members(20, 2, "", "voucher/v.jpg"); }, {0});
    printer.Use(QSize(595, 842), QPageLayout::Portrait);
    Print(true, false, true);
    EXPECT_EQ(testsupport::RenderedPages(pdf).size(), 1u);
    EXPECT_TRUE(downloaded().empty());
}

TEST_F(PrintInvoices, RefusalsPrintNothing)
{
    OpenAndTick(2, [](int) { return Members(1, 4, ""); }, {});
    // This picker is kept to the end of the test: its count must still be 0, which shows that the
    // first two refusals come before a printer is asked for.
    auto picker = printer.Use(QSize(595, 842), QPageLayout::Portrait);
    page->PrintInvoices();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择打印数据!")});

    Peek(*page).list()->SetCheck(0, true);
    page->SyncCheckedInvoices();
    {
        // The scope counts as a running verification for as long as it lives. The inner braces end
        // it before the next printing, which would otherwise be refused for the same reason.
        ReverifyCountScope reverifying;
        page->PrintInvoices();
    }
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("当前正在进行重审操作,请稍等!"));

    printer.Use(QSize(595, 842), QPageLayout::Portrait, platform::PrinterChoice::NoPrinter);
    Print(true, false, false);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("请安装PDF相应软件驱动!"));
    EXPECT_EQ(boxes.requests().back().flags & platform::MsgIconMask, unsigned(platform::MsgIconError));
    EXPECT_EQ(boxes.count(), 3);

    // A cancelled choice asks for no printer.
    auto cancelling = printer.Use(QSize(595, 842), QPageLayout::Portrait);
    // Rejecting the dialog has to end the printing without a message, a printer or a file. The
    // message count of 3 above covers the refusals: no tick, running verification and no printer.
    AnswerNextModal<CDlgBillManagePrint>([](CDlgBillManagePrint& choice) { choice.reject(); });
    page->PrintInvoices();
    EXPECT_EQ(cancelling->picks, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(picker->picks, 0);
}
