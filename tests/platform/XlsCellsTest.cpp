// The cells of .xls workbooks as the program reads them: workbooks another program wrote in both
// formats read alike from .xls and .xlsx; texts of any length, and texts whose characters or
// character pairs cross the records of the string table, read back whole from the program's own
// writer and from another; formula values, Booleans, errors, number formats and dates of
// hand-made BIFF records.

#include "platform/CompoundFileWriter.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"
#include "support/WorkbookFile.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

using platform::CellKind;
using platform::SpreadsheetCell;
using platform::SpreadsheetFormat;
using platform::SpreadsheetReader;

namespace {

const char* KindName(CellKind kind)
{
    switch (kind) {
    case CellKind::Empty: return "empty";
    case CellKind::Number: return "number";
    case CellKind::Text: return "text";
    case CellKind::Boolean: return "boolean";
    case CellKind::Error: return "error";
    case CellKind::Uncomputed: return "uncomputed";
    }
    return "?";
}

// What a cell says: its kind, number, text and flags.
std::string Described(const SpreadsheetCell& cell)
{
    QString text = cell.kind == CellKind::Number ? QString() : cell.text;
    if (text.size() > 40)
        text = text.left(20) + QStringLiteral("…(%1)").arg(text.size()) + text.right(10);
    return QStringLiteral("%1 %2 \"%3\"%4%5")
        .arg(QLatin1String(KindName(cell.kind)))
        .arg(cell.number, 0, 'g', 17)
        .arg(text)
        .arg(cell.isDate ? QStringLiteral(" date") : QString())
        .arg(cell.isFormula ? QStringLiteral(" formula") : QString())
        .toStdString();
}

QString WriteXlsText(const QString& name, const QStringList& texts)
{
    platform::SpreadsheetWriter writer(SpreadsheetFormat::Xls);
    EXPECT_TRUE(writer.addSheet(QStringLiteral("s")));
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(writer.writeText(0, i, texts.at(i)));
    const QString path = testsupport::FreshFolder(name) + QStringLiteral("/t.xls");
    EXPECT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();
    return path;
}

// The texts of the first row of the workbook at path, as read.
QStringList FirstRowTexts(const QString& path)
{
    SpreadsheetReader reader;
    EXPECT_TRUE(reader.load(path, SpreadsheetFormat::Xls)) << path.toStdString() << ": " << reader.errorString().toStdString();
    QStringList texts;
    for (int column = 0; column <= reader.sheet().lastColumn(); ++column)
        texts << reader.sheet().cell(0, column).text;
    return texts;
}

// Little-endian BIFF8 records, for a workbook stream made by hand.
class Biff {
public:
    Biff& record(quint16 type, const QByteArray& data)
    {
        char header[4];
        qToLittleEndian(type, header);
        qToLittleEndian(quint16(data.size()), header + 2);
        m_bytes.append(header, 4).append(data);
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

QByteArray U16(quint16 value)
{
    char b[2];
    qToLittleEndian(value, b);
    return QByteArray(b, 2);
}
QByteArray U32(quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    return QByteArray(b, 4);
}
QByteArray F64(double value)
{
    char b[8];
    qToLittleEndian(value, b);
    return QByteArray(b, 8);
}
QByteArray Cell(quint16 row, quint16 column, quint16 xf)
{
    return U16(row) + U16(column) + U16(xf);
}
QByteArray Wide(QStringView text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes += U16(c.unicode());
    return bytes;
}

}  // namespace

// Company, staff and invoice lists written by Gnumeric as .xls and as .xlsx with the same cells:
// formulas, long texts with others after them, empty texts, big numbers, dates and date-times,
// Booleans, zero-pattern formats, a blank row, blanks around values.
TEST(XlsReader, WorkbooksOfAnotherProgramReadAsTheirXlsxTwins)
{
    for (const char* name : {"gnumeric-companies", "gnumeric-staff", "gnumeric-invoices"}) {
        const QString base = testpaths::DataDir() + QLatin1Char('/') + QLatin1String(name);
        SpreadsheetReader xls;
        SpreadsheetReader xlsx;
        ASSERT_TRUE(xls.load(base + QStringLiteral(".xls"), SpreadsheetFormat::Xls)) << name << ": " << xls.errorString().toStdString();
        ASSERT_TRUE(xlsx.load(base + QStringLiteral(".xlsx"), SpreadsheetFormat::Xlsx)) << name << ": " << xlsx.errorString().toStdString();
        EXPECT_EQ(xls.sheet().name, xlsx.sheet().name) << name;
        EXPECT_EQ(xls.sheet().cellCount(), xlsx.sheet().cellCount()) << name;
        const int lastRow = std::max(xls.sheet().lastRow(), xlsx.sheet().lastRow());
        const int lastColumn = std::max(xls.sheet().lastColumn(), xlsx.sheet().lastColumn());
        for (int row = 0; row <= lastRow; ++row) {
            for (int column = 0; column <= lastColumn; ++column) {
                const SpreadsheetCell& fromXls = xls.sheet().cell(row, column);
                const SpreadsheetCell& fromXlsx = xlsx.sheet().cell(row, column);
                EXPECT_EQ(Described(fromXls), Described(fromXlsx)) << name << " row " << row << " column " << column;
                if (!fromXlsx.formatCode.isEmpty()) {
                    EXPECT_EQ(fromXls.formatCode, fromXlsx.formatCode) << name << " row " << row << " column " << column;
                }
            }
        }
    }

    // What the cells show, beyond agreeing.
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(testpaths::DataDir() + QStringLiteral("/gnumeric-companies.xls"), SpreadsheetFormat::Xls));
    const auto& sheet = reader.sheet();
    EXPECT_EQ(sheet.cell(2, 0).text, QStringLiteral("测试公司一"));
    EXPECT_TRUE(sheet.cell(2, 0).isFormula);
    EXPECT_EQ(sheet.cell(2, 2).text.size(), 8300);
    EXPECT_TRUE(sheet.cell(2, 2).text.endsWith(QStringLiteral("室路号楼")));
    EXPECT_EQ(sheet.cell(2, 3).text, QStringLiteral("010-12345678"));
    EXPECT_EQ(sheet.cell(2, 5).number, 6225880012345678.0);
    EXPECT_EQ(sheet.cell(2, 6).number, 45366);
    EXPECT_TRUE(sheet.cell(2, 6).isDate);
    EXPECT_EQ(sheet.cell(2, 6).formatCode, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(sheet.cell(3, 2).kind, CellKind::Text);
    EXPECT_EQ(sheet.cell(3, 2).text, QString());
    EXPECT_EQ(sheet.cell(3, 4).kind, CellKind::Boolean);
    EXPECT_EQ(sheet.cell(3, 4).number, 1);
    // A zero pattern under an id Excel keeps for a date format of its own: the code decides.
    EXPECT_EQ(sheet.cell(3, 5).formatCode, QStringLiteral("0000000000"));
    EXPECT_FALSE(sheet.cell(3, 5).isDate);
    EXPECT_TRUE(sheet.cell(3, 6).isDate);
    EXPECT_EQ(sheet.cell(3, 6).formatCode, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    EXPECT_EQ(sheet.cell(5, 6).kind, CellKind::Boolean);
    EXPECT_EQ(sheet.cell(5, 6).number, 0);
    EXPECT_EQ(sheet.cell(6, 3).number, 1234);
    EXPECT_TRUE(sheet.cell(6, 3).isFormula);
    EXPECT_EQ(sheet.cell(6, 5).text, QStringLiteral("00123456"));
    EXPECT_TRUE(sheet.cell(6, 5).isFormula);
    EXPECT_EQ(sheet.cell(4, 0).kind, CellKind::Empty);
}

// The program's own .xls: a text of 20,000 characters crosses three records of the string table
// with another text after it; an emoji at every place around the end of the first record stays
// whole (the writer never splits the pair); a lone surrogate is written, and read, as U+FFFD.
TEST(XlsReader, ItsOwnLongTextsAndCharacterPairsReadBackWhole)
{
    const QString longText = QString(20000, QLatin1Char('a')).replace(7777, 1, QStringLiteral("中"));
    EXPECT_EQ(FirstRowTexts(WriteXlsText(QStringLiteral("own-long"), {longText, QStringLiteral("之后")})),
              (QStringList{longText, QStringLiteral("之后")}));
    for (int before = 4100; before <= 4110; ++before) {
        const QString cut = QString(before, QLatin1Char('x')) + QStringLiteral("😀") + QString(10, QLatin1Char('y'));
        EXPECT_EQ(FirstRowTexts(WriteXlsText(QStringLiteral("own-emoji"), {cut, QStringLiteral("后")})),
                  (QStringList{cut, QStringLiteral("后")}))
            << before;
    }
    const QString lone = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDE00);
    EXPECT_EQ(FirstRowTexts(WriteXlsText(QStringLiteral("own-lone"), {lone, QStringLiteral("c")})),
              (QStringList{QStringLiteral("a\uFFFDb\uFFFD"), QStringLiteral("c")}));
}

// Another writer (python3-xlwt) splits texts between the records of the string table where they
// fall, the halves of a character pair too: they read back whole, with the texts after them.
TEST(XlsReader, TextsAnotherWriterSplitsReadBackWhole)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("xlwt-long"));
    QProcess xlwt;
    xlwt.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys,xlwt\n"
                               "book=xlwt.Workbook(encoding='utf-8'); sheet=book.add_sheet('Sheet1')\n"
                               "for row in range(12):\n"
                               "    sheet.write(row,0,'x'*(4100+row)+'\\U0001F600'+'y'*10)\n"
                               "    sheet.write(row,1,'after%d'%row)\n"
                               "sheet.write(12,0,'z'*20000); sheet.write(12,1,'last')\n"
                               "book.save(sys.argv[1])\n"),
                folder + QStringLiteral("/x.xls")});
    ASSERT_TRUE(xlwt.waitForFinished(testsupport::kPatientMs));
    ASSERT_EQ(xlwt.exitCode(), 0) << xlwt.readAllStandardError().toStdString();
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(folder + QStringLiteral("/x.xls"), SpreadsheetFormat::Xls)) << reader.errorString().toStdString();
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(reader.sheet().cell(row, 0).text, QString(4100 + row, QLatin1Char('x')) + QStringLiteral("😀") + QString(10, QLatin1Char('y')))
            << row;
        EXPECT_EQ(reader.sheet().cell(row, 1).text, QStringLiteral("after%1").arg(row)) << row;
    }
    EXPECT_EQ(reader.sheet().cell(12, 0).text, QString(20000, QLatin1Char('z')));
    EXPECT_EQ(reader.sheet().cell(12, 1).text, QStringLiteral("last"));
}

