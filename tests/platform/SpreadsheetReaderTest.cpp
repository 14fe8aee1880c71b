// SpreadsheetReader on packages the way other writers shape them, on dates from both formats
// and on broken or hostile files.

#include "platform/ExcelSerialDate.h"
#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"
#include "platform/XlsChildRead.h"
#include "platform/XlsRecordDecoder.h"
#include "support/HandMadeXlsx.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/WorkbookFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include <sys/stat.h>

using platform::CellKind;
using platform::SpreadsheetFormat;
using platform::SpreadsheetReader;
using testsupport::HandMadeXlsx;
using testsupport::InlineCell;

namespace {

// Builds small workbooks on disk, loads them with SpreadsheetReader and compares the sheet it
// holds afterwards, or the reason it gives for refusing, with expected values. Input comes from
// HandMadeXlsx packages with chosen XML, from raw bytes, from named pipes, from a seed file in the
// source tree and from SpreadsheetWriter, which supplies the good .xls files. A test makes its
// file first, calls load() and then looks at sheet(), or at errorString(), failure() and
// failureText(). Cell positions in the checks are zero-based (row, column), so B3 in the XML is
// cell(2, 1).
QString Write(const HandMadeXlsx& package, const QString& name)
{
    const QString path = testsupport::FreshFolder(name) + "/book.xlsx";
    // EXPECT rather than ASSERT, since ASSERT_TRUE returns without a value and cannot stand in a
    // function that returns QString. After a failed write the path still goes back and the
    // caller's load reports the rest.
    EXPECT_TRUE(package.write(path));
    return path;
}

// Puts the bytes on disk as they are, for content that is no package or a cut one. The caller
// picks the file name, and with it the extension.
QString WriteBytes(const QByteArray& bytes, const QString& name, const QString& fileName)
{
    const QString path = testsupport::FreshFolder(name) + u'/' + fileName;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes may still sit in QFile's buffer here. Its destructor closes and flushes the file
    // on return, before a reader opens the path.
    file.write(bytes);
    return path;
}

// Counts what the .xls reader process hands over.
struct CountingSink final : platform::XlsRecordSink {
    // Each override adds one through the comma operator and returns true, leaving the QString&
    // untouched, so the sink itself reports no failure and zero means that no callback ran.
    int calls = 0;
    bool sheetInfo(QString, bool, qsizetype, qsizetype, QString&) override { return ++calls, true; }
    bool numberFormat(std::uint16_t, QString, QString&) override { return ++calls, true; }
    bool number(const platform::XlsCellPlace&, double, std::uint16_t, QString&) override { return ++calls, true; }
    bool text(const platform::XlsCellPlace&, QString, QString&) override { return ++calls, true; }
    bool sharedText(const platform::XlsCellPlace&, QString, QString&) override { return ++calls, true; }
    bool sharedTextAgain(const platform::XlsCellPlace&, std::uint32_t, QString&) override { return ++calls, true; }
    bool boolean(const platform::XlsCellPlace&, bool, QString&) override { return ++calls, true; }
    bool errorValue(const platform::XlsCellPlace&, std::uint8_t, QString&) override { return ++calls, true; }
    bool uncomputed(const platform::XlsCellPlace&, QString, QString&) override { return ++calls, true; }
    bool merge(int, int, int, int, QString&) override { return ++calls, true; }
};

// Serves twice: as the start of a relationship's Type, completed with /officeDocument or
// /worksheet, and whole as the namespace behind the r: prefix of r:id.
const QByteArray kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

// A2 lies just above the largest double (1.7976931348623157E+308) by more than half a step, so it
// overflows like 1e999, while 12abc is no number at all. These become #NUM! error cells and the
// load as a whole still succeeds.
TEST(SpreadsheetReader, NumberCellNoDoubleHoldsSpoilsOnlyItself)
{
    // As a spreadsheet program writes them (17 digits) and as no double holds them.
    const QByteArray rows = "<row r=\"1\"><c r=\"A1\"><v>0.30000000000000004</v></c>"
                            "<c r=\"B1\"><v>8896.690000000001</v></c></row>"
                            "<row r=\"2\"><c r=\"A2\"><v>1.797693134862316E+308</v></c>" + InlineCell("B2", QStringLiteral("发票"))
                            + "</row><row r=\"3\"><c r=\"A3\"><v>12abc</v></c><c r=\"B3\"><v>1e999</v></c>"
                              "<c r=\"C3\"><v>-1.7976931348623157E+308</v></c></row>";
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(Write(HandMadeXlsx::WithSheetData(rows), QStringLiteral("badnumber")))) << reader.errorString().toStdString();
    const auto& sheet = reader.sheet();
    // Exact comparison on purpose: 0.1 + 0.2 is the double next to 0.3, and a parser that dropped
    // the 17th digit would give 0.3.
    EXPECT_EQ(sheet.cell(0, 0).number, 0.1 + 0.2);
    EXPECT_EQ(platform::ShortestFixedNotationText(sheet.cell(0, 0).number), QStringLiteral("0.30000000000000004"));
    // Doubles near 8896 lie about 1.8e-12 apart, so the stored text's last digit is lost in
    // rounding and the shorter 8896.69 names the same value.
    EXPECT_EQ(platform::ShortestFixedNotationText(sheet.cell(0, 1).number), QStringLiteral("8896.69"));
    // The pairs are A2, A3 and B3.
    for (const auto& [row, column] : {std::pair{1, 0}, {2, 0}, {2, 1}}) {
        EXPECT_EQ(sheet.cell(row, column).kind, CellKind::Error) << row << "," << column;
        EXPECT_EQ(sheet.cell(row, column).text, QStringLiteral("#NUM!"));
    }
    // B2 shares its row with the overflowing A2 and has to survive it.
    EXPECT_EQ(sheet.cell(1, 1).text, QStringLiteral("发票"));
    // The largest magnitude a double holds is still a number, so the overflow check must not take
    // in the limit itself.
    EXPECT_EQ(sheet.cell(2, 2).number, -std::numeric_limits<double>::max());
}

