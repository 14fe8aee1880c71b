/*
 * Checks that the image cache reads a file once, remembers a failed read as well, and gives
 * concurrent callers the same image. The cache is a single shared instance, so each test sets its
 * folder before the first lookup and releases the instance at the end to leave nothing to the next
 * test.
 */
#include "uikit/CImageCache.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A failed ASSERT leaves only this helper; the calling test runs on.
void SavePng(const QString& path, QColor colour)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG"));
}

TEST(ImageCache, EachFileIsReadOnceAndMissingFilesStayNull)
{
    const QString folder = testsupport::FreshFolder("skins") + "/";
    SavePng(folder + "btn.png", Qt::red);
    CImageCache* cache = CImageCache::GetInstance();
    cache->SetImagePath(folder);

    const QImage* first = cache->GetImage("btn.png");
    ASSERT_FALSE(first->isNull());
    SavePng(folder + "btn.png", Qt::blue);  // a changed file is not read again
    const QImage* second = cache->GetImage("btn.png");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->pixelColor(0, 0), QColor(Qt::red));

    const QImage* missing = cache->GetImage("none.png");
    EXPECT_TRUE(missing->isNull());
    // The failed lookup is remembered too: a file that appears later is not picked up by this
    // instance.
    SavePng(folder + "none.png", Qt::green);
    EXPECT_EQ(cache->GetImage("none.png"), missing);
    EXPECT_TRUE(missing->isNull());

    CImageCache::ReleaseInstance();
    // A second release without an instance must do nothing. The next GetInstance starts empty and
    // so reads the blue file.
    CImageCache::ReleaseInstance();
    CImageCache* fresh = CImageCache::GetInstance();
    fresh->SetImagePath(folder);
    EXPECT_EQ(fresh->GetImage("btn.png")->pixelColor(0, 0), QColor(Qt::blue));
    CImageCache::ReleaseInstance();
}

TEST(ImageCache, ConcurrentLookupsShareOneImage)
{
    const QString folder = testsupport::FreshFolder("skins2") + "/";
    SavePng(folder + "a.png", Qt::red);
    CImageCache* cache = CImageCache::GetInstance();
    cache->SetImagePath(folder);
    std::vector<const QImage*> seen(8);
    {
        // A jthread joins in its destructor, so the end of this block guarantees that every slot
        // is written before the comparison. Each thread writes only its own element, which needs
        // no lock.
        std::vector<std::jthread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] { seen[i] = cache->GetImage("a.png"); });
    }
    for (const QImage* image : seen)
        EXPECT_EQ(image, seen[0]);
    CImageCache::ReleaseInstance();
}

}  // namespace
