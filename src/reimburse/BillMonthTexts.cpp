#include "reimburse/BillMonthTexts.h"

#include "foundation/CCommonTool.h"

#include <algorithm>

std::vector<QString> SplitBillMonths(const QString& timeLinked)
{
    return theCommonTool.SplitString(QStringLiteral("#"), timeLinked);
}

bool SplitBillMonth(const QString& monthText, QString& year, QString& month)
{
    const qsizetype dash = monthText.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return false;
    year = monthText.left(dash);
    month = monthText.mid(dash + 1);
    return true;
}

void ReverseStateRuns(std::vector<ReimbBillInfo>& bills)
{
    auto runStart = bills.begin();
    while (runStart != bills.end()) {
        const int state = runStart->reimbursementStateCode;
        const auto runEnd = std::find_if(runStart, bills.end(), [state](const ReimbBillInfo& bill) {
            return bill.reimbursementStateCode != state;
        });
        std::reverse(runStart, runEnd);
        runStart = runEnd;
    }
}