// Positions missing from the XML follow from what came before: the row without "r" comes after row
// 3 and so is row 4 (index 3), and its two cells fall into columns 0 and 1.
TEST(SpreadsheetReader, InlineStringsWithoutDimensionOrReferences)
{
    // No <dimension>, a row and cells without "r", a formatted blank far outside the used area.
    const QByteArray rows = "<row r=\"3\">" + InlineCell("B3", QStringLiteral("发票代码")) + InlineCell("C3", QStringLiteral("<&>"))
                            + "</row><row><c t=\"inlineStr\"><is><r><t>ri</t></r><r><t>ch</t></r></is></c><c><v>1.5E3</v></c></row>"
                              "<row r=\"9\"><c r=\"H9\" s=\"0\"/></row>";
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(Write(HandMadeXlsx::WithSheetData(rows), QStringLiteral("inline")))) << reader.errorString().toStdString();
    const auto& sheet = reader.sheet();
    EXPECT_EQ(sheet.name, QStringLiteral("Sheet1"));
    EXPECT_EQ(sheet.firstRow(), 2);
    // H9 has a style but no value. Were it counted, the last row would be 8 and the last column 7
    // instead of 3 and 2.
    EXPECT_EQ(sheet.lastRow(), 3);
    EXPECT_EQ(sheet.firstColumn(), 0);
    EXPECT_EQ(sheet.lastColumn(), 2);
    EXPECT_EQ(sheet.cell(2, 1).text, QStringLiteral("发票代码"));
    // The characters must be escaped in the XML for the sheet to parse, and come back here as
    // plain text.
    EXPECT_EQ(sheet.cell(2, 2).text, QStringLiteral("<&>"));
    // Two rich text runs, "ri" and "ch", join without a separator.
    EXPECT_EQ(sheet.cell(3, 0).text, QStringLiteral("rich"));
    EXPECT_EQ(sheet.cell(3, 1).kind, CellKind::Number);
    EXPECT_EQ(sheet.cell(3, 1).number, 1500);
}

