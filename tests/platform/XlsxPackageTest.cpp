// The .xlsx package SpreadsheetWriter saves is the package the library writes of the same cells
// in constant memory, member for member and in its order, with only the sheets' numbers in their
// shortest text: checked by readers other than ours (Python's zipfile, xlsx2csv) against a
// package the library writes alone.

#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetWriter.h"
#include "platform/XlsxNumberTexts.h"
#include "support/TestEnvironment.h"
#include "support/WorkbookFile.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using platform::SpreadsheetFormat;
using platform::SpreadsheetWriter;

namespace {

TEST(XlsxNumberTexts, ANumberIsTheLibrarysTextOrTheShortestTextOfTheDoubleItReads)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {8896.69, "8896.69"},             // the library: 8896.690000000001
        {65.96, "65.96"},                 // 65.95999999999999
        {-1234567.1, "-1234567.1"},       // the library's own
        {0.13, "0.13"},
        {12, "12"},
        {-0.0, "-0"},
        {1.0 / 3, "0.3333333333333333"},  // 16 digits, none shorter
        {0.1 + 0.2, "0.3"},               // the library's 16 digits read as 0.3: kept
        {1e-300, "1E-300"},               // the shortest text would need an exponent: kept
        {1e20, "1E+20"},                  // under 16 digits: kept, exponent and all
        {1e-7, "1E-07"},
        {123456789012345678.0, "123456789012345696"},  // 1.234567890123457E+17, shorter as the integer it reads as
    };
    for (const auto& c : cases) {
        std::string text;
        platform::AppendXlsxNumberText(c.value, text);
        EXPECT_EQ(text, c.text) << c.value;
    }
}

// The rows of the first sheet: a list's amounts, a text whose length varies so that the rows
// are written out in pieces that end at ever other places, whole numbers and percentages.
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

