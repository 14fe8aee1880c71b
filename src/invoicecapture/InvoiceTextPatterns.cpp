#include "invoicecapture/InvoiceTextPatterns.h"

#include <QRegularExpression>

namespace invoicetext {

bool MatchesWhole(const QString& text, const char* pattern)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
    return expression.match(text).hasMatch();
}

}  // namespace invoicetext
