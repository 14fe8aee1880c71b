// ParseGoodsRows on arbitrary goods-line text: rows and cells must account for the text.
#include "invoiceface/GoodsRows.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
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
    return 0;
}
