#pragma once
// One column of the invoice lists: what the service offers per view and what the user chose.

#include <QString>

struct TitleFieldInfo
{
    int id = 0;            // the service's id; not kept in the file
    QString FieldNameEN;   // the invoice field the column shows; the merge key
    QString FieldNameCN;   // column title
    int CategoryID = 0;
    QString CategoryCN;
    int bShow = 0;         // bit k-1: shown in view k
    int bVisible = 0;      // view mask carried with the column (31 for new columns)
    QString strVisible;    // one "0"/"1" per view: offered there
    QString OrderIndex;    // three digits per view: the column's position there
};
