// Every label, button, tab, cue text, list cell and tree name of the management page reads whole
// (a name past a tree's edge on hover) at the size the main window gives the page, and at the room
// a 1280 pixel wide screen leaves it, with the longest names of the demo companies.
#include "ManagementPageFixture.h"

#include "support/TextFit.h"
#include "support/Waits.h"

#include <QTest>

using namespace managetest;

TEST_F(ManagementPageTest, EveryTextOfThePageFitsItsControl)
{
    setCompanies(R"([{"orgId":11,"orgName":"北京恒通二手车经纪有限公司"},{"orgId":12,"orgName":"广州南粤酒店管理有限公司"},)"
                 R"({"orgId":13,"orgName":"南京嘉木餐饮管理有限公司"}])");
    for (const QSize size : {QSize(1600, 900), QSize(1270, 870)}) {
        open(3, size);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
        // The trees measure their names once the names stopped changing.
        ASSERT_TRUE(testsupport::WaitForStill([&] { return page->grab().toImage(); }));
        const QStringList cut = testsupport::CutTexts(page.get());
        EXPECT_TRUE(cut.isEmpty()) << size.width() << "\n" << cut.join(QLatin1Char('\n')).toStdString();
    }
}
