#pragma once
// Fetches the picture of an invoice, voucher or attachment from the service into a file of its
// own in the private temporary folder: a PDF is fetched whole and its first page becomes a
// JPEG (the PDF is removed), an OFD name pair asks for its picture. Any failure gives the
// program's "DownLoadFailed.jpg" instead, never an older picture. An invoice without a picture
// of its own (no server name) is drawn instead by the drawer its caller gives, on the worker.
//
// Fetch blocks; a PDF's page is drawn by a helper of its own, started as the document downloads
// and killed as the fetch ends. Request runs the fetch on a worker and delivers only the newest
// request's picture, on the thread that owns the fetcher: each request stops the one before it.
// Its requests draw a PDF's page in a page helper kept ready for them (SparePageHelper), one
// helper per picture, killed when the picture is stopped or drawn; the spare goes with the fetcher.
// A stopped worker held in a system call (a drawer whose file stalls, a page helper that does not
// answer) is waited for a bound when the fetcher goes, then given up: it keeps only what it holds
// itself (the spares among them) and delivers nothing.

#include "imaging/SparePageHelper.h"
#include "platform/BoundedThread.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

class ImageFetcher : public QObject {
    Q_OBJECT
public:
    // How a server name is read: an invoice or attachment name "a.ofd,b.jpg" stands for its
    // picture b.jpg; a voucher name is taken as it is.
    enum class NameRule { CutOfdPair, Whole };

    // Draws a picture into a new file at the path it is given and returns the path written, or
    // empty text when nothing was written. Runs on the fetch's worker.
    using Drawer = std::function<QString(const QString& path)>;

    struct Result {
        QString path;     // the picture to show: the fetched file or the failure picture
        bool ok = false;  // false: path is the failure picture
        // The file arrived, but it was a PDF whose page could not be made a picture.
        bool undecodable = false;
        // ... because the page asks for more drawing than any page may,
        bool tooComplex = false;
        // ... because the page is larger than any picture the program draws,
        bool tooLarge = false;
        // ... because its drawing failed without a word of the page (its helper crashed or was
        // killed from outside).
        bool notDrawn = false;
        // The service could not be reached or did not answer in time: asking again may bring
        // the picture (a file the service refused to give is not asked for again).
        bool unanswered = false;
        // ... because it took the connection but gave no whole answer in time (else no
        // connection was made or it broke off).
        bool noAnswerInTime = false;
        // The service answered without the file (another status or an empty answer).
        bool refused = false;
    };
    // The pauses before a request whose service did not answer asks again, the last one
    // repeated; a test may shorten them.
    static constexpr int kFirstRetryPauseMs = 2000;
    static constexpr int kLongestRetryPauseMs = 30000;
    void SetRetryPauses(int firstMs, int longestMs);

    explicit ImageFetcher(QObject* parent = nullptr);
    // Stops the running workers and waits for them, a bound at most.
    ~ImageFetcher() override;
    Q_DISABLE_COPY(ImageFetcher)

    // The server name to ask for.
    static QString RequestedName(const QString& serverPath, NameRule rule);
    // Whether that name is fetched as a PDF (ends in "pdf", any case).
    static bool IsPdfName(const QString& requestedName);
    // A new file name in the private temporary folder ending in the given extension.
    static QString NewWorkFile(const QString& extension);
    // The picture shown when a fetch fails, in the program folder.
    static QString FailurePicture();
    // Removes a fetched file once its picture was read; the failure picture is left alone.
    static void Discard(const Result& result);

    // Fetches on the calling thread; a requested stop ends the transfer (or the drawing) at once
    // and fails, its page helper killed and reaped. An empty server name with a drawer gives what
    // the drawer draws into a new work file (the failure picture only when it could not be written).
    static Result Fetch(const QString& serverPath, NameRule rule, std::stop_token stop = {},
                        const Drawer& drawWithoutPath = {});
    // Fetch, a PDF's page drawn by the job's one page helper, as the export draws a job's pages:
    // started (on the calling thread, where it must stay) while the job's first PDF downloads and
    // kept for its later ones, which then wait for no helper's start.
    static Result Fetch(const QString& serverPath, NameRule rule, PdfPageChild& jobPages, std::stop_token stop = {});

    // Starts a fetch on a worker, stops the previous one and returns the request's number.
    // Only the newest request's result reaches fetched(); files of superseded ones are removed.
    // A fetch the service did not answer delivers its failure and asks again after a pause,
    // longer each time, until the picture comes (delivered too, under the same number), the
    // service answers without it, or the request is superseded or cancelled.
    quint64 Request(const QString& serverPath, NameRule rule, Drawer drawWithoutPath = {});
    // Stops every running request; none of them delivers.
    void Cancel();
    // Number of workers fetching now: a worker that delivered a failure and waits to ask again
    // counts only once it asks.
    int RunningWorkers() const;

signals:
    void fetched(quint64 request, const ImageFetcher::Result& result);

private:
    struct Worker {
        std::shared_ptr<std::atomic<bool>> ended;
        std::shared_ptr<std::atomic<bool>> pausing;
        std::stop_source stop;
        platform::BoundedThread thread;
    };
    void ReapEndedWorkers();
    // Where a PDF's page is drawn: by a helper of the spares, by the job's helper, or (neither
    // given) by a helper of its own.
    struct PageHelperSource {
        SparePageHelper* spares = nullptr;
        PdfPageChild* jobPages = nullptr;
    };
    static Result FetchDrawnBy(const QString& serverPath, NameRule rule, const std::stop_token& stop, const Drawer& drawWithoutPath,
                               PageHelperSource helpers);

    // On a worker: delivers a result to fetched() on the fetcher's thread when its request is still
    // the newest, unless the worker was given up on; the result's file is removed where it is not
    // delivered.
    static void Deliver(ImageFetcher* fetcher, quint64 generation, const Result& result, const QString& serverPath);

    // Shared with the workers: one given up on may still take a spare.
    std::shared_ptr<SparePageHelper> m_spareHelper = std::make_shared<SparePageHelper>();
    std::vector<Worker> m_workers;
    quint64 m_generation = 0;
    int m_firstRetryPauseMs = kFirstRetryPauseMs;
    int m_longestRetryPauseMs = kLongestRetryPauseMs;
};

Q_DECLARE_METATYPE(ImageFetcher::Result)
