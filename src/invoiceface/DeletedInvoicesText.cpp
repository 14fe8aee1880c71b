/*
 * Words the question asked before a deletion: DeletedInvoicesText counts the invoices by kind,
 * then adds the names that DeletedInvoiceNames builds.
 */
#include "invoiceface/DeletedInvoicesText.h"

#include "foundation/CCommonTool.h"
#include "invoiceface/InvoiceListedText.h"

#include <QStringList>

#include <algorithm>

#include <utility>

QString DeletedInvoiceNames(const std::vector<ChosenInvoice>& invoices)
{
    QStringList names;
    // Twelve invoices give ten names and the closing 等; exactly ten give no 等.
    const size_t named = std::min(invoices.size(), static_cast<size_t>(kNamedDeleted));
    for (size_t i = 0; i < named; ++i)
        names << ExportItemName(invoices[i].invoice, invoices[i].place);
    const QString more = invoices.size() > named ? QStringLiteral(" 等") : QString();
    return names.join(QStringLiteral("、")) + more;
}

QString DeletedInvoicesText(const std::vector<ChosenInvoice>& invoices)
{
    // A vector searched in order, since a sorted map would lose the order in which kinds first
    // appear.
    std::vector<std::pair<QString, int>> kinds;
    for (const ChosenInvoice& chosen : invoices) {
        const InvoiceInfo& invoice = chosen.invoice;
        QString kind = theCommonTool.GetInvoiceTypeName(invoice.invoiceTypeCode);
        // A type code without a name falls back to the invoice's own type text, then to 其他票据, so
        // those without either are counted together.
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
    const QString counts = QStringLiteral("将删除 %1 张：%2。").arg(invoices.size()).arg(parts.join(QStringLiteral("、")));
    // With nothing chosen there is no name to put on a second line.
    if (invoices.empty())
        return counts;
    return counts + QStringLiteral("\n%1。").arg(DeletedInvoiceNames(invoices));
}
