#pragma once
// The values a layout reads from an invoice record: each of its keys looked up among the
// record's fields by the service's key (exact, case included), a later field winning over an
// earlier one, a key that no field has giving the empty text. A layout sees only its own keys.

#include "foundation/InvoiceInfo.h"

#include <QHash>
#include <QString>
#include <initializer_list>

class FaceFieldTexts
{
public:
    FaceFieldTexts(const InvoiceInfo& invoice, std::initializer_list<const char*> keys);

    // The value of key; empty when no field has it or the layout did not ask for it.
    QString operator[](const char* key) const;

private:
    QHash<QString, QString> m_values;
};
