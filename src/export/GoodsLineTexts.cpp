/*
 * Splits a goods-line text once into cells tagged with their field key, answers field lookups from
 * them, and turns invoice fields into export text. Parse fills two flat arrays, the cells of all
 * rows in sequence and the end index of each row; Row cuts a span from them, GoodsFieldView
 * searches that span, and SplitGoodsRows joins one field over the rows. The next Read or ReadRow
 * clears both arrays, so spans taken before it must no longer be used, while the values found
 * point into the caller's text and last as long as it does.
 */
#include "export/GoodsLineTexts.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/ProfileIni.h"
#include "invoiceface/LeadingNumber.h"


#include <array>
#include <charconv>
#include <climits>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// value × 100 as a whole percent, truncated toward zero once the product's floating-point
// noise is rounded away (0.29 × 100 is 28.999999999999996).
int WholePercent(double value)
{
    // Rounding at nine decimals of a percent lifts 12.9999999999 to 13 before the cut, while a
    // real fraction stays: 0.065 gives 6.5 and then 6.
    const double product = std::round(value * 100.0 * 1e9) / 1e9;
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(product))
        return 0;
    // Casting a double outside the int range is undefined, so such products, infinities included,
    // stop at the limits.
    if (product >= double(INT_MAX))
        return INT_MAX;
    if (product <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::trunc(product));
}

}  // namespace

void GoodsLineCells::Read(QStringView goodsText)
{
    Parse(goodsText, true);
}

void GoodsLineCells::ReadRow(QStringView row)
{
    Parse(row, false);
}

GoodsKey GoodsKeyOf(QStringView text)
{
    // The keys differ in length, so the length alone picks the one to compare; the comparison
    // is written out, as every cell of every goods text comes here.
    const auto is = [text](GoodsKey key, const char* name) {
        const char16_t* c = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            if (c[i] != char16_t(name[i]))
                return GoodsKey::Other;
        return key;
    };
    // Each case label is the length of its literal, which keeps name[i] inside it. A further key
    // of a length already listed needs a second comparison in that case.
    switch (text.size()) {
    case 13: return is(GoodsKey::CommodityName, "commodityName");
    case 18: return is(GoodsKey::SpecificationModel, "specificationModel");
    case 4: return is(GoodsKey::Unit, "unit");
    case 8: return is(GoodsKey::Quantity, "quantity");
    case 9: return is(GoodsKey::UnitPrice, "unitPrice");
    case 6: return is(GoodsKey::Amount, "amount");
    case 7: return is(GoodsKey::TaxRate, "taxRate");
    case 3: return is(GoodsKey::Tax, "tax");
    default: return GoodsKey::Other;
    }
}

namespace {

// Where the next "&" is at or after from, or the next ":" too when colons is set; size when
// there is none. Eight characters a step: most of a goods text is neither.
qsizetype NextGoodsMark(const char16_t* c, qsizetype from, qsizetype size, bool colons)
{
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i ampersand = _mm_set1_epi16(short(u'&'));
    const __m128i colon = _mm_set1_epi16(short(u':'));
    // Loads only whole groups of eight, so nothing past size is read; the plain loop below takes
    // the rest, or everything without SSE2.
    for (; i + 8 <= size; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        __m128i marks = _mm_cmpeq_epi16(chars, ampersand);
        if (colons)
            marks = _mm_or_si128(marks, _mm_cmpeq_epi16(chars, colon));
        const int found = _mm_movemask_epi8(marks);
        // The mask has two bits per character, hence the halving: a mark at character 3 sets bits
        // 6 and 7, and 6 / 2 is 3.
        if (found != 0)
            return i + __builtin_ctz(unsigned(found)) / 2;
    }
#endif
    for (; i < size; ++i)
        if (c[i] == u'&' || (colons && c[i] == u':'))
            return i;
    return size;
}

}  // namespace

