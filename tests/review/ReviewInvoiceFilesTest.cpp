/*
 * Exercises how ReviewInvoiceFiles saves, prints and draws an invoice together with its voucher
 * and attachments. The save and print tests put files on a scripted server, queue the answers to
 * the dialogs that will open, call OnSaveAs or OnPrint, and then read back the folder or the PDF,
 * the recorded requests and the message boxes. Answers must be queued before the call, because the
 * dialogs open inside it. The last two tests go round the dialogs and check the drawn picture, its
 * rows and the image formats directly. The configuration is global, so the shared fixture saves
 * and restores what it changes.
 */
#include "review/ReviewInvoiceFiles.h"

#include "foundation/CGlobalConfig.h"
#include "review/CDlgExpenseManageInvoiceReject.h"
#include "invoicemanage/ModalDialogAnswer.h"
#include "platform/Clock.h"
#include "support/FileBytes.h"
#include "support/PdfPrintout.h"
#include "webservice/WebServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

using standin::ScriptedAnswer;
using testsupport::InkBox;
using testsupport::Near;

namespace {

constexpr int kBrowseReview = CDlgExpenseManageInvoiceReject::kBrowseReview;

// A JPEG whose left half is red and right half blue, so a quarter turn shows.
std::string TwoColourPicture(int width, int height)
{
    // A new QImage holds undefined pixels, so the fill is needed before half of it is painted
    // over.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter ends with this statement, so painting is finished before the image is
    // saved.
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is lossy even at quality 95, so the tests compare colour channels with a threshold of
    // 200, not with exact values.
    image.save(&buffer, "JPEG", 95);
    return bytes.toStdString();
}

// Lists the names asked of the download address since the test began. It is not reset between
// calls, so a test with several actions has to compare counts before and after. Every request must
// carry a fileName field, as the result is dereferenced unchecked.
std::vector<std::string> DownloadedNames(const standin::StandinServer& server)
{
    std::vector<std::string> names;
    for (const auto& request : server.requestsFor("/download/downloadImg"))
        names.push_back(request.field("fileName")->value);
    return names;
}

}  // namespace

class ReviewInvoiceFilesTest : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        // Copied before the next line changes it; TearDown writes this copy back so that later
        // tests see the old settings.
        savedSetups = theConfig.m_InvoiceSetups;
        // Switches vouchers on for the tests below; the one that wants no voucher sets it back to
        // 0 itself.
        theConfig.m_InvoiceSetups.returnVoucher = 1;
    }
    void TearDown() override
    {
        theConfig.m_InvoiceSetups = savedSetups;
        WebServiceFixture::TearDown();
    }
    QString Saved(const char* name) const { return QDir(folder.path()).filePath(QString::fromUtf8(name)); }
    // Takes the bare JSON array of attachments and wraps it in the reply envelope with code 0. The
    // answer is fixed: it does not depend on the ids in the invoice's annexid.
    void AnswerAttachments(const std::string& data)
    {
        server.setAnswer("/agent/bill/invoice/selAnnex",
                         ScriptedAnswer::Json(R"({"code":0,"msg":"","data":)" + data + "}"));
    }

    InvoiceSetups savedSetups;
    QTemporaryDir folder;
    // Declared before files, which receives its address: members are built in this order and
    // destroyed in reverse, so the widget outlives its user.
    QWidget dialog;
    ReviewInvoiceFiles files{&dialog};
};

// ---- save-as ------------------------------------------------------------------------------------

class ReviewSaveAs : public ReviewInvoiceFilesTest {
protected:
    testsupport::ScopedFilePicker pickers;
    // The last argument is 45 milliseconds. The time-made file name writes them without padding:
    // 20261212, 090507 and 45 give 2026121209050745.
    platform::TestClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7, 45))};
};

