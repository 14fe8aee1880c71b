#include "imaging/ImageFetcher.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/ImagingLog.h"
#include "imaging/PdfPageChild.h"
#include "platform/QueuedCall.h"
#include "webservice/CWebServiceClient.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <memory>

namespace {
const QString kOfdMarker = QStringLiteral(".ofd,");

// A fetched picture on its way to the fetcher's thread: removed with its last holder unless taken,
// so a result whose delivery is dropped (the fetcher went first) leaves no file behind.
class UndeliveredResult {
public:
    explicit UndeliveredResult(ImageFetcher::Result result) : m_result(std::move(result)) {}
    ~UndeliveredResult()
    {
        if (!m_taken)
            ImageFetcher::Discard(m_result);
    }
    UndeliveredResult(const UndeliveredResult&) = delete;
    UndeliveredResult& operator=(const UndeliveredResult&) = delete;

    ImageFetcher::Result Take()
    {
        m_taken = true;
        return m_result;
    }

private:
    ImageFetcher::Result m_result;
    bool m_taken = false;
};
}

ImageFetcher::ImageFetcher(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<ImageFetcher::Result>();
}

ImageFetcher::~ImageFetcher()
{
    Cancel();
    // One bound for them all: each heard the stop at the same moment.
    const auto deadline = std::chrono::steady_clock::now() + platform::BoundedThread::kStoppedWorkerBound;
    for (Worker& worker : m_workers) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        worker.thread.JoinWithin(std::max(left, std::chrono::milliseconds(0)));
    }
}

QString ImageFetcher::RequestedName(const QString& serverPath, NameRule rule)
{
    if (rule == NameRule::CutOfdPair) {
        const qsizetype marker = serverPath.indexOf(kOfdMarker);
        if (marker >= 0) return serverPath.mid(marker + kOfdMarker.size());
    }
    return serverPath;
}

bool ImageFetcher::IsPdfName(const QString& requestedName)
{
    return requestedName.right(3).toLower() == QStringLiteral("pdf");
}

QString ImageFetcher::NewWorkFile(const QString& extension)
{
    return theCommonTool.GetTempWorkPath() + QStringLiteral("fetched-") +
           QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + extension;
}

QString ImageFetcher::FailurePicture()
{
    return theCommonTool.GetExePath() + QStringLiteral("DownLoadFailed.jpg");
}

void ImageFetcher::Discard(const Result& result)
{
    if (result.ok) QFile::remove(result.path);
}

ImageFetcher::Result ImageFetcher::Fetch(const QString& serverPath, NameRule rule, std::stop_token stop,
                                         const Drawer& drawWithoutPath)
{
    return FetchDrawnBy(serverPath, rule, stop, drawWithoutPath, {});
}

ImageFetcher::Result ImageFetcher::Fetch(const QString& serverPath, NameRule rule, PdfPageChild& jobPages, std::stop_token stop)
{
    return FetchDrawnBy(serverPath, rule, stop, {}, {nullptr, &jobPages});
}

ImageFetcher::Result ImageFetcher::FetchDrawnBy(const QString& serverPath, NameRule rule, const std::stop_token& stop,
                                                const Drawer& drawWithoutPath, PageHelperSource helpers)
{
    const Result failed{FailurePicture(), false};
    if (serverPath.isEmpty() && drawWithoutPath) {
        const QString drawn = drawWithoutPath(NewWorkFile(QStringLiteral("jpg")));
        if (drawn.isEmpty() || stop.stop_requested()) {
            if (!drawn.isEmpty()) QFile::remove(drawn);
            return failed;
        }
        return {drawn, true};
    }
    const auto downloadFailed = [&failed, &stop](int code) {
        Result result = failed;
        result.unanswered = code == -1 || code == kNoTimelyAnswerCode;
        result.noAnswerInTime = code == kNoTimelyAnswerCode;
        // A stopped download ends as one the service did not give; it was not refused.
        result.refused = code == CWebServiceClient::kFileNotGiven && !stop.stop_requested();
        return result;
    };
    const QString name = RequestedName(serverPath, rule);
    if (!IsPdfName(name)) {
        const QString picture = NewWorkFile(QStringLiteral("jpg"));
        if (const int code = theWebClient.DownloadImg(picture, name, true, stop); code != 0) {
            QFile::remove(picture);
            return downloadFailed(code);
        }
        return {picture, true};
    }

    const QString pdf = NewWorkFile(QStringLiteral("pdf"));
    const QString picture = QFileInfo(pdf).path() + QLatin1Char('/') + QFileInfo(pdf).completeBaseName() +
                            QStringLiteral(".jpg");
    // Without spares the page's helper starts now, on this thread, so that its start overlaps the
    // download instead of following it: the job's, where it does not run yet, else the picture's
    // own. The picture's own helper is killed and reaped as this ends, whatever its way out (a
    // failed or stopped download included); the job's stays for the job's next picture.
    std::unique_ptr<PdfPageChild> own;
    if (helpers.jobPages && !stop.stop_requested()) {
        helpers.jobPages->StartHelper();
    } else if (!helpers.spares && !stop.stop_requested()) {
        own = std::make_unique<PdfPageChild>();
        own->StartHelper();
    }
    if (const int code = theWebClient.DownloadImg(pdf, name, true, stop); code != 0) {
        QFile::remove(pdf);
        return downloadFailed(code);
    }
    int pageCount = 0;
    CPdfPageRenderer::Outcome why = CPdfPageRenderer::Outcome::Failed;
    const std::unique_ptr<PdfPageChild> taken = !helpers.jobPages && helpers.spares ? helpers.spares->Take(stop) : std::move(own);
    PdfPageChild* const helper = helpers.jobPages ? helpers.jobPages : taken.get();
    const bool rendered = helper && !stop.stop_requested() &&
                          helper->PdfPageToImage(pdf, picture, pageCount, 1, stop, &why) == 1 && pageCount >= 1 &&
                          QFileInfo::exists(picture);
    QFile::remove(pdf);
    if (!rendered) {
        QFile::remove(picture);
        const bool told = !stop.stop_requested();
        return {FailurePicture(), false, told, told && why == CPdfPageRenderer::Outcome::TooComplex,
                told && why == CPdfPageRenderer::Outcome::TooLarge, told && why == CPdfPageRenderer::Outcome::Failed};
    }
    return {picture, true};
}

