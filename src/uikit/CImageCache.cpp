#include "uikit/CImageCache.h"

#include <QColorSpace>
#include <QImageReader>

namespace {
std::mutex g_instanceMutex;
std::unique_ptr<CImageCache> g_instance;
}  // namespace

CImageCache* CImageCache::GetInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance.reset(new CImageCache);  // private constructor: make_unique cannot reach it
    return g_instance.get();
}

void CImageCache::ReleaseInstance()
{
    std::lock_guard lock(g_instanceMutex);
    g_instance.reset();
}

void CImageCache::SetImagePath(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_strImagePath = path;
}

const QImage* CImageCache::GetImage(const QString& name)
{
    std::lock_guard lock(m_mutex);
    auto it = m_mapImage.find(name);
    if (it == m_mapImage.end()) {
        QImageReader reader(m_strImagePath + name);
        // Colour profiles are left out as the skin images are drawn as they are.
        auto image = std::make_unique<QImage>(reader.read());
        image->setColorSpace(QColorSpace());
        it = m_mapImage.emplace(name, std::move(image)).first;
    }
    return it->second.get();
}
