// The page helper is sealed off from the program: it holds none of the program's descriptors
// (its listening sockets, the web client's connections, its files), starts with the default
// signal mask and handlers, a small fixed environment, no core dumps and bounded files; what it
// writes to its errors is read and logged once, bounded; its answers are held to what was asked;
// a helper stopped from outside fails its picture at once. The helpers of the whole program
// share one memory budget: pictures beyond it wait their turn, and a closed picture's wait ends.

#include "app/HelperProcessStart.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "imaging/PdfPageChild.h"
#include "imaging/PdfPageDrawing.h"
#include "platform/HelperMemoryBudget.h"
#include "platform/HelperProcess.h"
#include "support/FakePageHelper.h"
#include "support/FileBytes.h"
#include "support/HaruPdfBytes.h"
#include "support/InvoiceTextPdf.h"
#include "support/OpenEndedPdfPages.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <hpdf.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <memory>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Outcome = CPdfPageRenderer::Outcome;
using testsupport::kPatientMs;
using testsupport::RunningPageHelpers;
using testsupport::ScopedPageBounds;

using testsupport::FakeHelper;
using testsupport::ScopedHelperPath;

// The helpers' memory budget of this size while it lives, the program's own afterwards.
class ScopedHelperBudget {
public:
    explicit ScopedHelperBudget(qint64 bytes) : m_before(platform::HelperMemoryBudget::Program().Bytes())
    {
        platform::HelperMemoryBudget::Program().SetBytes(bytes);
    }
    ~ScopedHelperBudget() { platform::HelperMemoryBudget::Program().SetBytes(m_before); }
    ScopedHelperBudget(const ScopedHelperBudget&) = delete;
    ScopedHelperBudget& operator=(const ScopedHelperBudget&) = delete;

private:
    qint64 m_before;
};

QByteArray ProcFile(int pid, const QString& name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What each descriptor of the process points at ("socket:[123]", "pipe:[45]", a path).
QStringList DescriptorTargets(int pid)
{
    QStringList targets;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(folder + u'/' + fd).constData(), target, sizeof target);
        if (length > 0)
            targets << QString::fromLocal8Bit(target, length);
    }
    return targets;
}

// The line of /proc/<pid>/limits that starts with what, its spaces made single.
QString LimitLine(int pid, const QString& what)
{
    for (const QByteArray& line : ProcFile(pid, QStringLiteral("limits")).split('\n')) {
        if (line.startsWith(what.toLatin1()))
            return QString::fromLatin1(line).simplified();
    }
    return {};
}

