// The export's own writes at a target: a work file moved into place (on the same file system or
// copied onto another) and a PDF saved by libharu. A link at the target is never followed, a name
// chosen as free is never taken from another writer, and the longest names are written.

#include "export/ExportWorkFile.h"
#include "export/ExportWorkbook.h"
#include "export/HaruDocument.h"
#include "export/SaveAsTargetBuilder.h"
#include "PdfTestFiles.h"
#include "foundation/SystemErrorText.h"
#include "support/BindfsMount.h"
#include "support/FatMount.h"
#include "support/FileBytes.h"
#include "support/FileSystemWithout.h"
#include "support/TestEnvironment.h"
#include "platform/SpreadsheetReader.h"
#include "uikit/FailureReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using AtTarget = OutputFile::AtTarget;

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

constexpr char kLimitedSaveTarget[] = "TALVORIUM_LIMITED_SAVE_TARGET";
constexpr char kLimitedSaveBytes[] = "TALVORIUM_LIMITED_SAVE_BYTES";

// The document the size-limited save writes, made alike in the test and its child: past 64 KiB,
// so a limit can cut it inside any piece a writer hands on.
void FillDocument(HaruDocument& document)
{
    // Before the placeholders, which turn compression on: the picture's pixels go in as they are.
    ASSERT_TRUE(document.AddPicturePage(pdftest::PictureBytes(QSize(200, 200), 72, "png"), PdfPageSize{200, 200, false}));
    ASSERT_TRUE(document.AddPlaceholderPage(PlaceholderCaption(QStringLiteral("a.doc"))));
    ASSERT_TRUE(document.AddPlaceholderPage(PlaceholderCaption(QStringLiteral("b.xls"))));
}

// What the child said of its save under a file size limit: "saved" or "refused: <reason>".
QByteArray SaveUnderSizeLimit(const QString& target, qint64 limit)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kLimitedSaveTarget), target);
    environment.insert(QLatin1String(kLimitedSaveBytes), QString::number(limit));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=HaruDocumentChild.SavesUnderASizeLimit")});
    if (!child.waitForStarted() || !child.waitForFinished(-1)) return "no child";
    const QByteArray said = child.readAllStandardOutput();
    const qsizetype start = said.indexOf("said: ");
    return start < 0 ? "child said nothing" : said.mid(start + 6, said.indexOf('\n', start) - start - 6);
}

constexpr char kLimitedWorkbookTarget[] = "TALVORIUM_LIMITED_WORKBOOK_TARGET";

// An invoice list's workbook of rows enough that its sheet, before it is packed, passes 1 MiB;
// false when a cell or the save failed (the workbook's errorString says why).
bool SaveWorkbook(const QString& path, QString& reason)
{
    FailureReporter failures;
    ExportWorkbook book(path, false, failures);
    if (!book.IsCreated()) {
        reason = book.errorString();
        return false;
    }
    book.SetHeader(0, QStringLiteral("发票代码"));
    book.SetHeader(1, QStringLiteral("金额"));
    for (int row = 1; row <= 8000; ++row) {
        book.AddText(0, QStringLiteral("0440%1 销售方名称 %2").arg(row * 7919).arg(row % 97));
        book.AddNumber(1, row * 1.25);
        book.EndRow(QString::number(row));
    }
    if (failures.Count() != 0) {
        reason = failures.Items().join(u'\n');
        return false;
    }
    const bool saved = book.Save(path);
    reason = book.errorString();
    return saved;
}

