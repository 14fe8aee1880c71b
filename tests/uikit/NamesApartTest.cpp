// A navigator's name cut apart from its siblings: what tells it apart stays, and whatever room is
// left shows the name's own beginning rather than a bare "…".
#include "uikit/WholeNamesTree.h"

#include <QFont>
#include <QFontMetrics>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const QString kEllipsis(QChar(0x2026));

// Whether every bracket the cut keeps has its partner kept in the cut as well.
bool BracketsPaired(const QString& cut)
{
    int depth = 0;
    for (const QChar c : cut) {
        if (c.category() == QChar::Punctuation_Open)
            ++depth;
        else if (c.category() == QChar::Punctuation_Close && --depth < 0)
            return false;
    }
    return depth == 0;
}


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

// A bill alone in its month showed "20…报销": the year it shares with the month above, and the end
// every bill has. With the month telling its start, what shows is the bill's own part, whole or
// cut in its middle with its first and last characters kept, in every room from three characters
// up; a parent that tells nothing leaves the cut as it was.
TEST(NamesApart, AStartTheParentTellsGivesWayForTheNamesOwnPart)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const qsizetype month = QStringLiteral("2026年4月").size();
    for (const QString& name : {QStringLiteral("2026年4月费用报销"), QStringLiteral("2026年4月差旅费报销"), QStringLiteral("2026年4月费用报销（2）")}) {
        const QString own = name.mid(month);
        for (int width = metrics.horizontalAdvance(own.left(1) + kEllipsis + own.right(1)); width < metrics.horizontalAdvance(name); width += 2) {
            SCOPED_TRACE(name.toStdString() + " in " + std::to_string(width));
            const QString cut = uikit::ElideApart(name, {name}, metrics, width, month);
            EXPECT_LE(metrics.horizontalAdvance(cut), width) << cut.toStdString();
            // Where the own part fits, it shows whole without a mark: the month above reads as
            // its start.
            if (metrics.horizontalAdvance(own) <= width) {
                EXPECT_EQ(cut.toStdString(), own.toStdString());
                continue;
            }
            const QStringList pieces = cut.split(kEllipsis);
            ASSERT_GE(pieces.size(), 2) << cut.toStdString();
            // Where its first character and its bracketed number do not both fit, its number with
            // its brackets ("…（2）"), and in less room still its first characters, never one
            // bracket of a pair alone ("费…）").
            const qsizetype bracket = own.lastIndexOf(QChar(0xFF08));
            const bool endsFit = bracket < 0 || metrics.horizontalAdvance(own.left(1) + kEllipsis + own.mid(bracket)) <= width;
            const bool numberFits = bracket >= 0 && metrics.horizontalAdvance(kEllipsis + own.mid(bracket)) <= width;
            EXPECT_TRUE(cut.endsWith(own) || (endsFit && !pieces.back().isEmpty() && own.endsWith(pieces.back()) &&
                                              !pieces[pieces.size() - 2].isEmpty() && own.startsWith(pieces[pieces.size() - 2])) ||
                        (!endsFit && numberFits && cut == kEllipsis + own.mid(bracket)) ||
                        (!endsFit && !numberFits && BracketsPaired(cut) && cut.startsWith(own.front())))
                << cut.toStdString();
        }
        // Alone or beside a sibling, the part the month tells shows whole or not at all.
        for (const QStringList& siblings : {QStringList{name}, QStringList{name, name + QStringLiteral("（3）")}}) {
            for (int width = metrics.horizontalAdvance(kEllipsis + own); width < metrics.horizontalAdvance(name); width += 2) {
                const QString cut = uikit::ElideApart(name, siblings, metrics, width, month);
                EXPECT_TRUE(cut.startsWith(name.left(month)) || !cut.startsWith(name.front())) << cut.toStdString() << " in " << width;
            }
        }
        // Told nothing, the name is cut in its middle as any other, its brackets kept in pairs.
        const int narrow = metrics.horizontalAdvance(QStringLiteral("20") + kEllipsis + QStringLiteral("报销"));
        const QString middle = metrics.elidedText(name, Qt::ElideMiddle, narrow);
        const QString cut = uikit::ElideApart(name, {name}, metrics, narrow, 0);
        if (BracketsPaired(middle)) {
            EXPECT_EQ(cut, middle);
        } else {
            EXPECT_TRUE(BracketsPaired(cut) && cut.startsWith(name.front()) && metrics.horizontalAdvance(cut) <= narrow) << cut.toStdString();
        }
    }
}

