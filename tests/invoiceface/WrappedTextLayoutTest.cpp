/*
 * Checks how LayOutWrappedText splits a text into lines for a font, a width and a height. The
 * widths come from the metrics of the same font, so the expected breaks hold whatever face the
 * system supplies.
 */
#include "invoiceface/WrappedTextLayout.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

QFont TestFont()
{
    QFont font(QStringLiteral("楷体"));
    font.setPixelSize(20);
    return font;
}

TEST(WrappedTextLayoutTest, BreaksAtWordsAndInsideWordsOnlyWhenNeeded)
{
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("alpha beta")) + 2;
    const auto lines = LayOutWrappedText(font, QStringLiteral("alpha beta gamma"), width, 1000);
    ASSERT_EQ(lines.size(), 2u);
    // Trimmed because the first line may keep the space it broke at.
    EXPECT_EQ(lines[0].text.trimmed(), QStringLiteral("alpha beta"));
    EXPECT_EQ(lines[1].text, QStringLiteral("gamma"));
    // Lines stack without a gap: the second starts where the first ends.
    EXPECT_EQ(lines[1].top, lines[0].height);

    // A word wider than the box breaks where it stops fitting.
    const auto broken = LayOutWrappedText(font, QString(40, QLatin1Char('x')), metrics.horizontalAdvance(QString(10, QLatin1Char('x'))) + 1, 1000);
    // Ten letters fit per line, so 40 make four lines.
    EXPECT_EQ(broken.size(), 4u);

    // Chinese breaks between characters.
    const auto chinese = LayOutWrappedText(font, QStringLiteral("上海某某贸易有限公司"), metrics.horizontalAdvance(QStringLiteral("上海某某贸")) + 1, 1000);
    ASSERT_EQ(chinese.size(), 2u);
    EXPECT_EQ(chinese[1].text, QStringLiteral("易有限公司"));
}

TEST(WrappedTextLayoutTest, KeepsOnlyLinesThatFitWholly)
{
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    const int line = metrics.ascent() + metrics.descent();
    const int width = metrics.horizontalAdvance(QStringLiteral("上海某某")) + 1;
    const QString text = QStringLiteral("上海某某贸易有限公司北京分公司");
    EXPECT_EQ(LayOutWrappedText(font, text, width, 2 * line).size(), 2u);
    // At four characters a line the 15 need four lines; half a line of spare height adds none to
    // the two that fit.
    EXPECT_EQ(LayOutWrappedText(font, text, width, 2 * line + line / 2).size(), 2u);
    EXPECT_EQ(LayOutWrappedText(font, text, width, line - 1).size(), 0u);
    EXPECT_TRUE(LayOutWrappedText(font, QString(), width, 100).empty());
}

}  // namespace