// The rows the workbook at path holds below its heading; -1 when it cannot be read.
int RowsOf(const QString& path)
{
    platform::SpreadsheetReader reader;
    if (!reader.load(path)) return -1;
    return reader.sheet().lastRow();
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
    ASSERT_TRUE(testsupport::WriteWhole(existing, "outside"));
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
                ASSERT_TRUE(testsupport::WriteWhole(work, "ours"));
                ExportWorkFile file(work);
                QString reason;
                if (atTarget == AtTarget::Replace) {
                    ASSERT_TRUE(file.MoveTo(target, &reason, atTarget)) << reason.toStdString();
                    EXPECT_FALSE(QFileInfo(target).isSymLink());
                    EXPECT_EQ(testsupport::ReadAll(target), "ours");
                } else {
                    EXPECT_FALSE(file.MoveTo(target, &reason, atTarget));
                    EXPECT_FALSE(reason.isEmpty());
                    EXPECT_EQ(QFileInfo(target).symLinkTarget(), link.pointsAt);
                }
                EXPECT_EQ(testsupport::EntriesOf(folder), QStringList{QStringLiteral("发票.jpg")}) << "no leftovers";
                EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/nothing.jpg")));
                EXPECT_EQ(testsupport::ReadAll(existing), "outside");
                file.Remove();
                ASSERT_TRUE(QFile::remove(target));
            }
        }
        // The longest name the file system takes.
        const QString longest = folder + QLatin1Char('/') + QString(84, QChar(0x53D1)) + QStringLiteral("jpg");
        const QString work = place.workFolder + QStringLiteral("/work.jpg");
        ASSERT_TRUE(testsupport::WriteWhole(work, "long"));
        ExportWorkFile file(work);
        QString reason;
        EXPECT_TRUE(file.MoveTo(longest, &reason, AtTarget::KeepExisting)) << place.name << ": " << reason.toStdString();
        EXPECT_EQ(testsupport::ReadAll(longest), "long") << place.name;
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
    EXPECT_EQ(testsupport::EntriesOf(folder), QStringList()) << "no work file stays behind";

    // A dangling link another writer put at the name: kept, and the save fails saying why.
    const QString pdf = folder + QStringLiteral("/导出.pdf");
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/nothing.pdf"), pdf));
    QString reason;
    EXPECT_FALSE(document.SaveTo(pdf, &reason, AtTarget::KeepExisting));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(QFileInfo(pdf).isSymLink());
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/nothing.pdf")));
    EXPECT_EQ(testsupport::EntriesOf(folder), QStringList{QStringLiteral("导出.pdf")});
    // The user agreed to replace it: the file replaces the link.
    ASSERT_TRUE(document.SaveTo(pdf, &reason)) << reason.toStdString();
    EXPECT_FALSE(QFileInfo(pdf).isSymLink());
    EXPECT_TRUE(pdftest::LoadPdf(pdf));
    EXPECT_EQ(testsupport::EntriesOf(outside), QStringList());
}

// The file writer's promises on the export's move: the file is on the disk before it takes the
// name, on a file system that makes links and renames that refuse to replace as on one like FAT
// that makes neither and keeps no modes.
TEST(ExportWorkFile, AMovedFileIsSyncedBeforeItTakesItsName)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("move-synced"));
    const QString work = testsupport::FreshFolder(QStringLiteral("move-synced-work")) + QStringLiteral("/work.jpg");
    for (const bool fat : {false, true}) {
        testsupport::FileSystemWithout calls;
        if (fat) testsupport::FileSystemWithout::AsFat(calls);
        for (const AtTarget atTarget : {AtTarget::KeepExisting, AtTarget::Replace}) {
            SCOPED_TRACE(std::string(fat ? "like FAT" : "links and exclusive renames")
                         + (atTarget == AtTarget::Replace ? ", replace" : ", keep existing"));
            ASSERT_TRUE(testsupport::WriteWhole(work, "ours"));
            const QString target = folder + QStringLiteral("/发票.jpg");
            ExportWorkFile file(work, calls);
            QString reason;
            if (fat && atTarget == AtTarget::KeepExisting) {
                // Nothing there gives a name found free without the risk of replacing a file
                // arriving at it: refused.
                EXPECT_FALSE(file.MoveTo(target, &reason, atTarget));
                EXPECT_EQ(reason, OutputFile::NoSafeNamingText());
                EXPECT_EQ(testsupport::EntriesOf(folder), QStringList());
                continue;
            }
            ASSERT_TRUE(file.MoveTo(target, &reason, atTarget)) << reason.toStdString();
            EXPECT_EQ(testsupport::ReadAll(target), "ours");
            EXPECT_GT(calls.named, 0);
            EXPECT_EQ(calls.namedUnsynced, 0);
            EXPECT_EQ(testsupport::EntriesOf(folder), QStringList{QStringLiteral("发票.jpg")});
            if (atTarget == AtTarget::Replace) {
                ASSERT_TRUE(QFile::remove(target));
            }
        }
    }
}

