/*
 * Checks the file names given to an invoice and its companions when they are saved into a folder,
 * and the name under which the service keeps an uploaded file. The invoice's target comes first,
 * because the voucher and attachment names are built from it. Most tests work in a temporary
 * folder of their own and create empty files there to make a name taken. The service name is a
 * static function of the invoice alone and needs no folder.
 */
#include "export/SaveAsTargetBuilder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An empty upload name stands for a scan, whose target is named after the time. The input time
// matters only to the service name, so the tests of local targets leave it out.
InvoiceInfo Uploaded(const QString& imgPath, const QString& uploadName, const QString& inputTime = {})
{
    InvoiceInfo invoice;
    invoice.imgPath = imgPath;
    invoice.annexTexts[AnnexText::origFileName] = uploadName;
    invoice.annexTexts[AnnexText::inputTime] = inputTime;
    return invoice;
}

// Makes a name taken; the content plays no part. A failed ASSERT leaves only this helper, so the
// calling test would run on with the failure recorded.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The one-digit hour, minute and second show the zero padding, and 45 milliseconds show that two
// digits stay two: 20261212, 090507 and 45 give 2026121209050745.
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 5, 7, 45));

// The mark for a copy goes before the ending, and the number starts with the second copy: 发票.pdf,
// 发票(副).pdf, 发票(副2).pdf.
TEST(SaveAsTargetBuilder, InvoiceFileTakesUploadOrTimeNameAndNeverAnExistingOne)
{
    QTemporaryDir folder;
    SaveAsTargetBuilder targets(folder.path());
    const InvoiceInfo uploaded = Uploaded(QStringLiteral("invoiceimg/a.jpg"), QStringLiteral("发票.pdf"));
    const QString first = targets.InvoiceTarget(uploaded, kNow);
    EXPECT_EQ(first, folder.filePath(QStringLiteral("发票.pdf")));
    Touch(first);
    const QString second = targets.InvoiceTarget(uploaded, kNow);
    EXPECT_EQ(second, folder.filePath(QStringLiteral("发票(副).pdf")));
    Touch(second);
    EXPECT_EQ(targets.InvoiceTarget(uploaded, kNow), folder.filePath(QStringLiteral("发票(副2).pdf")));

    // Scans: the time with milliseconds of at least two digits, then the picture's ending.
    const InvoiceInfo scanned = Uploaded(QStringLiteral("scan/2026/x.JPG"), QString());
    // The ending is taken over from the stored picture with its case, so x.JPG gives .JPG.
    EXPECT_EQ(targets.InvoiceTarget(scanned, kNow), folder.filePath(QStringLiteral("2026121209050745.JPG")));
    EXPECT_EQ(targets.InvoiceTarget(scanned, QDateTime(kNow.date(), QTime(9, 5, 7, 123))),
              folder.filePath(QStringLiteral("20261212090507123.JPG")));
    EXPECT_EQ(targets.InvoiceTarget(scanned, QDateTime(kNow.date(), QTime(9, 5, 7, 7))),
              folder.filePath(QStringLiteral("2026121209050707.JPG")));
}

