// The one loop the invoices' capture and the attachments prepare picked files with: the bytes it
// checks are the bytes it keeps. A document is copied first and judged on its copy; a file
// replaced at its path while it is checked is never what is kept, and a refused copy is not left
// behind.

#include "imaging/PdfPageChild.h"
#include "invoicecapture/PickedFilesPreparer.h"
#include "invoicecapture/PickedFilesProgress.h"
#include "support/FileBytes.h"
#include "support/InvoiceTextPdf.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

struct FileEnd {
    QString name;
    QString copy;
    QString reason;
};

// Prepares files into work; replace, when given, runs once as the check reports a document's pages.
std::vector<FileEnd> Prepared(const QStringList& files, const QString& work, const std::function<void()>& replace = {})
{
    std::vector<FileEnd> ends;
    bool replaced = false;
    const PickedFilesProgress told(int(files.size()), [&](int, const QString& words) {
        if (replace && !replaced && words.contains(QStringLiteral("已检查"))) {
            replaced = true;
            replace();
        }
    });
    PdfPageChild documentCheck;
    PickedFilesPreparer::Prepare(files, work, documentCheck, told, {},
                                 [&](const QString&, const QString& name, const QString& copy, const QString& reason) {
                                     ends.push_back({name, copy, reason});
                                 });
    EXPECT_TRUE(!replace || replaced) << "the check never reported its pages";
    return ends;
}

}  // namespace

// A document whose file is replaced (by one the check would refuse) while its pages are checked:
// what is kept is the copy that was checked, byte for byte, never the file at the path now.
TEST(PickedFiles, AFileReplacedWhileItIsCheckedIsNeverKept)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("picked-replaced"));
    const QString work = testsupport::FreshFolder(QStringLiteral("picked-replaced-work"));
    const QString invoice = folder + QStringLiteral("/invoice.pdf");
    testsupport::WriteInvoiceTextPdf(invoice, 2, [](int page, int line) { return QStringLiteral("第%1页 第%2行 货物名称 金额").arg(page).arg(line); });
    const QByteArray checked = testsupport::ReadAll(invoice);
    const QByteArray swapped("%PDF-1.4\nnot what was checked\n");

    const std::vector<FileEnd> ends = Prepared({invoice}, work, [&] { ASSERT_TRUE(testsupport::WriteWhole(invoice, swapped)); });
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_FALSE(ends[0].copy.isEmpty()) << ends[0].reason.toStdString();
    EXPECT_EQ(testsupport::ReadAll(ends[0].copy), checked) << "the kept copy is not the file that was checked";
    EXPECT_EQ(testsupport::ReadAll(invoice), swapped);
}

// A refused document and a file that cannot be read leave no copy in the work folder, each named
// with its reason; a good document next to them is kept.
TEST(PickedFiles, RefusedFilesLeaveNoCopyBehind)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("picked-refused"));
    const QString work = testsupport::FreshFolder(QStringLiteral("picked-refused-work"));
    const QString damaged = folder + QStringLiteral("/damaged.pdf");
    ASSERT_TRUE(testsupport::WriteWhole(damaged, "%PDF-1.4\n1 0 obj <<"));
    const QString missing = folder + QStringLiteral("/missing.ofd");
    const QString good = folder + QStringLiteral("/good.pdf");
    testsupport::WriteInvoiceTextPdf(good, 1, [](int, int line) { return QStringLiteral("第%1行").arg(line); });

    const std::vector<FileEnd> ends = Prepared({damaged, missing, good}, work);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_TRUE(ends[0].copy.isEmpty());
    EXPECT_FALSE(ends[0].reason.isEmpty());
    EXPECT_TRUE(ends[1].copy.isEmpty());
    EXPECT_FALSE(ends[1].reason.isEmpty());
    ASSERT_FALSE(ends[2].copy.isEmpty());
    EXPECT_EQ(testsupport::ReadAll(ends[2].copy), testsupport::ReadAll(good));
    EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList{QFileInfo(ends[2].copy).fileName()}) << "a refused copy was left behind";
}
