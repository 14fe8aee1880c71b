// The columns before the last of those that tell invoices apart give way for them: the widest
// first, every one to its title before any goes below it, then down to one character and "…",
// the telling columns and those after them as they were, the header's order kept; the room of
// the bar up and down is kept whether it shows or not.
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/InvoiceListColumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Column
{
    const char* field;
    const char* title;
    int width;
};

// 序号 and 历史驳回原因 give way; 发票类型, 金额 and 发票号码 tell invoices apart; 开票日期 follows them.
const std::vector<Column> kColumns = {{"index", "序号", 60},           {"invoiceType", "发票类型", 150},
                                      {"rejectInfoOld", "历史驳回原因", 220}, {"cause", "事由", 120},
                                      {"totalAmount", "金额", 70},       {"invoiceNumber", "发票号码", 110},
                                      {"billingDate", "开票日期", 100}};

std::vector<TitleFieldInfo> Dictionary()
{
    std::vector<TitleFieldInfo> dictionary;
    for (const Column& column : kColumns) {
        TitleFieldInfo entry;
        entry.FieldNameEN = QString::fromUtf8(column.field);
        entry.FieldNameCN = QString::fromUtf8(column.title);
        dictionary.push_back(entry);
    }
    return dictionary;
}

int BarExtent(const CListCtrlCl& list)
{
    return list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
}

// A list of no rows showing `width` across beside the room its bar up and down keeps.
std::unique_ptr<CListCtrlCl> MakeList(int width)
{
    auto list = std::make_unique<CListCtrlCl>();
    list->SetFontSize(14, 0);
    for (const Column& column : kColumns)
        list->InsertColumn(list->GetColumnCount(), QString::fromUtf8(column.title), CListCtrlCl::kFormatLeft, column.width);
    list->resize(width + BarExtent(*list), 200);
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    return list;
}

}  // namespace

TEST(TellingColumns, TheOthersGiveWayWidestFirstToTheirTitlesThenToOneCharacterAndTheMark)
{
    const QStringList telling = uikit::TellingInvoiceFields();
    // How far 发票号码 reaches as the columns stand: 730. Each case takes more off it.
    struct Case
    {
        const char* name;
        int sight;
    };
    for (const Case& given : {Case{"room for all", 760}, Case{"the widest above its title", 640},
                              Case{"all at their titles or above", 560}, Case{"below their titles", 460},
                              Case{"no room even at one character", 200}}) {
        auto list = MakeList(given.sight);
        SCOPED_TRACE(std::string(given.name) + ", the list showing " + std::to_string(list->viewport()->width()));
        uikit::KeepTellingColumnsInSight(*list, Dictionary(), 0, telling);
        const QHeaderView& header = *list->horizontalHeader();
        const QFontMetrics cells(list->viewport()->font());
        const QFontMetrics titles(list->GetHeaderCtrl()->TitleFont());
        int reach = 0;
        bool someAboveTitle = false;
        bool someBelowTitle = false;
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            EXPECT_EQ(header.visualIndex(column), column) << "the order changed";
            const Column& was = kColumns[static_cast<size_t>(column)];
            const QString title = QString::fromUtf8(was.title);
            const int width = header.sectionSize(column);
            SCOPED_TRACE(std::string(was.title) + " " + std::to_string(width) + " wide");
            if (column <= 5)
                reach += width;
            if (telling.contains(QString::fromUtf8(was.field)) || column == 6) {
                EXPECT_EQ(width, was.width) << "a telling column or one after them gave way";
                continue;
            }
            EXPECT_LE(width, was.width);
            EXPECT_GE(width, std::min(was.width, titles.horizontalAdvance(title.left(1) + QChar(0x2026)) + 3))
                << "narrower than its first character and the mark";
            const int atTitle = cells.horizontalAdvance(title) + 10;
            someAboveTitle = someAboveTitle || width > atTitle;
            someBelowTitle = someBelowTitle || width < std::min(was.width, atTitle);
        }
        EXPECT_FALSE(someAboveTitle && someBelowTitle) << "a column went below its title while another kept more than its own";
        // The bar's room is kept though the list has no rows to scroll.
        const int sight = list->viewport()->width() - BarExtent(*list);
        if (given.sight >= 460) {
            EXPECT_LE(reach, sight) << "发票号码 out of sight";
        }
        if (given.sight == 760) {
            EXPECT_EQ(header.sectionSize(2), 220) << "gave way with room for all";
        }
        if (given.sight == 640) {
            // Only the widest needed to give way.
            EXPECT_LT(header.sectionSize(2), 220);
            EXPECT_EQ(header.sectionSize(3), 120);
        }
    }
}

// Beside a form that takes its width first, the telling columns but those kept whole give way
// too, once the others stand at one character and the mark: 发票类型 narrows, 金额 and 发票号码
// keep their widths and stay in sight; without columns kept whole 发票类型 keeps its own.
TEST(TellingColumns, TheTellingColumnsNotKeptWholeGiveWayLastForThoseKeptWhole)
{
    const QStringList telling = uikit::TellingInvoiceFields();
    const QStringList keptWhole = {QStringLiteral("totalAmount"), QStringLiteral("invoiceNumber")};
    for (const int given : {400, 320}) {
        auto list = MakeList(given);
        SCOPED_TRACE("the list showing " + std::to_string(list->viewport()->width()));
        uikit::KeepTellingColumnsInSight(*list, Dictionary(), 0, telling, keptWhole);
        const QHeaderView& header = *list->horizontalHeader();
        const QFontMetrics titles(list->GetHeaderCtrl()->TitleFont());
        const auto markWidth = [&](const char* title) { return titles.horizontalAdvance(QString::fromUtf8(title).left(1) + QChar(0x2026)) + 3; };
        int reach = 0;
        for (int column = 0; column <= 5; ++column)
            reach += header.sectionSize(column);
        EXPECT_LE(reach, list->viewport()->width() - BarExtent(*list)) << "发票号码 out of sight";
        EXPECT_EQ(header.sectionSize(4), 70) << "金额 gave way";
        EXPECT_EQ(header.sectionSize(5), 110) << "发票号码 gave way";
        for (const int other : {0, 2, 3})
            EXPECT_EQ(header.sectionSize(other), markWidth(kColumns[static_cast<size_t>(other)].title)) << kColumns[static_cast<size_t>(other)].title;
        EXPECT_LT(header.sectionSize(1), 150) << "发票类型 kept its width";
        EXPECT_GE(header.sectionSize(1), markWidth("发票类型"));

        auto plain = MakeList(given);
        uikit::KeepTellingColumnsInSight(*plain, Dictionary(), 0, telling);
        EXPECT_EQ(plain->horizontalHeader()->sectionSize(1), 150) << "发票类型 gave way where no column is kept whole";
    }
}