TEST(SpreadsheetReader, CellTypesSharedStringsAndNumberFormats)
{
    // Cells with t="s" refer to these by position, from 0. Entry 1 carries a phonetic reading in
    // <rPh>, which must not end up in the cell text. In entry 2, _x000D_ stands for a carriage
    // return and _x005F_ for an underscore, so _x005F_x0041_ yields the literal _x0041_; decoding
    // the result a second time would wrongly make it "A".
    const QByteArray sharedStrings =
        "<si><t>plain</t></si>"
        "<si><r><t>東京</t></r><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh></si>"
        "<si><t xml:space=\"preserve\">cr_x000D_ and _x005F_x0041_</t></si>";
    // A cell's s counts through cellXfs: 0 to 4 give formats 0, 14, 164, 165 and 9. The xf in
    // cellStyleXfs is there to be passed over; counting it would shift each index by one. Format
    // 165 has date letters only inside the quoted "day" and the colour [Red], so it must not be
    // taken for a date, while 164 is one despite its locale prefix and quoted text.
    const QByteArray styles =
        "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;;@\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"&quot;day&quot;0.00;[Red]-0.00\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"9\"/></cellXfs>";
    // Serial 43831 is 2020-01-01. Row 2 repeats it under three styles so that the format alone
    // decides isDate. E2 holds ISO text instead of a serial, and its noon becomes the fraction .5.
    const QByteArray rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>43831</v></c><c r=\"B2\" s=\"2\"><v>43831</v></c><c r=\"C2\" s=\"3\"><v>43831</v></c>"
        "<c r=\"D2\" s=\"4\"><v>0.13</v></c><c r=\"E2\" t=\"d\"><v>2020-01-01T12:00:00</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c><c r=\"B3\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"C3\" t=\"str\"><f>A1&amp;\"x\"</f><v>plainx</v></c><c r=\"D3\"><f>SUM(A2:B2)</f><v>87662</v></c></row>";
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(Write(HandMadeXlsx::WithSheetData(rows, sharedStrings, styles), QStringLiteral("types"))))
        << reader.errorString().toStdString();
    const auto& sheet = reader.sheet();
    EXPECT_EQ(sheet.cell(0, 0).text, QStringLiteral("plain"));
    EXPECT_EQ(sheet.cell(0, 1).text, QStringLiteral("東京"));
    EXPECT_EQ(sheet.cell(0, 2).text, QStringLiteral("cr\r and _x0041_"));

    // One line per cell of row 2. The last, E2, has no s and so format 0; its isDate comes from
    // t="d" and not from a number format.
    struct Expected { int column; bool isDate; int formatId; double number; };
    for (const Expected& e : std::vector<Expected>{{0, true, 14, 43831}, {1, true, 164, 43831}, {2, false, 165, 43831},
                                                   {3, false, 9, 0.13}, {4, true, 0, 43831.5}}) {
        const auto& cell = sheet.cell(1, e.column);
        EXPECT_EQ(cell.kind, CellKind::Number) << e.column;
        EXPECT_EQ(cell.isDate, e.isDate) << e.column;
        EXPECT_EQ(cell.numberFormatId, e.formatId) << e.column;
        EXPECT_DOUBLE_EQ(cell.number, e.number) << e.column;
    }
    EXPECT_EQ(sheet.cell(2, 0).kind, CellKind::Boolean);
    // A boolean keeps its value in number, 1 for true.
    EXPECT_EQ(sheet.cell(2, 0).number, 1);
    EXPECT_EQ(sheet.cell(2, 1).kind, CellKind::Error);
    EXPECT_EQ(sheet.cell(2, 1).text, QStringLiteral("#DIV/0!"));
    // A formula cell carries the result stored in the file's <v> together with the isFormula mark,
    // so text and number are read as for a plain cell. D3's 87662 is twice 43831.
    EXPECT_TRUE(sheet.cell(2, 2).isFormula);
    EXPECT_EQ(sheet.cell(2, 2).text, QStringLiteral("plainx"));
    EXPECT_TRUE(sheet.cell(2, 3).isFormula);
    EXPECT_EQ(sheet.cell(2, 3).number, 87662);
}