TEST_F(ReviewSaveAs, UploadedInvoiceThreeTimesWithVoucherAndAttachmentsNothingOverwrittenEachSaveSaysWhatAndWhere)
{
    auto& stored = server.context().files;
    // The server name of an uploaded original is built from three fields of the invoice: the
    // folders 2026/12 of imgPath, the input time as digits with milliseconds (09:00:00.5 becomes
    // 090000500), and the upload name after an underscore.
    stored.put("originalImgs/2026/12/20261212090000500_发票.pdf", "PDF-1", true);
    stored.put("voucher/v.png", "PNG-V", true);
    stored.put("annex/a1.pdf", "A1", true);
    stored.put("annex/a2.jpg", "A2", true);
    // The second entry has no upload name, so it is saved under its position, 0002. The third has
    // a name but no file on the server, so its download fails.
    AnswerAttachments(R"([{"imgPath":"annex/a1.pdf","origFileName":"合同.pdf"},{"imgPath":"annex/a2.jpg"},)"
                      R"({"imgPath":"annex/gone.jpg","origFileName":"丢失.jpg"}])");
    InvoiceInfo invoice;
    invoice.imgPath = QStringLiteral("invoiceimg/2026/12/x.jpg");
    invoice.annexTexts[AnnexText::origFileName] = QStringLiteral("发票.pdf");
    invoice.annexTexts[AnnexText::inputTime] = QStringLiteral("2026-12-12 09:00:00.5");
    invoice.voucherPath = QStringLiteral("voucher/v.png");
    invoice.annexid = QStringLiteral("11,12,13");
    // Takes the name the first round would give the voucher, which forces a collision for the
    // voucher alone while the invoice name is still free.
    testsupport::Write(Saved("发票_凭证.png"), "mine");

    for (int round = 0; round < 3; ++round) {
        // Both answers are used up by one save, so they are queued again in each round.
        pickers.queueFolder(folder.path());
        ChooseFiles(true);
        files.OnSaveAs(invoice, kBrowseReview);
        EXPECT_TRUE(dialog.isEnabled());
    }
    EXPECT_EQ(pickers.folderRequests().front().caption, QStringLiteral("请选择需要另存为的目录："));
    const std::vector<std::string> asked = DownloadedNames(server);
    // The uploaded original is fetched first, not the picture x.jpg that imgPath names.
    EXPECT_EQ(asked.front(), "originalImgs/2026/12/20261212090000500_发票.pdf");

    // The invoice picks a free name first, and its companions build on the name it got. Round
    // three saves 发票(副2).pdf, so its voucher becomes 发票(副2)_凭证.png and needs no suffix of its own.
    EXPECT_EQ(testsupport::ReadAll(Saved("发票.pdf")), "PDF-1");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票(副).pdf")), "PDF-1");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票(副2).pdf")), "PDF-1");
    // The user's voucher file stays; the new one beside it gets a free name.
    EXPECT_EQ(testsupport::ReadAll(Saved("发票_凭证.png")), "mine");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票_凭证(副).png")), "PNG-V");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票(副2)_凭证.png")), "PNG-V");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票_附件_合同.pdf")), "A1");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票(副)_附件_0002.jpg")), "A2");
    // Each save names its folder and the files it wrote, then the attachment that could not be
    // fetched (which leaves no file).
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("已将 4 个文件保存到文件夹“%1”:\n发票.pdf\n")
                                                     .arg(QDir::toNativeSeparators(folder.path()))))
        << boxes.texts().front().toStdString();
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("1 项未能导出:"))) << boxes.texts().front().toStdString();
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("丢失.jpg"))) << boxes.texts().front().toStdString();
    // The message gives the name really written, not the one first wanted.
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("发票(副2).pdf")));
    // Three rounds of four files (invoice, voucher, two attachments) plus the user's own file make
    // 13; the failed attachment adds none.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3 * 4 + 1);
}

TEST_F(ReviewSaveAs, ScannedOfdInvoiceTimeNamedWithoutVoucherOrAttachmentsOutsideTheBrowseReview)
{
    server.context().files.put("scan/e.ofd", "OFD", true);
    server.context().files.put("voucher/v.png", "PNG-V", true);
    InvoiceInfo invoice;
    // Two paths joined by a comma: the first is downloaded, while the ending of the saved file
    // comes from the end of the whole string.
    invoice.imgPath = QStringLiteral("scan/e.ofd,scan/e.jpg");
    invoice.voucherPath = QStringLiteral("voucher/v.png");
    invoice.annexid = QStringLiteral("11");
    theConfig.m_InvoiceSetups.returnVoucher = 0;

    // A cancelled choice asks for no folder; a cancelled folder writes nothing.
    AnswerNextModal<CDlgBillManageModifySelect>([](CDlgBillManageModifySelect& choice) { choice.reject(); });
    files.OnSaveAs(invoice, kBrowseReview);
    EXPECT_TRUE(pickers.folderRequests().empty());
    // No folder is queued this time, so the folder picker opens, is counted as one request and
    // returns as cancelled.
    ChooseFiles(true);
    files.OnSaveAs(invoice, kBrowseReview);
    EXPECT_EQ(pickers.folderRequests().size(), 1u);
    EXPECT_TRUE(DownloadedNames(server).empty());

    pickers.queueFolder(folder.path());
    ChooseFiles(true);
    files.OnSaveAs(invoice, 0);
    // The OFD file itself, under the program clock's time and the ending of the whole name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("2026121209050745.jpg")});
    EXPECT_EQ(testsupport::ReadAll(Saved("2026121209050745.jpg")), "OFD");
    EXPECT_EQ(DownloadedNames(server), std::vector<std::string>{"scan/e.ofd"});
    // The invoice has an annexid, yet outside the browse review the attachment list is not even
    // asked for.
    EXPECT_TRUE(server.requestsFor("/agent/bill/invoice/selAnnex").empty());
}

