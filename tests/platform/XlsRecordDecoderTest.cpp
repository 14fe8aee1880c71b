// The records of the .xls reader process as the program decodes them: whole, split anywhere,
// cut short and hostile (the process reads hostile files, so its stream is outside input); the
// sheet's storage that the readers fill; and repeated texts of an .xls read back in every cell.

#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetSheet.h"
#include "platform/SpreadsheetWriter.h"
#include "platform/XlsRecordDecoder.h"
#include "platform/XlsRecordStream.h"
#include "support/TestEnvironment.h"
#include "support/WorkbookFile.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using platform::CellKind;
using platform::SpreadsheetCell;
using platform::SpreadsheetSheet;
using platform::XlsRecordDecoder;
namespace records = platform::xlsrecords;

namespace {

// Builds a record stream the way the reader process writes it.
class Stream {
public:
    // Appends the value's bytes as they lie in memory, so the argument's type decides how many
    // bytes the field takes. This is why callers write std::uint32_t(1) or static_cast<unsigned
    // char>(99): a bare int literal would put an int's bytes and shift every field after it.
    template <typename T>
    Stream& put(T value)
    {
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    Stream& text(const QByteArray& utf8)
    {
        // The prefix counts UTF-8 bytes, not characters: "表一" is two characters but goes out with
        // a length of 6.
        put(std::uint32_t(utf8.size()));
        m_bytes.append(utf8);
        return *this;
    }
    // The counts are only declared here; nothing ties them to the rows and cells put afterwards,
    // so a test can announce any size it likes.
    Stream& info(const QByteArray& name, std::uint32_t rows, std::uint64_t cells, bool date1904 = false)
    {
        put(records::kInfo).put(static_cast<unsigned char>(date1904)).text(name);
        return put(rows).put(cells);
    }
    // Sets the row for the cell records that follow. They carry a column alone, so a cell put
    // before any row has no place.
    Stream& row(std::uint32_t row) { return put(records::kRow).put(row); }
    Stream& number(std::uint16_t column, double value, std::uint16_t formatId = 0)
    {
        return put(records::kNumber).put(column).put(value).put(formatId);
    }
    Stream& format(std::uint16_t id, const QByteArray& code) { return put(records::kFormat).put(id).text(code); }
    // A flag with no place or value of its own: it marks the next cell record as a formula's
    // result. formula().boolean(3, 1) in row 4 reaches the sink as "boolean 4 3 = 1".
    Stream& formula() { return put(records::kFormula); }
    // Takes a byte rather than a bool so that a test can also send a value that is neither 0 nor
    // 1.
    Stream& boolean(std::uint16_t column, unsigned char value) { return put(records::kBoolean).put(column).put(value); }
    Stream& error(std::uint16_t column, unsigned char code) { return put(records::kError).put(column).put(code); }
    Stream& plain(std::uint16_t column, const QByteArray& utf8) { return put(records::kText).put(column).text(utf8); }
    // Besides filling its cell, the text takes the next shared index, counted from 0, which
    // shared() names later. A text put with plain() takes no index.
    Stream& sharedText(std::uint16_t column, const QByteArray& utf8) { return put(records::kSharedText).put(column).text(utf8); }
    Stream& shared(std::uint16_t column, std::uint32_t index) { return put(records::kShared).put(column).put(index); }
    Stream& end() { return put(records::kEnd); }
    // Adds bytes with no length before them, for input that text() cannot produce, such as a
    // length with no text behind it.
    Stream& raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // The reference lives only as long as the stream. Tests that build on a temporary Stream
    // therefore copy it into a QByteArray within the same statement.
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Writes down every value it is handed, one line each.
struct RecordingSink final : platform::XlsRecordSink {
    QStringList seen;
    QStringList shared;  // the shared texts by index
    // Makes text() fail with "refused". The two shared forms fail as well, because both end in
    // text().
    bool refuseTexts = false;

    bool sheetInfo(QString name, bool date1904, qsizetype rows, qsizetype cells, QString&) override
    {
        seen << QStringLiteral("info %1 %2 %3 %4").arg(name).arg(int(date1904)).arg(rows).arg(cells);
        return true;
    }
    bool numberFormat(std::uint16_t id, QString code, QString&) override
    {
        seen << QStringLiteral("format %1 %2").arg(id).arg(code);
        return true;
    }
    bool number(const platform::XlsCellPlace& place, double value, std::uint16_t formatId, QString&) override
    {
        // The formula mark stands directly after the column, with its own leading space, so a
        // plain cell gives "number 0 1 12.5 0" and a formula's gives "number 65535 2 = 110 164".
        seen << QStringLiteral("number %1 %2%3 %4 %5").arg(place.row).arg(place.column).arg(Formula(place)).arg(value).arg(formatId);
        return true;
    }
    bool text(const platform::XlsCellPlace& place, QString text, QString& error) override
    {
        if (refuseTexts) {
            error = QStringLiteral("refused");
            return false;
        }
        seen << QStringLiteral("text %1 %2%3 %4").arg(place.row).arg(place.column).arg(Formula(place)).arg(text);
        return true;
    }
    bool sharedText(const platform::XlsCellPlace& place, QString text, QString& error) override
    {
        // Kept before text() is called, so that a text's position in the list is its shared index
        // whatever text() answers. The line in seen is the same as for a plain text, so the
        // expected values don't show how a text was sent.
        shared << text;
        return this->text(place, text, error);
    }
    bool sharedTextAgain(const platform::XlsCellPlace& place, std::uint32_t index, QString& error) override
    {
        // An index the list does not hold becomes a visible "(no shared text 3)" line, which fails
        // the comparison instead of reading past the end.
        return text(place, shared.value(qsizetype(index), QStringLiteral("(no shared text %1)").arg(index)), error);
    }
    bool boolean(const platform::XlsCellPlace& place, bool value, QString&) override
    {
        seen << QStringLiteral("boolean %1 %2%3 %4").arg(place.row).arg(place.column).arg(Formula(place)).arg(int(value));
        return true;
    }
    bool errorValue(const platform::XlsCellPlace& place, std::uint8_t code, QString&) override
    {
        seen << QStringLiteral("error %1 %2%3 %4").arg(place.row).arg(place.column).arg(Formula(place)).arg(code);
        return true;
    }
    bool uncomputed(const platform::XlsCellPlace& place, QString formula, QString&) override
    {
        // The + binds tighter than <<, so the formula joins the same line instead of becoming an
        // entry of its own.
        seen << QStringLiteral("uncomputed %1 %2%3").arg(place.row).arg(place.column).arg(Formula(place))
                    + (formula.isEmpty() ? QString() : QStringLiteral(" =") + formula);
        return true;
    }
    bool merge(int firstRow, int firstColumn, int lastRow, int lastColumn, QString&) override
    {
        seen << QStringLiteral("merge %1 %2 %3 %4").arg(firstRow).arg(firstColumn).arg(lastRow).arg(lastColumn);
        return true;
    }

private:
    static QString Formula(const platform::XlsCellPlace& place) { return place.formula ? QStringLiteral(" =") : QString(); }
};

// A stream with gaps between its rows (0, 4, 65535) and columns, formula flags before some cells
// and an empty text. The counts in info match what follows: 3 rows and 11 cells. "repeated" comes
// first as a plain text and then as a shared one; only the second takes index 0, which the last
// row refers to.
Stream WellFormed()
{
    Stream stream;
    stream.info("表一", 3, 11)
        .format(164, "0000")
        .format(14, "yyyy-mm-dd")
        .row(0)
        .plain(0, "发票代码")
        .number(1, 12.5)
        .number(255, -3)
        .row(4)
        .plain(0, "repeated")
        .sharedText(1, "repeated")
        .number(2, 45322, 14)
        .formula()
        .boolean(3, 1)
        .formula()
        .error(4, 0x07)
        .row(65535)
        .shared(0, 0)
        .plain(1, QByteArray())
        .formula()
        .number(2, 110, 164)
        .end();
    return stream;
}

// One line for each call of the sink, in stream order: the info, 2 formats and 11 cells make 14.
// Rows, formula flags and the end have no line; they show only in the places, the " =" marks and
// ended(). The empty text leaves a space at the end of its line.
const QStringList kWellFormedValues = {
    QStringLiteral("info 表一 0 3 11"),       QStringLiteral("format 164 0000"),
    QStringLiteral("format 14 yyyy-mm-dd"),   QStringLiteral("text 0 0 发票代码"),
    QStringLiteral("number 0 1 12.5 0"),      QStringLiteral("number 0 255 -3 0"),
    QStringLiteral("text 4 0 repeated"),      QStringLiteral("text 4 1 repeated"),
    QStringLiteral("number 4 2 45322 14"),    QStringLiteral("boolean 4 3 = 1"),
    QStringLiteral("error 4 4 = 7"),          QStringLiteral("text 65535 0 repeated"),
    QStringLiteral("text 65535 1 "),          QStringLiteral("number 65535 2 = 110 164"),
};

// Feeds data in pieces of at most step bytes, keeping what a piece leaves undecoded, as the
// program does with what it reads from the pipe. -1 when the decoder failed.
qsizetype Feed(XlsRecordDecoder& decoder, const QByteArray& data, qsizetype step, QString& error)
{
    // Holds the bytes not yet decoded. Each piece is appended to what the last call left, and only
    // the bytes that call reported as taken are removed, so a record cut by a piece's end is
    // offered again from its start.
    QByteArray pending;
    for (qsizetype at = 0; at < data.size(); at += step) {
        pending += data.mid(at, step);
        const qsizetype taken = decoder.decode(pending.constData(), pending.size(), error);
        if (taken < 0)
            return -1;
        EXPECT_LE(taken, pending.size());
        pending.remove(0, taken);
    }
    // 0 means that every byte was decoded; anything more is an unfinished tail.
    return pending.size();
}

}  // namespace

TEST(XlsRecordDecoder, DecodesAStreamSplitAnywhere)
{
    const QByteArray bytes = WellFormed().bytes();
    // The first step hands over the whole stream at once and step 1 cuts between every two bytes;
    // the others move the cuts to different places inside the records.
    for (qsizetype step : {bytes.size(), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(16)}) {
        RecordingSink sink;
        // A decoder remembers the row, the shared texts and whether the stream has ended, so each
        // round needs a new one. The limit of 100 is well above the 11 cells.
        XlsRecordDecoder decoder(sink, 100);
        QString error;
        EXPECT_EQ(Feed(decoder, bytes, step, error), 0) << step << error.toStdString();
        EXPECT_TRUE(decoder.ended()) << step;
        EXPECT_FALSE(decoder.failedInChild()) << step;
        EXPECT_EQ(sink.seen, kWellFormedValues) << step;
    }
}

TEST(XlsRecordDecoder, AStreamCutShortNeverEnds)
{
    const QByteArray bytes = WellFormed().bytes();
    // Tries each length from nothing to one byte short of the whole. A missing tail is not an
    // error in itself, since more bytes could follow: decode() returns what it took, and only
    // ended() tells the caller that the stream is incomplete.
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        RecordingSink sink;
        XlsRecordDecoder decoder(sink, 100);
        QString error;
        const qsizetype taken = decoder.decode(bytes.constData(), size, error);
        EXPECT_GE(taken, 0) << size;
        EXPECT_LE(taken, size);
        EXPECT_FALSE(decoder.ended()) << size;
        EXPECT_LE(sink.seen.size(), kWellFormedValues.size());
        // Whatever was handed over must be the beginning of the full list, so no value is made
        // from a half-received record.
        EXPECT_EQ(sink.seen, kWellFormedValues.mid(0, sink.seen.size())) << size;
    }
}

TEST(XlsRecordDecoder, FailureFromTheReaderEndsTheStream)
{
    RecordingSink sink;
    XlsRecordDecoder decoder(sink, 100);
    // The failure comes without an info record before it, and the bytes after it are no valid
    // record.
    const QByteArray bytes = Stream().put(records::kFailure).put(records::kTooLarge).text("too many cells").raw("anything after").bytes();
    QString error;
    // The trailing bytes count as taken, and the call itself succeeds. A caller has to ask
    // failedInChild() as well, because neither the result nor ended() tells a reported failure
    // from a complete sheet.
    EXPECT_EQ(decoder.decode(bytes.constData(), bytes.size(), error), bytes.size());
    EXPECT_TRUE(decoder.ended());
    EXPECT_TRUE(decoder.failedInChild());
    EXPECT_EQ(decoder.childFailure(), QStringLiteral("too many cells"));
    EXPECT_EQ(decoder.childFailureKind(), records::kTooLarge);
    EXPECT_TRUE(sink.seen.isEmpty());
}

TEST(XlsRecordDecoder, RefusesHostileRecords)
{
    // Most refusals share this one message, so it cannot show which rule was broken. Each stream
    // below should therefore hold a single fault and be valid up to it.
    const QString malformed = QStringLiteral("the .xls reader sent a malformed record");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString error;
    };
    // Gives a new stream at each call, so that the cases don't add to one another's bytes.
    const auto info = [] { return Stream().info("s", 1, 1); };
    // Only a length, one byte over the limit, with no text after it.
    const QByteArray longText = Stream().put(std::uint32_t(records::kMaxTextBytes + 1)).bytes();
    const std::vector<Case> cases = {
        {"unknown record", info().put(static_cast<unsigned char>(99)).bytes(), QStringLiteral("the .xls reader sent an unknown record")},
        {"zero byte", QByteArray(1, '\0'), QStringLiteral("the .xls reader sent an unknown record")},
        {"row before info", Stream().row(0).bytes(), malformed},
        {"cell before info", Stream().number(0, 1).bytes(), malformed},
        {"cell before any row", info().number(0, 1).bytes(), malformed},
        {"second info", info().info("t", 1, 1).bytes(), malformed},
        {"date mode not 0 or 1", Stream().put(records::kInfo).put(static_cast<unsigned char>(2)).text("s").put(std::uint32_t(1)).put(std::uint64_t(1)).bytes(), malformed},
        {"end before info", Stream().end().bytes(), malformed},
        {"row past the format", info().row(records::kMaxRows).bytes(), malformed},
        {"number column past the format", info().row(0).number(records::kMaxColumns, 1).bytes(), malformed},
        {"text column past the format", info().row(0).plain(records::kMaxColumns, "x").bytes(), malformed},
        {"shared column past the format", info().row(0).sharedText(0, "x").shared(records::kMaxColumns, 0).bytes(), malformed},
        {"boolean column past the format", info().row(0).boolean(records::kMaxColumns, 1).bytes(), malformed},
        {"error column past the format", info().row(0).error(records::kMaxColumns, 7).bytes(), malformed},
        {"boolean neither 0 nor 1", info().row(0).boolean(0, 2).bytes(), malformed},
        {"format before info", Stream().format(164, "0").bytes(), malformed},
        {"format after the first row", info().row(0).format(164, "0").bytes(), malformed},
        {"formula flag before any row", info().formula().bytes(), malformed},
        {"formula flag twice", info().row(0).formula().formula().bytes(), malformed},
        {"formula flag before a row", info().row(0).formula().row(1).bytes(), malformed},
        {"formula flag before the end", info().row(0).formula().end().bytes(), malformed},
        {"shared index never given", info().row(0).shared(0, 0).bytes(), malformed},
        {"shared index past those given", info().row(0).sharedText(0, "x").shared(1, 1).bytes(), malformed},
        {"plain text is not shared", info().row(0).plain(0, "x").shared(1, 0).bytes(), malformed},
        // Too long is known from the length alone: the decoder waits for no megabytes.
        {"text too long", info().row(0).put(records::kText).put(std::uint16_t(0)).raw(longText).bytes(), malformed},
        {"shared text too long", info().row(0).put(records::kSharedText).put(std::uint16_t(0)).raw(longText).bytes(), malformed},
        {"format code too long", info().put(records::kFormat).put(std::uint16_t(164)).raw(longText).bytes(), malformed},
        {"sheet name too long", Stream().put(records::kInfo).put(static_cast<unsigned char>(0)).raw(longText).bytes(), malformed},
        {"failure text too long", Stream().put(records::kFailure).put(records::kDamaged).raw(longText).bytes(), malformed},
        {"more cells than the cap", info().row(0).number(0, 1).number(1, 2).number(2, 3).bytes(), QStringLiteral("too many cells")},
        {"more texts than the cap", info().row(0).plain(0, "a").sharedText(1, "b").shared(2, 0).bytes(), QStringLiteral("too many cells")},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        // With a limit of 2, the third cell is refused. A text sent again by its index counts like
        // any other: "a", "b" and then shared(2, 0) make three.
        XlsRecordDecoder decoder(sink, 2);
        QString error;
        EXPECT_EQ(decoder.decode(c.bytes.constData(), c.bytes.size(), error), -1) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        // A refused stream has not ended, unlike one closed by the reader's own failure record.
        EXPECT_FALSE(decoder.ended()) << c.what;
        // At most the info and the two cells the limit allows: nothing from the refused record
        // reaches the sink.
        EXPECT_LE(sink.seen.size(), 3) << c.what;
    }
}