// Two bills of one kind in a month, the second numbered: with room for all below the month the
// numbered one reads "差旅费报销（2）" (not "差旅…报销（2）"), and in the least room its number
// still shows beside its kind's first character.
TEST(NamesApart, ANumberedBillKeepsAllBelowItsMonthWhereItFitsAndItsNumberWhereRoomIsShort)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const qsizetype month = QStringLiteral("2026年4月").size();
    const QStringList bills{QStringLiteral("2026年4月差旅费报销"), QStringLiteral("2026年4月差旅费报销（2）")};
    const QString below = bills[1].mid(month);
    EXPECT_EQ(uikit::ElideApart(bills[1], bills, metrics, metrics.horizontalAdvance(below), month).toStdString(),
              below.toStdString());
    // Its sibling in the same room: all below the month, not the month again and its kind cut.
    EXPECT_EQ(uikit::ElideApart(bills[0], bills, metrics, metrics.horizontalAdvance(below), month).toStdString(),
              bills[0].mid(month).toStdString());
    for (const QString& least : {QStringLiteral("费…报销"), QStringLiteral("费用…报销")}) {
        const int width = metrics.horizontalAdvance(least);
        const QString first = uikit::ElideApart(bills[0], bills, metrics, width, month);
        const QString second = uikit::ElideApart(bills[1], bills, metrics, width, month);
        SCOPED_TRACE(first.toStdString() + " beside " + second.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(second), width);
        EXPECT_NE(first, second);
        EXPECT_TRUE(second.contains(QLatin1Char('2')));
        // A bill alone with the number reads its number in its brackets.
        const QString alone = uikit::ElideApart(bills[1], {bills[1]}, metrics, width, month);
        EXPECT_TRUE(alone.contains(QStringLiteral("（2）"))) << alone.toStdString();
    }
}

// With a bill open at 1366 x 768 and 150 % three companies read "导入…公司" and two of 武汉 alike,
// and a month's two 费用报销 bills read "费…报销" beside "报…2)", the kind lost with the "（":
// names whose usual cut reads as a sibling's keep what tells them apart, a bill its kind's first
// character and its number in its brackets.
TEST(NamesApart, NamesAlikeInTheirUsualCutKeepWhatTellsThemApart)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const auto drawnApart = [&](const QStringList& names, qsizetype told, int from, const auto& check) {
        int longest = 0;
        for (const QString& name : names)
            longest = std::max(longest, metrics.horizontalAdvance(name));
        for (int width = from; width < longest; width += 2) {
            SCOPED_TRACE("room " + std::to_string(width));
            QStringList drawn;
            for (const QString& name : names) {
                const QString cut = uikit::ElideApart(name, names, metrics, width, told);
                EXPECT_LE(metrics.horizontalAdvance(cut), width) << cut.toStdString();
                check(name, cut);
                drawn << cut;
            }
            EXPECT_EQ(drawn.removeDuplicates(), 0) << drawn.join(QLatin1Char(' ')).toStdString();
        }
    };
    const QStringList companies{QStringLiteral("导入测试甲有限公司"), QStringLiteral("导入测试乙有限公司"), QStringLiteral("导入样本丙有限公司"),
                                QStringLiteral("武汉楚天建材有限公司"), QStringLiteral("武汉长江印务有限公司"), QStringLiteral("南京嘉木餐饮管理有限公司"),
                                QStringLiteral("C公司")};
    drawnApart(companies, 0, metrics.horizontalAdvance(QStringLiteral("导入…公司")), [](const QString& name, const QString& cut) {
        EXPECT_TRUE(cut == name || cut.startsWith(name.front())) << cut.toStdString();
    });
    const qsizetype month = QStringLiteral("2026年4月").size();
    const auto keepsKindAndNumber = [&](const QString& name, const QString& cut) {
        const QString own = name.mid(month);
        const QString shown = cut.startsWith(kEllipsis) ? cut.mid(1) : cut;
        EXPECT_TRUE(shown.startsWith(own.front()) || shown.startsWith(name.left(month)) || cut.endsWith(own)) << cut.toStdString();
        if (name.endsWith(QStringLiteral("（2）"))) {
            EXPECT_TRUE(cut.endsWith(QStringLiteral("（2）"))) << cut.toStdString();
        }
    };
    const int least = metrics.horizontalAdvance(QStringLiteral("费…（2）"));
    drawnApart({QStringLiteral("2026年4月差旅费报销"), QStringLiteral("2026年4月费用报销"), QStringLiteral("2026年4月费用报销（2）")}, month, least,
               keepsKindAndNumber);
    // Two bills of one kind share the kind as their start: it still shows.
    drawnApart({QStringLiteral("2026年4月费用报销"), QStringLiteral("2026年4月费用报销（2）")}, month, least, keepsKindAndNumber);
}

