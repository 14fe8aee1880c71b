#include "invoicecapture/CDlgBillInputModify.h"

#include "CorrectionFixture.h"
#include "platform/Clock.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>

using namespace correctiontest;

class CorrectionSaveAs : public CorrectionFixture {
protected:
    QString saved(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QStringList savedNames() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }
    void saveAs(CDlgBillInputModify& dialog, bool voucher = true)
    {
        pickers.queueFolder(folder.path());
        ChooseFiles(voucher);
        dialog.OnBnClickedSaveAs();
    }

    QTemporaryDir folder;
    platform::TestClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7, 45))};
};

TEST_F(CorrectionSaveAs, ScannedOfdInvoiceWithVoucherAndAttachmentsOfThePurchasePage)
{
    server.context().files.put("invoiceimg/s.ofd", "OFD", true);
    server.context().files.put("voucher/v.png", "VOUCHER", true);
    const int unnamed = addAttachment("annex/u.jpg", 10);
    const int hostile = addAttachment("annex/h.txt", 0);
    server.context().files.put("annex/h.txt", "HOSTILE", true);
    change(hostile, [](Invoice& a) { a.origFileName = "../../evil.txt"; });
    const int invoice = add([&](Invoice& i) {
        i.imgPath = "invoiceimg/s.ofd,invoiceimg/s.jpg";
        i.voucherPath = "voucher/v.png";
        i.annexid = std::to_string(unnamed) + "," + std::to_string(hostile);
    });
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(invoice);

    saveAs(dialog);
    // The time name with two-digit milliseconds and the picture's ending; the OFD file itself.
    EXPECT_EQ(testsupport::ReadAll(saved("2026121209050745.jpg")), "OFD");
    EXPECT_EQ(testsupport::ReadAll(saved("2026121209050745_凭证.png")), "VOUCHER");
    EXPECT_FALSE(testsupport::ReadAll(saved("2026121209050745_附件_0001.jpg")).isEmpty());
    EXPECT_EQ(savedNames().size(), 4u);
    // A hostile upload name stays a name inside the folder.
    const QStringList hostileCopies = QDir(folder.path()).entryList({"2026121209050745_附件_*evil.txt"}, QDir::Files);
    ASSERT_EQ(hostileCopies.size(), 1);
    EXPECT_EQ(testsupport::ReadAll(saved(hostileCopies.front())), "HOSTILE");
    EXPECT_FALSE(QFileInfo::exists(saved("../../evil.txt")));

    // Three-digit milliseconds; without the switch no voucher.
    theConfig.m_InvoiceSetups.returnVoucher = 0;
    clock.set(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7, 123)));
    saveAs(dialog);
    EXPECT_EQ(testsupport::ReadAll(saved("20261212090507123.jpg")), "OFD");
    EXPECT_FALSE(QFileInfo::exists(saved("20261212090507123_凭证.png")));

    // The bill's list asks for the attachments in one request of its own family.
    dialog.m_nMode = CDlgBillInputModify::BillInvoiceList;
    clock.set(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 8, 0)));
    server.clearRequests();
    saveAs(dialog);
    EXPECT_FALSE(testsupport::ReadAll(saved("2026121209050800_附件_0001.jpg")).isEmpty());
    EXPECT_EQ(requestsOf("/agent/bill/invoice/selAnnex"), 1u);
    EXPECT_EQ(requestsOf("/invoicepur/getInvoicePurById"), 0u);
    // That family names the attachment uploaded as "../../evil.txt" by its uploaded file, which
    // the service does not hold: the one failure is reported at the end, after what was written.
    // Every save names the files it wrote and the folder.
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("已将 4 个文件保存到文件夹"))) << boxes.texts().front().toStdString();
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("\n1 项未能导出:"))) << boxes.texts().back().toStdString();
}

TEST_F(CorrectionSaveAs, UploadedInvoiceKeepsItsNameAndNeverOverwrites)
{
    const int invoice = add([](Invoice& i) {
        i.imgPath = "invoiceimg/2026/p.jpg";
        i.origFileName = "发票.pdf";
    });
    // The file as uploaded, beside the stored picture, named by the padded input time.
    server.context().files.put("originalImgs/2026/20261201100000500_发票.pdf", "PDF", true);
    for (const int mode : {1, 2, 1, 2}) {
        CDlgBillInputModify dialog;
        dialog.m_nMode = mode;
        dialog.m_invoice = record(invoice);
        dialog.m_invoice.annexTexts[AnnexText::inputTime] = QStringLiteral("2026-12-01 10:00:00.5");
        saveAs(dialog, false);
    }
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("已将 1 个文件保存到文件夹"))) << boxes.texts().back().toStdString();
    EXPECT_EQ(savedNames(), (QStringList{"发票(副).pdf", "发票(副2).pdf", "发票(副3).pdf", "发票.pdf"}));
    for (const QString& name : savedNames()) EXPECT_EQ(testsupport::ReadAll(saved(name)), "PDF") << name.toStdString();
}