// The way to the sheet runs from _rels/.rels to /book/wb.xml, from its first <x:sheet> with r:id
// r2 to the workbook's relationships, and from there to sheet2.xml. File name, sheetId and the
// order of relationships all point to sheet1.xml instead, so a reader that used one of them would
// find "wrong".
TEST(SpreadsheetReader, FirstSheetComesFromTheWorkbookOrderAndRelationships)
{
    // The first sheet in the workbook is sheet2.xml, named through an absolute target and
    // prefixed elements; sheet1.xml is the second sheet.
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // Targets come in three shapes: absolute from the package root, relative to the folder of
    // wb.xml, and absolute with a ".." that has to be resolved before the member is looked up.
    HandMadeXlsx package;
    package.member("_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                  "<Relationship Id=\"a\" Type=\"" + kRelationshipTypes + "/officeDocument\" Target=\"/book/wb.xml\"/></Relationships>");
    package.member("book/wb.xml", "<x:workbook xmlns:x=\"" + main + "\" xmlns:r=\"" + kRelationshipTypes + "\"><x:sheets>"
                                  "<x:sheet name=\"第一页\" sheetId=\"5\" r:id=\"r2\"/><x:sheet name=\"second\" sheetId=\"1\" r:id=\"r1\"/></x:sheets></x:workbook>");
    package.member("book/_rels/wb.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                             "<Relationship Id=\"r1\" Type=\"" + kRelationshipTypes + "/worksheet\" Target=\"sheets/sheet1.xml\"/>"
                                             "<Relationship Id=\"r2\" Type=\"" + kRelationshipTypes + "/worksheet\" Target=\"/book/sheets/../sheets/sheet2.xml\"/>"
                                             "</Relationships>");
    package.member("book/sheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\"><sheetData><row>" + InlineCell("A1", "wrong") + "</row></sheetData></worksheet>");
    package.member("book/sheets/sheet2.xml", "<x:worksheet xmlns:x=\"" + main + "\"><x:sheetData><x:row r=\"2\"><x:c r=\"C2\" t=\"inlineStr\"><x:is><x:t>right</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>");
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(Write(package, QStringLiteral("order")))) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().name, QStringLiteral("第一页"));
    // One cell in total shows that nothing from sheet1.xml was mixed in.
    EXPECT_EQ(reader.sheet().cellCount(), 1);
    EXPECT_EQ(reader.sheet().cell(1, 2).text, QStringLiteral("right"));
}

TEST(SpreadsheetReader, DatesReadAsTheSameSerialFromBothFormats)
{
    // 59 and 61 are 1900-02-28 and 1900-03-01, on either side of serial 60, the 29 February that
    // Excel counts although 1900 had none. 45366.5 is noon on 2024-03-15, 0.75 is 18:00 without a
    // day, and 73051 is 2100-01-01. Formats 14, 22 and 21 are the built-in date, date with time,
    // and time.
    struct DateCase { double serial; quint16 format; };
    const std::vector<DateCase> cases = {{43831, 14}, {59, 14}, {61, 14}, {45366.5, 22}, {0.75, 21}, {73051, 14}};
    for (SpreadsheetFormat format : {SpreadsheetFormat::Xls, SpreadsheetFormat::Xlsx}) {
        platform::SpreadsheetWriter writer(format);
        ASSERT_TRUE(writer.addSheet(QStringLiteral("d")));
        for (size_t i = 0; i < cases.size(); ++i)
            ASSERT_TRUE(writer.writeNumber(int(i), 0, cases[i].serial, cases[i].format));
        const QString path = testsupport::FreshFolder(QStringLiteral("dates"))
                             + (format == SpreadsheetFormat::Xls ? "/d.xls" : "/d.xlsx");
        ASSERT_TRUE(testsupport::SaveWorkbook(writer, path));
        SpreadsheetReader reader;
        // No format is passed here, so the reader has to settle on .xls or .xlsx by itself.
        ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
        for (size_t i = 0; i < cases.size(); ++i) {
            const auto& cell = reader.sheet().cell(int(i), 0);
            EXPECT_EQ(cell.kind, CellKind::Number) << i;
            EXPECT_TRUE(cell.isDate) << i;
            // Exact equality is fair: whole numbers, halves and quarters have exact binary forms.
            EXPECT_EQ(cell.number, cases[i].serial) << i;
            EXPECT_EQ(cell.numberFormatId, cases[i].format) << i;
        }
    }
    // With true the text is counted in the 1904 date system, where 1904-01-01 is day 0. In the
    // 1900 system the same day would be 1463.
    EXPECT_EQ(platform::ExcelSerialFromText(u"1904-01-02", true), 1.0);
    // Text that is no real date gives no value: neither a month 13 nor a valid date with something
    // after it is accepted in part.
    EXPECT_FALSE(platform::ExcelSerialFromText(u"2020-13-01").has_value());
    EXPECT_FALSE(platform::ExcelSerialFromText(u"2020-01-01x").has_value());
}

