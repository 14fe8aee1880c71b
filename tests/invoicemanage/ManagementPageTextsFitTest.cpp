// Every label, button, tab, cue text, list cell and tree name of the management page reads whole
// (a name past a tree's edge on hover) at the size the main window gives the page, and at the room
// a 1280 pixel wide screen leaves it, with the longest names of the demo companies.
#include "ManagementPageFixture.h"

#include "support/ButtonCaptionLook.h"
#include "support/TextFit.h"
#include "uikit/CGdipButton.h"
#include "support/Waits.h"

#include <QTest>

#include <map>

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

// 重置 is drawn like 查询 beside it: a face as bright and as coloured, a caption as clear. A grey
// face reads as a disabled button.
TEST_F(ManagementPageTest, ResetLooksLikeTheWorkingQueryButtonBesideIt)
{
    open(3, QSize(1600, 900));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
    const auto button = [&](const QString& caption) -> CGdipButton* {
        for (CGdipButton* candidate : page->findChildren<CGdipButton*>())
            if (candidate->text() == caption) return candidate;
        return nullptr;
    };
    CGdipButton* reset = button(QStringLiteral("重置"));
    CGdipButton* query = button(QStringLiteral("查询"));
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(reset->isEnabled());
    EXPECT_TRUE(testsupport::LooksLikeItsWorkingNeighbour(testsupport::MeasureButtonCaption(*reset),
                                                          testsupport::MeasureButtonCaption(*query)))
        << "重置 beside 查询";
}

// The captions of the bottom row (重新审核, 导出, 打印 and the paging buttons) are written at one
// height and as crisp as each other, on a laptop screen and a larger one: 打印's face carried
// words 1.4 times as high as 导出's beside it, and every face's words were blurred once scaled.
TEST_F(ManagementPageTest, TheBottomRowsCaptionsAreOfOneSize)
{
    for (const QSize size : {QSize(1366, 768), QSize(1600, 900)}) {
        open(3, size);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
        QCoreApplication::processEvents();
        std::map<QString, testsupport::ButtonCaptionLook> looks;
        for (CGdipButton* button : page->findChildren<CGdipButton*>()) {
            const QString caption = button->text();
            static const QStringList kRow = {QStringLiteral("重新审核"), QStringLiteral("导   出"), QStringLiteral("打   印"),
                                             QStringLiteral("首  页"),   QStringLiteral("上一页"),  QStringLiteral("下一页"),
                                             QStringLiteral("尾 页")};
            if (kRow.contains(caption) && button->isVisible())
                looks[caption] = testsupport::MeasureButtonCaption(*button);
        }
        ASSERT_EQ(looks.size(), 7u) << size.width();
        const testsupport::ButtonCaptionLook exportLook = looks.at(QStringLiteral("导   出"));
        ASSERT_GT(exportLook.captionHeight, 0);
        for (const auto& [caption, look] : looks) {
            EXPECT_NEAR(look.captionHeight, exportLook.captionHeight, std::max(1, exportLook.captionHeight / 10))
                << caption.toStdString() << " at " << size.width() << ": " << look << "; 导出: " << exportLook;
        }
        // The captions the buttons write stand out of their faces at least as clearly as the words
        // the paging faces carry, scaled with them.
        const int pagingContrast = looks.at(QStringLiteral("上一页")).captionContrast;
        for (const char* written : {"重新审核", "导   出", "打   印"}) {
            EXPECT_GE(looks.at(QString::fromUtf8(written)).captionContrast, pagingContrast)
                << written << " at " << size.width() << ": " << looks.at(QString::fromUtf8(written));
        }
    }
}
