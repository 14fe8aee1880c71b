/*
 * Turns the byte stream of the .xls reader process into calls on a sink, one record at a time.
 * decode walks the buffer and has decodeOne take a record off its front; a record whose bytes have
 * not all arrived stays where it is and is parsed again from its tag on the next call. For that
 * reason decodeOne changes the decoder's state only once a record is whole. The order of records
 * is checked against that state: sheet info before number formats, formats before the first row, a
 * row before its cells.
 */
#include "platform/XlsRecordDecoder.h"

#include "platform/XlsRecordStream.h"

#include <cstring>
#include <utility>

namespace platform {
namespace {
// Copies with memcpy because a field can start at any byte of the buffer, aligned or not. On false
// neither the position nor the value has changed.
template <typename T>
bool Take(const char*& at, const char* end, T& value)
{
    if (std::size_t(end - at) < sizeof value)
        return false;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return true;
}

enum class Got { Whole, Partial, TooLong };

// Leaves text pointing into the caller's buffer, so it must be converted before that buffer is
// moved or refilled. On Partial the position may already be past the length field, so callers pass
// a copy of theirs.
Got TakeText(const char*& at, const char* end, const char*& text, std::uint32_t& size)
{
    if (!Take(at, end, size))
        return Got::Partial;
    // Checked before waiting for the bytes: a length over the limit fails at once instead of
    // asking for data that would never fit the buffer.
    if (size > xlsrecords::kMaxTextBytes)
        return Got::TooLong;
    if (std::size_t(end - at) < size)
        return Got::Partial;
    text = at;
    at += size;
    return Got::Whole;
}

QString Malformed()
{
    return QStringLiteral("the .xls reader sent a malformed record");
}
}  // namespace

qsizetype XlsRecordDecoder::maxRecordBytes()
{
    // The 32 bytes cover the tag and the fixed fields around a text. The most any record here
    // needs is 18, for the sheet info: tag 1, date mode 1, text length 4, rows 4, cells 8.
    return qsizetype(xlsrecords::kMaxTextBytes) + 32;
}

qsizetype XlsRecordDecoder::decode(const char* data, qsizetype size, QString& error)
{
    const char* at = data;
    const char* const end = data + size;
    while (at != end) {
        // With 20 bytes holding a row record (1 + 4) and a number record (1 + 2 + 8 + 2), two
        // steps succeed, the third needs more, and 18 is returned; the caller keeps the last 2
        // bytes.
        const Step step = decodeOne(at, end, error);
        if (step == Step::Failed)
            return -1;
        if (step == Step::NeedMore)
            break;
    }
    return at - data;
}

bool XlsRecordDecoder::countOneMore(QString& error)
{
    // With a cap of 3 the fourth cell fails. The flag lets the caller tell a sheet that is too
    // large from a damaged stream.
    if (++m_cells > m_maxCells) {
        m_overCellCap = true;
        error = QStringLiteral("too many cells");
        return false;
    }
    return true;
}

// Call it once per cell and only when the whole record is there: a record parsed again after
// NeedMore would otherwise be counted twice and find its formula mark gone.
bool XlsRecordDecoder::countCell(std::uint16_t column, XlsCellPlace& place, QString& error)
{
    // A row is set only after the sheet info came, so this check also refuses a cell sent before
    // the info.
    if (m_row < 0 || column >= xlsrecords::kMaxColumns) {
        error = Malformed();
        return false;
    }
    if (!countOneMore(error))
        return false;
    place.row = m_row;
    place.column = column;
    place.formula = std::exchange(m_nextIsFormula, false);
    return true;
}

XlsRecordDecoder::Step XlsRecordDecoder::decodeOne(const char*& at, const char* end, QString& error)
{
    // After the end or failure record the rest of the buffer is swallowed, so decode reports it as
    // taken and the caller's buffer cannot fill up with it.
    if (m_ended) {
        at = end;
        return Step::Decoded;
    }
    // Parsing moves this copy; at follows only when the record is whole, which is what makes
    // NeedMore repeatable.
    const char* p = at;
    unsigned char tag = 0;
    // The result needs no check: decode calls this only while at least one byte is left.
    Take(p, end, tag);
    const auto malformed = [&error] {
        error = Malformed();
        return Step::Failed;
    };
    // What a text that could not be taken whole ends the step with.
    const auto textMissing = [&malformed](Got got) { return got == Got::TooLong ? malformed() : Step::NeedMore; };
    const char* text = nullptr;
    std::uint32_t textSize = 0;
    std::uint16_t column = 0;
    // A cell of a column and a text: Decoded once both arrived and the cell was counted.
    const auto takeTextCell = [&](XlsCellPlace& place, QString& value) {
        if (!Take(p, end, column))
            return Step::NeedMore;
        if (const Got got = TakeText(p, end, text, textSize); got != Got::Whole)
            return textMissing(got);
        if (!countCell(column, place, error))
            return Step::Failed;
        // fromUtf8 makes a copy, so the value outlives the buffer it was read from.
        value = QString::fromUtf8(text, qsizetype(textSize));
        return Step::Decoded;
    };
    switch (tag) {
    case xlsrecords::kInfo: {
        unsigned char date1904 = 0;
        std::uint32_t rows = 0;
        std::uint64_t cells = 0;
        if (!Take(p, end, date1904))
            return Step::NeedMore;
        const Got name = TakeText(p, end, text, textSize);
        if (name == Got::TooLong)
            return malformed();
        if (name == Got::Partial || !Take(p, end, rows) || !Take(p, end, cells))
            return Step::NeedMore;
        if (m_hadInfo || date1904 > 1)
            return malformed();
        m_hadInfo = true;
        at = p;
        // The announced counts are cut to the row limit and the cell cap, so a sink that sizes its
        // storage by them cannot be made to reserve more than that.
        return m_sink.sheetInfo(QString::fromUtf8(text, qsizetype(textSize)), date1904 != 0,
                                qsizetype(qMin<std::uint32_t>(rows, xlsrecords::kMaxRows)),
                                qsizetype(qMin<std::uint64_t>(cells, std::uint64_t(m_maxCells))), error)
                   ? Step::Decoded
                   : Step::Failed;
    }
    case xlsrecords::kRow: {
        std::uint32_t row = 0;
        if (!Take(p, end, row))
            return Step::NeedMore;
        // A formula mark must be followed by its cell, so a new row between the two is refused.
        // Rows are checked for range only, not for ascending order.
        if (!m_hadInfo || row >= xlsrecords::kMaxRows || m_nextIsFormula)
            return malformed();
        m_row = int(row);
        at = p;
        return Step::Decoded;
    }
    case xlsrecords::kFormat: {
        std::uint16_t id = 0;
        if (!Take(p, end, id))
            return Step::NeedMore;
        if (const Got got = TakeText(p, end, text, textSize); got != Got::Whole)
            return textMissing(got);
        // A row already begun means cells may have been sent, too late for a format. Every format
        // record counts towards the limit, one that repeats an id included.
        if (!m_hadInfo || m_row >= 0 || ++m_formats > qsizetype(xlsrecords::kMaxFormats))
            return malformed();
        at = p;
        return m_sink.numberFormat(id, QString::fromUtf8(text, qsizetype(textSize)), error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kFormula:
        if (m_row < 0 || m_nextIsFormula)
            return malformed();
        // The record is its tag alone; countCell hands the mark to the next cell and clears it.
        m_nextIsFormula = true;
        at = p;
        return Step::Decoded;
    case xlsrecords::kNumber: {
        double value = 0;
        std::uint16_t formatId = 0;
        if (!Take(p, end, column) || !Take(p, end, value) || !Take(p, end, formatId))
            return Step::NeedMore;
        XlsCellPlace place;
        if (!countCell(column, place, error))
            return Step::Failed;
        at = p;
        return m_sink.number(place, value, formatId, error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kBoolean:
    case xlsrecords::kError: {
        std::uint8_t value = 0;
        if (!Take(p, end, column) || !Take(p, end, value))
            return Step::NeedMore;
        if (tag == xlsrecords::kBoolean && value > 1)
            return malformed();
        XlsCellPlace place;
        if (!countCell(column, place, error))
            return Step::Failed;
        at = p;
        const bool taken = tag == xlsrecords::kBoolean ? m_sink.boolean(place, value != 0, error) : m_sink.errorValue(place, value, error);
        return taken ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kUncomputed: {
        if (!Take(p, end, column))
            return Step::NeedMore;
        XlsCellPlace place;
        if (!countCell(column, place, error))
            return Step::Failed;
        at = p;
        return m_sink.uncomputed(place, QString(), error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kWrittenFormula: {
        XlsCellPlace place;
        QString written;
        if (const Step step = takeTextCell(place, written); step != Step::Decoded)
            return step;
        // Can be checked only after takeTextCell, since countCell is what moves the mark into
        // place. A formula's text without a mark before it is malformed.
        if (!place.formula)
            return malformed();
        at = p;
        return m_sink.uncomputed(place, std::move(written), error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kErrorFormula: {
        std::uint8_t code = 0;
        if (!Take(p, end, column) || !Take(p, end, code))
            return Step::NeedMore;
        if (const Got got = TakeText(p, end, text, textSize); got != Got::Whole)
            return textMissing(got);
        XlsCellPlace place;
        if (!countCell(column, place, error))
            return Step::Failed;
        if (!place.formula)
            return malformed();
        at = p;
        return m_sink.errorFormula(place, code, QString::fromUtf8(text, qsizetype(textSize)), error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kMerge: {
        std::uint32_t firstRow = 0;
        std::uint32_t lastRow = 0;
        std::uint16_t firstColumn = 0;
        std::uint16_t lastColumn = 0;
        if (!Take(p, end, firstRow) || !Take(p, end, lastRow) || !Take(p, end, firstColumn) || !Take(p, end, lastColumn))
            return Step::NeedMore;
        // No current row is needed, as the area carries its own. First equal to last passes, so a
        // single-cell area is accepted.
        if (!m_hadInfo || m_nextIsFormula || firstRow > lastRow || lastRow >= xlsrecords::kMaxRows || firstColumn > lastColumn
            || lastColumn >= xlsrecords::kMaxColumns)
            return malformed();
        if (!countOneMore(error))
            return Step::Failed;
        at = p;
        return m_sink.merge(int(firstRow), firstColumn, int(lastRow), lastColumn, error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kText:
    case xlsrecords::kSharedText: {
        XlsCellPlace place;
        QString value;
        if (const Step step = takeTextCell(place, value); step != Step::Decoded)
            return step;
        at = p;
        if (tag == xlsrecords::kText)
            return m_sink.text(place, std::move(value), error) ? Step::Decoded : Step::Failed;
        // Counted before the sink is called; the first shared text has index 0 and leaves the
        // count at 1.
        ++m_sharedTexts;
        return m_sink.sharedText(place, std::move(value), error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kShared: {
        std::uint32_t index = 0;
        if (!Take(p, end, column) || !Take(p, end, index))
            return Step::NeedMore;
        // Only indexes already handed over pass: after two shared texts 0 and 1 are valid, 2 is
        // malformed. The sink can therefore look the index up in what it kept.
        if (index >= m_sharedTexts)
            return malformed();
        XlsCellPlace place;
        if (!countCell(column, place, error))
            return Step::Failed;
        at = p;
        return m_sink.sharedTextAgain(place, index, error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kFailure: {
        std::uint8_t kind = 0;
        if (!Take(p, end, kind))
            return Step::NeedMore;
        if (const Got got = TakeText(p, end, text, textSize); got != Got::Whole)
            return textMissing(got);
        m_childFailureKind = kind;
        m_childFailure = QString::fromUtf8(text, qsizetype(textSize));
        m_failedInChild = true;
        // Accepted at any point, even before the sheet info. Decoding itself succeeded, so this is
        // no Failed step; the caller asks failedInChild() once the stream is over.
        m_ended = true;
        at = p;
        return Step::Decoded;
    }
    case xlsrecords::kEnd:
        // A sheet without rows may end right after its info, but a formula mark still waiting for
        // its cell may not.
        if (!m_hadInfo || m_nextIsFormula)
            return malformed();
        m_ended = true;
        at = p;
        return Step::Decoded;
    default:
        // Records carry no overall length, so an unknown one cannot be skipped to reach the next.
        error = QStringLiteral("the .xls reader sent an unknown record");
        return Step::Failed;
    }
}

}  // namespace platform
