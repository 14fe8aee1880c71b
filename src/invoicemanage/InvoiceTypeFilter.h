#pragma once
// The request values of the management page's list filters, from what the filter controls show.

#include <QString>

// The invoice type codes of the type combo's caption (the checked names joined by ","; "全部"
// when all are checked): each name with a code in the invoice dictionary adds its code, in
// caption order, joined by ","; names without a code add nothing, so "全部" sends nothing.
QString InvoiceTypeCodes(const QString& caption);

// The collection type code of the 录入方式 text; empty for "全部" and unknown texts.
QString CollectionTypeCode(const QString& text);

// The re-check state of the 重审 text: "2" for "疑票", empty otherwise.
QString VeragainStateCode(const QString& text);