// Whether the signal's bit is set in the mask that /proc/<pid>/status shows on the line named.
bool SignalInMask(int pid, const QByteArray& name, int signal)
{
    for (const QByteArray& line : ProcFile(pid, QStringLiteral("status")).split('\n')) {
        if (line.startsWith(name + ':'))
            return (line.mid(name.size() + 1).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return true;
}

// Restores the program's signal settings that a test changed, however it ends.
class SignalSettingsBack {
public:
    SignalSettingsBack()
    {
        ::sigaction(SIGUSR2, nullptr, &m_ignored);
        ::pthread_sigmask(SIG_SETMASK, nullptr, &m_blocked);
    }
    ~SignalSettingsBack()
    {
        ::sigaction(SIGUSR2, &m_ignored, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &m_blocked, nullptr);
    }
    SignalSettingsBack(const SignalSettingsBack&) = delete;
    SignalSettingsBack& operator=(const SignalSettingsBack&) = delete;

private:
    struct sigaction m_ignored {};
    sigset_t m_blocked{};
};

}  // namespace

// The program holds a listening socket and a file open without close-on-exec (as a library
// might), ignores and blocks signals and has a secret in its environment when the helper starts:
// none of it reaches the helper, which runs with its limits.
TEST(PageHelperSeal, TheHelperHoldsOnlyItsPipesAndStartsSealed)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    const QString secretFile = testsupport::FreshFolder(QStringLiteral("sealed-helper")) + QStringLiteral("/clients.txt");
    testsupport::Write(secretFile, "the agency's clients");
    const int file = ::open(QFile::encodeName(secretFile).constData(), O_RDONLY);
    ASSERT_GE(file, 0);
    struct stat listening {};
    ASSERT_EQ(::fstat(listener, &listening), 0);
    const QString listeningTarget = QStringLiteral("socket:[%1]").arg(listening.st_ino);
    qputenv("TALVORIUM_SESSION_TOKEN", "not for helpers");

    PdfPageChild helper;
    {
        const SignalSettingsBack settingsBack;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGUSR2, &ignore, nullptr), 0);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, nullptr), 0);
        ASSERT_TRUE(helper.StartHelper());
    }
    qunsetenv("TALVORIUM_SESSION_TOKEN");
    // A first answer: the helper has gone through its start.
    EXPECT_FALSE(helper.OpensWithPages(QString()));
    const QList<int> helpers = testsupport::PageHelpers();
    ASSERT_EQ(helpers.size(), 1);
    const int pid = helpers.front();

    const QStringList targets = DescriptorTargets(pid);
    ASSERT_FALSE(targets.isEmpty());
    EXPECT_FALSE(targets.contains(listeningTarget)) << "the program's listening socket reached the helper";
    EXPECT_FALSE(targets.contains(secretFile)) << "the program's open file reached the helper";
    for (const QString& target : targets)
        EXPECT_TRUE(target.startsWith("socket:") || target.startsWith("pipe:") || target.startsWith("anon_inode:")) << target.toStdString();

    EXPECT_EQ(LimitLine(pid, "Max core file size"), "Max core file size 0 0 bytes");
    EXPECT_EQ(LimitLine(pid, "Max file size"), "Max file size 536870912 536870912 bytes");
    EXPECT_EQ(LimitLine(pid, "Max open files"), "Max open files 256 256 files");
    // Its whole life's CPU time is a hard limit nothing in it can raise; each request's is the
    // soft limit, below it.
    const QStringList cpu = LimitLine(pid, "Max cpu time").split(u' ');
    ASSERT_EQ(cpu.size(), 6) << cpu.join(u' ').toStdString();
    EXPECT_EQ(cpu[4], QString::number(PdfPageChild::kHelperLifeCpuMs / 1000));
    EXPECT_LT(cpu[3].toLongLong(), cpu[4].toLongLong());
#ifndef TALVORIUM_HELPER_SANITIZED
    EXPECT_TRUE(ProcFile(pid, QStringLiteral("status")).contains("\nSeccomp:\t2\n")) << "no filter of its system calls";
    EXPECT_TRUE(ProcFile(pid, QStringLiteral("status")).contains("\nNoNewPrivs:\t1\n"));
#endif
    EXPECT_FALSE(SignalInMask(pid, "SigBlk", SIGUSR1)) << "the program's blocked signals reached the helper";
    EXPECT_FALSE(SignalInMask(pid, "SigIgn", SIGUSR2)) << "the program's ignored signals reached the helper";

    const QList<QByteArray> environment = ProcFile(pid, QStringLiteral("environ")).split('\0');
    EXPECT_TRUE(environment.contains("LC_ALL=C.UTF-8"));
    EXPECT_FALSE(ProcFile(pid, QStringLiteral("environ")).contains("TALVORIUM_SESSION_TOKEN")) << "the program's environment reached the helper";
    EXPECT_LE(environment.size(), 20) << "a small fixed environment";

    ::close(file);
    ::close(listener);
}

