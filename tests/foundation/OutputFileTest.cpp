#include "foundation/CCommonTool.h"
#include "foundation/OutputFile.h"
#include "foundation/SystemErrorText.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes "new" over a target holding "old", then commits or cancels.
bool Replace(const QString& target, bool commit)
{
    QFile old(target);
    if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3) return false;
    old.close();
    OutputFile file(target);
    if (!file.open() || file.write(QByteArray("new")) != 3) return false;
    EXPECT_EQ(Contents(target), "old") << "the target stays as it was until the commit";
    if (commit) return file.commit();
    file.cancelWriting();
    return !file.commit();
}

// Every entry of the folder, hidden ones included.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

constexpr char kKilledChildTarget[] = "TALVORIUM_OUTPUT_FILE_KILLED_TARGET";

}  // namespace

TEST(OutputFile, ScratchFilesAndKeptFilesAreBothReplacedWholeOrNotAtAll)
{
    const QString scratch = theCommonTool.GetTempWorkPath() + QStringLiteral("scratch");
    const QString kept = testsupport::FreshFolder(QStringLiteral("output-file"));
    EXPECT_TRUE(OutputFile::IsScratchPath(scratch + QStringLiteral("/preview.jpg")));
    EXPECT_FALSE(OutputFile::IsScratchPath(kept + QStringLiteral("/export.jpg")));
    ASSERT_TRUE(QDir().mkpath(scratch));

    for (const QString& folder : {scratch, kept}) {
        SCOPED_TRACE(folder.toStdString());
        const QString target = folder + QStringLiteral("/file.jpg");
        EXPECT_TRUE(Replace(target, true));
        EXPECT_EQ(Contents(target), "new");
        EXPECT_TRUE(Replace(target, false));
        EXPECT_EQ(Contents(target), "old");
        {
            OutputFile dropped(target);  // never committed
            ASSERT_TRUE(dropped.open());
            dropped.write(QByteArray("lost"));
            // A listing while it is written shows no half-written file.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("file.jpg")});
        }
        EXPECT_EQ(Contents(target), "old");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.jpg")})
            << "no leftovers";
    }
    // A folder that does not exist cannot take a file.
    OutputFile nowhere(scratch + QStringLiteral("/missing/file.jpg"));
    EXPECT_FALSE(nowhere.open());
    EXPECT_FALSE(nowhere.commit());
}

TEST(OutputFile, ALinkAtTheTargetIsReplacedNotFollowed)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-link"));
    const QString outside = testsupport::FreshFolder(QStringLiteral("output-link-outside"));
    const QString existing = outside + QStringLiteral("/existing.pdf");
    QFile other(existing);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("outside") == 7);
    other.close();
    const struct {
        const char* name;
        QString pointsAt;
    } links[] = {{"dangling.pdf", outside + QStringLiteral("/nothing.pdf")}, {"existing.pdf", existing}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const QString target = folder + QLatin1Char('/') + QString::fromUtf8(link.name);
        ASSERT_TRUE(QFile::link(link.pointsAt, target));
        OutputFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_EQ(file.write(QByteArray("new")), 3);
        ASSERT_TRUE(file.commit());
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(Contents(target), "new");
    }
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/nothing.pdf")));
    EXPECT_EQ(Contents(existing), "outside");
}

TEST(OutputFile, NothingIsInTheFolderUntilTheCommit)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-nameless"));
    const QString target = folder + QStringLiteral("/导出.pdf");
    OutputFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write(QByteArray(1 << 20, 'x')), 1 << 20);
    EXPECT_EQ(Entries(folder), QStringList()) << "not even a hidden work file";
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("导出.pdf")});
    EXPECT_EQ(QFileInfo(target).size(), 1 << 20);
}

TEST(OutputFile, EveryNameTheFileSystemTakesIsWritten)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-long-names"));
    QStringList names;
    for (int bytes = 240; bytes <= 255; ++bytes)
        names << QString(bytes - 4, QLatin1Char('n')) + QStringLiteral(".pdf");
    // 253 and 255 bytes of three-byte characters: a work name is cut only between characters.
    names << QString(83, QChar(0x5BFC)) + QStringLiteral(".pdf");
    names << QString(84, QChar(0x5BFC)) + QStringLiteral("123");
    for (const QString& name : names) {
        const QString target = folder + QLatin1Char('/') + name;
        SCOPED_TRACE(QFile::encodeName(name).size());
        for (const OutputFile::AtTarget atTarget : {OutputFile::AtTarget::KeepExisting, OutputFile::AtTarget::Replace}) {
            OutputFile file(target, atTarget);
            ASSERT_TRUE(file.open()) << file.errorString().toStdString();
            ASSERT_EQ(file.write(QByteArray("whole")), 5);
            ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
            EXPECT_EQ(Contents(target), "whole");
            QFile::remove(target);   // KeepExisting next time round takes a free name again
        }
    }
    EXPECT_EQ(Entries(folder), QStringList()) << "no work file stays behind";
    // A name past the limit is refused, and the reason says so.
    OutputFile tooLong(folder + QLatin1Char('/') + QString(256, QLatin1Char('n')));
    EXPECT_FALSE(tooLong.open());
    EXPECT_EQ(tooLong.errorString(), SystemErrorText(ENAMETOOLONG));
}

