/*
 * Refuses a complete separator at once but lets a possible beginning of one stand while typing,
 * since "&" may be followed by harmless text.
 */
#include "invoicecapture/GoodsValueValidator.h"

#include "invoicecapture/DetailRowText.h"

QValidator::State GoodsValueValidator::validate(QString& input, int& /*pos*/) const
{
    if (input.contains(QStringLiteral("&&")) || input.contains(QStringLiteral("&0_0&")))
        return Invalid;
    return IsWholeGoodsValue(input) ? Acceptable : Intermediate;
}

void GoodsValueValidator::fixup(QString& input) const
{
    // "&0_0" goes as a whole; removing one character would leave "&0_", which already passes.
    while (!IsWholeGoodsValue(input) && !input.isEmpty())
        input.chop(input.endsWith(QStringLiteral("&0_0")) ? 4 : 1);
}