// After the start every helper goes through, a helper taken over by a hostile file can start no
// program and no process (fork, posix_spawn, execve are refused), while the threads of its own
// work still start.
TEST(PageHelperSeal, AHelperStartsNoProcessButItsThreadsStill)
{
#ifdef TALVORIUM_HELPER_SANITIZED
    GTEST_SKIP() << "a sanitizer's helper runs without the filter of its system calls";
#endif
    platform::HelperProcess probe;
    QString error;
    ASSERT_TRUE(probe.Start(testpaths::BinDir() + QStringLiteral("/sealed_start_probe"), QStringList{QString::number(::getpid())}, error))
        << error.toStdString();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatientMs);
    QByteArray said;
    char chunk[256];
    qint64 got = 0;
    while (probe.ReadSome(chunk, sizeof chunk, got, deadline, {}) == platform::HelperProcess::Io::Done)
        said.append(chunk, got);
    const int status = probe.Finish(deadline);
    EXPECT_EQ(said.toStdString(), "thread started\nfork refused\nspawn refused\nexec refused\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

namespace {

// The newest Landlock the running kernel offers; 0 for none.
int KernelLandlock()
{
#ifdef __NR_landlock_create_ruleset
    return std::max(0, int(::syscall(__NR_landlock_create_ruleset, nullptr, 0, 1U /* LANDLOCK_CREATE_RULESET_VERSION */)));
#else
    return 0;
#endif
}

// What the sealed probe said, started by the stand-in program with a home folder of its own for
// the kernel and the work named; the home folder's names after it ended.
struct StandInRun {
    QString said;
    QString errors;
    int exitCode = -1;
    QStringList home;
};

StandInRun RunStandIn(const QString& kernel, const QString& work)
{
    StandInRun run;
    // A home folder every user may reach the way to (under the shared temporary folder).
    QTemporaryDir home(QStringLiteral("/tmp/sealed-home-XXXXXX"));
    if (!home.isValid())
        return run;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALVORIUM_SESSION_TOKEN"), QStringLiteral("an environment secret 93ab"));
    program.setProcessEnvironment(environment);
    program.start(testpaths::BinDir() + QStringLiteral("/sealed_start_probe"), {QStringLiteral("program"), home.path(), kernel, work});
    if (!program.waitForFinished(kPatientMs))
        return run;
    run.said = QString::fromUtf8(program.readAllStandardOutput());
    run.errors = QString::fromUtf8(program.readAllStandardError());
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.home = QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return run;
}

}  // namespace

// A stand-in for the program, run as an unprivileged user (nobody, where the tests run as the
// superuser), holds a secret in its environment and its memory and its settings file open for
// writing, runs another process of the user beside it, closes itself to its helpers as the
// program does at its start, and starts a probe as the program starts its helpers; the probe
// seals itself with the page helper's or the .xls reader's own start and then tries what a helper
// taken over by a hostile page would try. On every kernel from Linux 5.13 on, as the seal uses it:
// without Landlock (the file system then closed by a mount namespace of its own) and at every
// version of Landlock up to the running kernel's, those before 6.12 unable to keep signals in.
// The program's environment, descriptors and memory stay closed to it, through /proc as through
// ptrace and process_vm_readv; the other process can be neither signalled (kill, nor a pipe's
// signals through F_SETOWN, F_SETOWN_EX, F_SETSIG, O_ASYNC or FIOASYNC) nor read; the helper is
// not dumpable, reads and writes nothing in the user's home nor outside its places (the .xls
// reader opens nothing at all), watches no folder, raises none of its limits, opens no AF_INET
// socket and makes no namespace of its own; the page helper still reads its fonts, both still
// read what they were handed.
TEST(PageHelperSeal, ATakenOverHelperReachesNeitherTheProgramNorTheUsersAccountOnAnyKernel)
{
#ifdef TALVORIUM_HELPER_SANITIZED
    GTEST_SKIP() << "a sanitizer's helper runs without the filter of its system calls";
#endif
    const QString refusals = QStringLiteral(
        "reading the fonts %1\n"
        "reading its handed descriptor started\n"
        "opening a file outside its places refused\n"
        "being dumpable refused\n"
        "reading the program's environment refused\n"
        "writing the program's open settings file refused\n"
        "reading the program's open settings file refused\n"
        "listing the program's descriptors refused\n"
        "opening the program's memory refused\n"
        "writing the program's memory refused\n"
        "reading the program's memory directly refused\n"
        "ptrace of the program refused\n"
        "a signal to the program refused\n"
        "a signal to another process of the user refused\n"
        "reading another process's environment refused\n"
        "a pipe's signals sent to another process refused\n"
        "a pipe's signals sent to another process's thread refused\n"
        "choosing a pipe's signal refused\n"
        "asynchronous signals of a pipe refused\n"
        "asynchronous signals of a pipe through ioctl refused\n"
        "watching a folder refused\n"
        "listing the home folder refused\n"
        "reading a file in the home folder refused\n"
        "writing a file in the home folder refused\n"
        "writing the program's settings by name refused\n"
        "making a folder in the home folder refused\n"
        "renaming a file in the home folder refused\n"
        "removing a file in the home folder refused\n"
        "raising its CPU limit refused\n"
        "raising its CPU limit through prlimit refused\n"
        "an AF_INET socket refused\n"
        "a connection refused\n"
        "a namespace of its own refused\n"
        "ending another process of the user refused\n");
    QStringList kernels{QStringLiteral("no-landlock")};
    for (int version = 1; version <= KernelLandlock(); ++version)
        kernels << QStringLiteral("landlock-%1").arg(version);
    for (const QString& work : {QStringLiteral("pages"), QStringLiteral("xls")}) {
        for (const QString& kernel : kernels) {
            SCOPED_TRACE((work + u' ' + kernel).toStdString());
            const StandInRun run = RunStandIn(kernel, work);
            EXPECT_EQ(run.said.toStdString(), refusals.arg(work == u"pages" ? "started" : "refused").toStdString()) << run.errors.toStdString();
            EXPECT_EQ(run.exitCode, 0) << "the secret or the settings file were changed, or the stand-in could not start the probe";
            EXPECT_EQ(run.home, QStringList{"Talvorium.conf"});
            // What the kernel lacks is logged once.
            EXPECT_EQ(run.errors.count(QStringLiteral("seal: the kernel offers no Landlock")), kernel == u"no-landlock" ? 1 : 0)
                << run.errors.toStdString();
        }
    }
}

// On a kernel without the filter of system calls a helper does not work: it ends at its start
// and says why, which the program logs once however many helpers say it, and the failure's words
// tell the reason.
TEST(PageHelperSeal, WithoutTheFilterOfSystemCallsAHelperEndsAndSaysWhyOnce)
{
#ifdef TALVORIUM_HELPER_SANITIZED
    GTEST_SKIP() << "a sanitizer's helper runs without the filter of its system calls";
#endif
    const StandInRun run = RunStandIn(QStringLiteral("no-seccomp"), QStringLiteral("xls"));
    EXPECT_EQ(run.said.toStdString(), "ending another process of the user refused\n");
    EXPECT_EQ(run.exitCode, helperstart::kNoCallFilter);
    EXPECT_EQ(run.errors.count(QStringLiteral("seal: the kernel takes no filter of system calls (seccomp)")), 1) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(QStringLiteral("the probe failed: this system's kernel takes no filter of system calls (seccomp)")), 2)
        << run.errors.toStdString();
}