// Records as Excel writes them, made by hand: shared texts whose characters change from one byte
// to two at a CONTINUE record and whose rich-text runs and phonetic block cross records too;
// formulas with a number, a text (in a STRING record that continues), a Boolean, an error and
// an empty text cached; RK and MULRK numbers; Booleans and errors; an inline text; formats by
// built-in id and spelled out.
TEST(XlsReader, CellsOfHandMadeRecordsReadAsExcelShowsThem)
{
    constexpr quint16 kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C;
    const QByteArray bof = U16(0x0600) + U16(0x0005) + U16(0) + U16(0) + U32(0) + U32(6);
    Biff globals;
    globals.record(kBof, bof)
        .record(0x0022, U16(0))
        .record(0x041E, U16(170) + U16(6) + QByteArray(1, 0) + "000000")
        .record(0x041E, U16(171) + U16(9) + QByteArray(1, 1) + Wide(u"yyyy年m月d日"));
    for (quint16 format : {0, 14, 170, 171})
        globals.record(0x00E0, U16(0) + U16(format) + QByteArray(16, 0));
    const qsizetype boundSheet = globals.size() + 4;
    globals.record(0x0085, U32(0) + QByteArray(2, 0) + QByteArray(1, 2) + QByteArray(1, 0) + "S1");
    globals.record(0x00FC, U32(4) + U32(4) + U16(3) + QByteArray(1, 0) + "abc"
                               // six characters with a rich-text run: three here, one byte each
                               + U16(6) + QByteArray(1, 0x08) + U16(1) + "abc")
        // the other three as UTF-16 behind a flag byte of their own, then the run
        .record(kContinue, QByteArray(1, 1) + Wide(u"中文字") + U32(0x00010000)
                               // a text with a phonetic block of three bytes, one of them here
                               + U16(2) + QByteArray(1, 0x04) + U32(3) + "ok" + QByteArray(1, 'P'))
        .record(kContinue, QByteArray("PP") + U16(1) + QByteArray(1, 0) + "z")
        .record(0x00FF, U16(8))  // EXTSST, which Excel requires after the shared texts
        .record(kEof, {});
    Biff sheet;
    const QByteArray string = QByteArray::fromHex("000000000000FFFF");
    sheet.record(kBof, U16(0x0600) + U16(0x0010) + QByteArray(12, 0))
        .record(0x00FD, Cell(0, 0, 0) + U32(0))
        .record(0x00FD, Cell(0, 1, 0) + U32(1))
        .record(0x00FD, Cell(0, 2, 0) + U32(2))
        .record(0x00FD, Cell(0, 3, 0) + U32(3))
        .record(0x0203, Cell(1, 0, 1) + F64(45366))
        .record(0x027E, Cell(1, 1, 2) + U32((123u << 2) | 3u))  // 123 / 100
        .record(0x00BD, U16(1) + U16(2) + U16(3) + U32((45000u << 2) | 2u) + U16(0) + U32(quint32(-5 * 4) | 2u) + U16(3))
        .record(0x0205, Cell(2, 0, 0) + QByteArray::fromHex("0100"))
        .record(0x0205, Cell(2, 1, 0) + QByteArray::fromHex("0701"))
        .record(0x0006, Cell(3, 0, 0) + F64(110) + U16(0) + U32(0) + U16(0))
        .record(0x0006, Cell(3, 1, 0) + string + U16(0) + U32(0) + U16(0))
        .record(0x04BC, QByteArray(10, 0))
        .record(0x0207, U16(5) + QByteArray(1, 0) + "he")
        .record(kContinue, QByteArray(1, 1) + Wide(u"llo"))
        .record(0x0006, Cell(3, 2, 0) + QByteArray::fromHex("010001000000FFFF") + U16(0) + U32(0) + U16(0))
        .record(0x0006, Cell(3, 3, 0) + QByteArray::fromHex("02002A000000FFFF") + U16(0) + U32(0) + U16(0))
        .record(0x0006, Cell(3, 4, 0) + QByteArray::fromHex("030000000000FFFF") + U16(0) + U32(0) + U16(0))
        .record(0x0204, Cell(4, 0, 0) + U16(2) + QByteArray(1, 1) + Wide(u"标签"))
        .record(0x0201, Cell(4, 1, 0))
        .record(kEof, {});
    QByteArray stream = globals.bytes();
    qToLittleEndian(quint32(stream.size()), stream.data() + boundSheet);
    stream += sheet.bytes();
    const QString path = testsupport::FreshFolder(QStringLiteral("hand-made-biff")) + QStringLiteral("/h.xls");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::CompoundFileWriter::Build(QStringLiteral("Workbook"), stream));
    }
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path, SpreadsheetFormat::Xls)) << reader.errorString().toStdString();
    const auto& s = reader.sheet();
    EXPECT_EQ(s.name, QStringLiteral("S1"));
    EXPECT_EQ(s.cellCount(), 16);
    const auto cell = [&s](int row, int column) { return Described(s.cell(row, column)); };
    EXPECT_EQ(cell(0, 0), "text 0 \"abc\"");
    EXPECT_EQ(cell(0, 1), "text 0 \"abc中文字\"");
    EXPECT_EQ(cell(0, 2), "text 0 \"ok\"");
    EXPECT_EQ(cell(0, 3), "text 0 \"z\"");
    EXPECT_EQ(cell(1, 0), "number 45366 \"\" date");
    EXPECT_EQ(s.cell(1, 0).numberFormatId, 14);
    EXPECT_EQ(s.cell(1, 0).formatCode, QString());
    EXPECT_EQ(cell(1, 1), "number 1.23 \"\"");
    EXPECT_EQ(s.cell(1, 1).formatCode, QStringLiteral("000000"));
    EXPECT_EQ(cell(1, 2), "number 45000 \"\" date");
    EXPECT_EQ(s.cell(1, 2).formatCode, QStringLiteral("yyyy年m月d日"));
    EXPECT_EQ(cell(1, 3), "number -5 \"\"");
    EXPECT_EQ(cell(2, 0), "boolean 1 \"\"");
    EXPECT_EQ(cell(2, 1), "error 0 \"#DIV/0!\"");
    EXPECT_EQ(cell(3, 0), "number 110 \"\" formula");
    EXPECT_EQ(cell(3, 1), "text 0 \"hello\" formula");
    EXPECT_EQ(cell(3, 2), "boolean 1 \"\" formula");
    EXPECT_EQ(cell(3, 3), "error 0 \"#N/A\" formula");
    EXPECT_EQ(cell(3, 4), "text 0 \"\" formula");
    EXPECT_EQ(cell(4, 0), "text 0 \"标签\"");
    EXPECT_EQ(cell(4, 1), "empty 0 \"\"");
}

