// The list cells built from outside text: the goods summary of an invoice list cell and the
// period read from a time-tree node. Neither may grow past its limits or lose its shape.
#include "invoiceface/GoodsSummaryText.h"
#include "invoicemanage/TimeNodePeriod.h"

#include <cstdint>
#include <cstdlib>

namespace {

std::vector<InvTypeInfo> Dictionary()
{
    InvTypeInfo type;
    type.InvoiceTypeIndex = 10;
    InvFieldInfo goods;
    InvFieldDetail name;
    name.CloudName = QStringLiteral("commodityName");
    name.FieldName = QStringLiteral("货物名称");
    goods.vecDetail.push_back(name);
    type.vecField.push_back(goods);
    return {type};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const std::vector<InvTypeInfo> dictionary = Dictionary();
    const QString summary = GoodsSummaryText(text, 10, dictionary);
    // At most 128 characters as built, or 126 and "..." when cut.
    if (summary.size() > 129 || (summary.size() == 129 && !summary.endsWith(QStringLiteral("...")))) std::abort();
    if (text.isEmpty() && !summary.isEmpty()) std::abort();

    const TimeNodePeriod period = PeriodOfTimeNode(text, false);
    if (period.year != text.left(4) || !period.day.isEmpty()) std::abort();
    if (period.year.size() + period.month.size() > text.size()) std::abort();
    if (!text.mid(5).startsWith(period.month)) std::abort();
    if (!(PeriodOfTimeNode(text, true) == TimeNodePeriod{})) std::abort();
    return 0;
}
