// The .xlsx package SpreadsheetWriter saves is the library's own package, member for member and
// in its order, with only the sheets' numbers in their shortest text: checked by readers other
// than ours (Python's zipfile, xlsx2csv) against a package the library writes alone.

#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetWriter.h"
#include "platform/XlsxNumberTexts.h"
#include "support/TestEnvironment.h"
#include "support/WorkbookFile.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdint>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using platform::SpreadsheetFormat;
using platform::SpreadsheetWriter;

namespace {

// What the library writes for a piece of a sheet, and what the piece must read once shortened.
const QByteArray kSheetPiece =
    R"(<row r="2"><c r="A2"><v>8896.690000000001</v></c><c r="B2" t="inlineStr"><is><t>&lt;v&gt;65.95999999999999&lt;/v&gt;</t></is></c>)"
    R"(<c r="C2" s="1"><v>65.95999999999999</v></c><c r="D2" t="s"><v>12</v></c><c r="E2"><v>1E-300</v></c>)"
    R"(<c r="F2"><v>-1234567.1</v></c><c r="G2"><v>0.3333333333333333</v></c><c r="H2"><v></v></c></row>)";
const QByteArray kSheetPieceShortened =
    R"(<row r="2"><c r="A2"><v>8896.69</v></c><c r="B2" t="inlineStr"><is><t>&lt;v&gt;65.95999999999999&lt;/v&gt;</t></is></c>)"
    R"(<c r="C2" s="1"><v>65.96</v></c><c r="D2" t="s"><v>12</v></c><c r="E2"><v>1E-300</v></c>)"
    R"(<c r="F2"><v>-1234567.1</v></c><c r="G2"><v>0.3333333333333333</v></c><c r="H2"><v></v></c></row>)";

QByteArray ShortenInPieces(const QByteArray& xml, const std::vector<qsizetype>& ends)
{
    QByteArray carry;
    QByteArray out;
    qsizetype from = 0;
    for (const qsizetype end : ends) {
        platform::XlsxNumberTexts::rewriteChunk(carry, xml.constData() + from, end - from, out);
        from = end;
    }
    platform::XlsxNumberTexts::rewriteChunk(carry, xml.constData() + from, xml.size() - from, out);
    return out + carry;
}

TEST(XlsxNumberTexts, ValuesComeOutTheSameWhereverThePiecesOfTheSheetEnd)
{
    ASSERT_EQ(ShortenInPieces(kSheetPiece, {}), kSheetPieceShortened);
    // Every cut in two and in three: inside a tag, a number, a text, between them.
    for (qsizetype first = 0; first <= kSheetPiece.size(); ++first) {
        ASSERT_EQ(ShortenInPieces(kSheetPiece, {first}), kSheetPieceShortened) << "cut at " << first;
        for (qsizetype second = first; second <= kSheetPiece.size(); second += 3)
            ASSERT_EQ(ShortenInPieces(kSheetPiece, {first, second}), kSheetPieceShortened) << "cut at " << first << " and " << second;
    }
}

// The rows of the workbook: a list's amounts, a text whose length varies so that the sheet's pieces end at ever other
// places, whole numbers and percentages.
constexpr int kRows = 12000;

// An amount of two decimals the library writes with 16 digits (8896.690000000001), so every
// row has a number to shorten: about half the amounts from 8192 to 10,000 are such.
double Amount(int row)
{
    for (std::int64_t cents = 819200 + (std::int64_t(row) * 7919) % 170000;; ++cents) {
        char text[32];
        if (std::snprintf(text, sizeof text, "%.16G", double(cents) / 100.0) > 15)
            return double(cents) / 100.0;
    }
}

double Tax(int row)
{
    return double(std::llround(Amount(row) * 13.0)) / 100.0;
}

QString Note(int row)
{
    return u"备注<v>%1</v>"_s.arg(QString(row % 37, QLatin1Char('x')));
}

void WriteOurs(SpreadsheetWriter& writer)
{
    ASSERT_TRUE(writer.addSheet(u"发票明细"_s));
    ASSERT_TRUE(writer.writeTextRow(0, {u"金额"_s, u"备注"_s, u"序号"_s, u"税额"_s, u"税率"_s}));
    for (int row = 1; row <= kRows; ++row) {
        ASSERT_TRUE(writer.writeNumber(row, 0, Amount(row)));
        ASSERT_TRUE(writer.writeText(row, 1, Note(row)));
        ASSERT_TRUE(writer.writeNumber(row, 2, row));
        ASSERT_TRUE(writer.writeNumber(row, 3, Tax(row)));
        ASSERT_TRUE(writer.writeNumber(row, 4, 0.13, 9));
    }
}

// The same cells through the library alone, in the same order.
bool WriteWithTheLibrary(const QString& path, bool constantMemory, const QString& tmpdir)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    QByteArray folder = QFile::encodeName(tmpdir);
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "发票明细");
    lxw_format* percent = nullptr;
    const char* headings[] = {"金额", "备注", "序号", "税额", "税率"};
    for (int column = 0; column < 5; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), headings[column], nullptr);
    for (int row = 1; row <= kRows; ++row) {
        worksheet_write_number(sheet, lxw_row_t(row), 0, Amount(row), nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 1, Note(row).toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 2, row, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 3, Tax(row), nullptr);
        if (!percent) {
            percent = workbook_add_format(workbook);
            format_set_num_format_index(percent, 9);
        }
        worksheet_write_number(sheet, lxw_row_t(row), 4, 0.13, percent);
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// Reads both packages with Python's zipfile (every member's CRC checked) and prints what
// differs: the member names in their order, every member's bytes except the sheet's numbers
// (whose texts must read as the same double, and be the shortest text of it where they
// changed) and the creation time in docProps/core.xml. "same" when nothing does.
const char* const kComparePackages = R"(
import re, sys, zipfile
ours, theirs = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
problems = []
for name, package in (("ours", ours), ("the library's", theirs)):
    bad = package.testzip()
    if bad: problems.append("%s: %s fails its CRC" % (name, bad))
if ours.namelist() != theirs.namelist():
    problems.append("members %s, the library's %s" % (ours.namelist(), theirs.namelist()))
def shortest(text):
    value = float(text)
    return repr(value)[:-2] if repr(value).endswith(".0") else repr(value)
def values(xml):
    return re.split(rb"<v>([^<]*)</v>", xml)
shortened = 0
for name in theirs.namelist():
    if name not in ours.namelist(): continue
    a, b = ours.read(name), theirs.read(name)
    if name.startswith("xl/worksheets/sheet"):
        pa, pb = values(a), values(b)
        if len(pa) != len(pb): problems.append(name + ": another count of values"); continue
        for i, (x, y) in enumerate(zip(pa, pb)):
            if i % 2 == 0:
                if x != y: problems.append(name + ": differs outside the values near " + repr(y[:80])); break
            elif x != y:
                shortened += 1
                if float(x) != float(y) or x.decode() != shortest(y.decode()):
                    problems.append("%s: %r for the library's %r" % (name, x, y)); break
    elif name == "docProps/core.xml":
        stamp = rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"
        if re.sub(stamp, b"", a) != re.sub(stamp, b"", b): problems.append(name + " differs")
    elif a != b:
        problems.append(name + " differs")
print("\n".join(problems) if problems else "same, %d values shortened" % shortened)
)";