namespace {

// A page of Chinese text in libharu's built-in SimSun, which no PDF embeds: drawn only where
// fontconfig finds a Chinese font and Poppler its CMaps (poppler-data).
QByteArray ChineseTextPdf()
{
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    HPDF_UseCNSFonts(doc);
    HPDF_UseCNSEncodings(doc);
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A5, HPDF_PAGE_LANDSCAPE);
    HPDF_Font font = HPDF_GetFont(doc, "SimSun", "GBK-EUC-H");
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, 28);
    // 增值税电子普通发票 in GBK
    HPDF_Page_TextOut(page, 40, 300, "\xD4\xF6\xD6\xB5\xCB\xB0\xB5\xE7\xD7\xD3\xC6\xD5\xCD\xA8\xB7\xA2\xC6\xB1");
    HPDF_Page_EndText(page);
    const std::string bytes = testsupport::SavedPdf(doc);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// How many of the picture's pixels are not white.
qint64 InkedPixels(const CRawImage& picture)
{
    qint64 inked = 0;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const uchar* row = picture.GetBits() + qint64(y) * picture.GetRowBytes();
        for (int x = 0; x < picture.GetWidth() * 3; x += 3)
            inked += row[x] < 200 || row[x + 1] < 200 || row[x + 2] < 200;
    }
    return inked;
}

}  // namespace

