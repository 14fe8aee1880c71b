// Tab caption, stored-angle arithmetic and image writer lookup of the invoice detail dialog.
#include "uikit/DetailDialogOperations.h"

#include <QImageWriter>
#include <QTabBar>

#include <climits>

#include <gtest/gtest.h>

namespace {

TEST(DetailDialogOperations, AdjustAngle)
{
    // Adding keeps the sign of the remainder: -100 + 10 stays -90. Subtracting lifts a negative
    // result by a turn, 0 - 90 to 270, but doesn't bring down a large one: 720 - 90 stays 630. A
    // delta of more than a turn counts by its remainder, so 0 - 450 also gives 270.
    struct Case {
        int angle;
        int delta;
        bool subtract;
        int expected;
    } cases[] = {
        {0, 90, false, 90},    {270, 90, false, 0},   {359, 1, false, 0},    {0, 450, false, 90},
        {0, -90, false, -90},  {-100, 10, false, -90},
        {0, 90, true, 270},    {90, 90, true, 0},     {180, 90, true, 90},   {0, 450, true, 270},
        {-10, 90, true, 260},  {720, 90, true, 630},  {300, -90, true, 390},
    };
    for (const Case& c : cases) {
        int angle = c.angle;
        DetailDialogOperations::AdjustAngle(&angle, c.delta, c.subtract);
        EXPECT_EQ(angle, c.expected) << c.angle << (c.subtract ? " - " : " + ") << c.delta;
    }

    int left = 0, right = 0;
    // Starting from 0, four quarter turns either way pass through 0, 90, 180 and 270 only and end
    // at 0 again.
    const int leftTurns[] = {90, 180, 270, 0};
    const int rightTurns[] = {270, 180, 90, 0};
    for (int i = 0; i < 4; ++i) {
        DetailDialogOperations::AdjustAngle(&left, 90, false);
        DetailDialogOperations::AdjustAngle(&right, 90, true);
        EXPECT_EQ(left, leftTurns[i]);
        EXPECT_EQ(right, rightTurns[i]);
    }

    // At the ends of int nothing overflows: a result that would not fit is reduced.
    int high = INT_MAX;
    DetailDialogOperations::AdjustAngle(&high, -90, true);
    // The sum doesn't fit in an int, so its remainder is stored: 127 + 90 = 217.
    EXPECT_EQ(high, static_cast<int>((static_cast<long long>(INT_MAX) + 90) % 360));
    int low = INT_MIN;
    DetailDialogOperations::AdjustAngle(&low, 90, true);
    // INT_MIN - 90 wouldn't fit, but with the added turn it is INT_MIN + 270, which does, so
    // nothing is reduced.
    EXPECT_EQ(low, INT_MIN + 270);
    low = INT_MIN;
    DetailDialogOperations::AdjustAngle(&low, -90, false);
    // Adding gives no such turn, so the remainder is stored with its sign, -218.
    EXPECT_EQ(low, static_cast<int>((static_cast<long long>(INT_MIN) - 90) % 360));
}

TEST(DetailDialogOperations, CurrentTabText)
{
    QTabBar tabs;
    QString text = QStringLiteral("unchanged");
    // A bar without tabs has no current one: the result is -1 and the caller's text is left alone.
    EXPECT_EQ(DetailDialogOperations::GetCurTabText(tabs, text), -1);
    EXPECT_EQ(text, QStringLiteral("unchanged"));

    tabs.addTab(QStringLiteral("虚拟图片"));
    tabs.addTab(QStringLiteral("原始图片"));
    // 40 characters in all, the three of the prefix and 37 more.
    const QString longName = QStringLiteral("附件_").append(QString(37, QLatin1Char('x')));
    tabs.addTab(longName);
    tabs.setCurrentIndex(1);
    EXPECT_EQ(DetailDialogOperations::GetCurTabText(tabs, text), 0);
    EXPECT_EQ(text, QStringLiteral("原始图片"));
    // A long attachment name comes back whole, so it still matches its page.
    tabs.setCurrentIndex(2);
    EXPECT_EQ(DetailDialogOperations::GetCurTabText(tabs, text), 0);
    EXPECT_EQ(text, longName);
}

TEST(DetailDialogOperations, ImageWriterByMimeType)
{
    for (const char* mime : {"image/jpeg", "image/png", "image/bmp"}) {
        QByteArray format;
        const int index = DetailDialogOperations::GetEncoderClsid(QString::fromLatin1(mime), &format);
        ASSERT_GE(index, 0) << mime;
        // The index counts in QImageWriter's own list of MIME types, so it is only meaningful
        // against that list.
        EXPECT_EQ(QImageWriter::supportedMimeTypes().value(index), QByteArray(mime));
        EXPECT_TRUE(QImageWriter::imageFormatsForMimeType(mime).contains(format)) << mime;
        // The format name is one the writer takes.
        QImageWriter writer;
        writer.setFormat(format);
        EXPECT_TRUE(writer.supportedImageFormats().contains(format)) << mime;
    }
    for (const char* unknown : {"image/JPEG", "image/jpe", ""}) {
        // The preset value shows that the format is written only on success. Types must match
        // whole and in case, so "image/JPEG" and the shortened "image/jpe" both fail.
        QByteArray format("untouched");
        EXPECT_EQ(DetailDialogOperations::GetEncoderClsid(QString::fromLatin1(unknown), &format), -1) << unknown;
        EXPECT_EQ(format, QByteArray("untouched"));
    }
}

}  // namespace