// The export's move from the private work folder, its PDF, and the save-as that gives a picture
// its format's ending all put their file into the mounted folder; where the mount can give no
// name without replacing (namesFreeNames false), a file is put only where it replaces the user's,
// and a name found free is refused with the reason, the picture keeping the name it was saved at.
template <class Mount>
void ExportsLandOn(const Mount& mount, bool namesFreeNames)
{
    const QString work = testsupport::FreshFolder(QStringLiteral("export-fuse-work")) + QStringLiteral("/work.jpg");
    for (const AtTarget atTarget : {AtTarget::KeepExisting, AtTarget::Replace}) {
        ASSERT_TRUE(testsupport::WriteWhole(work, "ours"));
        ExportWorkFile file(work);
        QString reason;
        const bool placed = file.MoveTo(mount.point() + QStringLiteral("/moved.jpg"), &reason, atTarget);
        if (atTarget == AtTarget::KeepExisting && !namesFreeNames) {
            EXPECT_FALSE(placed);
            EXPECT_EQ(reason, OutputFile::NoSafeNamingText());
            continue;
        }
        EXPECT_TRUE(placed) << reason.toStdString();
        EXPECT_EQ(testsupport::ReadAll(mount.point() + QStringLiteral("/moved.jpg")), "ours");
    }
    HaruDocument document;
    FillDocument(document);
    QString reason;
    EXPECT_EQ(document.SaveTo(mount.point() + QStringLiteral("/export.pdf"), &reason, AtTarget::KeepExisting), namesFreeNames)
        << reason.toStdString();
    if (namesFreeNames) {
        EXPECT_TRUE(pdftest::LoadPdf(mount.point() + QStringLiteral("/export.pdf")));
    } else {
        EXPECT_EQ(reason, OutputFile::NoSafeNamingText());
    }

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(mount.point() + QStringLiteral("/scan.png"), "JPEG"));
    SaveAsTargetBuilder targets(mount.point());
    const QString scan = mount.point() + (namesFreeNames ? QStringLiteral("/scan.jpg") : QStringLiteral("/scan.png"));
    EXPECT_EQ(targets.MatchEndingToContents(mount.point() + QStringLiteral("/scan.png")), scan);
    EXPECT_EQ(testsupport::EntriesOf(mount.point()),
              namesFreeNames ? (QStringList{QStringLiteral("export.pdf"), QStringLiteral("moved.jpg"), QStringLiteral("scan.jpg")})
                             : (QStringList{QStringLiteral("moved.jpg"), QStringLiteral("scan.png")}));
}

// A USB stick's FAT file system through FUSE: a file that replaces the user's lands, a name found free is refused.
TEST(ExportWorkFile, ExportsLandOnAFatFileSystemThroughFuse)
{
    const testsupport::FatMount fat(testsupport::FreshFolder(QStringLiteral("export-fat")));
    if (!fat.mounted()) GTEST_SKIP() << "no FUSE, fusefat or mkfs.vfat on this machine";
    ExportsLandOn(fat, false);
}

// A folder shared through bindfs, FUSE's pass-through.
TEST(ExportWorkFile, ExportsLandOnAFolderThroughBindfs)
{
    const testsupport::BindfsMount bound(testsupport::FreshFolder(QStringLiteral("export-bindfs")));
    if (!bound.mounted()) GTEST_SKIP() << "no FUSE or bindfs on this machine";
    ExportsLandOn(bound, true);
}

// An export's workbook, either format, and the failed-rows workbook's format in the mounted
// folder, whose FUSE file system may refuse a write behind the end of what a file holds.
template <class Mount>
void WorkbooksSaveOn(const Mount& mount)
{
    // fusefat takes short ASCII names only.
    for (const QString& name : {QStringLiteral("list.xlsx"), QStringLiteral("list.xls")}) {
        QString reason;
        EXPECT_TRUE(SaveWorkbook(mount.point() + u'/' + name, reason)) << name.toStdString() << ": " << reason.toStdString();
        EXPECT_EQ(RowsOf(mount.point() + u'/' + name), 8000) << name.toStdString();
    }
    EXPECT_EQ(testsupport::EntriesOf(mount.point()), (QStringList{QStringLiteral("list.xls"), QStringLiteral("list.xlsx")}));
}

// A USB stick's FAT file system through FUSE, which refuses a write behind the end of a file.
TEST(ExportWorkbook, SavesOnAFatFileSystemThroughFuse)
{
    const testsupport::FatMount fat(testsupport::FreshFolder(QStringLiteral("workbook-fat")));
    if (!fat.mounted()) GTEST_SKIP() << "no FUSE, fusefat or mkfs.vfat on this machine";
    WorkbooksSaveOn(fat);
}

