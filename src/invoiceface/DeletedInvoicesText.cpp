#include "invoiceface/DeletedInvoicesText.h"

#include "foundation/CCommonTool.h"

#include <QStringList>

#include <algorithm>

#include <utility>

QString DeletedInvoicesText(const std::vector<InvoiceInfo>& invoices)
{
    std::vector<std::pair<QString, int>> kinds;
    for (const InvoiceInfo& invoice : invoices) {
        QString kind = theCommonTool.GetInvoiceTypeName(invoice.invoiceTypeCode);
        if (kind.isEmpty())
            kind = invoice.invoiceTypeText.isEmpty() ? QStringLiteral("其他票据") : invoice.invoiceTypeText;
        auto found = std::find_if(kinds.begin(), kinds.end(), [&](const auto& entry) { return entry.first == kind; });
        if (found == kinds.end())
            kinds.emplace_back(kind, 1);
        else
            ++found->second;
    }
    QStringList parts;
    for (const auto& [kind, count] : kinds)
        parts << QStringLiteral("%1 %2 张").arg(kind).arg(count);
    return QStringLiteral("将删除 %1 张：%2。").arg(invoices.size()).arg(parts.join(QStringLiteral("、")));
}