TEST_F(ReviewSaveAs, UploadNamesThatClimbOrHoldFoldersStayInsideTheFolder)
{
    const QString inner = QDir(folder.path()).filePath(QStringLiteral("inner"));
    ASSERT_TRUE(QDir().mkpath(inner));
    for (const char* uploadName : {"../../x.pdf", "a/b.pdf"}) {
        SCOPED_TRACE(uploadName);
        // Stored under the raw upload name, because the download still asks for it; the local file
        // name is what must change. The content equals the name, so the check below can tell the
        // two rounds apart.
        server.context().files.put(std::string("originalImgs/u/20261212090000500_") + uploadName, uploadName, true);
        InvoiceInfo invoice;
        invoice.imgPath = QStringLiteral("invoiceimg/u/x.jpg");
        invoice.annexTexts[AnnexText::origFileName] = QString::fromUtf8(uploadName);
        invoice.annexTexts[AnnexText::inputTime] = QStringLiteral("2026-12-12 09:00:00.5");
        // The second round finds the first round's file here, so the new file is found by
        // subtracting this list.
        const QStringList before = QDir(inner).entryList(QDir::Files);

        pickers.queueFolder(inner);
        ChooseFiles(false);
        files.OnSaveAs(invoice, kBrowseReview);
        QStringList added = QDir(inner).entryList(QDir::Files);
        for (const QString& name : before) added.removeAll(name);
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(testsupport::ReadAll(QDir(inner).filePath(added.front())), uploadName);
        // The parent holds no files at any time, so a name that climbed one level out of inner
        // would show here.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot) == QStringList{QStringLiteral("inner")});
}

// ---- print --------------------------------------------------------------------------------------

class ReviewPrint : public ReviewInvoiceFilesTest {
protected:
    std::vector<QImage> Pages() const { return testsupport::RenderedPages(pdf); }
    // The order matters: folder belongs to the base class and exists already, and printer below is
    // built from this path.
    QString pdf = QDir(folder.path()).filePath(QStringLiteral("print.pdf"));
    testsupport::ScopedPdfPrinter printer{pdf};
};

TEST_F(ReviewPrint, OnePagePerChosenFileInOrderOnALandscapePage)
{
    auto& stored = server.context().files;
    stored.put("scan/inv.jpg", testsupport::DpiPicture(300, 200, Qt::red), true);
    // Taller than wide on purpose: it still fills the whole landscape page, which shows that a
    // voucher is stretched without keeping its proportions.
    stored.put("voucher/v.jpg", testsupport::DpiPicture(50, 80, Qt::darkGreen), true);
    stored.put("annex/small.jpg", testsupport::DpiPicture(600, 300, Qt::blue, 300), true);
    stored.put("annex/large.jpg", testsupport::DpiPicture(1240, 1754, Qt::blue, 150), true);
    AnswerAttachments(R"([{"imgPath":"annex/small.jpg"},{"imgPath":"annex/large.jpg"},{"imgPath":"annex/gone.jpg"}])");
    const auto picker = printer.Use(QSize(588, 840), QPageLayout::Landscape);  // 7000 × 4900 printer pixels

    InvoiceInfo invoice;
    // The invoice type sets the paper size, and collection type 1 makes the picture come from the
    // server instead of being drawn.
    invoice.invoiceTypeCode = invoicekind::kVatSpecial;
    invoice.collectionTypeCode = 1;
    invoice.imgPath = QStringLiteral("scan/inv.jpg");
    invoice.voucherPath = QStringLiteral("voucher/v.jpg");
    invoice.annexid = QStringLiteral("11,12,13");
    ChooseFiles(true);
    files.OnPrint(invoice, kBrowseReview);
    EXPECT_EQ(picker->documentName, QStringLiteral("Invoice"));
    EXPECT_TRUE(dialog.isEnabled());

    // Rendered pages are 350 × 245, one pixel for 20 printer pixels. The VAT paper starts at (7000
    // − 5669) / 2 = 665.5 across and (4900 − 3307) / 2 = 796.5 down, which gives 33 and 40.
    const std::vector<QImage> pages = Pages();
    ASSERT_EQ(pages.size(), 5u);
    // The VAT paper, 5669 × 3307, in the middle of the page.
    EXPECT_TRUE(Near(InkBox(pages[0]), QRect(QPoint(33, 40), QPoint(316, 205))));
    EXPECT_GT(qRed(pages[0].pixel(175, 122)), 200);
    // The voucher over the printable area.
    EXPECT_TRUE(Near(InkBox(pages[1]), QRect(0, 0, 350, 245)));
    // 600 × 300 at 300 dpi keeps its 1200 × 600 printer pixels, centred.
    EXPECT_TRUE(Near(InkBox(pages[2]), QRect(QPoint(145, 107), QPoint(204, 137))));
    // 1240 × 1754 at 150 dpi (4960 × 7016) is shrunk to the height: 3464 × 4900, centred.
    EXPECT_TRUE(Near(InkBox(pages[3]), QRect(QPoint(88, 0), QPoint(261, 244))));
    // The attachment that cannot be had keeps its page, blank, and is named afterwards.
    EXPECT_TRUE(InkBox(pages[4]).isEmpty());
    // The missing attachment came without an upload name, so the message calls it by its position,
    // 附件3.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("1 项未能打印:")));
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("附件3")));
}