TEST(XlsRecordDecoder, TakesNoMoreFormatsThanAWorkbookHolds)
{
    Stream stream = Stream().info("s", 1, 1);
    for (std::uint32_t i = 0; i < records::kMaxFormats; ++i)
        stream.format(std::uint16_t(i), "0");
    RecordingSink sink;
    XlsRecordDecoder decoder(sink, 10);
    QString error;
    EXPECT_EQ(decoder.decode(stream.bytes().constData(), stream.bytes().size(), error), stream.bytes().size()) << error.toStdString();
    // Goes to the same decoder in a second call, so the count of formats must carry over from one
    // decode() to the next.
    const QByteArray oneMore = Stream().format(7, "0").bytes();
    EXPECT_EQ(decoder.decode(oneMore.constData(), oneMore.size(), error), -1);
    EXPECT_EQ(error, QStringLiteral("the .xls reader sent a malformed record"));
}

TEST(XlsRecordDecoder, InfoCountsOnlySizeAndAreCappedByTheLimit)
{
    RecordingSink sink;
    XlsRecordDecoder decoder(sink, 5);
    // Declares far more than it holds: 4,000,000 rows and 1,000,000,000 cells, then a single cell.
    // The stream still ends well, as the counts are not compared with what arrives.
    const QByteArray bytes = Stream().info("s", 4'000'000, 1'000'000'000).row(0).number(0, 1).end().bytes();
    QString error;
    EXPECT_EQ(decoder.decode(bytes.constData(), bytes.size(), error), bytes.size()) << error.toStdString();
    EXPECT_TRUE(decoder.ended());
    // The sink gets 65536 rows and 5 cells, the second being the limit given to the decoder. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(sink.seen, (QStringList{QStringLiteral("info s 0 65536 5"), QStringLiteral("number 0 0 1 0")}));
}

TEST(XlsRecordDecoder, ASinkThatRefusesStopsTheStream)
{
    RecordingSink sink;
    sink.refuseTexts = true;
    XlsRecordDecoder decoder(sink, 100);
    const QByteArray bytes = WellFormed().bytes();
    QString error;
    EXPECT_EQ(decoder.decode(bytes.constData(), bytes.size(), error), -1);
    EXPECT_EQ(error, QStringLiteral("refused"));
    // The lines stop at the formats: the first cell is a text and is refused, and the numbers
    // after it never reach the sink.
    EXPECT_EQ(sink.seen, (QStringList{QStringLiteral("info 表一 0 3 11"), QStringLiteral("format 164 0000"),
                                      QStringLiteral("format 14 yyyy-mm-dd")}));
}

TEST(SpreadsheetSheet, CellsOutOfOrderAreSortedAndTheLastAtAPlaceWins)
{
    const auto text = [](int column, const QString& value) {
        SpreadsheetCell cell;
        cell.column = column;
        cell.kind = CellKind::Text;
        cell.text = value;
        return cell;
    };
    SpreadsheetSheet sheet;
    sheet.reserve(2, 3);
    // Row 5 comes before row 2 and column 3 before column 1, and the places (5, 3) and (2, 0) are
    // each filled twice.
    sheet.addCell(5, text(3, QStringLiteral("5d")));
    sheet.addCell(5, text(1, QStringLiteral("5b")));
    sheet.addCell(2, text(0, QStringLiteral("2a first")));
    sheet.addCell(5, text(3, QStringLiteral("5d again")));
    sheet.addCell(2, text(0, QStringLiteral("2a last")));
    sheet.addCell(7, SpreadsheetCell());  // empty: dropped
    sheet.addCell(9, text(2, QStringLiteral("9c")));
    // Seven were added. The empty one is dropped at once, while the two repeated places still
    // count twice until finish().
    EXPECT_EQ(sheet.cellCount(), 6);
    sheet.finish();
    // finish() sorts the cells and keeps one for each place, so the two repeats go: 6 - 2 = 4.
    EXPECT_EQ(sheet.cellCount(), 4);
    EXPECT_EQ(sheet.firstRow(), 2);
    EXPECT_EQ(sheet.lastRow(), 9);
    EXPECT_EQ(sheet.firstColumn(), 0);
    EXPECT_EQ(sheet.lastColumn(), 3);
    // Which cell wins depends on the order of adding, so sorting must not swap two cells of the
    // same place.
    EXPECT_EQ(sheet.cell(2, 0).text, QStringLiteral("2a last"));
    EXPECT_EQ(sheet.cell(5, 1).text, QStringLiteral("5b"));
    EXPECT_EQ(sheet.cell(5, 3).text, QStringLiteral("5d again"));
    EXPECT_EQ(sheet.cell(9, 2).text, QStringLiteral("9c"));
    // Places with no cell, of each sort: before, between and after a row's cells, the row whose
    // only cell was dropped, and rows above the first and below the last. Each must read as an
    // empty cell.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{2, 1}, {5, 0}, {5, 2}, {5, 4}, {7, 0}, {9, 3}, {0, 0}, {10, 2}})
        EXPECT_EQ(sheet.cell(row, column).kind, CellKind::Empty) << row << "," << column;

    // Cells already in order and without repeats, so finish() must leave all three as they are.
    SpreadsheetSheet inOrder;
    inOrder.addCell(0, text(0, QStringLiteral("a")));
    inOrder.addCell(0, text(4, QStringLiteral("e")));
    inOrder.addCell(3, text(1, QStringLiteral("b")));
    inOrder.finish();
    EXPECT_EQ(inOrder.cellCount(), 3);
    EXPECT_EQ(inOrder.cell(0, 4).text, QStringLiteral("e"));
    EXPECT_EQ(inOrder.cell(3, 1).text, QStringLiteral("b"));
    EXPECT_EQ(inOrder.cell(3, 0).kind, CellKind::Empty);
    EXPECT_TRUE(SpreadsheetSheet().isEmpty());
}

// The reader process sends a shared string met again by its index; every cell still reads its
// own text, whatever the pattern of repeats.
TEST(XlsReader, RepeatedTextsReadBackInEveryCell)
{
    platform::SpreadsheetWriter writer(platform::SpreadsheetFormat::Xls);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("重复")));
    // Used both to write and to check. The 12,000 cells hold only 3,087 different texts (84 + 3000
    // + 2 + 1), so most cells depend on a text met earlier. Column 0 starts again at row 84, which
    // reads "2024-1-1" like row 0.
    const auto expected = [](int row, int column) {
        switch (column) {
        case 0: return QStringLiteral("2024-%1-%2").arg(1 + row % 12).arg(1 + row % 28);  // a cycle of 84
        case 1: return QStringLiteral("行%1").arg(row);                                      // each once
        case 2: return row % 2 ? QStringLiteral("甲") : QStringLiteral("乙");               // two, alternating
        default: return QStringLiteral("同");                                                // one everywhere
        }
    };
    constexpr int kRows = 3000;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < 4; ++column)
            ASSERT_TRUE(writer.writeText(row, column, expected(row, column)));
    const QString path = testsupport::FreshFolder(QStringLiteral("repeatedxls")) + QStringLiteral("/r.xls");
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();

    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    const SpreadsheetSheet& sheet = reader.sheet();
    EXPECT_EQ(sheet.name, QStringLiteral("重复"));
    EXPECT_EQ(sheet.cellCount(), kRows * 4);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < 4; ++column) {
            const SpreadsheetCell& cell = sheet.cell(row, column);
            // ASSERT stops at the first wrong cell; an index off by one would otherwise report
            // thousands of them.
            ASSERT_EQ(cell.kind, CellKind::Text) << row << "," << column;
            ASSERT_EQ(cell.text, expected(row, column)) << row << "," << column;
        }
}
