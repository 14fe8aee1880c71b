#pragma once
// Dictionary entries of the review list (view 4) for the review tests.

#include "foundation/TitleFieldInfo.h"

namespace reimbtest {

// A dictionary entry offered in view 4 at that position.
inline TitleFieldInfo ReviewColumn(const char* key, const char* title, int position, bool shown = true,
                                   int bVisible = 31)
{
    TitleFieldInfo field;
    field.FieldNameEN = QString::fromUtf8(key);
    field.FieldNameCN = QString::fromUtf8(title);
    field.strVisible = QStringLiteral("00010");
    field.bShow = shown ? 8 : 0;
    field.bVisible = bVisible;
    field.OrderIndex = QStringLiteral("000000000%1").arg(shown ? position : 999, 3, 10, QLatin1Char('0'));
    return field;
}

}  // namespace reimbtest
