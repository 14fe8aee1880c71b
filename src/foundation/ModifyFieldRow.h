#pragma once
// Rows of the invoice field editor.

#include <QString>

// One travel leg as the editor shows it.
struct ModifyFieldRow
{
    QString leaveDate;
    QString from;
    QString arriveDate;
    QString to;
    QString vehicle;
};

// A field name with its number.
struct NameIdPair
{
    QString name;
    int id = 0;
};
