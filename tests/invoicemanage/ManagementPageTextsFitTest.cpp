// Every label, button, tab and cue text of the management page reads whole at the size the
// main window gives the page.
#include "ManagementPageFixture.h"

#include "support/TextFit.h"
#include "support/Waits.h"

#include <QTest>

using namespace managetest;

TEST_F(ManagementPageTest, EveryTextOfThePageFitsItsControl)
{
    open(3);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
    const QStringList cut = testsupport::CutTexts(page.get());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}