// The sealed helper, which reads only what drawing needs and is handed its documents open, draws
// the pages of every writer the tests hold as the same drawing does unsealed in this process, a
// page of Chinese text in a font the document does not embed (fonts found) and a page checked and
// written as a picture file by the program (the helper writes none) included.
TEST(PageHelperSeal, TheSealedHelperDrawsEveryWritersPagesAsAnUnsealedDrawingDoes)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("sealed-drawing"));
    QStringList pdfs;
    pdfs << folder + QStringLiteral("/haru-chinese.pdf");
    ASSERT_TRUE(testsupport::WriteWhole(pdfs.last(), ChineseTextPdf()));
    pdfs << folder + QStringLiteral("/qt-invoice.pdf");
    testsupport::WriteInvoiceTextPdf(pdfs.last(), 1, [](int, int line) { return QStringLiteral("增值税电子普通发票 第%1行 货物名称 金额 税额").arg(line); });
    const QString kept = testpaths::SourceDir() + QStringLiteral("/tests/data/real-pages/");
    for (const QString& name : QDir(kept).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        pdfs << kept + name;
    ASSERT_GE(pdfs.size(), 6);

    PdfPageChild helper;
    for (const QString& pdf : pdfs) {
        SCOPED_TRACE(pdf.toStdString());
        const QByteArray bytes = testsupport::ReadAll(pdf);
        CRawImage sealed, unsealed;
        int sealedCount = -1, unsealedCount = -1;
        ASSERT_EQ(helper.RenderPage(bytes, 1, 100, sealed, sealedCount), Outcome::Rendered);
        ASSERT_EQ(PdfPageDrawing::RenderPage(bytes, 1, 100, unsealed, unsealedCount), Outcome::Rendered);
        EXPECT_EQ(sealedCount, unsealedCount);
        ASSERT_EQ(QSize(sealed.GetWidth(), sealed.GetHeight()), QSize(unsealed.GetWidth(), unsealed.GetHeight()));
        EXPECT_GT(InkedPixels(sealed), 1000) << "nothing drawn";
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sealed.GetBits()), qsizetype(sealed.GetRowBytes()) * sealed.GetHeight()),
                  QByteArray(reinterpret_cast<const char*>(unsealed.GetBits()), qsizetype(unsealed.GetRowBytes()) * unsealed.GetHeight()))
            << "the sealed helper drew the page otherwise";

        // The capture's check reads the file the program handed it, and a picture of the page
        // comes back as the bytes the program writes.
        Outcome why = Outcome::Failed;
        EXPECT_TRUE(helper.PagePicturesWhole(pdf, &why, {}, true)) << int(why);
        const QString picture = folder + u'/' + QFileInfo(pdf).completeBaseName() + QStringLiteral(".jpg");
        int count = -1;
        ASSERT_EQ(helper.PdfPageToImage(pdf, picture, count, 1), 1);
        EXPECT_EQ(count, unsealedCount);
        CRawImage written;
        EXPECT_EQ(written.Load(picture), 0);
        EXPECT_GT(written.GetWidth(), 100);
    }
}

// A helper is held to a hard limit of CPU time for its whole life: a long batch of pages is still
// drawn past one helper's life, each helper retired before a request could need more than its
// life leaves and a fresh one started, every one under its hard limit.
TEST(PageHelperSeal, ALongBatchIsDrawnPastOneHelpersLife)
{
    const QString real = testsupport::FreshFolder(QStringLiteral("helper-life")) + QStringLiteral("/real.pdf");
    testsupport::WriteInvoiceTextPdf(real, 1, [](int, int line) { return QStringLiteral("增值税电子普通发票 第%1行 货物名称 金额 税额").arg(line); });
    const QByteArray bytes = testsupport::ReadAll(real);
    // A life of 4 s, a page 1 s of it, 2 s kept in hand: a helper is retired once it used 1 s.
    PdfPageChild::Bounds bounds = PdfPageChild::CurrentBounds();
    bounds.drawPageCpuMs = 1000;
    bounds.helperLifeCpuMs = 4000;
    const ScopedPageBounds lifeBounds(bounds);
    PdfPageChild batch;
    QList<int> helpers;
    for (int request = 0; request < 1000 && helpers.size() < 3; ++request) {
        CRawImage picture;
        int count = -1;
        ASSERT_EQ(batch.RenderPage(bytes, 1, 72, picture, count), Outcome::Rendered) << "request " << request;
        const QList<int> running = testsupport::PageHelpers();
        ASSERT_EQ(running.size(), 1) << "one helper at a time";
        if (!helpers.contains(running.front())) {
            helpers << running.front();
            EXPECT_EQ(LimitLine(running.front(), "Max cpu time").section(u' ', 4, 4), "4");
        }
    }
    EXPECT_EQ(helpers.size(), 3) << "two helpers retired in the batch";
    EXPECT_TRUE(testsupport::PageHelpers(true).isEmpty()) << "the retired helpers were reaped";
}

