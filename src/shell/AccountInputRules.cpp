#include "shell/AccountInputRules.h"

#include <QRegularExpression>

namespace AccountInputRules {

bool IsValidPassword(const QString& password)
{
    // Spelled out rather than \w, which would also admit non-ASCII letters.
    static const QRegularExpression rule(QStringLiteral("\\A[A-Za-z0-9_.!@#$&*-]{6,16}\\z"));
    return rule.match(password).hasMatch();
}

bool IsValidEmail(const QString& address)
{
    // The dot-atom form of an Internet address (local part and host name), which every mail
    // program accepts: upper-case domains, sub-domains and long endings included.
    static const QRegularExpression rule(QStringLiteral(
        "\\A[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z]{2,63}\\z"));
    return address.size() <= 254 && rule.match(address).hasMatch();
}

QString WithoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

}  // namespace AccountInputRules
