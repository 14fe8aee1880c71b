/*
 * Tests saving an invoice's files from the detail dialog into a picked folder, comparing names and
 * bytes on disk with what the test server held. The invoice is named first, from its upload name
 * or else from the clock, and the voucher and attachments build their names on that with _凭证 and
 * _附件_. A name already taken gets (副), then (副2), so existing files are not overwritten. Answers
 * for the file choice and the folder must be queued before OnBnClickedSaveAs is called, as it asks
 * for both, in that order, before it writes.
 */
#include "invoicemanage/CCDlgBillManageModify.h"

#include "ModalDialogAnswer.h"
#include "foundation/CGlobalConfig.h"
#include "platform/Clock.h"
#include "support/FileBytes.h"
#include "webservice/WebServiceFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <set>
#include <string>

using standin::ScriptedAnswer;

namespace {

// Three shapes of entry: one with the name it was added under, one without, and one with an OFD
// and JPG pair in a single imgPath. Without an original name a file is numbered by its place in
// the list, so the third becomes 0003.
const std::string kAttachments =
    R"({"code":0,"msg":"","data":[{"imgPath":"annex/a1.pdf","origFileName":"合同.pdf"},)"
    R"({"imgPath":"annex/a2.jpg"},{"imgPath":"annex/a3.ofd,annex/a3.jpg"}]})";

}  // namespace

class DetailDialogSaveAs : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        savedSetups = theConfig.m_InvoiceSetups;
        theConfig.m_InvoiceSetups.returnVoucher = 1;
        auto& files = server.context().files;
        // The dialog arrives at this path from the values in ShowUploaded: invoiceimg/2026/12
        // becomes originalImgs/2026/12, and 2026-12-12 09:00:00.5 becomes 20261212090000500, its
        // fraction filled up to three digits, followed by _ and the upload name.
        files.put("originalImgs/2026/12/20261212090000500_发票.pdf", "PDF-1", true);
        files.put("voucher/v.png", "PNG-V", true);
        files.put("annex/a1.pdf", "A1", true);
        files.put("annex/a2.jpg", "A2", true);
        // Only the OFD half of the pair is stored; a request for annex/a3.jpg would fail.
        files.put("annex/a3.ofd", "OFD3", true);
        server.setAnswer("/agent/bill/invoice/selAnnex", ScriptedAnswer::Json(kAttachments));
    }
    void TearDown() override
    {
        theConfig.m_InvoiceSetups = savedSetups;
        WebServiceFixture::TearDown();
    }
    QString Saved(const char* name) const { return QDir(folder.path()).filePath(QString::fromUtf8(name)); }
    // The dialog shows an invoice of the management list that was uploaded under that name.
    static void ShowUploaded(CCDlgBillManageModify& dialog, const QString& uploadName)
    {
        dialog.m_nMode = CCDlgBillManageModify::InvoiceManagementList;
        // This picture is not on the server, so a successful save shows that the uploaded original
        // was fetched instead.
        dialog.m_invoice.imgPath = QStringLiteral("invoiceimg/2026/12/x.jpg");
        dialog.m_invoice.annexTexts[AnnexText::origFileName] = uploadName;
        dialog.m_invoice.annexTexts[AnnexText::inputTime] = QStringLiteral("2026-12-12 09:00:00.5");
    }

    InvoiceSetups savedSetups;
    QTemporaryDir folder;
    testsupport::ScopedFilePicker pickers;
    // A fixed time makes clock-based names predictable: 09:05:07.045 on this day gives
    // 2026121209050745, with the milliseconds unpadded.
    platform::TestClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7, 45))};
};