namespace {
// A pipe at path (read, it would wait for a writer for ever).
QString Fifo(const QString& path)
{
    // mkfifo fails if the path already exists or its folder does not, so the caller needs an
    // existing folder and an unused name.
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    return path;
}
}  // namespace

// Each case names the kind of failure expected, because the kind selects what the user is told. A
// file that cannot be opened, one that is no workbook and one that is damaged must stay
// distinguishable.
TEST(SpreadsheetReader, BrokenAndHostileFilesFailWithAReason)
{
    const QByteArray fine = InlineCell("A1", "x");
    auto sheet = [](const QByteArray& data) { return HandMadeXlsx::WithSheetData(data); };
    QByteArray validXlsx;
    {
        // Written and read back as bytes so that one case below can cut the package in half. A zip
        // keeps its directory at the end, so the first half has lost it.
        QFile file(Write(sheet(fine), QStringLiteral("valid")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        validXlsx = file.readAll();
    }
    using Failure = platform::SpreadsheetReadFailure;
    // Cases that leave out kind expect Damaged: the container is of the right sort, but what it
    // holds cannot be used.
    struct Case { const char* what; QString path; SpreadsheetFormat format; Failure kind = Failure::Damaged; };
    const QString folder = testsupport::FreshFolder(QStringLiteral("broken"));
    // Building the list also creates the files, so they exist before the loop starts. The limits
    // are tested one step outside: row 1048577 follows the last row 1048576, XFE follows the last
    // column XFD, and A0 lies before the first row. The same 512 bytes of compound file are
    // UnsupportedKind when read as .xlsx and Damaged when read as .xls. In the entity case each
    // entity repeats the one before it several times, so a short member would expand to a very
    // long cell text.
    const std::vector<Case> cases = {
        {"missing file", folder + "/none.xlsx", SpreadsheetFormat::Xlsx, Failure::Unopenable},
        {"missing .xls", folder + "/none.xls", SpreadsheetFormat::Xls, Failure::Unopenable},
        {"text as .xlsx", WriteBytes("not a workbook", "t1", "a.xlsx"), SpreadsheetFormat::Xlsx, Failure::NotAWorkbook},
        {"text as .xls", WriteBytes("not a workbook", "t2", "a.xls"), SpreadsheetFormat::Xls, Failure::NotAWorkbook},
        {"empty .xls", WriteBytes({}, "t3", "a.xls"), SpreadsheetFormat::Xls, Failure::NotAWorkbook},
        {"folder named .xlsx", testsupport::FreshFolder(QStringLiteral("dir.xlsx")), SpreadsheetFormat::Xlsx, Failure::NotOrdinaryFile},
        {"pipe named .xlsx", Fifo(folder + "/pipe.xlsx"), SpreadsheetFormat::Xlsx, Failure::NotOrdinaryFile},
        {"pipe named .xls", Fifo(folder + "/pipe.xls"), SpreadsheetFormat::Xls, Failure::NotOrdinaryFile},
        {"compound file read as .xlsx", WriteBytes(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, 0), "t6", "a.xlsx"), SpreadsheetFormat::Xlsx,
         Failure::UnsupportedKind},
        {"compound file of nothing as .xls", WriteBytes(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, 0), "t7", "a.xls"), SpreadsheetFormat::Xls},
        {"truncated .xlsx", WriteBytes(validXlsx.left(validXlsx.size() / 2), "t5", "a.xlsx"), SpreadsheetFormat::Xlsx},
        {"malformed sheet XML", Write(sheet("<row><c r=\"A1\"><v>1</v></row>"), "x1"), SpreadsheetFormat::Xlsx},
        {"shared string missing", Write(sheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"), "x2"), SpreadsheetFormat::Xlsx},
        {"row past the last", Write(sheet("<row r=\"1048577\">" + InlineCell("A1048577", "x") + "</row>"), "x3"), SpreadsheetFormat::Xlsx},
        {"column past the last", Write(sheet("<row>" + InlineCell("XFE1", "x") + "</row>"), "x4"), SpreadsheetFormat::Xlsx},
        {"row zero", Write(sheet("<row>" + InlineCell("A0", "x") + "</row>"), "x5"), SpreadsheetFormat::Xlsx},
        {"no sheet", Write(HandMadeXlsx::WithSheetData(fine).member("xl/workbook.xml", "<workbook><sheets/></workbook>"), "x8"),
         SpreadsheetFormat::Xlsx},
        {"entity bomb", Write(sheet("").member("xl/worksheets/sheet1.xml",
                                                  "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                                                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                                                  "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                                  "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&d;&d;&d;&d;&d;</t></is></c></row></sheetData></worksheet>"),
                              "x9"),
         SpreadsheetFormat::Xlsx},
    };
    for (const Case& c : cases) {
        // A new reader for each case, so an error or a sheet left by one cannot satisfy the checks
        // of the next.
        SpreadsheetReader reader;
        EXPECT_FALSE(reader.load(c.path, c.format)) << c.what;
        EXPECT_FALSE(reader.errorString().isEmpty()) << c.what;
        EXPECT_EQ(reader.failure(), c.kind) << c.what;
        // A failed load leaves no partial sheet behind, even where the XML broke after a cell had
        // been read.
        EXPECT_TRUE(reader.sheet().isEmpty()) << c.what;
    }
    // The message must say "not an ordinary file" (不是普通文件) and not "does not exist" (不存在), since
    // the pipe is there and the user can see it.
    const QString pipeSaid = platform::SpreadsheetReadFailureText(Failure::NotOrdinaryFile, folder + "/pipe.xlsx");
    EXPECT_TRUE(pipeSaid.contains(QStringLiteral("不是普通文件"))) << pipeSaid.toStdString();
    EXPECT_FALSE(pipeSaid.contains(QStringLiteral("不存在"))) << pipeSaid.toStdString();
}

TEST(SpreadsheetReader, CapsStopOversizedContent)
{
    // A highly compressible sheet: a few kilobytes in the zip, a megabyte inflated.
    const QByteArray padding(1024 * 1024, ' ');
    // The padding is white space after the row, so the XML stays valid and size is the one thing
    // to object to.
    const QString bomb = Write(HandMadeXlsx::WithSheetData("<row>" + InlineCell("A1", "x") + "</row>" + padding), QStringLiteral("bomb"));
    platform::SpreadsheetReadLimits small;
    // Half of the 1 MiB of padding, so the limit is passed whatever the rest of the package adds.
    small.maxUncompressedBytes = 512 * 1024;
    SpreadsheetReader capped(small);
    EXPECT_FALSE(capped.load(bomb));
    EXPECT_EQ(capped.failure(), platform::SpreadsheetReadFailure::TooLarge);
    // The same file loads under the default limits, which shows that the refusal above came from
    // the cap.
    EXPECT_TRUE(SpreadsheetReader().load(bomb));

    QByteArray cells;
    // Eleven rows with one cell each, A1 to A11, one more than the cap of 10. The .xls below gets
    // the same eleven cells.
    for (int i = 1; i <= 11; ++i)
        cells += "<row>" + InlineCell(QByteArray("A" + QByteArray::number(i)).constData(), "x") + "</row>";
    const QString xlsx = Write(HandMadeXlsx::WithSheetData(cells), QStringLiteral("cells"));
    platform::SpreadsheetWriter writer(SpreadsheetFormat::Xls);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("s")));
    for (int i = 0; i < 11; ++i)
        writer.writeText(i, 0, QStringLiteral("x"));
    const QString xls = testsupport::FreshFolder(QStringLiteral("cellsxls")) + "/c.xls";
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, xls));
    platform::SpreadsheetReadLimits tenCells;
    // The cap is inclusive: eleven cells fail at 10 and load at 11, in both formats.
    tenCells.maxCells = 10;
    for (const QString& path : {xlsx, xls}) {
        SpreadsheetReader reader(tenCells);
        EXPECT_FALSE(reader.load(path)) << path.toStdString();
        EXPECT_EQ(reader.failure(), platform::SpreadsheetReadFailure::TooLarge) << path.toStdString();
        tenCells.maxCells = 11;
        EXPECT_TRUE(SpreadsheetReader(tenCells).load(path)) << path.toStdString();
        // Back to 10 for the next path. Left at 11, the limit would let the .xls load where a
        // refusal is expected.
        tenCells.maxCells = 10;
    }
}

