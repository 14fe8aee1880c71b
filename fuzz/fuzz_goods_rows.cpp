// The goods-line text on arbitrary input: ParseGoodsRows must account for the text, the export
// helpers must walk it row by row and agree with each other, and FindGoodsText must find it.
#include "export/GoodsLineTexts.h"
#include "invoiceface/FindGoodsText.h"
#include "invoiceface/GoodsRows.h"
#include "support/GoodsLineReference.h"

#include <cstdint>
#include <cstdlib>

using goodsreference::GetMingXiCount;
using goodsreference::GetMingXiRow;
using goodsreference::SplitGoodsFields;
using goodsreference::SplitGoodsRows;

namespace {

void CheckParsedRows(const QString& text)
{
    const GoodsRows rows = ParseGoodsRows(text, QStringLiteral(" "));
    qsizetype characters = 0;
    for (const GoodsRow& row : rows)
        for (const InvFieldInfo& cell : row) {
            if (cell.strValue.isEmpty() || cell.FieldName.contains(QLatin1Char(':')))
                std::abort();
            characters += cell.FieldName.size() + cell.strValue.size();
        }
    // A cell gives at most its text and one blank for a missing value.
    if (characters > text.size() * 2 + 1)
        std::abort();
    if (text.isEmpty() != rows.empty())
        std::abort();
}

void CheckExportHelpers(const QString& text)
{
    // The walk yields exactly the counted rows, none of them holding a row separator.
    const int count = GetMingXiCount(text);
    QString rest = text;
    qsizetype characters = 0;
    for (int i = 0; i < count; ++i) {
        QString next;
        const QString row = GetMingXiRow(rest, &next);
        if (row.contains(QStringLiteral("&&")))
            std::abort();
        characters += row.size();
        const QString value = SplitGoodsFields(row, QStringLiteral("unit"));
        if (value.size() > row.size())
            std::abort();
        rest = next;
    }
    if (characters > text.size())
        std::abort();

    InvoiceInfo invoice;
    invoice.invoiceTypeCode = 1;
    InvFieldInfo goods;
    goods.CloudName = QStringLiteral("invoiceLists");
    goods.strValue = text;
    invoice.val.push_back(goods);
    if (FindGoodsText(invoice, GoodsTextRule::FirstListField) != text || FindGoodsText(invoice, GoodsTextRule::LastField) != text)
        std::abort();
    for (const char* key : {"taxRate", "unit", ""}) {
        QString joined;
        SplitGoodsRows(invoice, QString::fromLatin1(key), &joined);
    }
    QString rate = text + QLatin1Char('%');
    PercentToDecimal(rate);
    for (QChar c : rate)
        if (!(c.isDigit() || c == u'.' || c == u'-'))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckParsedRows(text);
    CheckExportHelpers(text);
    return 0;
}
