// A navigator's name cut apart from its siblings: what tells it apart stays, and whatever room is
// left shows the name's own beginning rather than a bare "…".
#include "uikit/WholeNamesTree.h"

#include <QFont>
#include <QFontMetrics>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const QString kEllipsis(QChar(0x2026));

TEST(NamesApart, TheRoomLeftShowsTheNamesBeginningAndNamesStayApart)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const QStringList month{QStringLiteral("2026年4月差旅费报销"), QStringLiteral("2026年4月差旅费报销（2）")};
    const int whole = metrics.horizontalAdvance(month[1]);
    const int ownOnly = metrics.horizontalAdvance(kEllipsis + QStringLiteral("报销（2）"));
    // From the room of the different end alone up to a character short of the whole name.
    for (int width = ownOnly; width < whole; width += 3) {
        SCOPED_TRACE("room " + std::to_string(width));
        QStringList drawn;
        for (const QString& name : month) {
            const QString cut = uikit::ElideApart(name, month, metrics, width);
            EXPECT_LE(metrics.horizontalAdvance(cut), width) << cut.toStdString();
            EXPECT_TRUE(cut == name || cut.contains(kEllipsis)) << cut.toStdString();
            drawn << cut;
        }
        EXPECT_NE(drawn[0], drawn[1]);
        EXPECT_TRUE(drawn[1].endsWith(QStringLiteral("报销（2）"))) << drawn[1].toStdString();
        // Where a character of the shared start fits beside the different end, it is shown.
        const int withOneMore = metrics.horizontalAdvance(QStringLiteral("2") + kEllipsis + QStringLiteral("报销（2）"));
        if (width >= withOneMore) {
            EXPECT_TRUE(drawn[1].startsWith(QStringLiteral("2"))) << drawn[1].toStdString();
            // and as much more as the room holds: one more character would not fit.
            const qsizetype start = drawn[1].indexOf(kEllipsis);
            if (start + 1 < month[1].size() - 5) {
                const QString longer = month[1].left(start + 1) + kEllipsis + QStringLiteral("报销（2）");
                EXPECT_GT(metrics.horizontalAdvance(longer), width) << drawn[1].toStdString();
            }
        }
    }
    // A name that fits stays whole.
    EXPECT_EQ(uikit::ElideApart(month[0], month, metrics, whole).toStdString(), month[0].toStdString());
}

}  // namespace

// Bills no sibling shares a first character with read apart by it, cut as they may be; bills
// that begin alike ask for the room that shows what tells them apart.
TEST(NamesApart, OnlyBillsThatBeginAlikeAskForRoomToReadApart)
{
    struct Case
    {
        QStringList bills;
        bool asksForRoom;
    };
    const Case cases[] = {
        {{QStringLiteral("差旅报销"), QStringLiteral("日常报销")}, false},
        {{QStringLiteral("差旅报销"), QStringLiteral("差额报销")}, true},
        {{QStringLiteral("2026年4月费用报销"), QStringLiteral("2026年4月费用报销（2）")}, true},
        {{QStringLiteral("日常报销"), QStringLiteral("日常报销")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bills.join(QStringLiteral(", ")).toStdString());
        QTreeWidget tree;
        auto* month = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("2026-4")});
        for (const QString& bill : c.bills)
            new QTreeWidgetItem(month, QStringList{bill});
        EXPECT_EQ(uikit::NamesApartWidth(tree, 1) > 0, c.asksForRoom);
    }
}
