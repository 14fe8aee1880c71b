#pragma once
// Process-wide cache of the skin images of one folder, by file name. Each file is read once;
// a missing or unreadable file is cached as a null image (callers test isNull() before drawing)
// and not tried again. Safe to use from any thread.

#include <QImage>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

class CImageCache {
public:
    // The instance, created on the first call.
    static CImageCache* GetInstance();
    // Destroys the instance and every cached image; a second call does nothing.
    static void ReleaseInstance();

    // Folder prefix put before each name, stored as given (include the trailing separator).
    void SetImagePath(const QString& path);
    // The cached image of the name; valid until ReleaseInstance.
    const QImage* GetImage(const QString& name);

    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;
    ~CImageCache() = default;

private:
    CImageCache() = default;

    std::mutex m_mutex;
    std::map<QString, std::unique_ptr<QImage>> m_mapImage;
    QString m_strImagePath;
};