// One pass over the text that splits it as the row search and then the cell search would: a
// row ends at each "&&" (searching on after it), a cell at each "&0_0&" that ends before the
// row does, so not at one whose last "&" starts a "&&".
void GoodsLineCells::Parse(QStringView text, bool splitRows)
{
    m_cells.clear();
    m_rowEnds.clear();
    const char16_t* c = text.utf16();
    const qsizetype size = text.size();
    qsizetype cellStart = 0;
    // Position of the current cell's first ":" in the whole text, -1 until one is met; endCell
    // makes it relative to the cell.
    qsizetype colon = -1;
    const auto endCell = [&](qsizetype end, qsizetype next) {
        const QStringView cell = text.mid(cellStart, end - cellStart);
        const qsizetype cellColon = colon < 0 ? -1 : colon - cellStart;
        m_cells.push_back({cell, cellColon, GoodsKeyOf(cellColon < 0 ? cell : cell.left(cellColon))});
        cellStart = next;
        colon = -1;
    };
    qsizetype i = 0;
    while (true) {
        // Once the cell has its colon, only "&" is looked for, so "unit:a:b" keeps the key "unit"
        // and the value "a:b".
        i = NextGoodsMark(c, i, size, colon < 0);
        if (i == size)
            break;
        if (c[i] == u':') {
            colon = i++;
            continue;
        }
        // The row separator is tested first. In "x&0_0&&y" the cell test below refuses the first
        // "&", the scan goes on to "&&", and the first row is the single cell "x&0_0".
        if (splitRows && i + 1 < size && c[i + 1] == u'&') {
            endCell(i, i + 2);
            m_rowEnds.push_back(m_cells.size());
            i += 2;
        } else if (i + 4 < size && c[i + 1] == u'0' && c[i + 2] == u'_' && c[i + 3] == u'0' && c[i + 4] == u'&'
                   && !(splitRows && i + 5 < size && c[i + 5] == u'&')) {
            endCell(i, i + 5);
            i += 5;
        } else {
            // A lone "&" is ordinary text. Stepping by one lets the very next "&" still start a
            // separator.
            ++i;
        }
    }
    // What follows the last separator is a cell even when empty, so an empty text gives one row
    // with one empty cell.
    endCell(size, size);
    m_rowEnds.push_back(m_cells.size());
}

std::span<const GoodsLineCells::Cell> GoodsLineCells::Row(qsizetype row) const
{
    // Row ends count from the start of m_cells, so a row begins where the one before ended. The
    // index is not checked: it must be below RowCount().
    const std::size_t begin = row == 0 ? 0 : m_rowEnds[std::size_t(row - 1)];
    return std::span(m_cells).subspan(begin, m_rowEnds[std::size_t(row)] - begin);
}

QStringView GoodsFieldView(std::span<const GoodsLineCells::Cell> row, GoodsKey fieldKey)
{
    // The colon test matters because a bare "unit" is tagged Unit by its whole text yet carries no
    // value.
    for (const GoodsLineCells::Cell& cell : row)
        if (cell.key == fieldKey && cell.colon >= 0)
            return cell.text.mid(cell.colon + 1);
    return {};
}

QStringView GoodsFieldView(std::span<const GoodsLineCells::Cell> row, QStringView fieldName)
{
    // Known names go by the tag set in Parse; only other names need the text comparison below.
    if (const GoodsKey key = GoodsKeyOf(fieldName); key != GoodsKey::Other)
        return GoodsFieldView(row, key);
    for (const GoodsLineCells::Cell& cell : row) {
        // A cell without a colon counts as having an empty key, so only an empty fieldName finds
        // it.
        const QStringView key = cell.colon < 0 ? QStringView() : cell.text.left(cell.colon);
        if (key.size() == fieldName.size() && key == fieldName)
            return cell.colon < 0 ? cell.text : cell.text.mid(cell.colon + 1);
    }
    return {};
}

int IsInvoiceFieldKey(const QString& strKey)
{
    static const std::array<QLatin1String, 8> kGoodsKeys{
        QLatin1String("commodityName"), QLatin1String("specificationModel"), QLatin1String("unit"),
        QLatin1String("quantity"),      QLatin1String("unitPrice"),          QLatin1String("amount"),
        QLatin1String("taxRate"),       QLatin1String("tax")};
    for (const QLatin1String& key : kGoodsKeys)
        if (strKey == key)
            return 0;
    return 1;
}