// A sheet that unpacks past what is read is too large, also when something else in it stopped
// the read first (here a row past the last, at its top): the user is told it is too large, with
// the file's name, not that it is damaged.
TEST(SpreadsheetReader, AWorkbookThatUnpacksPastTheLimitIsTooLargeWhateverStoppedTheRead)
{
    const QByteArray padding(1024 * 1024, ' ');
    // The row past the last comes before the padding, so a reader going from top to bottom meets
    // it first; in the test of broken files such a row gives Damaged. The folder name is not
    // ASCII, which puts such a path into the message checked below.
    const QString path = Write(HandMadeXlsx::WithSheetData("<row r=\"1048577\">" + InlineCell("A1048577", "x") + "</row>" + padding),
                               QStringLiteral("大表"));
    platform::SpreadsheetReadLimits small;
    small.maxUncompressedBytes = 512 * 1024;
    SpreadsheetReader reader(small);
    EXPECT_FALSE(reader.load(path));
    EXPECT_EQ(reader.failure(), platform::SpreadsheetReadFailure::TooLarge);
    // The text must say "too much data" (数据过多) and, further down, must not say "damaged" (损坏).
    EXPECT_TRUE(reader.failureText().contains(QStringLiteral("数据过多"))) << reader.failureText().toStdString();
    EXPECT_TRUE(reader.failureText().contains(QDir::toNativeSeparators(path))) << reader.failureText().toStdString();
    EXPECT_FALSE(reader.failureText().contains(QStringLiteral("损坏")));
}