TEST_F(ReviewPrint, APortraitPageTakesTheInvoiceAcross)
{
    server.context().files.put("scan/wide.jpg", TwoColourPicture(300, 200), true);
    printer.Use(QSize(576, 816), QPageLayout::Portrait);  // 4800 × 6800 printer pixels

    // A scanned invoice: the VAT box turns to 3307 × 5669 and the wide scan turns with it, a
    // quarter clockwise, so its left (red) half comes to the top.
    InvoiceInfo scanned;
    scanned.invoiceTypeCode = invoicekind::kVatSpecial;
    scanned.collectionTypeCode = 1;
    scanned.imgPath = QStringLiteral("scan/wide.jpg");
    scanned.annexid = QStringLiteral("11");  // outside the browse review: no attachments
    ChooseFiles(false);
    files.OnPrint(scanned, 0);
    std::vector<QImage> pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    // The scale is again 20 to 1, on a page of 240 × 340: (4800 − 3307) / 2 = 746.5 gives 37 and
    // (6800 − 5669) / 2 = 565.5 gives 28.
    EXPECT_TRUE(Near(InkBox(pages[0]), QRect(QPoint(37, 28), QPoint(202, 311))));
    EXPECT_GT(qRed(pages[0].pixel(120, 80)), 200);
    EXPECT_GT(qBlue(pages[0].pixel(120, 260)), 200);
    EXPECT_TRUE(server.requestsFor("/agent/bill/invoice/selAnnex").empty());

    // A train ticket taken by the bar-code gun: its face drawn from the fields, without a
    // download, on its 90 × 60 mm paper turned across the page (1417 × 2125 at 1691, 2337).
    InvoiceInfo drawn;
    drawn.invoiceTypeCode = invoicekind::kRailwayTicket;
    drawn.collectionTypeCode = 2;
    drawn.imgPath = QStringLiteral("scan/never.jpg");
    // The scanned invoice above has already caused a download, so the drawn ticket is checked
    // against this count instead of zero.
    const size_t downloads = DownloadedNames(server).size();
    ChooseFiles(false);
    files.OnPrint(drawn, kBrowseReview);
    pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    const QRect face = InkBox(pages[0]);
    EXPECT_FALSE(face.isEmpty());
    // The ink of a drawn face need not reach the paper's edges, so it has to lie within the paper,
    // with a pixel or two to spare, and not match it.
    EXPECT_TRUE(QRect(QPoint(83, 115), QPoint(157, 225)).contains(face)) << face.x() << "," << face.y();
    EXPECT_GT(face.height(), face.width());
    EXPECT_EQ(DownloadedNames(server).size(), downloads);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ReviewPrint, NoPrinterInstalledSaysSoAndStartsNoJob)
{
    const auto picker = printer.Use(QSize(588, 840), QPageLayout::Landscape, platform::PrinterChoice::NoPrinter);
    InvoiceInfo invoice;
    invoice.collectionTypeCode = 1;
    invoice.imgPath = QStringLiteral("scan/inv.jpg");
    ChooseFiles(false);
    files.OnPrint(invoice, kBrowseReview);
    EXPECT_EQ(picker->picks, 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请安装PDF相应软件驱动!")});
    // Nothing was fetched, so the lack of a printer is noticed before any download starts.
    EXPECT_TRUE(DownloadedNames(server).empty());
    EXPECT_FALSE(QFile::exists(pdf));
}

// ---- the drawn picture --------------------------------------------------------------------------

TEST_F(ReviewInvoiceFilesTest, DrawnPictureHasItsKindsPaperSizeAt300Dpi)
{
    // Sizes are millimetres at 300 dpi with the fraction cut off: 90 × 60 mm is 1062.99 × 708.66
    // and becomes 1062 × 708. Type 99 gets the same paper as type 1.
    const struct {
        int type;
        QSize pixels;
    } kinds[] = {{1, {2834, 1653}}, {3, {2846, 2090}}, {20, {1062, 708}}, {27, {2811, 1251}},
                 {25, {519, 1500}}, {11, {897, 2100}}, {23, {1299, 897}}, {99, {2834, 1653}}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.type);
        InvoiceInfo record;
        record.invoiceTypeCode = kind.type;
        // The path is given without an ending; the method adds .jpg and returns the full path. All
        // kinds write the same file, so the checks after the loop see the last one.
        const QString written = files.DrawInvoicePicture(QDir(folder.path()).filePath(QStringLiteral("face")), record);
        ASSERT_EQ(written, QDir(folder.path()).filePath(QStringLiteral("face.jpg")));
        QImageReader reader(written);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), kind.pixels);
        EXPECT_EQ(files.PictureInvoice().invoiceTypeCode, kind.type);
    }
    const QImage face(QDir(folder.path()).filePath(QStringLiteral("face.jpg")));
    // The file stores whole dots per metre: 300 dpi becomes 11811, which converts back to
    // 299.9994, hence the rounding.
    EXPECT_EQ(qRound(face.dotsPerMeterX() * 0.0254), 300);
    EXPECT_EQ(qRound(face.dotsPerMeterY() * 0.0254), 300);
}