// The first round finds only the voucher's name taken. In the second, 发票.pdf exists, so the
// invoice becomes 发票(副).pdf and its voucher follows as 发票(副)_凭证.png; the third moves on to 发票(副2).
TEST_F(DetailDialogSaveAs, UploadedInvoiceWithVoucherAndTickedAttachments)
{
    CCDlgBillManageModify dialog;
    ShowUploaded(dialog, QStringLiteral("发票.pdf"));
    dialog.m_invoice.voucherPath = QStringLiteral("voucher/v.png");
    dialog.m_invoice.annexid = QStringLiteral("11,12,13");
    // A voucher file of the same name is the user's and stays.
    testsupport::Write(Saved("发票_凭证.png"), "mine");

    for (int round = 0; round < 3; ++round) {
        pickers.queueFolder(folder.path());
        // Ticks are indices from 0, so {0, 2} picks the first and third attachments, the latter
        // numbered 0003 in its file name.
        ChooseFiles(true, std::vector<int>{0, 2});
        dialog.OnBnClickedSaveAs();
    }
    // Each save says which files it wrote and where.
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.texts().front(), QStringLiteral("已将 4 个文件保存到文件夹“%1”:\n发票.pdf\n发票_凭证(副).png\n"
                                                    "发票_附件_合同.pdf\n发票_附件_0003.jpg")
                                         .arg(QDir::toNativeSeparators(folder.path())));
    EXPECT_EQ(boxes.requests().front().flags, platform::MsgOk | platform::MsgIconInformation);
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("发票(副2).pdf")));
    EXPECT_EQ(pickers.folderRequests().front().caption, QStringLiteral("请选择需要另存为的目录："));

    EXPECT_EQ(testsupport::ReadAll(Saved("发票.pdf")), "PDF-1");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票(副).pdf")), "PDF-1");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票(副2).pdf")), "PDF-1");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票_凭证.png")), "mine");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票_凭证(副).png")), "PNG-V");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票(副)_凭证.png")), "PNG-V");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票_附件_合同.pdf")), "A1");
    EXPECT_EQ(testsupport::ReadAll(Saved("发票(副2)_附件_合同.pdf")), "A1");
    // The OFD pair: the OFD file, named with the whole name's ending.
    EXPECT_EQ(testsupport::ReadAll(Saved("发票_附件_0003.jpg")), "OFD3");
    // The unticked second attachment is never fetched.
    EXPECT_FALSE(QFile::exists(Saved("发票_附件_0002.jpg")));
    for (const auto& request : server.requestsFor("/download/downloadImg"))
        EXPECT_NE(request.field("fileName")->value, "annex/a2.jpg");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3 * 4 + 1);
}

// U+7968 takes three bytes in UTF-8, so the name runs to 15004 bytes where common file systems
// allow 255. The saved names are shortened, but the service is still asked for the full one.
TEST_F(DetailDialogSaveAs, AVeryLongUploadNameLosesNoFileOfTheSave)
{
    const QString longName = QString(5000, QChar(0x7968)) + QStringLiteral(".pdf");
    server.context().files.put(("originalImgs/2026/12/20261212090000500_" + longName).toStdString(), "PDF-1", true);
    server.context().files.put("voucher/v.pdf", "PDF-V", true);
    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::InvoiceManagementList;
    dialog.m_invoice.imgPath = QStringLiteral("invoiceimg/2026/12/x.jpg");
    dialog.m_invoice.annexTexts[AnnexText::origFileName] = longName;
    dialog.m_invoice.annexTexts[AnnexText::inputTime] = QStringLiteral("2026-12-12 09:00:00.5");
    dialog.m_invoice.voucherPath = QStringLiteral("voucher/v.pdf");
    dialog.m_invoice.annexid = QStringLiteral("11,12,13");
    pickers.queueFolder(folder.path());
    ChooseFiles(true, std::vector<int>{0, 1, 2});
    dialog.OnBnClickedSaveAs();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("已将 5 个文件保存到文件夹")));

    // The shortened names are not predicted here, so files are recognised by their bytes; a
    // multiset also reveals one that was overwritten or written twice.
    std::multiset<std::string> contents;
    const QStringList names = QDir(folder.path()).entryList(QDir::Files);
    for (const QString& name : names) {
        EXPECT_LE(name.toUtf8().size(), 255);
        contents.insert(testsupport::ReadAll(QDir(folder.path()).filePath(name)).toStdString());
    }
    EXPECT_EQ(contents, (std::multiset<std::string>{"PDF-1", "PDF-V", "A1", "A2", "OFD3"}));
    // Shortening has to leave the ending that tells the voucher from the invoice.
    EXPECT_EQ(names.filter(QStringLiteral("_凭证.pdf")).size(), 1);
}

