/*
 * Holds what the user typed for each invoice until a list shows that invoice with its check
 * finished, then words the differences. Remember adds an entry; TakeChanges matches entries to the
 * list, compares each box through ValueOf and SameValue, and removes each entry it matched, so a
 * difference is told once. Entries without a match wait for a later list.
 */
#include "invoicecapture/TypedInvoiceWatch.h"

#include "invoiceface/TypedAmount.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

// The check state of an invoice the service is still checking.
constexpr int kBeingChecked = 4;

// The value the listed invoice holds for a field key; its key fields first, then its face.
QString ValueOf(const InvoiceInfo& invoice, const QString& key)
{
    static const std::pair<const char*, InvoiceText::Slot> kKeyFields[] = {
        {"invoiceCode", InvoiceText::invoiceCode}, {"invoiceNumber", InvoiceText::invoiceNumber},
        {"billingDate", InvoiceText::billingDate}, {"totalAmount", InvoiceText::totalAmount},
        {"amountTax", InvoiceText::amountTax},     {"checkCode", InvoiceText::checkCode}};
    // A key found here is answered even when its text is empty; the face fields are not searched
    // for it.
    for (const auto& [name, slot] : kKeyFields) {
        if (key == QLatin1String(name))
            return invoice.invoiceTexts[slot].trimmed();
    }
    for (const InvFieldInfo& field : invoice.val) {
        if (field.CloudName == key)
            return field.strValue.trimmed();
    }
    // An unknown key gives the same empty text as an empty field, which TakeChanges passes over.
    return QString();
}

// Expects trimmed texts. Equal texts pass at once, money keys are then settled by number alone,
// and other keys get one more chance as dates.
bool SameValue(const QString& key, const QString& typed, const QString& now)
{
    if (typed == now)
        return true;
    if (IsMoneyFieldKey(key)) {
        bool typedNumber = false, nowNumber = false;
        const double a = typed.toDouble(&typedNumber);
        const double b = now.toDouble(&nowNumber);
        // Typed digits are compared as written: 1.005 is not 1.00 nor 1.01.
        return typedNumber && nowNumber && std::abs(a - b) < 1e-9;
    }
    // The first ten characters drop a time of day, so 2024-03-05 equals 2024-03-05 00:00:00. The
    // validity test is needed because two unreadable texts both give a null date, and those
    // compare equal.
    const QDate typedDay = QDate::fromString(typed.left(10), QStringLiteral("yyyy-MM-dd"));
    return typedDay.isValid() && typedDay == QDate::fromString(now.left(10), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

void TypedInvoiceWatch::Remember(const QString& invoiceCode, const QString& invoiceNumber,
                                 std::vector<TypedField> fields)
{
    // Entries are not merged: an invoice remembered twice is compared twice and can give two
    // lines.
    m_watched.push_back({invoiceCode, invoiceNumber, std::move(fields)});
}

QStringList TypedInvoiceWatch::TakeChanges(const std::vector<InvoiceInfo>& listed)
{
    QStringList lines;
    // The iterator moves on only in the branch that keeps an entry; erase already returns the one
    // after the removed entry.
    for (auto watched = m_watched.begin(); watched != m_watched.end();) {
        const auto invoice = std::find_if(listed.begin(), listed.end(), [&](const InvoiceInfo& candidate) {
            return candidate.invoiceTexts[InvoiceText::invoiceCode] == watched->invoiceCode &&
                   candidate.invoiceTexts[InvoiceText::invoiceNumber] == watched->invoiceNumber &&
                   candidate.examineStateCode != kBeingChecked;
        });
        if (invoice == listed.end()) {
            ++watched;
            continue;
        }
        QStringList changes;
        for (const TypedField& field : watched->fields) {
            const QString typed = field.text.trimmed();
            const QString now = ValueOf(*invoice, field.key);
            // A field that is empty in the list is never told, even if the user typed something
            // there.
            if (now.isEmpty() || SameValue(field.key, typed, now))
                continue;
            // Of the boxes left empty the figures are told: the parties, goods and the like are
            // what the check is asked to fill in.
            if (typed.isEmpty() && !IsMoneyFieldKey(field.key))
                continue;
            changes << (typed.isEmpty() ? QStringLiteral("%1 由查验填入“%2”").arg(field.caption, now)
                                        : QStringLiteral("%1 由“%2”改为“%3”").arg(field.caption, typed, now));
        }
        if (!changes.isEmpty())
            lines << QStringLiteral("发票 %1 %2：%3")
                         .arg(watched->invoiceCode, watched->invoiceNumber, changes.join(QStringLiteral("；")));
        // Removed even when nothing differed, since the check has answered.
        watched = m_watched.erase(watched);
    }
    return lines;
}
