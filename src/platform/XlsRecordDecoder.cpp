#include "platform/XlsRecordDecoder.h"

#include "platform/XlsRecordStream.h"

#include <freexl.h>

#include <cstring>

namespace platform {
namespace {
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

Got TakeText(const char*& at, const char* end, const char*& text, std::uint32_t& size)
{
    if (!Take(at, end, size))
        return Got::Partial;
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
    return qsizetype(xlsrecords::kMaxTextBytes) + 32;
}

qsizetype XlsRecordDecoder::decode(const char* data, qsizetype size, QString& error)
{
    const char* at = data;
    const char* const end = data + size;
    while (at != end) {
        const Step step = decodeOne(at, end, error);
        if (step == Step::Failed)
            return -1;
        if (step == Step::NeedMore)
            break;
    }
    return at - data;
}

bool XlsRecordDecoder::countCell(std::uint16_t column, QString& error)
{
    if (m_row < 0 || column >= xlsrecords::kMaxColumns) {
        error = Malformed();
        return false;
    }
    if (++m_cells > m_maxCells) {
        m_overCellCap = true;
        error = QStringLiteral("too many cells");
        return false;
    }
    return true;
}

XlsRecordDecoder::Step XlsRecordDecoder::decodeOne(const char*& at, const char* end, QString& error)
{
    if (m_ended) {
        at = end;
        return Step::Decoded;
    }
    const char* p = at;
    unsigned char tag = 0;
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
        if (!m_hadInfo || row >= xlsrecords::kMaxRows)
            return malformed();
        m_row = int(row);
        at = p;
        return Step::Decoded;
    }
    case xlsrecords::kNumber: {
        double value = 0;
        if (!Take(p, end, column) || !Take(p, end, value))
            return Step::NeedMore;
        if (!countCell(column, error))
            return Step::Failed;
        at = p;
        return m_sink.number(m_row, column, value, error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kText:
    case xlsrecords::kSharedText: {
        if (!Take(p, end, column))
            return Step::NeedMore;
        if (const Got got = TakeText(p, end, text, textSize); got != Got::Whole)
            return textMissing(got);
        if (!countCell(column, error))
            return Step::Failed;
        at = p;
        QString value = QString::fromUtf8(text, qsizetype(textSize));
        if (tag == xlsrecords::kSharedText)
            m_shared.push_back(value);
        return m_sink.text(m_row, column, std::move(value), error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kShared: {
        std::uint32_t index = 0;
        if (!Take(p, end, column) || !Take(p, end, index))
            return Step::NeedMore;
        if (index >= m_shared.size())
            return malformed();
        if (!countCell(column, error))
            return Step::Failed;
        at = p;
        return m_sink.text(m_row, column, m_shared[index], error) ? Step::Decoded : Step::Failed;
    }
    case xlsrecords::kDate: {
        unsigned char type = 0;
        if (!Take(p, end, column) || !Take(p, end, type))
            return Step::NeedMore;
        if (const Got got = TakeText(p, end, text, textSize); got != Got::Whole)
            return textMissing(got);
        if (type != FREEXL_CELL_DATE && type != FREEXL_CELL_DATETIME && type != FREEXL_CELL_TIME)
            return malformed();
        if (!countCell(column, error))
            return Step::Failed;
        at = p;
        return m_sink.date(m_row, column, type, text, qsizetype(textSize), error) ? Step::Decoded : Step::Failed;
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
        m_ended = true;
        at = p;
        return Step::Decoded;
    }
    case xlsrecords::kEnd:
        if (!m_hadInfo)
            return malformed();
        m_ended = true;
        at = p;
        return Step::Decoded;
    default:
        error = QStringLiteral("the .xls reader sent an unknown record");
        return Step::Failed;
    }
}

}  // namespace platform