// No upload name is set, so the scan is fetched by imgPath itself and named by the clock. The
// three clicks end at the file choice, at the folder, and in a save with one failed download.
TEST_F(DetailDialogSaveAs, ScannedInvoiceTimeNamedAndFailuresReported)
{
    server.context().files.put("scan/s.jpg", "SCAN", true);
    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::DrawingHost;  // asks for no attachments
    dialog.m_invoice.imgPath = QStringLiteral("scan/s.jpg");
    dialog.m_invoice.voucherPath = QStringLiteral("voucher/missing.jpg");
    dialog.m_invoice.annexid = QStringLiteral("11");

    // Cancelled choice, then a cancelled folder: nothing is written.
    AnswerNextModal<CDlgBillManageModifySelect>([](CDlgBillManageModifySelect& choice) { choice.reject(); });
    dialog.OnBnClickedSaveAs();
    EXPECT_TRUE(pickers.folderRequests().empty());
    ChooseFiles(true, std::vector<int>{});
    dialog.OnBnClickedSaveAs();
    // No folder was queued, so the request is made and comes back cancelled.
    EXPECT_EQ(pickers.folderRequests().size(), 1u);

    pickers.queueFolder(folder.path());
    ChooseFiles(true, std::vector<int>{0});
    dialog.OnBnClickedSaveAs();
    EXPECT_EQ(testsupport::ReadAll(Saved("2026121209050745.jpg")), "SCAN");
    EXPECT_TRUE(server.requestsFor("/agent/bill/invoice/selAnnex").empty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("2026121209050745.jpg")});
    // One box: what was written and where, then what could not be fetched.
    ASSERT_EQ(boxes.count(), 1);
    // One box after three clicks also means that the two cancelled ones said nothing. Only the
    // start is compared, since the failed items follow it.
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("已将 1 个文件保存到文件夹“%1”:\n2026121209050745.jpg\n\n1 项未能导出:")
                                                      .arg(QDir::toNativeSeparators(folder.path()))))
        << boxes.texts().front().toStdString();
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("2026121209050745_凭证.jpg")));
    // One failed item turns the information icon of a complete save into a warning, even though a
    // file was written.
    EXPECT_EQ(boxes.requests().front().flags, platform::MsgOk | platform::MsgIconWarning);
}

// Names from the service are turned into plain file names: ../x.pdf is saved as _x.pdf, and
// ../../a1.pdf becomes _._a1.pdf behind the attachment prefix. The download request keeps the name
// as uploaded, which is why the server's path contains ../ too.
TEST_F(DetailDialogSaveAs, UploadNamesOfTheServiceStayInsideTheFolder)
{
    server.context().files.put("originalImgs/u/20261212090000500_../x.pdf", "UP", true);
    server.setAnswer("/agent/bill/invoice/selAnnex",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"","data":[{"imgPath":"annex/a1.pdf","origFileName":"../../a1.pdf"}]})"));
    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
    dialog.m_invoice.imgPath = QStringLiteral("invoiceimg/u/x.jpg");
    dialog.m_invoice.annexTexts[AnnexText::origFileName] = QStringLiteral("../x.pdf");
    dialog.m_invoice.annexTexts[AnnexText::inputTime] = QStringLiteral("2026-12-12 09:00:00.5");
    dialog.m_invoice.annexid = QStringLiteral("11");
    // The save goes one level below folder, so a name that climbed up one step would land in
    // folder itself, where the later check would find it.
    const QString inner = QDir(folder.path()).filePath(QStringLiteral("inner"));
    ASSERT_TRUE(QDir().mkpath(inner));

    pickers.queueFolder(inner);
    ChooseFiles(false, std::vector<int>{0});
    dialog.OnBnClickedSaveAs();
    EXPECT_EQ(QDir(inner).entryList(QDir::Files), (QStringList{QStringLiteral("_x.pdf"), QStringLiteral("_x_附件__._a1.pdf")}));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(testsupport::ReadAll(QDir(inner).filePath(QStringLiteral("_x.pdf"))), "UP");
}

