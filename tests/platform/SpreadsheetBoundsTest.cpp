// What a workbook may cost to read: damaged .xls files fail with a message naming them and leave
// no reader process behind; the text of a workbook is bounded by its size; every shared string of
// an .xls crosses from the reader process once; the reader process ends with the program.

#include "platform/HelperMemoryBudget.h"
#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReader.h"
#include "platform/XlsChildRead.h"
#include "platform/SpreadsheetWriter.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"
#include "support/WorkbookFile.h"
#include "support/XlsIgnoringSink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

using platform::HelperMemoryBudget;
using platform::SpreadsheetFormat;
using platform::SpreadsheetReadFailure;
using platform::SpreadsheetReader;
using platform::SpreadsheetWriter;
using platform::XlsChildRead;

namespace {

// A sanitizer's own reservations leave no room for the reader's address-space limit, so it
// runs without one there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kReaderHasAddressLimit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kReaderHasAddressLimit = false;
#else
constexpr bool kReaderHasAddressLimit = true;
#endif
#else
constexpr bool kReaderHasAddressLimit = true;
#endif

QString Saved(SpreadsheetWriter& writer, const QString& folder, const QString& name)
{
    const QString path = testsupport::FreshFolder(folder) + u'/' + name;
    EXPECT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();
    return path;
}

// The bytes as book.xls in a fresh folder of that name; its path.
QString WrittenBook(const QString& folder, const QByteArray& bytes)
{
    const QString path = testsupport::FreshFolder(folder) + QStringLiteral("/book.xls");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Every cell of the rectangle holds text; written as .xls or .xlsx by the name.
QString WorkbookOfOneText(const QString& text, int rows, int columns, const QString& folder, const QString& name)
{
    SpreadsheetWriter writer(name.endsWith(QStringLiteral(".xlsx")) ? SpreadsheetFormat::Xlsx : SpreadsheetFormat::Xls);
    EXPECT_TRUE(writer.addSheet(QStringLiteral("s")));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            EXPECT_TRUE(writer.writeText(row, column, text));
    return Saved(writer, folder, name);
}

void Put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    ASSERT_GE(at, 0);
    ASSERT_LE(at + 4, bytes.size());
    std::memcpy(bytes.data() + at, &value, 4);
}

// True when this process has no child, running or waiting to be collected.
bool NoChildLeft()
{
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// The first child of a process (its main thread's), or 0.
pid_t FirstChildOf(qint64 pid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(children.readAll().split(' ').value(0).trimmed().toLongLong());
}

QByteArray CommandOf(pid_t pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

// Gone, or a zombie that only waits for its new parent to collect it.
bool HasEnded(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) == "Z";
}

}  // namespace

TEST(XlsReader, DamagedFilesFailNamingTheFileAndLeaveNoReaderBehind)
{
    const QString markerText = QStringLiteral("MARKERTEXT");
    SpreadsheetWriter writer(SpreadsheetFormat::Xls);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("表")));
    for (int row = 0; row < 40; ++row) {
        ASSERT_TRUE(writer.writeText(row, 0, row == 0 ? markerText : QStringLiteral("行%1").arg(row)));
        ASSERT_TRUE(writer.writeNumber(row, 1, row * 1.5));
    }
    const QByteArray good = Bytes(Saved(writer, QStringLiteral("damaged-good"), QStringLiteral("good.xls")));
    ASSERT_GT(good.size(), 2048);
    qsizetype marker = good.indexOf(markerText.toLatin1());
    if (marker < 0)  // stored as UTF-16 rather than one byte a character
        marker = good.indexOf(QByteArray(reinterpret_cast<const char*>(markerText.utf16()), markerText.size() * 2));
    const qsizetype labelSst = good.indexOf(QByteArray("\xFD\x00\x0A\x00", 4));
    const qsizetype dimensions = good.indexOf(QByteArray("\x00\x02\x0E\x00", 4));
    ASSERT_GT(marker, 512);
    ASSERT_GT(labelSst, 512);
    ASSERT_GT(dimensions, 512);

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        bool needsAddressLimit = false;
    };
    const auto cut = [](qsizetype size) { return [size](QByteArray& bytes) { bytes.truncate(size); }; };
    const std::vector<Case> cases = {
        {"zero-length", cut(0)},
        {"cut in the header", cut(100)},
        {"cut after the header", cut(512)},
        {"cut in half", cut(good.size() / 2)},
        {"cut by one byte", cut(good.size() - 1)},
        {"signature", [](QByteArray& b) { b[0] = 'X'; }},
        {"sector size", [](QByteArray& b) { b[0x1E] = 30; }},
        {"first allocation table sector", [&](QByteArray& b) { Put32(b, 0x4C, 0x00FFFFFF); }},
        {"directory sector", [&](QByteArray& b) { Put32(b, 0x30, 0x00FFFFFF); }},
        {"shared string longer than its table", [&](QByteArray& b) { b[marker - 3] = char(0xFF); b[marker - 2] = char(0x7F); }},
        {"shared string index past the table", [&](QByteArray& b) { Put32(b, labelSst + 10, 0x7FFFFFFF); }},
    };
    ASSERT_TRUE(NoChildLeft());
    for (const Case& c : cases) {
        if (c.needsAddressLimit && !kReaderHasAddressLimit)
            continue;
        QByteArray bytes = good;
        c.damage(bytes);
        const QString path = WrittenBook(QStringLiteral("damaged"), bytes);
        SpreadsheetReader reader;
        EXPECT_FALSE(reader.load(path)) << c.what;
        EXPECT_TRUE(reader.errorString().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": "))) << c.what << ": " << reader.errorString().toStdString();
        EXPECT_GT(reader.errorString().size(), path.size() + 10) << c.what;
        EXPECT_TRUE(reader.sheet().isEmpty()) << c.what;
        EXPECT_TRUE(NoChildLeft()) << c.what;
    }

    // The area a sheet declares is no more than advice: the cells are read as they are, whether
    // it declares fewer or the whole format (16.7 million cells in a file of a few kilobytes,
    // for which no table is built).
    const std::vector<Case> declared = {
        {"declared area smaller than the cells", [&](QByteArray& b) { Put32(b, dimensions + 8, 1); }},
        {"declared area of the whole format", [&](QByteArray& b) { Put32(b, dimensions + 8, 65536); b[dimensions + 14] = 0; b[dimensions + 15] = 1; }},
    };
    for (const Case& c : declared) {
        QByteArray bytes = good;
        c.damage(bytes);
        const QString path = WrittenBook(QStringLiteral("declared"), bytes);
        SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(path)) << c.what << ": " << reader.errorString().toStdString();
        EXPECT_EQ(reader.sheet().cellCount(), 80) << c.what;
        EXPECT_EQ(reader.sheet().cell(0, 0).text, markerText) << c.what;
        EXPECT_EQ(reader.sheet().cell(39, 1).number, 39 * 1.5) << c.what;
        EXPECT_TRUE(NoChildLeft()) << c.what;
    }
}

