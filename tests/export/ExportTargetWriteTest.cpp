// The export's own writes at a target: a work file moved into place (on the same file system or
// copied onto another) and a PDF saved by libharu. A link at the target is never followed, a name
// chosen as free is never taken from another writer, and the longest names are written.

#include "export/ExportWorkFile.h"
#include "export/HaruDocument.h"
#include "PdfTestFiles.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using AtTarget = OutputFile::AtTarget;

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

dev_t DeviceOf(const QString& path)
{
    struct stat entry {};
    return ::stat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_dev : dev_t(0);
}

// A folder for work files on another file system than the test's folders: the shared-memory
// file system where there is one.
QString OtherFileSystemFolder(const QString& name)
{
    const QString root = QStringLiteral("/dev/shm");
    if (!QFileInfo(root).isDir() || DeviceOf(root) == DeviceOf(testsupport::FreshFolder(QStringLiteral("probe"))))
        return {};
    const QString folder = root + QStringLiteral("/talvorium-test-") + QString::number(::getpid()) + QLatin1Char('-') + name;
    QDir(folder).removeRecursively();
    return QDir().mkpath(folder) ? folder : QString();
}

struct Place {
    const char* name;
    QString workFolder;
};

}  // namespace

TEST(ExportWorkFile, ALinkAtTheTargetIsNeverFollowedAndAFreeNameIsNeverTaken)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("move-target"));
    const QString outside = testsupport::FreshFolder(QStringLiteral("move-outside"));
    const QString existing = outside + QStringLiteral("/existing.jpg");
    ASSERT_TRUE(Write(existing, "outside"));
    std::vector<Place> places = {{"same file system", testsupport::FreshFolder(QStringLiteral("move-work"))}};
    const QString other = OtherFileSystemFolder(QStringLiteral("move"));
    // Where there is no second file system the copy onto another one cannot be tried.
    if (!other.isEmpty())
        places.push_back({"another file system", other});
    const struct {
        const char* name;
        QString pointsAt;
    } links[] = {{"dangling", outside + QStringLiteral("/nothing.jpg")}, {"existing", existing}};
    for (const Place& place : places) {
        for (const auto& link : links) {
            for (const AtTarget atTarget : {AtTarget::Replace, AtTarget::KeepExisting}) {
                SCOPED_TRACE(std::string(place.name) + ", link " + link.name
                             + (atTarget == AtTarget::Replace ? ", replace" : ", keep existing"));
                const QString target = folder + QStringLiteral("/发票.jpg");
                ASSERT_TRUE(QFile::link(link.pointsAt, target));
                const QString work = place.workFolder + QStringLiteral("/work.jpg");
                ASSERT_TRUE(Write(work, "ours"));
                ExportWorkFile file(work);
                QString reason;
                if (atTarget == AtTarget::Replace) {
                    ASSERT_TRUE(file.MoveTo(target, &reason, atTarget)) << reason.toStdString();
                    EXPECT_FALSE(QFileInfo(target).isSymLink());
                    EXPECT_EQ(Contents(target), "ours");
                } else {
                    EXPECT_FALSE(file.MoveTo(target, &reason, atTarget));
                    EXPECT_FALSE(reason.isEmpty());
                    EXPECT_EQ(QFileInfo(target).symLinkTarget(), link.pointsAt);
                }
                EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("发票.jpg")}) << "no leftovers";
                EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/nothing.jpg")));
                EXPECT_EQ(Contents(existing), "outside");
                file.Remove();
                ASSERT_TRUE(QFile::remove(target));
            }
        }
        // The longest name the file system takes.
        const QString longest = folder + QLatin1Char('/') + QString(84, QChar(0x53D1)) + QStringLiteral("jpg");
        const QString work = place.workFolder + QStringLiteral("/work.jpg");
        ASSERT_TRUE(Write(work, "long"));
        ExportWorkFile file(work);
        QString reason;
        EXPECT_TRUE(file.MoveTo(longest, &reason, AtTarget::KeepExisting)) << place.name << ": " << reason.toStdString();
        EXPECT_EQ(Contents(longest), "long") << place.name;
        QFile::remove(longest);
    }
    if (!other.isEmpty())
        QDir(other).removeRecursively();
}

TEST(HaruDocument, SavesAtTheLongestNameAndNeverOverAFreeNameTakenSince)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("haru-target"));
    const QString outside = testsupport::FreshFolder(QStringLiteral("haru-outside"));
    HaruDocument document;
    ASSERT_TRUE(document.AddPlaceholderPage(PlaceholderCaption(QStringLiteral("a.doc"))));

    // 252 to 255 bytes: the work name beside it passed the limit.
    for (int stem = 248; stem <= 251; ++stem) {
        const QString pdf = folder + QLatin1Char('/') + QString(stem, QLatin1Char('p')) + QStringLiteral(".pdf");
        QString reason;
        ASSERT_TRUE(document.SaveTo(pdf, &reason, AtTarget::KeepExisting)) << stem << ": " << reason.toStdString();
        EXPECT_TRUE(pdftest::LoadPdf(pdf));
        QFile::remove(pdf);
    }
    EXPECT_EQ(Entries(folder), QStringList()) << "no work file stays behind";

    // A dangling link another writer put at the name: kept, and the save fails saying why.
    const QString pdf = folder + QStringLiteral("/导出.pdf");
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/nothing.pdf"), pdf));
    QString reason;
    EXPECT_FALSE(document.SaveTo(pdf, &reason, AtTarget::KeepExisting));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(QFileInfo(pdf).isSymLink());
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/nothing.pdf")));
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("导出.pdf")});
    // The user agreed to replace it: the file replaces the link.
    ASSERT_TRUE(document.SaveTo(pdf, &reason)) << reason.toStdString();
    EXPECT_FALSE(QFileInfo(pdf).isSymLink());
    EXPECT_TRUE(pdftest::LoadPdf(pdf));
    EXPECT_EQ(Entries(outside), QStringList());
}
