// Painting with a thread pool that could start only some of its threads (memory or the user's
// threads ran short as the program started): Qt hands a large picture's rows to the pool in
// pieces and waits for them all, so a piece that no thread ever takes holds the paint for good.

#include "platform/PooledThreads.h"
#include "support/ThreadsCannotStart.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr char kShortPoolChild[] = "TALVORIUM_SHORT_POOL_CHILD";

}  // namespace

// Run only as the child of the test below: two of the pool's six threads had started before the
// threads ran out, as the program's start then finds them.
TEST(ShortThreadPool, PaintingChild)
{
    if (qEnvironmentVariableIsEmpty(kShortPoolChild))
        GTEST_SKIP() << "runs as a child of APaintWithAShortPoolEnds";
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(6);
    {
        QSemaphore begun;
        QSemaphore released;
        for (int i = 0; i < 2; ++i)
            pool->start([&] {
                begun.release();
                released.acquire();
            });
        begun.acquire(2);
        released.release(2);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return pool->activeThreadCount() == 0; }));
    }
    platform::PooledThreadsStarted started = platform::PooledThreadsStarted::All;
    {
        const testsupport::ThreadsCannotStart noThreads;
        ASSERT_TRUE(noThreads.set());
        started = platform::StartPooledThreads();
    }
    std::printf("started: %s\n", started == platform::PooledThreadsStarted::Some ? "some" : "not some");
    std::fflush(stdout);
    // A large picture converted, scaled smoothly and painted scaled: each in pieces on the pool.
    QImage picture(3000, 2000, QImage::Format_ARGB32);
    picture.fill(qRgba(40, 90, 160, 200));
    const QImage converted = picture.convertToFormat(QImage::Format_RGB888);
    const QImage scaled = picture.scaled(1500, 1000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage canvas(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(canvas.rect(), picture);
    }
    std::printf("painted: %d %d %d\n", converted.width(), scaled.width(), canvas.pixelColor(2000, 1500).blue());
    // The pool still counts the threads that never came as busy: the application object would
    // wait for them at its end.
    platform::EndWithoutWaitingForThePool(0);
}

// A paint with fewer pooled threads started than the pool asked for ends: the pool was limited to
// the threads that started, which left the ones that never came counted against that limit and no
// piece handed to anyone, so the GUI thread waited for ever.
TEST(ShortThreadPool, APaintWithAShortPoolEnds)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kShortPoolChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ShortThreadPool.PaintingChild")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(testsupport::kPatientMs);
    if (!ended)
        child.kill(), child.waitForFinished();
    const QByteArray said = child.readAllStandardOutput();
    EXPECT_TRUE(ended) << "the paint hung: " << said.right(2000).constData();
    EXPECT_TRUE(said.contains("started: some")) << said.right(2000).constData();
    EXPECT_TRUE(said.contains("painted: 3000 1500")) << said.right(2000).constData() << child.readAllStandardError().right(2000).constData();
}