// Formulas whose results a workbook without a calculating program's records (as xlwt writes)
// does not hold, each with its tokens: they come back as their users wrote them, references,
// areas, operators, strings and built-in functions alike; a formula of a token not rebuilt (a
// name) comes back without its text, and a formula whose text result lacks its STRING record has
// no result.
TEST(XlsReader, FormulasWithoutTheirResultsComeBackAsWritten)
{
    constexpr quint16 kBof = 0x0809, kEof = 0x000A;
    const QByteArray bof = U16(0x0600) + U16(0x0005) + U16(0) + U16(0) + U32(0) + U32(6);
    Biff globals;
    globals.record(kBof, bof).record(0x00E0, U16(0) + U16(0) + QByteArray(16, 0));
    const qsizetype boundSheet = globals.size() + 4;
    globals.record(0x0085, U32(0) + QByteArray(2, 0) + QByteArray(1, 2) + QByteArray(1, 0) + "S1").record(kEof, {});
    const QByteArray emptyText = QByteArray::fromHex("030000000000FFFF") + U16(0) + U32(0);
    const auto formula = [&emptyText](quint16 row, quint16 column, const QByteArray& tokens) {
        return Cell(row, column, 0) + emptyText + U16(quint16(tokens.size())) + tokens;
    };
    const auto text = [](QStringView s) { return QByteArray(1, 0x17) + QByteArray(1, char(s.size())) + QByteArray(1, 1) + Wide(s); };
    // IF(LEN($F3)>30,"账号过长",""): the jumps of IF as Excel writes them.
    const QByteArray check = QByteArray(1, 0x44) + U16(2) + U16(5 | 0x8000) + QByteArray(1, 0x41) + U16(32) + QByteArray(1, 0x1E)
                             + U16(30) + QByteArray(1, 0x0D) + QByteArray(1, 0x19) + QByteArray(1, 0x02) + U16(0) + text(u"账号过长")
                             + QByteArray(1, 0x19) + QByteArray(1, 0x08) + U16(0) + text(u"") + QByteArray(1, 0x19)
                             + QByteArray(1, 0x08) + U16(0) + QByteArray(1, 0x42) + QByteArray(1, 3) + U16(1);
    // SUM(B3:C3)*-2.5%, the sum of one area as Excel writes it.
    const QByteArray sum = QByteArray(1, 0x25) + U16(2) + U16(2) + U16(1 | 0xC000) + U16(2 | 0xC000) + QByteArray(1, 0x19)
                           + QByteArray(1, 0x10) + U16(0) + QByteArray(1, 0x1F) + F64(2.5) + QByteArray(1, 0x14) + QByteArray(1, 0x13)
                           + QByteArray(1, 0x05);
    // ("a"&TRUE)=#N/A, and a defined name.
    const QByteArray mixed = QByteArray(1, 0x17) + QByteArray(1, 1) + QByteArray(1, 0) + "a" + QByteArray(1, 0x1D) + QByteArray(1, 1)
                             + QByteArray(1, 0x08) + QByteArray(1, 0x15) + QByteArray(1, 0x1C) + QByteArray(1, 0x2A) + QByteArray(1, 0x0B);
    const QByteArray name = QByteArray(1, 0x23) + U32(1);
    Biff sheet;
    sheet.record(kBof, U16(0x0600) + U16(0x0010) + QByteArray(12, 0))
        .record(0x0006, formula(0, 0, check))
        .record(0x0006, formula(0, 1, sum))
        .record(0x0006, formula(0, 2, mixed))
        .record(0x0006, formula(0, 3, name))
        // A text result whose STRING record is missing.
        .record(0x0006, Cell(1, 0, 0) + QByteArray::fromHex("000000000000FFFF") + U16(0) + U32(0) + U16(1) + QByteArray(1, 0x16))
        .record(0x0204, Cell(1, 1, 0) + U16(1) + QByteArray(1, 0) + "x")
        .record(kEof, {});
    QByteArray stream = globals.bytes();
    qToLittleEndian(quint32(stream.size()), stream.data() + boundSheet);
    stream += sheet.bytes();
    const QString path = testsupport::FreshFolder(QStringLiteral("formula-texts")) + QStringLiteral("/f.xls");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::CompoundFileWriter::Build(QStringLiteral("Workbook"), stream));
    }
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path, SpreadsheetFormat::Xls)) << reader.errorString().toStdString();
    const QString written[] = {QStringLiteral("IF(LEN($F3)>30,\"账号过长\",\"\")"), QStringLiteral("SUM(B3:C3)*-2.5%"),
                               QStringLiteral("(\"a\"&TRUE)=#N/A"), QString()};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(reader.sheet().cell(0, column).kind, platform::CellKind::Uncomputed) << column;
        EXPECT_EQ(reader.sheet().cell(0, column).formula, written[column]) << column;
    }
    EXPECT_EQ(reader.sheet().cell(1, 0).kind, platform::CellKind::Uncomputed);
    EXPECT_EQ(reader.sheet().cell(1, 0).formula, QString());  // a missing argument alone is no formula
    EXPECT_EQ(reader.sheet().cell(1, 1).text, QStringLiteral("x"));
}