TEST(SpreadsheetReader, TheTextOfAWorkbookIsBoundedByItsSize)
{
    // 3,000 cells of one 5,000-character shared text with line breaks: a few kilobytes of file,
    // 30 MB of text once every cell holds its own copy.
    QString longText;
    while (longText.size() < 5000)
        longText += QStringLiteral("一行文字\r\n");
    longText.truncate(5000);
    // A workbook of the size this program reads: 2,000 rows of one 100-character text.
    const QString address = QString(100, u'址');
    platform::SpreadsheetReadLimits lowCeiling;
    lowCeiling.maxTextBytes = 1000;

    struct Case {
        const char* what;
        QString path;
        platform::SpreadsheetReadLimits limits;
        bool reads;
    };
    const std::vector<Case> cases = {
        {"long text .xls", WorkbookOfOneText(longText, 1000, 3, QStringLiteral("text-xls"), QStringLiteral("long.xls")), {}, false},
        {"long text .xlsx", WorkbookOfOneText(longText, 1000, 3, QStringLiteral("text-xlsx"), QStringLiteral("long.xlsx")), {}, false},
        {"repeated text .xls", WorkbookOfOneText(address, 2000, 5, QStringLiteral("address-xls"), QStringLiteral("a.xls")), {}, true},
        {"repeated text .xlsx", WorkbookOfOneText(address, 2000, 5, QStringLiteral("address-xlsx"), QStringLiteral("a.xlsx")), {}, true},
        {"over the ceiling .xls", WorkbookOfOneText(QString(600, u'x'), 1, 1, QStringLiteral("ceiling-xls"), QStringLiteral("c.xls")), lowCeiling, false},
        {"over the ceiling .xlsx", WorkbookOfOneText(QString(600, u'x'), 1, 1, QStringLiteral("ceiling-xlsx"), QStringLiteral("c.xlsx")), lowCeiling, false},
    };
    for (const Case& c : cases) {
        SpreadsheetReader reader(c.limits);
        ASSERT_EQ(reader.load(c.path), c.reads) << c.what << ": " << reader.errorString().toStdString();
        if (c.reads) {
            EXPECT_EQ(reader.sheet().cellCount(), 10000) << c.what;
        } else {
            EXPECT_TRUE(reader.errorString().startsWith(QDir::toNativeSeparators(c.path) + QStringLiteral(": ")))
                << reader.errorString().toStdString();
            EXPECT_TRUE(reader.errorString().contains(QStringLiteral("more text"))) << reader.errorString().toStdString();
            EXPECT_TRUE(reader.sheet().isEmpty()) << c.what;
        }
    }
}