// The .xls parser runs in a child process: a file that made the earlier reader (freexl) read out
// of bounds (found by fuzzing) and a reader that never finishes both end as failed or finished
// reads of this process, never as its crash or hang.
TEST(SpreadsheetReader, FreexlFaultsAndHangsStayInTheChildProcess)
{
    SpreadsheetReader reader;
    const QString hostile = testpaths::SourceDir() + QStringLiteral("/fuzz/seeds/fuzz_xls_reader/freexl-string-underflow.xls");
    // Without this check a missing seed would also end in a failed load with a reason, and the
    // test would pass without having parsed anything.
    ASSERT_TRUE(QFile::exists(hostile));
    // Either outcome is accepted, as the point is that this process lives on. A failure must still
    // come with a reason.
    if (!reader.load(hostile, SpreadsheetFormat::Xls)) {
        EXPECT_FALSE(reader.errorString().isEmpty());
    }

    // A pipe nobody writes to would keep an open waiting: it is refused at once, as no workbook.
    const QString fifo = testsupport::FreshFolder(QStringLiteral("fifo")) + QStringLiteral("/never.xls");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString error;
    CountingSink sink;
    QElapsedTimer timer;
    timer.start();
    // Run is called directly, not through SpreadsheetReader, so that the test can set a short
    // timeout and count what reaches the sink.
    platform::XlsChildRead::Bounds bounds;
    bounds.maxCells = 10;
    bounds.timeoutMs = 300;
    EXPECT_FALSE(platform::XlsChildRead::Run(QFile::encodeName(fifo), bounds, sink, error));
    // The ceiling is 200 times the 300 ms timeout, which leaves a slow machine ample time to start
    // a process.
    EXPECT_LT(timer.elapsed(), 60000);  // the pipe would hold an open for ever
    // The wording tells a refused open from a read that ran into the timeout. Comparing the start
    // leaves room for details after it.
    EXPECT_TRUE(error.startsWith(QStringLiteral("not a readable .xls workbook: the file cannot be opened"))) << error.toStdString();
    EXPECT_EQ(sink.calls, 0);

    // The same reader still reads a good workbook afterwards.
    platform::SpreadsheetWriter writer(SpreadsheetFormat::Xls);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("表")));
    writer.writeText(0, 0, QStringLiteral("发票代码"));
    const QString good = testsupport::FreshFolder(QStringLiteral("goodxls")) + QStringLiteral("/g.xls");
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, good));
    // This is the reader object that was given the seed file at the top, so its earlier result
    // must give way completely to the new sheet.
    ASSERT_TRUE(reader.load(good)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().name, QStringLiteral("表"));
    EXPECT_EQ(reader.sheet().cell(0, 0).text, QStringLiteral("发票代码"));
}
