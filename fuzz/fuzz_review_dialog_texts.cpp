// The texts of the invoice review dialog made from the service's words: a check message reshaped
// into three lines, and the detail text of an invoice whose field values (goods and flight lists
// among them) come from the service.
#include "review/ReviewDialogTexts.h"

#include <cstdint>
#include <cstdlib>

namespace {

const char* const kKeys[] = {"invoiceLists", "flights", "invoiceType", "companySeal", "state", "sellerName"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    // Three lines come only from a message with its "，" and two "元"; the text never grows by more
    // than the two line breaks.
    const QString warning = ThreeLineWarning(text);
    if (warning != text && (!text.contains(QStringLiteral("，")) || text.count(QStringLiteral("元")) < 2)) std::abort();
    if (warning.size() > text.size() + 4) std::abort();

    InvoiceInfo invoice;
    invoice.cause = text;
    InvFieldInfo field;
    field.CloudName = QString::fromLatin1(kKeys[data[0] % std::size(kKeys)]);
    field.FieldName = QStringLiteral("字段");
    field.strValue = text;
    invoice.val = {field, field};
    InvTypeInfo type;
    type.InvoiceTypeName = QStringLiteral("专票");
    type.InvoiceTypeIndex = 4;
    const std::vector<InvTypeInfo> dictionary = {type};

    if (!ReviewDetailText(invoice, false, dictionary).endsWith(QStringLiteral("事由: ") + text)) std::abort();
    if (!ReviewDetailText(invoice, true, dictionary).startsWith(QStringLiteral("发票类型: "))) std::abort();
    if (!ReviewListRowsText(text, data[0] & 1).endsWith(QStringLiteral("\r\n===============\r\n"))) std::abort();
    return 0;
}