// A helper that misbehaves fails its picture at once and is killed: the program never waits on
// it to its deadline, never sets memory aside for what it claims, never takes a picture other
// than the one asked. The honest stand-in shows that the others fail for their lies alone. One
// that no longer heeds its own CPU timer (a file took it over and disarmed it) is ended once it
// used twice the request's CPU time and a second, as a page too complex to draw, long before the
// request's wall-clock backstop.
TEST(PageHelperSeal, AHelperThatLiesOrStopsFailsItsPictureAtOnce)
{
    PdfPageChild::Bounds bounds = PdfPageChild::CurrentBounds();
    bounds.deadlineMs = kPatientMs * 4;
    bounds.drawPageCpuMs = 300;
    const ScopedPageBounds patient(bounds);
    const struct {
        const char* behaviour;
        Outcome expected;
    } cases[] = {
        {"honest", Outcome::Rendered},  {"huge", Outcome::Failed},   {"outcome", Outcome::Failed},         {"dpi", Outcome::Failed},
        {"longer", Outcome::Failed},    {"stops", Outcome::Failed}, {"drawspins", Outcome::TooComplex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const ScopedHelperPath fake(FakeHelper(QString::fromLatin1(c.behaviour)));
        PdfPageChild helper;
        CRawImage picture;
        int pageCount = -1;
        std::stop_source closed;
        auto drawn = std::async(std::launch::async, [&] {
            return helper.RenderPage(QByteArray("%PDF-1.4"), 1, 72, picture, pageCount, closed.get_token());
        });
        const bool inTime = drawn.wait_for(std::chrono::milliseconds(kPatientMs)) == std::future_status::ready;
        closed.request_stop();
        EXPECT_TRUE(inTime) << "the program waited on the helper";
        EXPECT_EQ(drawn.get(), c.expected);
        if (c.expected == Outcome::Rendered) {
            EXPECT_EQ(picture.GetWidth(), 2);
            continue;
        }
        EXPECT_TRUE(picture.IsEmpty());
        EXPECT_EQ(RunningPageHelpers(), 0) << "the helper was killed";
        EXPECT_TRUE(testsupport::PageHelpers(true).isEmpty()) << "and reaped";
    }
}

// A picture file a helper sends is written only when it is the picture asked for: bytes that are
// no JPEG for a JPEG's name fail the picture, the helper is killed and nothing is written for the
// program to decode later.
TEST(PageHelperSeal, APictureFileThatIsNoPictureIsNotTaken)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("helper-picture-files"));
    const QString pdf = folder + QStringLiteral("/page.pdf");
    testsupport::Write(pdf, "%PDF-1.4");
    for (const char* behaviour : {"honest", "noise"}) {
        SCOPED_TRACE(behaviour);
        const ScopedHelperPath fake(FakeHelper(QString::fromLatin1(behaviour)));
        PdfPageChild helper;
        const QString picture = folder + u'/' + QString::fromLatin1(behaviour) + QStringLiteral(".jpg");
        int count = -1;
        const bool honest = std::string(behaviour) == "honest";
        EXPECT_EQ(helper.PdfPageToImage(pdf, picture, count, 1), honest ? 1 : 0);
        EXPECT_EQ(QFile::exists(picture), honest);
        EXPECT_EQ(RunningPageHelpers(), honest ? 1 : 0);
    }
}

