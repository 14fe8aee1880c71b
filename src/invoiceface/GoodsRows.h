#pragma once
// The goods-line text of an invoice: rows joined by "&&", cells by "&0_0&", each cell a key and
// a value joined by ":". One splitter for faces, lists, exports and the field editor.

#include "foundation/InvFieldInfo.h"

#include <QString>
#include <vector>

// One goods line: each cell's key in FieldName, its value in strValue.
using GoodsRow = std::vector<InvFieldInfo>;
using GoodsRows = std::vector<GoodsRow>;

// Splits goods-line text into rows of cells. Empty pieces between separators and at the start
// are kept (an empty cell has an empty key, so later cells keep their positions); one empty
// piece after a trailing separator is dropped; empty text gives no rows. A cell's value is all
// that follows its first ":", so "08:30" survives; a cell without a value gets missingValue.
GoodsRows ParseGoodsRows(const QString& text, const QString& missingValue);
