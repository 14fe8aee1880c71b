#pragma once
// Texts the exports read from invoices: the rows and cells of the goods-line text (rows joined
// by "&&", cells by "&0_0&", a cell's key before its first ":" and its value after it) and the
// export text of one invoice field. Plain functions of their arguments and of the invoice field
// dictionary in theConfig; any thread may call them while that dictionary does not change.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <span>
#include <vector>

// Where separator, which starts with "&" ("&&", "&0_0&"), first occurs in text at or after from;
// -1 when it does not. The same as QStringView::indexOf, without its general search: a goods
// text is read several times per invoice in an export.
inline qsizetype FindGoodsSeparator(QStringView text, QLatin1String separator, qsizetype from)
{
    const char16_t* chars = text.utf16();
    const char* wanted = separator.data();
    const qsizetype length = separator.size();
    const qsizetype last = text.size() - length;
    for (qsizetype at = from < 0 ? 0 : from; at <= last; ++at) {
        if (chars[at] != u'&')
            continue;
        qsizetype matched = 1;
        while (matched < length && chars[at + matched] == char16_t(uchar(wanted[matched])))
            ++matched;
        if (matched == length)
            return at;
    }
    return -1;
}

// Calls fn(row) for each row of a goods-line text: a row ends at each "&&", searching on after
// it, so "A&&&B" has the two rows "A" and "&B"; a text without "&&" is one row.
template <class Fn>
void ForEachGoodsLine(QStringView strMingXi, Fn&& fn)
{
    const QLatin1String separator("&&");
    qsizetype start = 0;
    while (true) {
        const qsizetype end = FindGoodsSeparator(strMingXi, separator, start);
        fn(strMingXi.mid(start, end < 0 ? -1 : end - start));
        if (end < 0)
            return;
        start = end + separator.size();
    }
}

// The eight goods-field keys, and Other for any other text.
enum class GoodsKey : quint8 { Other, CommodityName, SpecificationModel, Unit, Quantity, UnitPrice, Amount, TaxRate, Tax };
// Which of them the text is (case counts).
GoodsKey GoodsKeyOf(QStringView text);

// A goods-line text split once into the rows ForEachGoodsLine gives and, in each row, its cells
// at every "&0_0&" (an empty last cell kept), for an export that reads several fields of each
// invoice. The cells are views into the text, which must outlive them; Read reuses the buffers,
// so one instance serves invoice after invoice.
class GoodsLineCells {
public:
    struct Cell {
        QStringView text;
        qsizetype colon = -1;  // where the first ":" is, -1 without one
        GoodsKey key = GoodsKey::Other;  // of the text before that ":", or of all of it without one
    };

    GoodsLineCells() = default;
    explicit GoodsLineCells(QStringView goodsText) { Read(goodsText); }
    void Read(QStringView goodsText);
    // One row as it stands, without looking for row separators.
    void ReadRow(QStringView row);

    qsizetype RowCount() const { return qsizetype(m_rowEnds.size()); }
    std::span<const Cell> Row(qsizetype row) const;

private:
    void Parse(QStringView text, bool splitRows);

    std::vector<Cell> m_cells;
    std::vector<std::size_t> m_rowEnds;  // one past each row's last cell in m_cells
};

// The value of the first cell of the row whose key equals fieldName (case counts), as a view into
// the row's text: all that follows the cell's first ":". A cell without ":" has an empty key and
// is all value. A null view when no cell has that key.
QStringView GoodsFieldView(std::span<const GoodsLineCells::Cell> row, QStringView fieldName);
// The same for one of the goods-field keys (not Other).
QStringView GoodsFieldView(std::span<const GoodsLineCells::Cell> row, GoodsKey fieldKey);

// 0 when the column key is one of the eight goods-field keys (commodityName,
// specificationModel, unit, quantity, unitPrice, amount, taxRate, tax; case counts),
// 1 when it names a field of the whole invoice.
int IsInvoiceFieldKey(const QString& strKey);

// Replaces a rate text ending in "%" by its decimal fraction in plain notation: "6.5%" becomes
// "0.065"; a text without a leading number becomes "0".
void PercentToDecimal(QString& strText);

// The first of the fields with the key; null when none has it.
const InvFieldInfo* FirstField(const std::vector<InvFieldInfo>& vecFields, const QString& strFieldNameEn);

// The export text of the invoice field keyed strFieldNameEn, into *pResult: the type name for
// "invoiceType", "未作废"/"作废" for "state" 1/2, the value for other keys; "是" for a missing
// "isCheck", "抵扣" for a missing "uses". *pResult stays as it was in every other case.
// The type names come from the given invoice field dictionary, or from theConfig's.
void FormatExportValue(const std::vector<InvTypeInfo>& invTypes, const std::vector<InvFieldInfo>& vecFields,
                       const QString& strFieldNameEn, QString* pResult);
void FormatExportValue(const std::vector<InvFieldInfo>& vecFields, const QString& strFieldNameEn, QString* pResult);

// Appends the values of one goods field over all rows of the split goods-line text to *pResult,
// each non-empty value followed by "," unless it is on the last row. Tax rates ("taxRate") are
// written as whole percents: "13%", "0.13" and "0.129999999999" give "13%".
void SplitGoodsRows(const GoodsLineCells& goods, QStringView strFieldName, QString* pResult);
