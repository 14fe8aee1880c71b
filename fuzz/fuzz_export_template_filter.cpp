// The export template's filter on arbitrary goods words, type lists and goods texts: whatever
// they hold, the passing invoices are some of those handed in, in their order, each of a type
// the list names; and a listed invoice whose goods text is one row naming a word passes.
#include "export/ExportTemplateFilter.h"
#include "foundation/ProfileIni.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

// The input split at NUL bytes: goods words, type list, then one goods text per invoice.
std::vector<QString> Pieces(const uint8_t* data, size_t size)
{
    std::vector<QString> pieces(1);
    QByteArray current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            pieces.back() = QString::fromUtf8(current);
            pieces.emplace_back();
            current.clear();
        } else {
            current.append(char(data[i]));
        }
    }
    pieces.back() = QString::fromUtf8(current);
    while (pieces.size() < 2)
        pieces.emplace_back();
    return pieces;
}

InvoiceInfo Invoice(int id, int type, const QString& goods)
{
    InvoiceInfo invoice;
    invoice.invId = id;
    invoice.invoiceTypeCode = type;
    InvFieldInfo field;
    field.CloudName = QStringLiteral("invoiceLists");
    field.strValue = goods;
    invoice.val.push_back(field);
    return invoice;
}

bool Listed(const QString& types, int type)
{
    for (const QString& code : types.split(QLatin1Char(',')))
        if (!code.isEmpty() && ProfileIni::LeadingInt(code) == type)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<QString> pieces = Pieces(data, size);
    const QString& rules = pieces[0];
    const QString& types = pieces[1];
    static const int kTypes[] = {1, 2, 3, 4, 10, 11, 14, 20};
    std::vector<InvoiceInfo> invoices;
    for (size_t i = 2; i < pieces.size() && i < 64; ++i)
        invoices.push_back(Invoice(int(i), kTypes[i % std::size(kTypes)], pieces[i]));
    const std::vector<InvoiceInfo> passing = InvoicesPassingTemplate(invoices, rules, types);
    int previous = 0;
    for (const InvoiceInfo& invoice : passing) {
        if (invoice.invId <= previous || !Listed(types, invoice.invoiceTypeCode))
            std::abort();
        previous = invoice.invId;
    }
    // A single row naming the first word (or any good without words) lets a listed invoice pass.
    const QString word = rules.section(QLatin1Char('#'), 0, 0);
    if (!word.contains(QLatin1String("&&")) && !word.contains(QLatin1String("&0_0&"))) {
        const InvoiceInfo named = Invoice(1, 10, QStringLiteral("commodityName:x") + word + QStringLiteral("y"));
        if (Listed(types, 10) && InvoicesPassingTemplate({named}, rules, types).size() != 1)
            std::abort();
    }
    return 0;
}