// A helper writing 48 MB of warnings answers all the same (its errors are read as they come) and
// none of it reaches the program's own errors; the log holds its first lines once, a few KB.
TEST(PageHelperSeal, AHelperFloodingItsErrorsIsReadBoundedAndLoggedOnce)
{
    theConfig.m_nIsWriteLog = 1;
    QFile::remove(theCommonTool.GetLogFilePath());
    const QString programErrors = testsupport::FreshFolder(QStringLiteral("helper-errors")) + QStringLiteral("/stderr.txt");
    const int savedErrors = ::dup(STDERR_FILENO);
    const int errorsFile = ::open(QFile::encodeName(programErrors).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(errorsFile, 0);
    ::dup2(errorsFile, STDERR_FILENO);
    bool opens = false;
    {
        const ScopedHelperPath fake(FakeHelper(QStringLiteral("spew")));
        PdfPageChild helper;
        opens = helper.OpensWithPages(QStringLiteral("warned.pdf"));
    }
    ::dup2(savedErrors, STDERR_FILENO);
    ::close(savedErrors);
    ::close(errorsFile);
    theConfig.m_nIsWriteLog = 0;

    EXPECT_TRUE(opens) << "the answer came behind its warnings";
    EXPECT_LT(QFileInfo(programErrors).size(), 1024) << "the helper's errors went to the program's";
    // The log is written in UTF-16 after its byte-order mark.
    const QByteArray bytes = testsupport::ReadAll(theCommonTool.GetLogFilePath());
    const QString log = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_EQ(log.count(QStringLiteral("wrote to its errors")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Warning: a picture's chunk is not what it says it is")));
    EXPECT_LT(log.size(), 8 * 1024);
}

// Five pictures at once within a budget of two helpers: two draw, three wait their turn without a
// helper; a closed picture's wait ends at once; a drawing that ends gives its turn to the next.
TEST(PageHelperBudget, PicturesBeyondTheBudgetWaitTheirTurnAndHearTheirStop)
{
    const ScopedHelperPath fake(FakeHelper(QStringLiteral("hang")));
    const qint64 helperBytes = qint64(1) << 30;
    const ScopedPageBounds bounds({kPatientMs * 4, helperBytes});
    const ScopedHelperBudget budget(2 * helperBytes);
    const platform::HelperMemoryBudget& program = platform::HelperMemoryBudget::Program();
    struct Picture {
        std::stop_source closed;
        PdfPageChild helper;
        CRawImage picture;
        int pageCount = -1;
        std::future<Outcome> drawn;
    };
    std::array<std::unique_ptr<Picture>, 5> pictures;
    const auto show = [](Picture& shown) {
        shown.drawn = std::async(std::launch::async, [&shown] {
            return shown.helper.RenderPage(QByteArray("%PDF-1.4"), 1, 72, shown.picture, shown.pageCount, shown.closed.get_token());
        });
    };
    for (auto& picture : pictures)
        picture = std::make_unique<Picture>();
    show(*pictures[0]);
    show(*pictures[1]);
    ASSERT_TRUE(testsupport::WaitUntil([] { return RunningPageHelpers() == 2; }));
    for (int i = 2; i < 5; ++i)
        show(*pictures[i]);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return program.Waiting() == 3 || RunningPageHelpers() > 2; }));
    EXPECT_EQ(RunningPageHelpers(), 2) << "pictures beyond the budget started helpers of their own";
    EXPECT_EQ(program.Waiting(), 3);

    pictures[2]->closed.request_stop();
    ASSERT_EQ(pictures[2]->drawn.wait_for(std::chrono::milliseconds(kPatientMs)), std::future_status::ready) << "a closed picture's wait went on";
    EXPECT_EQ(pictures[2]->drawn.get(), Outcome::Failed);
    EXPECT_EQ(program.Waiting(), 2);

    pictures[0]->closed.request_stop();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return program.Waiting() == 1 && RunningPageHelpers() == 2; }))
        << "the next picture took the turn the ended drawing gave back";

    for (auto& picture : pictures)
        picture->closed.request_stop();
    for (auto& picture : pictures) {
        if (picture->drawn.valid()) {
            EXPECT_EQ(picture->drawn.wait_for(std::chrono::milliseconds(kPatientMs)), std::future_status::ready);
        }
    }
    EXPECT_EQ(RunningPageHelpers(), 0);
}
