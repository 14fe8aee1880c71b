// Every text of "报销单审核" reads whole at the room the main window gives the page: the month's
// bills waiting for review and a bill under review with its check results.

#include "ReviewWorkAreaFixture.h"

#include "support/TextFit.h"

using namespace reimbtest;

TEST_F(ReviewWorkAreaTest, EveryTextOfThePageFitsItsControl)
{
    setBills("2024-5", kMayBills);
    openReview();
    QStringList cut = testsupport::CutTexts(review.get());
    EXPECT_TRUE(cut.isEmpty()) << "the month's bills:\n" << cut.join(QLatin1Char('\n')).toStdString();

    showBill(QStringLiteral("2024-5"), 0);
    cut = testsupport::CutTexts(review.get());
    EXPECT_TRUE(cut.isEmpty()) << "a bill under review:\n" << cut.join(QLatin1Char('\n')).toStdString();
}
