/*
 * Picks the part of the watermark picture that fills a face and serves the decoded picture from a
 * shared cache. Each request compares the file's time and size with the cached entry and loads
 * again on a mismatch, so a replaced picture shows without a restart.
 */
#include "invoiceface/FaceWatermark.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutexLocker>

namespace {
Q_LOGGING_CATEGORY(lcFaces, "talvorium.invoiceface")
}

QString DefaultWatermarkPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Images/MainFrame/WaterMark.png");
}

QRect WatermarkSourceRect(QSize imageSize, const FaceRect& target)
{
    if (imageSize.isEmpty() || target.isEmpty())
        return {};
    const float ratio = static_cast<float>(imageSize.width()) / static_cast<float>(imageSize.height());
    const int w = target.width();
    const int h = target.height();
    // For a 400 × 200 image and a 100 × 100 target, 100 exceeds 100 / 2, so the full height and
    // the left 200 pixels are taken.
    if (h > w / ratio) {
        const int part = static_cast<int>(static_cast<double>(imageSize.height()) / h * w);
        return QRect(0, 0, part, imageSize.height());
    }
    const int part = static_cast<int>(static_cast<double>(imageSize.width()) / w * h);
    return QRect(0, 0, imageSize.width(), part);
}

WatermarkCache& WatermarkCache::Instance()
{
    static WatermarkCache cache;
    return cache;
}

QImage WatermarkCache::image(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;

    // Held through the decoding, so threads asking at once for a new picture load it one time.
    QMutexLocker lock(&m_mutex);
    if (auto it = m_entries.constFind(path);
        it != m_entries.constEnd() && it->modified == modified && it->size == size)
        return it->image;

    QImage loaded;
    if (size >= 0) {
        QImageReader reader(path);
        loaded = reader.read();
    }
    if (loaded.isNull()) {
        // Faces still draw without it; say so once rather than on every paint.
        if (!m_reportedMissing.contains(path)) {
            m_reportedMissing.insert(path);
            qCWarning(lcFaces).noquote() << "watermark picture missing or unreadable:" << path;
        }
    } else {
        loaded = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // A null image is stored too, so a missing file is not tried again until its time or size
    // changes.
    m_entries.insert(path, Entry{modified, size, loaded});
    return loaded;
}