namespace {

// The demo's bills of one month and its client companies, cut in every room from a mark and two
// characters up to their whole length at the navigator's text sizes on a laptop at 100 % and
// 150 %: a bill read "费…2）", its "（" lost while its "）" stayed. No cut keeps one bracket of a
// pair without the other, and the names of one parent never read alike.
TEST(NamesApart, NoCutKeepsOneBracketOfAPairAndNamesStayApartInEveryRoom)
{
    const qsizetype month = QStringLiteral("2026年7月").size();
    const QStringList bills{QStringLiteral("2026年7月费用报销"), QStringLiteral("2026年7月费用报销（2）"),
                            QStringLiteral("2026年7月差旅费报销"), QStringLiteral("2026年7月差旅费报销（2）")};
    const QStringList companies{QStringLiteral("演示代理记账有限公司"), QStringLiteral("杭州青禾贸易有限公司"),
                                QStringLiteral("苏州明远科技有限公司"), QStringLiteral("南京嘉木餐饮管理有限公司")};
    for (const int pixels : {12, 14, 18, 21}) {
        QFont font;
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        for (const auto& [names, told] : {std::pair{bills, month}, std::pair{QStringList{bills[0], bills[1]}, month},
                                          std::pair{QStringList{bills[1]}, month}, std::pair{companies, qsizetype(0)}}) {
            int longest = 0;
            for (const QString& name : names)
                longest = std::max(longest, metrics.horizontalAdvance(name));
            for (int width = metrics.horizontalAdvance(kEllipsis + QStringLiteral("中中")); width <= longest; ++width) {
                QStringList drawn;
                for (const QString& name : names) {
                    const QString cut = uikit::ElideApart(name, names, metrics, width, told);
                    SCOPED_TRACE(name.toStdString() + " in " + std::to_string(width) + " px at " + std::to_string(pixels) +
                                 " px text: " + cut.toStdString());
                    EXPECT_LE(metrics.horizontalAdvance(cut), width);
                    EXPECT_TRUE(BracketsPaired(cut));
                    drawn << cut;
                }
                EXPECT_EQ(drawn.removeDuplicates(), 0) << drawn.join(QLatin1Char(' ')).toStdString() << " in " << width;
            }
        }
    }
}

}  // namespace

// Companies read "武汉…公司" twice, the end every company has kept and what tells them apart cut
// away: the shared end gives way first, each keeping its own beginning.
TEST(NamesApart, AnEndEveryNameSharesGivesWayFirst)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const QStringList companies{QStringLiteral("武汉楚天建材有限公司"), QStringLiteral("武汉长江印务有限公司"),
                                QStringLiteral("南京嘉木餐饮管理有限公司")};
    const int width = metrics.horizontalAdvance(QStringLiteral("武汉楚天建材") + kEllipsis);
    EXPECT_EQ(uikit::ElideApart(companies[0], companies, metrics, width).toStdString(), "武汉楚天建材…");
    EXPECT_EQ(uikit::ElideApart(companies[1], companies, metrics, width).toStdString(), "武汉长江印务…");
    EXPECT_EQ(uikit::ElideApart(companies[2], companies, metrics, width).toStdString(), "南京嘉木餐饮…");
}
