#pragma once
// The faint picture under every invoice face but the generic list: where it lives, the part of
// it that covers a rectangle, and a process-wide cache of the premultiplied image.

#include "invoiceface/FaceRect.h"

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>

// "<program folder>/Images/MainFrame/WaterMark.png".
QString DefaultWatermarkPath();

// The part of an image of imageSize that covers target keeping the image's proportions: its left
// part when target is relatively taller than the image, else its top part. Empty when either
// is empty.
QRect WatermarkSourceRect(QSize imageSize, const FaceRect& target);

// Loaded pictures by path, reloaded when the file's time or size changes. A picture that cannot
// be read gives a null image and is logged once per path and run.
class WatermarkCache
{
public:
    static WatermarkCache& Instance();

    // The picture premultiplied by its alpha; null when the file is missing or unreadable.
    QImage image(const QString& path);

private:
    WatermarkCache() = default;

    struct Entry
    {
        QDateTime modified;
        qint64 size = -1;
        QImage image;
    };

    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    QSet<QString> m_reportedMissing;
};