// Another writer takes the name after the file was opened: a link (dangling or not) or a file.
// A name chosen as free keeps what took it and the commit fails; a replace replaces it.
TEST(OutputFile, ANameChosenAsFreeIsNeverTakenFromAnotherWriter)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-taken"));
    const QString outside = testsupport::FreshFolder(QStringLiteral("output-taken-outside"));
    const QString existing = outside + QStringLiteral("/existing.pdf");
    QFile other(existing);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("outside") == 7);
    other.close();
    const QString target = folder + QStringLiteral("/chosen.pdf");
    const struct {
        const char* name;
        std::function<bool()> take;
    } takers[] = {
        {"dangling link", [&] { return QFile::link(outside + QStringLiteral("/nothing.pdf"), target); }},
        {"link to a file", [&] { return QFile::link(existing, target); }},
        {"file", [&] {
             QFile file(target);
             return file.open(QIODevice::WriteOnly) && file.write("theirs") == 6;
         }},
    };
    for (const auto& taker : takers) {
        SCOPED_TRACE(taker.name);
        {
            OutputFile file(target, OutputFile::AtTarget::KeepExisting);
            ASSERT_TRUE(file.open());
            ASSERT_EQ(file.write(QByteArray("ours")), 4);
            ASSERT_TRUE(taker.take());
            const QFileInfo before(target);
            EXPECT_FALSE(file.commit());
            EXPECT_FALSE(file.errorString().isEmpty());
            EXPECT_EQ(QFileInfo(target).isSymLink(), before.isSymLink());
            EXPECT_EQ(QFileInfo(target).symLinkTarget(), before.symLinkTarget());
            if (!before.isSymLink()) {
                EXPECT_EQ(Contents(target), "theirs");
            }
            EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("chosen.pdf")}) << "no leftovers";
        }
        {
            OutputFile file(target);   // the user agreed to replace it
            ASSERT_TRUE(file.open());
            ASSERT_EQ(file.write(QByteArray("ours")), 4);
            ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
            EXPECT_FALSE(QFileInfo(target).isSymLink());
            EXPECT_EQ(Contents(target), "ours");
        }
        ASSERT_TRUE(QFile::remove(target));
    }
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/nothing.pdf")));
    EXPECT_EQ(Contents(existing), "outside");
}

// Run only as the child of the test below: writes into the target it is given until killed.
TEST(OutputFileChild, WritesUntilKilled)
{
    const QString target = qEnvironmentVariable(kKilledChildTarget);
    if (target.isEmpty())
        GTEST_SKIP() << "runs as a child of AProgramKilledWhileWritingLeavesNothing";
    OutputFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write(QByteArray(8 << 20, 'x')), 8 << 20);
    ASSERT_EQ(::write(STDOUT_FILENO, "written\n", 8), 8);
    for (;;)
        ::pause();
}

TEST(OutputFile, AProgramKilledWhileWritingLeavesNothing)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-killed"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kKilledChildTarget), folder + QStringLiteral("/导出.pdf"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OutputFileChild.WritesUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    // Waits on the child's own output, as long as it takes: the child ends the wait either way.
    QByteArray said;
    while (!said.contains("written\n") && child.waitForReadyRead(-1))
        said += child.readAllStandardOutput();
    ASSERT_EQ(child.state(), QProcess::Running) << "the child wrote nothing";
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(Entries(folder), QStringList());
}

namespace {

// A file size limit on this process while it lives: a write past it fails with EFBIG instead of
// ending the process.
class SizeLimit {
public:
    explicit SizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        const rlimit limit{bytes, m_before.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~SizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    bool set() const { return m_set; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_set = false;
};

}  // namespace

// A write cut short by a file size limit, in one piece, through the device or in small pieces
// that the end of the file cuts, fails the commit with the system's reason, and leaves nothing.
TEST(OutputFile, AWriteCutShortFailsWithItsReason)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-cut"));
    const QString target = folder + QStringLiteral("/cut.bin");
    const QByteArray bytes(100'000, 'x');
    const QString fileTooLarge = SystemErrorText(EFBIG);
    struct Road {
        const char* name;
        std::function<void(OutputFile&)> write;
    };
    const Road roads[] = {
        {"one write", [&](OutputFile& file) { file.write(bytes); }},
        {"through the device", [&](OutputFile& file) { file.device()->write(bytes); }},
        {"small writes", [&](OutputFile& file) {
             for (qsizetype at = 0; at < bytes.size(); at += 1000) file.write(bytes.mid(at, 1000));
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        OutputFile file(target);
        bool committed = true;
        {
            const SizeLimit limit(60'000);
            ASSERT_TRUE(limit.set());
            ASSERT_TRUE(file.open());
            road.write(file);
            committed = file.commit();
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(file.errorString(), fileTooLarge);
        EXPECT_EQ(Entries(folder), QStringList()) << "no cut file is left";
    }
}

// The reason a file could not be made is the program's own words, never the C library's English:
// it stands in the middle of a Chinese message ("导出文件写入失败: ...").
TEST(OutputFile, AFailureIsToldInTheProgramsWords)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-words"));
    OutputFile missing(folder + QStringLiteral("/不存在的文件夹/导出.xlsx"));
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.errorString(), QStringLiteral("文件夹或文件不存在"));
    for (const int error : {ENOENT, EACCES, EPERM, EROFS, ENOSPC, EDQUOT, EFBIG, ENAMETOOLONG, EIO, EEXIST, ENOTDIR, 12345}) {
        const QString text = SystemErrorText(error);
        EXPECT_FALSE(text.isEmpty());
        for (const QChar c : text)
            EXPECT_FALSE(c.isLetter() && c.unicode() < 0x80) << error << ": " << text.toStdString();
    }
}

