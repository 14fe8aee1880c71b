#pragma once
// The goods or flight rows of the field editor as cells of key and value, and back to the
// goods-line text (rows joined by "&&", cells by "&0_0&", key and value by ":").

#include "invoicecapture/KeyedText.h"

#include <QString>
#include <vector>

// One editor row per row of the text. A cell's value is everything after its first ":" (a
// cell without ":" is a key with an empty value); an empty cell comes as an empty key and value.
std::vector<KeyedTexts> SplitDetailRows(const QString& text);

// The text of the rows: each cell as key ":" value.
QString JoinDetailRows(const std::vector<KeyedTexts>& rows);

// The new empty row of a list field: one cell per sub-field, in order.
QString EmptyDetailRow(const std::vector<QString>& cellKeys);

// Whether a typed value can go into the text without splitting a row or a cell: it holds no
// "&&" and no "&0_0&", and does not end in a beginning of either.
bool IsWholeGoodsValue(const QString& value);