QString OutputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return u"<%1 failed: %2>"_s.arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

class XlsxPackage : public ::testing::TestWithParam<SpreadsheetWriter::Memory> {};

TEST_P(XlsxPackage, IsTheLibrarysPackageWithOnlyItsNumbersShortened)
{
    const QString folder = testsupport::FreshFolder(u"xlsx-package"_s);
    const QString ours = folder + u"/ours.xlsx"_s;
    const QString theirs = folder + u"/theirs.xlsx"_s;
    const bool constantMemory = GetParam() == SpreadsheetWriter::Memory::Constant;
    SpreadsheetWriter writer(SpreadsheetFormat::Xlsx, GetParam());
    WriteOurs(writer);
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, ours)) << writer.errorString().toStdString();
    ASSERT_TRUE(WriteWithTheLibrary(theirs, constantMemory, folder));

    // Several times the pieces the sheet passes in, so their ends fall inside numbers and tags.
    const QString compared = OutputOf(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(kComparePackages), ours, theirs}).trimmed();
    EXPECT_TRUE(compared.startsWith(u"same, "_s)) << compared.toStdString();
    EXPECT_GE(compared.section(u' ', 1, 1).toInt(), kRows) << compared.toStdString();

    // xlsx2csv shows a number's text as the file holds it: each amount as the list shows it.
    const QStringList lines = OutputOf(u"xlsx2csv"_s, {ours}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kRows + 1) << lines.value(0).toStdString();
    EXPECT_EQ(lines[0], u"金额,备注,序号,税额,税率"_s);
    for (int row = 1; row <= kRows; ++row) {
        const QStringList cells = lines[row].split(u',');
        ASSERT_EQ(cells.size(), 5) << lines[row].toStdString();
        ASSERT_EQ(cells[0], platform::ShortestFixedNotationText(Amount(row))) << row;
        ASSERT_EQ(cells[1], Note(row)) << row;
        ASSERT_EQ(cells[2], QString::number(row)) << row;
        ASSERT_EQ(cells[3], platform::ShortestFixedNotationText(Tax(row))) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Memory, XlsxPackage, ::testing::Values(SpreadsheetWriter::Memory::Constant, SpreadsheetWriter::Memory::Whole),
                         [](const auto& info) { return info.param == SpreadsheetWriter::Memory::Constant ? "constant" : "whole"; });

// A device that takes a package's bytes until limit, then answers as a full disk does.
class FullAfter final : public QBuffer {
public:
    explicit FullAfter(qint64 limit) : m_limit(limit) { open(QIODevice::ReadWrite); }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        if (pos() + size > m_limit) {
            setErrorString(u"No space left on device"_s);
            return -1;
        }
        return QBuffer::writeData(data, size);
    }

private:
    qint64 m_limit;
};

TEST(XlsxPackage, AWriteThatFailsAnywhereFailsTheSaveWithItsReason)
{
    QBuffer whole;
    ASSERT_TRUE(whole.open(QIODevice::ReadWrite));
    {
        SpreadsheetWriter writer(SpreadsheetFormat::Xlsx, SpreadsheetWriter::Memory::Constant);
        WriteOurs(writer);
        ASSERT_TRUE(writer.save(whole)) << writer.errorString().toStdString();
    }
    const qint64 size = whole.size();
    // In the first header, in the sheet, in the central directory, in its end record.
    for (const qint64 limit : {qint64(0), qint64(20), size / 2, size - 200, size - 10}) {
        SpreadsheetWriter writer(SpreadsheetFormat::Xlsx, SpreadsheetWriter::Memory::Constant);
        WriteOurs(writer);
        FullAfter device(limit);
        EXPECT_FALSE(writer.save(device)) << limit;
        EXPECT_TRUE(writer.errorString().contains(u"No space left on device"_s)) << limit << ": " << writer.errorString().toStdString();
    }
}

}  // namespace
