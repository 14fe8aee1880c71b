/*
 * Reads a tab's caption, turns angles and finds an image format, keeping no state between calls.
 * The tab widget's caption is read through its tab bar, so both forms share one rule.
 */
#include "uikit/DetailDialogOperations.h"

#include <QImageWriter>
#include <QTabBar>
#include <QTabWidget>

#include <climits>
#include <cstdint>

int DetailDialogOperations::GetCurTabText(const QTabBar& tabs, QString& text)
{
    const int selected = tabs.currentIndex();
    if (selected < 0)
        return -1;
    text = tabs.tabText(selected);
    return 0;
}

int DetailDialogOperations::GetCurTabText(const QTabWidget& tabs, QString& text)
{
    return GetCurTabText(*tabs.tabBar(), text);
}

// A null angle is ignored. Adding 20 to 350 gives 10; subtracting 90 from 10 gives 280. A delta of
// 450 counts as 90.
void DetailDialogOperations::AdjustAngle(int* angle, int delta, bool subtract)
{
    if (!angle)
        return;
    // Worked in 64 bits so that angles near the ends of int cannot overflow; a result that would
    // still not fit is reduced modulo 360.
    const std::int64_t reducedDelta = delta % 360;
    const std::int64_t current = *angle;
    std::int64_t result;
    if (!subtract)
        result = (current + reducedDelta) % 360;
    else if (current < reducedDelta)
        result = current + 360 - reducedDelta;
    else
        result = current - reducedDelta;
    // Subtracting a negative delta from an angle near INT_MAX is one case that lands here.
    if (result > INT_MAX || result < INT_MIN)
        result %= 360;
    *angle = static_cast<int>(result);
}

// The index counts within Qt's list of writable MIME types, not its list of formats. format may be
// null when only the index is wanted.
int DetailDialogOperations::GetEncoderClsid(const QString& mimeType, QByteArray* format)
{
    const QList<QByteArray> mimeTypes = QImageWriter::supportedMimeTypes();
    for (qsizetype i = 0; i < mimeTypes.size(); ++i) {
        if (QString::fromLatin1(mimeTypes[i]) != mimeType)
            continue;
        const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(mimeTypes[i]);
        if (formats.isEmpty())
            continue;
        if (format)
            *format = formats.first();
        return static_cast<int>(i);
    }
    return -1;
}
