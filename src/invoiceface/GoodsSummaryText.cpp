#include "invoiceface/GoodsSummaryText.h"

#include "invoiceface/GoodsRows.h"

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
    for (const InvTypeInfo& type : dictionary) {
        if (type.InvoiceTypeIndex != invoiceTypeCode) continue;
        for (const InvFieldInfo& field : type.vecField)
            for (const InvFieldDetail& detail : field.vecDetail)
                if (detail.CloudName == key) name = detail.FieldName;
    }
    return name;
}

QString GoodsSummaryText(const QString& goodsText, int invoiceTypeCode, const std::vector<InvTypeInfo>& dictionary)
{
    QStringList rows;
    for (const GoodsRow& row : ParseGoodsRows(goodsText, QStringLiteral(" "))) {
        QStringList cells;
        for (const InvFieldInfo& cell : row)
            cells << GoodsCellDisplayName(cell.FieldName, invoiceTypeCode, dictionary) + QLatin1Char(':') + cell.strValue;
        rows << cells.join(QLatin1Char(','));
    }
    QString summary = rows.join(QLatin1Char(';'));
    if (summary.size() > kLongestSummary) summary = summary.left(kCutSummary) + QStringLiteral("...");
    return summary;
}

std::optional<QString> InvoiceFieldCellText(const InvoiceInfo& invoice, const QString& key,
                                            const std::vector<InvTypeInfo>& dictionary)
{
    const auto field = std::find_if(invoice.val.begin(), invoice.val.end(),
                                    [&key](const InvFieldInfo& candidate) { return candidate.CloudName == key; });
    if (field == invoice.val.end())
        return std::nullopt;
    if (IsGoodsListKey(key))
        return GoodsSummaryText(field->strValue, invoice.invoiceTypeCode, dictionary);
    return field->strValue;
}