void PercentToDecimal(QString& strText)
{
    strText.chop(1);
    const double fraction = LeadingNumber(strText) / 100.0;
    // to_chars would write an infinity or NaN as letters, which is no rate.
    if (!std::isfinite(fraction)) {
        strText = QStringLiteral("0");
        return;
    }
    // Shortest fixed notation that reads back as the same number; a double has at most 309
    // digits before its point and 1074 after it.
    std::array<char, 1500> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), fraction, std::chars_format::fixed);
    // to_chars adds no terminating zero, so the length comes from its end pointer.
    strText = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

void FormatExportValue(const std::vector<InvFieldInfo>& vecFields, const QString& strFieldNameEn, QString* pResult)
{
    FormatExportValue(theConfig.m_vecInvType, vecFields, strFieldNameEn, pResult);
}

const InvFieldInfo* FirstField(const std::vector<InvFieldInfo>& vecFields, const QString& strFieldNameEn)
{
    for (const InvFieldInfo& field : vecFields)
        if (field.CloudName == strFieldNameEn)
            return &field;
    return nullptr;
}

void FormatExportValue(const std::vector<InvTypeInfo>& invTypes, const std::vector<InvFieldInfo>& vecFields,
                       const QString& strFieldNameEn, QString* pResult)
{
    if (const InvFieldInfo* field = FirstField(vecFields, strFieldNameEn)) {
        if (strFieldNameEn == QLatin1String("invoiceType")) {
            const int code = ProfileIni::LeadingInt(field->strValue);
            for (const InvTypeInfo& type : invTypes) {
                if (type.InvoiceTypeIndex == code) {
                    *pResult = type.InvoiceTypeName;
                    break;
                }
            }
        } else if (strFieldNameEn == QLatin1String("state")) {
            if (field->strValue == QLatin1String("1"))
                *pResult = QStringLiteral("未作废");
            else if (field->strValue == QLatin1String("2"))
                *pResult = QStringLiteral("作废");
        } else {
            *pResult = field->strValue;
        }
        // A field that is present never gets the defaults below: an "isCheck" with an empty value
        // gives an empty text, not "是".
        return;
    }
    if (strFieldNameEn == QLatin1String("isCheck"))
        *pResult = QStringLiteral("是");
    else if (strFieldNameEn == QLatin1String("uses"))
        *pResult = QStringLiteral("抵扣");
}

void SplitGoodsRows(const GoodsLineCells& goods, QStringView strFieldName, QString* pResult)
{
    const GoodsKey key = GoodsKeyOf(strFieldName);
    const bool isTaxRate = key == GoodsKey::TaxRate;
    for (qsizetype row = 0; row < goods.RowCount(); ++row) {
        const std::span<const GoodsLineCells::Cell> cells = goods.Row(row);
        const QStringView value = key != GoodsKey::Other ? GoodsFieldView(cells, key) : GoodsFieldView(cells, strFieldName);
        if (isTaxRate) {
            if (!value.isEmpty()) {
                double rate = 0;
                // "13%" becomes "0.13" first, so both branches hand WholePercent a fraction.
                if (value.contains(QLatin1Char('%'))) {
                    QString decimal = value.toString();
                    PercentToDecimal(decimal);
                    rate = LeadingNumber(decimal);
                } else {
                    rate = LeadingNumber(value);
                }
                // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of
                // room.
                char digits[16];
                const auto written = std::to_chars(digits, digits + sizeof digits, WholePercent(rate));
                pResult->append(QLatin1String(digits, written.ptr - digits));
                pResult->append(QLatin1Char('%'));
            }
        } else {
            pResult->append(value);
        }
        // The comma depends on this row's value and position, not on later values: "a", "", "b"
        // give "a,b", and "a", "" give "a,".
        if (row + 1 < goods.RowCount() && !value.isEmpty())
            *pResult += QLatin1Char(',');
    }
}
