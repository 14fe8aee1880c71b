#include "admin/CompanyInputRules.h"

#include <QRegularExpression>

namespace CompanyInputRules {

namespace {

// Anchored at both ends (a "$" would also let a closing line feed through); ASCII digits only,
// as \d would also take the digits of other scripts.
QRegularExpression Whole(const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

}  // namespace

bool IsValidTaxpayerNumber(const QString& number)
{
    static const QRegularExpression pattern =
        Whole(QStringLiteral("[A-Za-z0-9]{15}|[A-Za-z0-9]{17}|[A-Za-z0-9]{18}|[A-Za-z0-9]{20}"));
    return pattern.match(number).hasMatch();
}

bool IsValidTelephone(const QString& number)
{
    static const QRegularExpression pattern = Whole(QStringLiteral("(?:[0-9]{3,4}-)?[0-9]{7,8}"));
    return pattern.match(number).hasMatch();
}

bool IsValidAccountNumber(const QString& number)
{
    static const QRegularExpression pattern = Whole(QStringLiteral("[0-9]*"));
    return pattern.match(number).hasMatch();
}

}  // namespace CompanyInputRules