// The reader process sizes its table of texts by the texts of the sheet it reads: a first sheet
// of numbers reads within an address space that leaves no room for a table of every text of the
// workbook, which here stand on a second sheet.
TEST(XlsReader, TheTextsOfOtherSheetsTakeNoRoomFromTheSheetRead)
{
    if (!kReaderHasAddressLimit)
        GTEST_SKIP() << "the reader runs without an address-space limit under a sanitizer";
    constexpr int kRows = 65536;
    constexpr int kColumns = 5;
    SpreadsheetWriter writer(SpreadsheetFormat::Xls);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("numbers")));
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            ASSERT_TRUE(writer.writeNumber(row, column, row * kColumns + column));
    ASSERT_TRUE(writer.writeText(0, kColumns, QStringLiteral("合计")));
    ASSERT_TRUE(writer.addSheet(QStringLiteral("texts")));
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            ASSERT_TRUE(writer.writeText(row, column, QStringLiteral("t%1").arg(row * kColumns + column)));
    const QString path = Saved(writer, QStringLiteral("other-sheet-texts"), QStringLiteral("two.xls"));

    // The reader reads this file within 50 MiB, the copy of its workbook stream included; a
    // table sized for the 327,680 texts of the workbook would take 16 MiB more.
    platform::SpreadsheetReadLimits limits;
    limits.xlsReaderBaseBytes = 50LL * 1024 * 1024;
    limits.xlsReaderBytesPerFileByte = 0;
    SpreadsheetReader reader(limits);
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().cellCount(), kRows * kColumns + 1);
    EXPECT_EQ(reader.sheet().cell(0, kColumns).text, QStringLiteral("合计"));
    EXPECT_EQ(reader.sheet().cell(kRows - 1, kColumns - 1).number, kRows * kColumns - 1);
}

// Far more shared strings than any cache of recent ones holds, each met again only after all the
// others: every cell of one text still holds the same copy of it.
TEST(XlsReader, EverySharedStringCrossesOnce)
{
    constexpr int kTexts = 20000;
    SpreadsheetWriter writer(SpreadsheetFormat::Xls);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("s")));
    for (int row = 0; row < 2 * kTexts; ++row)
        ASSERT_TRUE(writer.writeText(row, 0, QStringLiteral("文字%1").arg(row % kTexts)));
    const QString path = Saved(writer, QStringLiteral("shared-once"), QStringLiteral("s.xls"));

    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    ASSERT_EQ(reader.sheet().cellCount(), 2 * kTexts);
    int separate = 0;
    for (int row = 0; row < kTexts; ++row) {
        const QString& first = reader.sheet().cell(row, 0).text;
        const QString& again = reader.sheet().cell(row + kTexts, 0).text;
        ASSERT_EQ(first, QStringLiteral("文字%1").arg(row));
        ASSERT_EQ(again, first);
        separate += first.constData() != again.constData();
    }
    EXPECT_EQ(separate, 0);
}

namespace {

// A workbook of more records than the reader's socket holds: its reader is still running when the
// first of them arrive.
QString ManyNumbersBook(const QString& folder)
{
    SpreadsheetWriter writer(SpreadsheetFormat::Xls);
    EXPECT_TRUE(writer.addSheet(QStringLiteral("s")));
    for (int row = 0; row < 60000; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(writer.writeNumber(row, column, row * 4 + column + 0.5));
    return Saved(writer, folder, QStringLiteral("many.xls"));
}

}  // namespace

TEST(XlsReader, TheReaderProcessEndsWithTheProgram)
{
    // The holder's reader waits to send the rest of a workbook the holder never reads, until
    // something ends it.
    const QString book = ManyNumbersBook(QStringLiteral("holder"));
    QProcess holder;
    holder.start(testpaths::BinDir() + QStringLiteral("/xls_read_holder"), {book});
    ASSERT_TRUE(holder.waitForStarted());
    pid_t reader = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        reader = FirstChildOf(holder.processId());
        return reader > 0 && CommandOf(reader).startsWith("talvorium-xls");
    }));

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(testsupport::kPatientMs));
    const bool ended = testsupport::WaitUntil([&] { return HasEnded(reader); });
    if (!ended)
        ::kill(reader, SIGKILL);
    EXPECT_TRUE(ended);
}

