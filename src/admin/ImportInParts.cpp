/*
 * Condenses a list of sheet rows into short runs of consecutive numbers for a message.
 */
#include "admin/ImportInParts.h"

#include <QStringList>

namespace ImportInParts {

QString SheetRowsText(const std::vector<int>& sheetRows)
{
    constexpr int kRunsNamed = 6;
    QStringList runs;
    bool more = false;
    for (std::size_t i = 0; i < sheetRows.size();) {
        // Rows 2, 3, 4 and 7 become "3-5、8". Only a step of exactly one extends a run, so the list
        // should arrive in ascending order.
        std::size_t last = i;
        while (last + 1 < sheetRows.size() && sheetRows[last + 1] == sheetRows[last] + 1)
            ++last;
        if (runs.size() == kRunsNamed) {
            more = true;
            break;
        }
        runs << (last == i ? QString::number(sheetRows[i] + 1)
                           : QStringLiteral("%1-%2").arg(sheetRows[i] + 1).arg(sheetRows[last] + 1));
        i = last + 1;
    }
    return runs.join(u'、') + (more ? QStringLiteral("等") : QString());
}

}  // namespace ImportInParts