quint64 ImageFetcher::Request(const QString& serverPath, NameRule rule, Drawer drawWithoutPath)
{
    Cancel();
    ReapEndedWorkers();
    // The page's helper starts while the document downloads, unless a spare is ready.
    if (IsPdfName(RequestedName(serverPath, rule)))
        m_spareHelper->Prepare();
    const quint64 generation = ++m_generation;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto pausing = std::make_shared<std::atomic<bool>>(false);
    std::stop_source stopSource;
    platform::BoundedThread thread([fetcher = this, spares = m_spareHelper, serverPath, rule, generation, ended, pausing,
                                    firstPause = m_firstRetryPauseMs, longestPause = m_longestRetryPauseMs,
                                    draw = std::move(drawWithoutPath), stop = stopSource.get_token()] {
        // Nothing thrown leaves the thread: a fetch that fails by an exception (no memory, a drawer
        // that throws) gives the failure picture, as any failed fetch does.
        try {
            std::mutex pauseMutex;
            std::condition_variable_any pause;
            int pauseMs = firstPause;
            for (;;) {
                Result result;
                try {
                    result = Result{FailurePicture(), false};
                    result = FetchDrawnBy(serverPath, rule, stop, draw, {spares.get(), nullptr});
                } catch (const std::exception& e) {
                    // The words need memory too, which may be what ran out: the failure stands without them.
                    try {
                        imaging::LogLine(QStringLiteral("picture fetch of %1 failed: %2").arg(serverPath, QString::fromLocal8Bit(e.what())));
                    } catch (...) {
                    }
                } catch (...) {
                }
                Deliver(fetcher, generation, result, serverPath);
                if (result.ok || !result.unanswered || stop.stop_requested())
                    break;
                // The failure is shown meanwhile; the service is asked again once the pause is over.
                std::unique_lock lock(pauseMutex);
                pausing->store(true);
                const bool stopped =
                    pause.wait_for(lock, stop, std::chrono::milliseconds(pauseMs), [] { return false; }) || stop.stop_requested();
                pausing->store(false);
                if (stopped)
                    break;
                pauseMs = std::min(pauseMs * 2, longestPause);
            }
        } catch (...) {
            // Only the pause's own set-up can throw here (no memory): the failure shown stays.
            pausing->store(false);
        }
        ended->store(true);
    });
    m_workers.push_back({std::move(ended), std::move(pausing), std::move(stopSource), std::move(thread)});
    return generation;
}

void ImageFetcher::Deliver(ImageFetcher* fetcher, quint64 generation, const Result& result, const QString& serverPath)
{
    // Delivered on the fetcher's thread; a fetcher destroyed meanwhile drops the call (its
    // destructor waits for this worker first, or gives it up), and the dropped call removes the
    // fetched file.
    try {
        auto pending = std::make_shared<UndeliveredResult>(result);
        platform::BoundedThread::WhileWaitedFor([&] {
            platform::PostQueued(fetcher, [fetcher, generation, pending] {
                const Result delivered = pending->Take();
                if (generation != fetcher->m_generation) {
                    Discard(delivered);
                    return;
                }
                emit fetcher->fetched(generation, delivered);
            });
        });
    } catch (...) {
        try {
            Discard(result);
            imaging::LogLine(QStringLiteral("picture fetch of %1: its result could not be delivered").arg(serverPath));
        } catch (...) {
        }
    }
}

void ImageFetcher::SetRetryPauses(int firstMs, int longestMs)
{
    m_firstRetryPauseMs = firstMs;
    m_longestRetryPauseMs = longestMs;
}

void ImageFetcher::Cancel()
{
    ++m_generation;
    for (Worker& worker : m_workers) worker.stop.request_stop();
}

int ImageFetcher::RunningWorkers() const
{
    int running = 0;
    for (const Worker& worker : m_workers)
        if (!worker.ended->load() && !worker.pausing->load()) ++running;
    return running;
}

void ImageFetcher::ReapEndedWorkers()
{
    std::erase_if(m_workers, [](const Worker& worker) { return worker.ended->load(); });
}