// Each workbook the program does not read is named by its cause: an encrypted one as of a kind it
// does not read, one of Excel 95 or older as such (spreadsheet programs open it: the user saves it
// again in a later format), a compound file whose directory tree loops as damaged, wherever the
// loop lies (back to the root too, which a link of 0 names). BIFF8 records under the older
// stream name (as a few writers put them) read as any .xls.
TEST(XlsReader, WorkbooksNotReadAreNamedByTheirCause)
{
    using Failure = platform::SpreadsheetReadFailure;
    const auto biff8 = [](bool encrypted) {
        Biff globals;
        globals.record(0x0809, U16(0x0600) + U16(0x0005) + QByteArray(12, 0));
        if (encrypted)
            globals.record(0x002F, U16(1) + QByteArray(52, 0x5A));
        const qsizetype boundSheet = globals.size() + 4;
        globals.record(0x0085, U32(0) + QByteArray(2, 0) + QByteArray(1, 1) + QByteArray(1, 0) + "S").record(0x000A, {});
        Biff sheet;
        sheet.record(0x0809, U16(0x0600) + U16(0x0010) + QByteArray(12, 0)).record(0x0203, Cell(0, 0, 0) + F64(42)).record(0x000A, {});
        QByteArray stream = globals.bytes();
        qToLittleEndian(quint32(stream.size()), stream.data() + boundSheet);
        return stream + sheet.bytes();
    };
    const QByteArray biff5 = Biff().record(0x0809, U16(0x0500) + U16(0x0005) + QByteArray(4, 0)).record(0x000A, {}).bytes();
    const QByteArray fine = platform::CompoundFileWriter::Build(QStringLiteral("Workbook"), biff8(false));
    // The same file with directory entries' links (entry, offset within it: 0x44 left, 0x48
    // right, 0x4C child) pointing at other entries.
    struct Link {
        int entry;
        int offset;
        quint32 to;
    };
    const auto looping = [&fine](std::initializer_list<Link> links) {
        QByteArray file = fine;
        const qsizetype directory = (qFromLittleEndian<quint32>(file.constData() + 0x30) + 1) * 512;
        for (const Link& link : links)
            qToLittleEndian(link.to, file.data() + directory + link.entry * 128 + link.offset);
        return file;
    };
    struct Case {
        const char* what;
        QByteArray file;
        Failure failure;  // None: read
    };
    const Case cases[] = {
        {"encrypted", platform::CompoundFileWriter::Build(QStringLiteral("Workbook"), biff8(true)), Failure::UnsupportedKind},
        {"Excel 95", platform::CompoundFileWriter::Build(QStringLiteral("Book"), biff5), Failure::OldExcel},
        {"Excel 95 records under the later name", platform::CompoundFileWriter::Build(QStringLiteral("Workbook"), biff5),
         Failure::OldExcel},
        {"Excel 97 records under the older name", platform::CompoundFileWriter::Build(QStringLiteral("Book"), biff8(false)),
         Failure::None},
        {"a tree looping before the workbook", looping({{0, 0x4C, 2}, {2, 0x48, 3}, {3, 0x44, 2}}), Failure::Damaged},
        {"the workbook its own sibling", looping({{1, 0x44, 1}}), Failure::Damaged},
        {"the root its own child", looping({{0, 0x4C, 0}}), Failure::Damaged},
        {"a tree looping back to the root before the workbook", looping({{0, 0x4C, 2}, {2, 0x48, 0}}), Failure::Damaged},
    };
    // The loops are built on the entries the writer lays out: the root's child, then two empty ones.
    ASSERT_EQ(fine.size() % 512, 0);
    for (const Case& c : cases) {
        const QString path = testsupport::FreshFolder(QStringLiteral("kinds")) + QStringLiteral("/k.xls");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        SpreadsheetReader reader;
        EXPECT_EQ(reader.load(path, SpreadsheetFormat::Xls), c.failure == Failure::None) << c.what << ": " << reader.errorString().toStdString();
        EXPECT_EQ(reader.failure(), c.failure) << c.what;
        if (c.failure == Failure::None) {
            EXPECT_EQ(reader.sheet().cell(0, 0).number, 42) << c.what;
        }
    }
}