// One thing written into a sheet: a cell, a row's height or a merged range.
struct Step {
    enum Kind { Text, Wrapped, Number, Height, Merge } kind;
    int row;
    int column = 0;
    QString text = {};
    double value = 0;  // a number, or a height
    quint16 format = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

struct Sheet {
    QString name;
    std::vector<Step> steps;  // rows ascending
};

// Four sheets: the list's rows with wrapped texts, heights and merged ranges; texts the
// library escapes, hidden and default-height rows and a range that does not begin at A1; a
// sheet without cells; a sheet with only a merged range.
std::vector<Sheet> Workbook()
{
    std::vector<Sheet> sheets(4);
    sheets[0].name = u"发票明细"_s;
    std::vector<Step>& list = sheets[0].steps;
    const QString headings[] = {u"金额"_s, u"备注"_s, u"序号"_s, u"税额"_s, u"税率"_s, u"说明"_s};
    for (int column = 0; column < 6; ++column)
        list.push_back({Step::Text, 0, column, headings[column]});
    list.push_back({Step::Height, 0, 0, {}, 30.5});
    for (int row = 1; row <= kRows; ++row) {
        list.push_back({Step::Number, row, 0, {}, Amount(row)});
        list.push_back({Step::Text, row, 1, Note(row)});
        list.push_back({Step::Number, row, 2, {}, double(row)});
        list.push_back({Step::Number, row, 3, {}, Tax(row)});
        list.push_back({Step::Number, row, 4, {}, 0.13, 9});
        if (row % 7 == 0)
            list.push_back({Step::Wrapped, row, 5, u"第%1行的说明"_s.arg(row)});
        if (row % 11 == 0)
            list.push_back({Step::Number, row, 6, {}, 45366.0 + row, 14});
        if (row % 100 == 0)
            list.push_back({Step::Height, row, 0, {}, row % 300 == 0 ? 13.8 : 409.0});
        if (row % 500 == 0 && row < kRows)
            list.push_back({Step::Merge, row, 7, {}, 0, 0, row + 1, 9});
    }
    sheets[1].name = u"第二页"_s;
    std::vector<Step>& texts = sheets[1].steps;
    texts.push_back({Step::Text, 2, 2, u" 前后有空格 "_s});
    texts.push_back({Step::Text, 2, 4, u"a & <b> \"c\" 'd'"_s});
    texts.push_back({Step::Height, 3, 0, {}, 0});
    texts.push_back({Step::Text, 4, 3, u"\t制表符开头"_s});
    texts.push_back({Step::Text, 4, 5, u"\r回车\x01控制\x1f字符\n换行\u007f"_s});
    texts.push_back({Step::Wrapped, 4, 7, u"结尾换行\n"_s});
    texts.push_back({Step::Height, 5, 0, {}, 15});
    texts.push_back({Step::Number, 6, 2, {}, 65.96, 9});
    texts.push_back({Step::Merge, 7, 2, {}, 0, 0, 8, 30});
    sheets[2].name = u"空白"_s;
    sheets[3].name = u"合并"_s;
    sheets[3].steps.push_back({Step::Merge, 2, 2, {}, 0, 0, 3, 4});
    return sheets;
}

// Writes the workbook through SpreadsheetWriter; kept whole, it takes each sheet's cells and
// heights in the reverse order, as such a workbook may, and its merged ranges (which the sheet
// lists in the order they came) after them.
void WriteOurs(SpreadsheetWriter& writer, const std::vector<Sheet>& sheets, SpreadsheetWriter::Memory memory)
{
    for (const Sheet& sheet : sheets) {
        ASSERT_TRUE(writer.addSheet(sheet.name));
        std::vector<Step> steps = sheet.steps;
        if (memory == SpreadsheetWriter::Memory::Whole) {
            std::reverse(steps.begin(), steps.end());
            std::stable_partition(steps.begin(), steps.end(), [](const Step& step) { return step.kind != Step::Merge; });
            std::reverse(std::find_if(steps.begin(), steps.end(), [](const Step& step) { return step.kind == Step::Merge; }), steps.end());
        }
        for (const Step& step : steps) {
            bool written = false;
            switch (step.kind) {
            case Step::Text: written = writer.writeText(step.row, step.column, step.text); break;
            case Step::Wrapped: written = writer.writeWrappedText(step.row, step.column, step.text); break;
            case Step::Number: written = writer.writeNumber(step.row, step.column, step.value, step.format); break;
            case Step::Height: written = writer.setRowHeight(step.row, step.value); break;
            case Step::Merge: written = writer.mergeCells(step.row, step.lastRow, step.column, step.lastColumn); break;
            }
            ASSERT_TRUE(written) << writer.errorString().toStdString();
        }
    }
}

// The same workbook through the library alone, in constant memory, in the same order.
bool WriteWithTheLibrary(const QString& path, const std::vector<Sheet>& sheets, const QString& tmpdir)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    QByteArray folder = QFile::encodeName(tmpdir);
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    QHash<quint16, lxw_format*> formats;
    lxw_format* wrap = nullptr;
    auto numberFormat = [&](quint16 id) -> lxw_format* {
        if (id == 0)
            return nullptr;
        lxw_format*& format = formats[id];
        if (!format) {
            format = workbook_add_format(workbook);
            format_set_num_format_index(format, quint8(id));
        }
        return format;
    };
    bool written = true;
    for (const Sheet& sheet : sheets) {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
        for (const Step& step : sheet.steps) {
            const lxw_row_t row = lxw_row_t(step.row);
            const lxw_col_t column = lxw_col_t(step.column);
            lxw_error result = LXW_NO_ERROR;
            switch (step.kind) {
            case Step::Text: result = worksheet_write_string(worksheet, row, column, step.text.toUtf8().constData(), nullptr); break;
            case Step::Wrapped:
                if (!wrap) {
                    wrap = workbook_add_format(workbook);
                    format_set_text_wrap(wrap);
                }
                result = worksheet_write_string(worksheet, row, column, step.text.toUtf8().constData(), wrap);
                break;
            case Step::Number: result = worksheet_write_number(worksheet, row, column, step.value, numberFormat(step.format)); break;
            case Step::Height: result = worksheet_set_row(worksheet, row, step.value, nullptr); break;
            case Step::Merge:
                result = worksheet_merge_range(worksheet, row, column, lxw_row_t(step.lastRow), lxw_col_t(step.lastColumn), "", nullptr);
                break;
            }
            written = written && result == LXW_NO_ERROR;
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR && written;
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
    const std::vector<Sheet> sheets = Workbook();
    SpreadsheetWriter writer(SpreadsheetFormat::Xlsx, GetParam());
    WriteOurs(writer, sheets, GetParam());
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, ours)) << writer.errorString().toStdString();
    ASSERT_TRUE(WriteWithTheLibrary(theirs, sheets, folder));