TEST(ExportWorkbook, SavesOnAFolderThroughBindfs)
{
    const testsupport::BindfsMount bound(testsupport::FreshFolder(QStringLiteral("workbook-bindfs")));
    if (!bound.mounted()) GTEST_SKIP() << "no FUSE or bindfs on this machine";
    WorkbooksSaveOn(bound);
}

// Run only as the child of the test below: saves the workbook under a file size limit.
TEST(ExportWorkbookChild, SavesUnderASizeLimit)
{
    const QString target = qEnvironmentVariable(kLimitedWorkbookTarget);
    if (target.isEmpty()) GTEST_SKIP() << "runs as a child of AWorkbookOverTheSizeLimitSaysSo";
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(qEnvironmentVariable(kLimitedSaveBytes).toLongLong()), RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString reason;
    const bool saved = SaveWorkbook(target, reason);
    std::printf("said: %s\n", saved ? "saved" : ("refused: " + reason.toStdString()).c_str());
}

// Under a file size limit the .xlsx export fails with the limit's own reason and leaves no file
// at the target.
TEST(ExportWorkbook, AWorkbookOverTheSizeLimitSaysSo)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("workbook-limit"));
    const QString target = folder + QStringLiteral("/导出.xlsx");
    auto saveUnder = [&target](qint64 bytes) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kLimitedWorkbookTarget), target);
        environment.insert(QLatin1String(kLimitedSaveBytes), QString::number(bytes));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ExportWorkbookChild.SavesUnderASizeLimit")});
        if (!child.waitForStarted() || !child.waitForFinished(-1)) return QByteArray("no child");
        const QByteArray said = child.readAllStandardOutput();
        const qsizetype start = said.indexOf("said: ");
        return start < 0 ? QByteArray("child said nothing: ") + said : said.mid(start + 6, said.indexOf('\n', start) - start - 6);
    };
    // The rows on their way to the package pass the limit first.
    const QByteArray said = saveUnder(64 * 1024);
    EXPECT_TRUE(said.startsWith("refused: ") && said.contains(std::strerror(EFBIG))) << said.toStdString();
    EXPECT_EQ(testsupport::EntriesOf(folder), QStringList());
    // The same save with room for it is written, so the limit is what refused it.
    EXPECT_EQ(saveUnder(1LL << 40), "saved");
    EXPECT_EQ(RowsOf(target), 8000);
}

// Run only as the child of the test below: saves the document under a file size limit.
TEST(HaruDocumentChild, SavesUnderASizeLimit)
{
    const QString target = qEnvironmentVariable(kLimitedSaveTarget);
    if (target.isEmpty()) GTEST_SKIP() << "runs as a child of AWriteCutShortFailsAndLeavesNoFile";
    HaruDocument document;
    FillDocument(document);
    // Past the limit a write fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(qEnvironmentVariable(kLimitedSaveBytes).toLongLong()), RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString reason;
    const bool saved = document.SaveTo(target, &reason, AtTarget::Replace);
    std::printf("said: %s\n", saved ? "saved" : ("refused: " + reason.toStdString()).c_str());
}

// A disk that fills up or a file size limit cuts the PDF short by a few bytes: the save says it
// failed, and the name holds no cut file.
TEST(HaruDocument, AWriteCutShortFailsAndLeavesNoFile)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("haru-cut"));
    const QString target = folder + QStringLiteral("/导出.pdf");
    HaruDocument document;
    FillDocument(document);
    const qint64 size = document.Bytes().size();
    ASSERT_GT(size, 10);
    const QByteArray cut = SaveUnderSizeLimit(target, size - 10);
    ASSERT_GT(size, 70'000);
    // Cut inside libharu's last write, and inside an earlier one.
    EXPECT_EQ(cut, "refused: " + SystemErrorText(EFBIG).toUtf8()) << "the reason is said";
    EXPECT_EQ(testsupport::EntriesOf(folder), QStringList());
    EXPECT_EQ(SaveUnderSizeLimit(target, size / 2), "refused: " + SystemErrorText(EFBIG).toUtf8());
    EXPECT_EQ(testsupport::EntriesOf(folder), QStringList());
    // The same save with room for the whole file is written, so the limit is what refused it.
    EXPECT_EQ(SaveUnderSizeLimit(target, size), "saved");
    EXPECT_EQ(QFileInfo(target).size(), size);
    EXPECT_TRUE(pdftest::LoadPdf(target));
}
