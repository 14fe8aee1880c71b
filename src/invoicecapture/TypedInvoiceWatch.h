#pragma once
// Invoices typed by hand that the service still has to check, with what the user typed in each
// box, so that once the check has answered the user learns which figures it changed and which it
// filled in: the list shows the check's answer, never the typed figures.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <QStringList>

#include <vector>

class TypedInvoiceWatch {
public:
    // One box of the manual entry: its caption, the service's key of its field and the text typed
    // (empty when the box was left empty).
    struct TypedField {
        QString caption;
        QString key;
        QString text;
    };

    // Watches the invoice of that code and number until its check has answered.
    void Remember(const QString& invoiceCode, const QString& invoiceNumber, std::vector<TypedField> fields);
    // For each watched invoice that the list holds and that is no longer being checked: one line
    // naming it and every typed box whose field the check changed ("由“a”改为“b”") and every
    // money box left empty that it filled in; the invoice is no longer watched. Amounts count
    // equal by value, dates by the day.
    QStringList TakeChanges(const std::vector<InvoiceInfo>& listed);
    bool IsEmpty() const { return m_watched.empty(); }

private:
    struct Watched {
        QString invoiceCode;
        QString invoiceNumber;
        std::vector<TypedField> fields;
    };
    std::vector<Watched> m_watched;
};