// The ending follows the bytes, not the stored name: JPEG data kept under .png is saved as .jpg,
// for the invoice and for attachments alike.
TEST_F(DetailDialogSaveAs, APictureTakesTheEndingOfItsFormat)
{
    // The capture road uploads a PNG as the JPEG copy it made of it, under the PNG's name.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPEG"));
    auto& files = server.context().files;
    files.put("originalImgs/2026/12/20261212090000500_发票.png", jpeg.toStdString(), true);
    files.put("annex/b1.png", jpeg.toStdString(), true);
    server.setAnswer("/agent/bill/invoice/selAnnex",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"","data":[{"imgPath":"annex/b1.png","origFileName":"图.png"},)"
                                          R"({"imgPath":"annex/a1.pdf","origFileName":"合同.pdf"}]})"));
    CCDlgBillManageModify dialog;
    ShowUploaded(dialog, QStringLiteral("发票.png"));
    dialog.m_invoice.annexid = QStringLiteral("11,12");
    // 发票.png is free but 发票.jpg is not, so a clash has to be looked for after the ending has been
    // changed, giving 发票(副).jpg.
    testsupport::Write(Saved("发票.jpg"), "mine");

    pickers.queueFolder(folder.path());
    ChooseFiles(false);
    dialog.OnBnClickedSaveAs();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("\n发票(副).jpg\n"))) << boxes.texts().front().toStdString();
    EXPECT_EQ(testsupport::ReadAll(Saved("发票(副).jpg")), jpeg);
    EXPECT_EQ(testsupport::ReadAll(Saved("发票_附件_图.jpg")), jpeg);
    EXPECT_EQ(testsupport::ReadAll(Saved("发票_附件_合同.pdf")), "A1") << "a file that is no picture keeps its name";
    EXPECT_EQ(testsupport::ReadAll(Saved("发票.jpg")), "mine");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4) << QDir(folder.path()).entryList().join(u' ').toStdString();
}

// QFile::exists reports false for a link whose target is missing, yet its name must count as
// taken, since writing to it would create the target outside the folder. The invoice therefore
// becomes victim(副).pdf, and the voucher named after it meets the second link and becomes
// victim(副)_凭证(副).png.
TEST_F(DetailDialogSaveAs, ALinkInTheFolderIsTakenAndNeverFollowed)
{
    QTemporaryDir outside;
    const QString victim = QDir(outside.path()).filePath(QStringLiteral("victim.pdf"));
    const QString existing = QDir(outside.path()).filePath(QStringLiteral("kept.pdf"));
    testsupport::Write(existing, "outside");
    // One link that leads nowhere yet, one to a file outside the folder.
    ASSERT_TRUE(QFile::link(victim, Saved("victim.pdf")));
    ASSERT_TRUE(QFile::link(existing, Saved("victim(副)_凭证.png")));
    server.context().files.put("originalImgs/2026/12/20261212090000500_victim.pdf", "PDF-1", true);
    CCDlgBillManageModify dialog;
    ShowUploaded(dialog, QStringLiteral("victim.pdf"));
    dialog.m_invoice.voucherPath = QStringLiteral("voucher/v.png");

    pickers.queueFolder(folder.path());
    ChooseFiles(true);
    dialog.OnBnClickedSaveAs();
    EXPECT_EQ(testsupport::ReadAll(Saved("victim(副).pdf")), "PDF-1");
    EXPECT_EQ(testsupport::ReadAll(Saved("victim(副)_凭证(副).png")), "PNG-V");
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_EQ(testsupport::ReadAll(existing), "outside");
    // isSymLink looks at the entry itself rather than its target, so this shows that the link was
    // neither replaced nor removed.
    EXPECT_TRUE(QFileInfo(Saved("victim.pdf")).isSymLink());
}
