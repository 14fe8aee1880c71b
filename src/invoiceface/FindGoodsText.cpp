/*
 * Applies one of three lookup rules to the record's fields and returns the chosen field's text as
 * it stands; two of the rules first check that the invoice kind carries goods lines.
 */
#include "invoiceface/FindGoodsText.h"

#include "invoiceface/InvoiceFaceRenderer.h"

namespace {
// The correction screens' records always carry the goods lines in their 22nd field.
constexpr size_t kInputPageGoodsField = 21;

bool HasGoodsLines(int invoiceTypeCode)
{
    return invoicekind::IsVatForm(invoiceTypeCode) || invoiceTypeCode == invoicekind::kVatRoll;
}
}  // namespace

QString FindGoodsText(const InvoiceInfo& invoice, GoodsTextRule rule)
{
    const std::vector<InvFieldInfo>& fields = invoice.val;
    switch (rule) {
    case GoodsTextRule::FirstListField:
        for (const InvFieldInfo& field : fields)
            if (field.CloudName == QLatin1String("invoiceLists") || field.CloudName == QLatin1String("flights"))
                return field.strValue;
        return {};
    case GoodsTextRule::LastField:
        // An empty record must leave here, because back() needs an element.
        if (!HasGoodsLines(invoice.invoiceTypeCode) || fields.empty())
            return {};
        return fields.back().strValue;
    case GoodsTextRule::InputPageField:
        // Index 21 needs at least 22 fields.
        if (!HasGoodsLines(invoice.invoiceTypeCode) || fields.size() <= kInputPageGoodsField)
            return {};
        return fields[kInputPageGoodsField].strValue;
    }
    return {};
}