namespace {

// The helpers' memory budget of this size while it lives, the program's own afterwards.
class ScopedHelperBudget {
public:
    explicit ScopedHelperBudget(qint64 bytes) : m_before(HelperMemoryBudget::Program().Bytes()) { HelperMemoryBudget::Program().SetBytes(bytes); }
    ~ScopedHelperBudget() { HelperMemoryBudget::Program().SetBytes(m_before); }
    ScopedHelperBudget(const ScopedHelperBudget&) = delete;
    ScopedHelperBudget& operator=(const ScopedHelperBudget&) = delete;

private:
    qint64 m_before;
};

// Takes the records; at the first one it calls back (the reader is running then).
struct FirstRecordSink final : testsupport::XlsIgnoringSink {
    std::function<void()> atFirst;
    bool sheetInfo(QString, bool, qsizetype, qsizetype, QString&) override
    {
        if (atFirst)
            std::exchange(atFirst, {})();
        return true;
    }
};

// The line of /proc/<pid>/limits that starts with what, its spaces made single.
QString LimitLine(pid_t pid, const QString& what)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (line.startsWith(what.toLatin1()))
            return QString::fromLatin1(line).simplified();
    }
    return {};
}

}  // namespace

// The .xls reader is one of the program's helpers: it takes its share of the one memory budget
// before it starts (a read beyond the budget waits its turn, starting no reader), the caller's
// stop ends that wait and a running read at once, and the kernel holds the reader to its CPU time.
TEST(XlsReader, AReadTakesItsTurnInTheHelpersBudgetHearsTheStopAndIsHeldToItsCpuTime)
{
    const QString book = ManyNumbersBook(QStringLiteral("budget-turn"));
    XlsChildRead::Bounds bounds;
    bounds.maxCells = 1'000'000;
    bounds.addressSpaceBytes = qint64(1) << 30;
    bounds.cpuSeconds = 7;

    // The whole budget taken by another helper's work: the read waits, with no reader, until its
    // stop.
    const ScopedHelperBudget budget(bounds.addressSpaceBytes);
    {
        HelperMemoryBudget::Share other = HelperMemoryBudget::Program().Take(bounds.addressSpaceBytes, {});
        ASSERT_TRUE(other.Held());
        std::stop_source closed;
        QString error;
        testsupport::XlsIgnoringSink sink;
        std::thread waiting([&] { EXPECT_FALSE(XlsChildRead::Run(QFile::encodeName(book), bounds, sink, error, nullptr, closed.get_token())); });
        EXPECT_TRUE(testsupport::WaitUntil([] { return HelperMemoryBudget::Program().Waiting() == 1; })) << "the read did not wait its turn";
        EXPECT_EQ(FirstChildOf(::getpid()), 0) << "a reader started beyond the budget";
        closed.request_stop();
        waiting.join();
        EXPECT_EQ(error, QStringLiteral("the .xls read was stopped"));
        EXPECT_EQ(HelperMemoryBudget::Program().Waiting(), 0);
    }

    // Its turn given back, the read runs; its reader is held to its CPU time, and the stop
    // requested in the middle of the read ends it, the reader killed and reaped.
    std::stop_source closed;
    FirstRecordSink sink;
    QString cpuLimit;
    sink.atFirst = [&] {
        const pid_t reader = FirstChildOf(::getpid());
        cpuLimit = LimitLine(reader, QStringLiteral("Max cpu time"));
        closed.request_stop();
    };
    QString error;
    EXPECT_FALSE(XlsChildRead::Run(QFile::encodeName(book), bounds, sink, error, nullptr, closed.get_token()));
    EXPECT_EQ(error, QStringLiteral("the .xls read was stopped"));
    EXPECT_EQ(cpuLimit, QStringLiteral("Max cpu time 6 7 seconds"));
    EXPECT_TRUE(NoChildLeft());

    // The same read without a stop reads the whole sheet.
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(book)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().cell(59999, 3).number, 239999.5);
}