// Both kinds of slash become an underscore, leading dots go and an inner pair of dots shrinks to
// one, so ..\..\win.ini ends as _._win.ini. An upload name is not given the stored picture's
// ending: ../x becomes _x, not _x.jpg. Only the time name, used when nothing is left, takes the
// .jpg of a/b.jpg.
TEST(SaveAsTargetBuilder, ServiceNamesStayInsideTheFolder)
{
    QTemporaryDir folder;
    SaveAsTargetBuilder targets(folder.path());
    const struct {
        const char* uploadName;
        const char* expected;
    } cases[] = {
        {"../x", "_x"},
        {"a/b", "a_b"},
        {"..\\..\\win.ini", "_._win.ini"},
        {"..", "2026121209050745.jpg"},  // nothing usable: the time name
        {"/", "_"},
        {":x", ":x"},  // a plain file name here, never a resource path
    };
    for (const auto& c : cases) {
        const QString target =
            targets.InvoiceTarget(Uploaded(QStringLiteral("a/b.jpg"), QString::fromUtf8(c.uploadName)), kNow);
        EXPECT_TRUE(targets.IsInsideFolder(target)) << c.uploadName;
        EXPECT_EQ(QFileInfo(target).fileName(), QString::fromUtf8(c.expected)) << c.uploadName;
    }
    const QString invoice = folder.filePath(QStringLiteral("inv.pdf"));
    EXPECT_TRUE(targets.IsInsideFolder(targets.AttachmentTarget(invoice, 0, QStringLiteral("x/y.jpg"), QStringLiteral("../../etc/passwd"))));
    // The last dot of this path is followed by /b, so an ending simply cut off there would bring a
    // separator into the file name.
    EXPECT_TRUE(targets.IsInsideFolder(targets.VoucherTarget(invoice, QStringLiteral("v.a/../../b"))));
    // Inside means directly in the folder: the parent is refused, and so is a subfolder.
    EXPECT_FALSE(targets.IsInsideFolder(folder.filePath(QStringLiteral("../x"))));
    EXPECT_FALSE(targets.IsInsideFolder(folder.filePath(QStringLiteral("sub/x"))));
}

// The whole stem of the invoice file is kept, copy mark included, so companions stay with the copy
// they belong to. Each ending is the companion's own, not the invoice's .pdf. An attachment with
// an upload name uses that name and its ending, .docx here although the stored file is a .jpg.
// Without one it is numbered from its zero-based index plus one, in four digits: 2 gives 0003.
TEST(SaveAsTargetBuilder, CompanionsAreNamedAfterTheInvoiceFile)
{
    QTemporaryDir folder;
    SaveAsTargetBuilder targets(folder.path());
    const QString invoice = folder.filePath(QStringLiteral("发票(副).pdf"));
    EXPECT_EQ(targets.VoucherTarget(invoice, QStringLiteral("voucher/2026/v1.png")),
              folder.filePath(QStringLiteral("发票(副)_凭证.png")));
    EXPECT_EQ(targets.AttachmentTarget(invoice, 0, QStringLiteral("annex/a.jpg"), QStringLiteral("合同.docx")),
              folder.filePath(QStringLiteral("发票(副)_附件_合同.docx")));
    EXPECT_EQ(targets.AttachmentTarget(invoice, 2, QStringLiteral("annex/c.PNG"), QString()),
              folder.filePath(QStringLiteral("发票(副)_附件_0003.PNG")));
    // An OFD pair takes the ending of the whole name, the picture's.
    EXPECT_EQ(targets.AttachmentTarget(invoice, 0, QStringLiteral("annex/d.ofd,annex/d.jpg"), QString()),
              folder.filePath(QStringLiteral("发票(副)_附件_0001.jpg")));

    // A companion's name already taken is kept; the new file goes beside it.
    Touch(folder.filePath(QStringLiteral("发票(副)_凭证.png")));
    // The companion now carries two marks: the first belongs to the invoice's name, the second to
    // the voucher's own conflict.
    EXPECT_EQ(targets.VoucherTarget(invoice, QStringLiteral("voucher/2026/v1.png")),
              folder.filePath(QStringLiteral("发票(副)_凭证(副).png")));
}