TEST_F(ReviewInvoiceFilesTest, PictureRowsComeFromTheFirstListFieldAndOtherFormatsWriteNothing)
{
    InvoiceInfo record;
    record.invoiceTypeCode = invoicekind::kAirItinerary;
    for (const auto& [key, value] :
         {std::pair{"remark", "a:b"}, {"flights", "起飞:08:30&0_0&航班:MU1&&起飞:12:00&0_0&备注"},
          {"invoiceLists", "货物:x"}}) {
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(key);
        field.strValue = QString::fromUtf8(value);
        record.val.push_back(field);
    }
    // Takes flights, the first list field: remark is passed over although it contains a colon, and
    // invoiceLists comes too late. Rows part at &&, cells at &0_0&, and a cell at its first colon,
    // so 起飞:08:30 keeps 08:30 whole. A cell without a colon is a name with an empty value.
    files.SetPictureRows(record);
    const GoodsRows& rows = files.PictureRows();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][0].FieldName, QStringLiteral("起飞"));
    EXPECT_EQ(rows[0][0].strValue, QStringLiteral("08:30"));
    EXPECT_EQ(rows[1][1].FieldName, QStringLiteral("备注"));
    EXPECT_EQ(rows[1][1].strValue, QString());

    const QString base = QDir(folder.path()).filePath(QStringLiteral("picture"));
    // Format number 2 writes a PNG and adds the ending to the base path itself; number 4 below is
    // refused with false.
    EXPECT_TRUE(files.SaveInvoiceImage(base, 2, 0, 200, 100));
    EXPECT_EQ(QImageReader(base + QStringLiteral(".png")).size(), QSize(200, 100));
    EXPECT_FALSE(files.SaveInvoiceImage(base, 4, 80, 200, 100));

    QByteArray format;
    EXPECT_GE(ReviewInvoiceFiles::GetEncoderClsid(QStringLiteral("image/jpeg"), &format), 0);
    // Either spelling is accepted, as Qt lists the JPEG writer under both names.
    EXPECT_TRUE(format == "jpg" || format == "jpeg") << format.toStdString();
    EXPECT_EQ(ReviewInvoiceFiles::GetEncoderClsid(QStringLiteral("image/none"), &format), -1);
    // A failed lookup returns -1 but leaves the format from the earlier call in place, so callers
    // must test the return value, not the format.
    EXPECT_FALSE(format.isEmpty());
}