// A read its caller stopped says so, in its own kind and words: not a damaged file. An .xls
// starts no reader; an .xlsx of shared texts and rows stops at its first.
TEST(SpreadsheetReaderStop, AStoppedReadOfEitherFormatIsToldAsStoppedNotAsADamagedFile)
{
    SpreadsheetWriter xlsx(SpreadsheetFormat::Xlsx);
    ASSERT_TRUE(xlsx.addSheet(QStringLiteral("s")));
    for (int row = 0; row < 100; ++row)
        ASSERT_TRUE(xlsx.writeTextRow(row, {QStringLiteral("文字%1").arg(row), QStringLiteral("x")}));
    const QStringList books{ManyNumbersBook(QStringLiteral("stopped")), Saved(xlsx, QStringLiteral("stopped-xlsx"), QStringLiteral("texts.xlsx"))};
    for (const QString& book : books) {
        std::stop_source stopped;
        stopped.request_stop();
        SpreadsheetReader reader;
        EXPECT_FALSE(reader.load(book, platform::SpreadsheetFormatForPath(book), stopped.get_token())) << book.toStdString();
        EXPECT_EQ(reader.failure(), SpreadsheetReadFailure::Stopped) << reader.errorString().toStdString();
        EXPECT_EQ(reader.failureText(), QStringLiteral("文件“%1”的读取已取消。").arg(QDir::toNativeSeparators(book)));
        EXPECT_TRUE(NoChildLeft());
        // Unstopped, the same file reads.
        EXPECT_TRUE(reader.load(book)) << reader.errorString().toStdString();
    }
}

namespace {

// The most memory the process has held so far (VmHWM), in bytes.
qint64 PeakMemoryBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    return -1;
}

// An .xlsx of about 1 MB whose sheet inflates to 1 GiB: one cell's text that never ends, or 1 GiB
// of blanks between two cells. Written by Python's zipfile as it deflates, so the test never holds
// the gibibyte itself.
QString XlsxBomb(const QString& name, const char* run)
{
    const QString path = testsupport::FreshFolder(QStringLiteral("xlsx-bomb")) + u'/' + name;
    const QString script = QStringLiteral(R"(
import sys, zipfile
types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
book = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
bookRels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', types)
    z.writestr('_rels/.rels', rels)
    z.writestr('xl/workbook.xml', book)
    z.writestr('xl/_rels/workbook.xml.rels', bookRels)
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as sheet:
        sheet.write(b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                    b'<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c>')
        sheet.write(sys.argv[2].encode())
        piece = sys.argv[3].encode() * (1 << 20)
        for _ in range(1024):
            sheet.write(piece)
        sheet.write(sys.argv[4].encode())
)");
    // The run is a cell's text, or blanks between two cells.
    const bool text = QByteArray(run).trimmed().size() > 0;
    const QString opening = text ? QStringLiteral("<c r=\"B1\" t=\"inlineStr\"><is><t>") : QString();
    const QString closing = (text ? QStringLiteral("</t></is></c>") : QString()) + QStringLiteral("</row></sheetData></worksheet>");
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, opening, QString::fromLatin1(run), closing}) != 0)
        return {};
    return path;
}

}  // namespace

// An .xlsx of about 1 MB whose sheet inflates to 1 GiB is refused as too large after a few
// megabytes of it, whatever its bytes: one text that never ends held the whole of what was inflated
// in the reader (662-678 MB of the program's memory, 取消 heard after 11 s, for it waited for the
// token's end). Blanks run on in a text as between tags. The user is told that one stretch is
// longer than a cell holds: splitting the file, the advice for too many cells, would not help.
TEST(SpreadsheetReader, AnXlsxBombIsRefusedWithinAFewMegabytesOfMemory)
{
    for (const char* run : {"a", " "}) {
        SCOPED_TRACE(run);
        const QString bomb = XlsxBomb(QStringLiteral("bomb.xlsx"), run);
        ASSERT_FALSE(bomb.isEmpty()) << "python3 writes the bomb";
        EXPECT_LT(QFileInfo(bomb).size(), 4LL << 20);
        const qint64 before = PeakMemoryBytes();
        QElapsedTimer took;
        took.start();
        SpreadsheetReader reader;
        EXPECT_FALSE(reader.load(bomb));
        std::printf("refused after %lld ms, peak memory %lld MB more\n", took.elapsed(), (PeakMemoryBytes() - before) >> 20);
        EXPECT_EQ(reader.failure(), SpreadsheetReadFailure::CellTooLarge) << reader.errorString().toStdString();
        EXPECT_LT(PeakMemoryBytes() - before, qint64(64) << 20);
        const QString said = platform::SpreadsheetReadFailureText(reader.failure(), bomb);
        EXPECT_TRUE(said.contains(QStringLiteral("单元格"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("分成几个文件"))) << said.toStdString();
    }
}