// A name may take 255 bytes in UTF-8, not characters. The 200 letters fit for the invoice, but an
// attachment repeating them needs 200 + 8 + 200 + 4 = 412 bytes. The 5000 characters take three
// bytes each, so there even the invoice's name must be cut.
TEST(SaveAsTargetBuilder, LongNamesKeepWhatTellsTheFilesOfOneSaveApart)
{
    QTemporaryDir folder;
    for (const QString& stem : {QString(200, QLatin1Char('a')), QString(5000, QChar(0x7968))}) {
        SCOPED_TRACE(stem.size());
        SaveAsTargetBuilder targets(folder.path());
        const QString invoice = targets.InvoiceTarget(Uploaded(QStringLiteral("invoiceimg/a.pdf"), stem + ".pdf"), kNow);
        const QString voucher = targets.VoucherTarget(invoice, QStringLiteral("voucher/v.pdf"));
        const QStringList files = {
            invoice,
            voucher,
            targets.AttachmentTarget(invoice, 0, QStringLiteral("annex/a.pdf"), QString()),
            targets.AttachmentTarget(invoice, 1, QStringLiteral("annex/b.pdf"), stem + ".pdf"),
            targets.AttachmentTarget(invoice, 2, QStringLiteral("annex/c.pdf"), stem + ".pdf"),
        };
        // None of the five files exists yet, so the names must differ without help from the disk,
        // even for the two attachments with the same upload name.
        EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), files.size()) << files.join('\n').toStdString();
        for (const QString& file : files) {
            EXPECT_TRUE(targets.IsInsideFolder(file));
            EXPECT_LE(QFileInfo(file).fileName().toUtf8().size(), 255);
            EXPECT_TRUE(file.endsWith(QStringLiteral(".pdf"))) << file.toStdString();
        }
        // Shortening has to take from the stem: the part that tells voucher, number and attachment
        // apart survives, and so does the ending.
        EXPECT_TRUE(QFileInfo(voucher).fileName().endsWith(QStringLiteral("_凭证.pdf")));
        EXPECT_TRUE(QFileInfo(files[2]).fileName().endsWith(QStringLiteral("_附件_0001.pdf")));
        EXPECT_TRUE(QFileInfo(files[3]).fileName().contains(QStringLiteral("_附件_")));
        // Another save into the same folder never gives the names of this one again.
        SaveAsTargetBuilder next(folder.path());
        // The second builder was made before these files exist, so it must look at the folder when
        // asked for a name, not when constructed.
        for (const QString& file : files)
            Touch(file);
        const QString again = next.InvoiceTarget(Uploaded(QStringLiteral("invoiceimg/a.pdf"), stem + ".pdf"), kNow);
        EXPECT_FALSE(files.contains(again));
        EXPECT_FALSE(files.contains(next.VoucherTarget(again, QStringLiteral("voucher/v.pdf"))));
    }
}

// The first folder is replaced by originalImgs and the rest kept; a bare x.jpg gets no folder at
// all. The time loses its punctuation, and its fraction is filled up on the right to three digits:
// .5 gives 500 and .45 gives 450, unlike the local time name, where 45 milliseconds stay 45.
// Without a fraction nothing is added.
TEST(SaveAsTargetBuilder, ServerNameOfTheUploadedFile)
{
    const struct {
        const char* imgPath;
        const char* uploadName;
        const char* inputTime;
        const char* serverName;
    } cases[] = {
        {"invoiceimg/2024/03/x.jpg", "发票.pdf", "2024-03-01 10:20:30.5", "originalImgs/2024/03/20240301102030500_发票.pdf"},
        {"invoiceimg/2024/03/x.jpg", "a.pdf", "2024-03-01 10:20:30.123", "originalImgs/2024/03/20240301102030123_a.pdf"},
        {"invoiceimg/2024/03/x.jpg", "a.pdf", "2024-03-01 10:20:30", "originalImgs/2024/03/20240301102030_a.pdf"},
        {"x.jpg", "a.pdf", "1.2", "1200_a.pdf"},
        {"invoiceimg/o/y.ofd,invoiceimg/o/y.jpg", "y.ofd", "2024-03-01 10:20:30.45",
         "originalImgs/o/20240301102030450_y.ofd"},
        // Without an upload name the stored picture itself; an OFD pair gives its OFD file.
        {"invoiceimg/o/y.ofd,invoiceimg/o/y.jpg", "", "", "invoiceimg/o/y.ofd"},
        {"scan/z.jpg", "", "", "scan/z.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveAsTargetBuilder::InvoiceServerName(Uploaded(QString::fromUtf8(c.imgPath),
                                                                   QString::fromUtf8(c.uploadName),
                                                                   QString::fromUtf8(c.inputTime))),
                  QString::fromUtf8(c.serverName))
            << c.imgPath << " " << c.inputTime;
}

}  // namespace