    const QString compared = OutputOf(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(kComparePackages), ours, theirs}).trimmed();
    EXPECT_TRUE(compared.startsWith(u"same, "_s)) << compared.toStdString();
    EXPECT_GE(compared.section(u' ', 1, 1).toInt(), kRows) << compared.toStdString();

    // xlsx2csv shows a number's text as the file holds it: each amount as the list shows it.
    const QStringList lines = OutputOf(u"xlsx2csv"_s, {ours}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kRows + 1) << lines.value(0).toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"金额,备注,序号,税额,税率,说明"_s)) << lines[0].toStdString();
    for (int row = 1; row <= kRows; ++row) {
        const QStringList cells = lines[row].split(u',');
        ASSERT_GE(cells.size(), 5) << lines[row].toStdString();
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

// A device that takes bytes only at its end, as a FAT file system through FUSE that refuses a
// write behind the end of what a file holds.
class ForwardOnly final : public QBuffer {
public:
    ForwardOnly() { open(QIODevice::ReadWrite); }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        if (pos() != buffer().size()) {
            setErrorString(u"Operation not permitted"_s);
            return -1;
        }
        return QBuffer::writeData(data, size);
    }
};

TEST(XlsxPackage, IsWrittenFrontToBackWithoutGoingBack)
{
    for (const SpreadsheetWriter::Memory memory : {SpreadsheetWriter::Memory::Constant, SpreadsheetWriter::Memory::Whole}) {
        SpreadsheetWriter writer(SpreadsheetFormat::Xlsx, memory);
        WriteOurs(writer, Workbook(), memory);
        ForwardOnly device;
        EXPECT_TRUE(writer.save(device)) << writer.errorString().toStdString();
        QBuffer whole;
        ASSERT_TRUE(whole.open(QIODevice::ReadWrite));
        ASSERT_TRUE(writer.save(whole)) << writer.errorString().toStdString();
        EXPECT_EQ(device.buffer(), whole.buffer()) << "the same package as a device that seeks is given";
    }
}

TEST(XlsxPackage, AWriteThatFailsAnywhereFailsTheSaveWithItsReason)
{
    const std::vector<Sheet> sheets = Workbook();
    QBuffer whole;
    ASSERT_TRUE(whole.open(QIODevice::ReadWrite));
    {
        SpreadsheetWriter writer(SpreadsheetFormat::Xlsx, SpreadsheetWriter::Memory::Constant);
        WriteOurs(writer, sheets, SpreadsheetWriter::Memory::Constant);
        ASSERT_TRUE(writer.save(whole)) << writer.errorString().toStdString();
    }
    const qint64 size = whole.size();
    // In the first header, in the sheet, in the central directory, in its end record.
    for (const qint64 limit : {qint64(0), qint64(20), size / 2, size - 200, size - 10}) {
        SpreadsheetWriter writer(SpreadsheetFormat::Xlsx, SpreadsheetWriter::Memory::Constant);
        WriteOurs(writer, sheets, SpreadsheetWriter::Memory::Constant);
        FullAfter device(limit);
        EXPECT_FALSE(writer.save(device)) << limit;
        EXPECT_TRUE(writer.errorString().contains(u"No space left on device"_s)) << limit << ": " << writer.errorString().toStdString();
    }
}

}  // namespace
