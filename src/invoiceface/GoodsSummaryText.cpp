/*
 * Turns an invoice's stored fields into the text of single list cells. InvoiceFieldCellText looks
 * the field up and takes one of three ways: goods-line text goes through GoodsSummaryText, other
 * values are returned unchanged, and goods names without a field are gathered from the goods
 * lines. Summaries and gathered names both pass through CutSummary and so share one length limit;
 * plain values are not cut.
 */
#include "invoiceface/GoodsSummaryText.h"

#include "invoiceface/GoodsRows.h"

#include "foundation/ListedCodeField.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int kLongestSummary = 128;
constexpr int kCutSummary = 126;

}  // namespace

bool IsGoodsListKey(const QString& key)
{
    return key == QStringLiteral("invoiceLists") || key == QStringLiteral("flights") || key == QStringLiteral("items");
}

QString GoodsCellDisplayName(const QString& key, int invoiceTypeCode, const std::vector<InvTypeInfo>& dictionary)
{
    QString name = key;
    // None of the loops stops at a match, so a later detail replaces an earlier one: with two
    // details for one key the second caption wins.
    for (const InvTypeInfo& type : dictionary) {
        if (type.InvoiceTypeIndex != invoiceTypeCode) continue;
        for (const InvFieldInfo& field : type.vecField)
            for (const InvFieldDetail& detail : field.vecDetail)
                if (detail.CloudName == key) name = detail.FieldName;
    }
    return name;
}

namespace {

QString CutSummary(QString summary)
{
    // The limit and the cut differ: 128 characters stay whole, while 129 become 126 plus three
    // dots.
    if (summary.size() > kLongestSummary) summary = summary.left(kCutSummary) + QStringLiteral("...");
    return summary;
}

// The service keeps goods names only inside the goods lines; an invoice has no field of that key.
std::optional<QString> GoodsNamesOfLines(const InvoiceInfo& invoice)
{
    const auto lines = std::find_if(invoice.val.begin(), invoice.val.end(), [](const InvFieldInfo& field) {
        return field.CloudName == QLatin1String("invoiceLists");
    });
    // A missing goods-line field gives no value, whereas goods lines without a usable name give an
    // empty text, so callers can tell the two apart.
    if (lines == invoice.val.end())
        return std::nullopt;
    QStringList names;
    for (const GoodsRow& row : ParseGoodsRows(lines->strValue, QString()))
        for (const InvFieldInfo& cell : row)
            if (cell.FieldName == QLatin1String("commodityName") && !cell.strValue.trimmed().isEmpty())
                names << cell.strValue;
    return CutSummary(names.join(QLatin1Char(',')));
}

}  // namespace

QString GoodsSummaryText(const QString& goodsText, int invoiceTypeCode, const std::vector<InvTypeInfo>& dictionary)
{
    QStringList rows;
    for (const GoodsRow& row : ParseGoodsRows(goodsText, QStringLiteral(" "))) {
        QStringList cells;
        for (const InvFieldInfo& cell : row)
            cells << GoodsCellDisplayName(cell.FieldName, invoiceTypeCode, dictionary) + QLatin1Char(':') + cell.strValue;
        rows << cells.join(QLatin1Char(','));
    }
    return CutSummary(rows.join(QLatin1Char(';')));
}

std::optional<QString> InvoiceFieldCellText(const InvoiceInfo& invoice, const QString& key,
                                            const std::vector<InvTypeInfo>& dictionary)
{
    // The translated key serves only the lookup; the tests below use the caller's key.
    const QString fieldKey = invoicekind::ListedFieldKey(invoice.invoiceTypeCode, key);
    const auto field = std::find_if(invoice.val.begin(), invoice.val.end(),
                                    [&fieldKey](const InvFieldInfo& candidate) { return candidate.CloudName == fieldKey; });
    if (field == invoice.val.end())
        return key == QLatin1String("commodityName") ? GoodsNamesOfLines(invoice) : std::nullopt;
    if (IsGoodsListKey(key))
        return GoodsSummaryText(field->strValue, invoice.invoiceTypeCode, dictionary);
    return field->strValue;
}
