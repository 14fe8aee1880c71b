// The page helper process: draws and checks the pages of PDF files and checks OFD packages for
// the program (imaging/PdfPageChild.h), one request after another as they come on standard
// input, each answered on standard output (imaging/PdfPageRequests.h), until its input ends.
// The files are hostile input: whatever Poppler does with one (runs out of the address space
// this process limits itself to, draws for hours, faults) ends or stalls this process only. Each
// request brings the CPU time it may take, and a check of a document's pages the time the whole
// document may take: a timer of its CPU clock, set anew per request, ends the process past it
// with pdfpages::kPastCpuBudget, which the program reads as a page too complex to draw. The timer
// is this process's own and so no limit against a file that took it over: the program ends a
// helper past a request's time from outside as well (platform::HelperProcess::LimitCpuFromNow).
// CPU time is the same on a quiet and on a crowded machine, where a wall-clock deadline stretches
// with the load; the program keeps one only against a starved machine. The CPU time of this
// process's whole life, given at its start, is a hard limit (RLIMIT_CPU) that nothing in it can
// raise (its seal refuses setrlimit): the program retires a helper before a request could need
// more than its life leaves.
// The documents come as descriptors the program opened, and the picture files it makes go back
// as bytes for the program to write: it opens no file of the user's and writes none.
// usage: talvorium-pdf-pages <most bytes of address space, 0 for no limit> <CPU seconds of its
//        whole life> <the program's process id> <place it may read>...
// The places it may read (fonts and their settings, Poppler's data, libraries: imaging/
// PageHelperReads.h) the program works out once and hands to every helper it starts.

#include "app/HelperChannelIo.h"
#include "app/HelperDescriptors.h"
#include "app/HelperProcessStart.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentCheckForecast.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/PdfPageDrawing.h"
#include "imaging/PdfPageRequests.h"

#include <QCoreApplication>
#include <QDataStream>

#include <GlobalParams.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using pdfpages::Request;

// Exit statuses besides helperstart's; the program refuses the page it asked for whatever the status.
constexpr int kFailedOnPage = 7;
constexpr int kBadRequest = 8;

using helperio::ReadAll;
using helperio::WriteAll;

// This process's CPU time so far, user and system, of all its threads, in microseconds.
qint64 CpuUsUsed()
{
    timespec used{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0)
        return 0;
    return qint64(used.tv_sec) * 1'000'000 + used.tv_nsec / 1000;
}

qint64 CpuMsUsed()
{
    return CpuUsUsed() / 1000;
}

// The CPU time of the calling thread, in microseconds: to the microsecond, where the process's
// clock advances in steps of milliseconds while a timer of it runs. Pages are checked on the one
// thread that reads the requests.
qint64 ThreadCpuUs()
{
    timespec used{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0)
        return 0;
    return qint64(used.tv_sec) * 1'000'000 + used.tv_nsec / 1000;
}

// Whether the CPU time allowed now ends where the checked document's does: past it the document,
// not the page being drawn, took more than any check may.
volatile std::sig_atomic_t g_documentBound = 0;

extern "C" void EndPastCpuBudget(int)
{
    ::_exit(g_documentBound ? pdfpages::kPastDocumentBudget : pdfpages::kPastCpuBudget);
}

// Times the requests' CPU time to the millisecond; the kernel's RLIMIT_CPU, in whole seconds,
// stands behind it.
timer_t g_cpuTimer{};
bool g_cpuTimed = false;

// Past the CPU time allowed the kernel sends SIGXCPU (from the timer, or from the soft CPU limit
// a second later at most): the process ends at once with its own status (not a core dump, nor a
// status the program could take for a crash).
bool EndOnCpuLimit()
{
    struct sigaction action{};
    action.sa_handler = EndPastCpuBudget;
    sigemptyset(&action.sa_mask);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, SIGXCPU);
    if (::sigaction(SIGXCPU, &action, nullptr) != 0 || ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr) != 0)
        return false;
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGXCPU;
    g_cpuTimed = ::timer_create(CLOCK_PROCESS_CPUTIME_ID, &expiry, &g_cpuTimer) == 0;
    return true;
}

// Allows this process ms more milliseconds of CPU time from now, the rest of its document's when
// documentBound. None left: it ends now, as it would at the limit.
void AllowCpuMs(qint64 ms, bool documentBound = false)
{
    g_documentBound = documentBound ? 1 : 0;
    if (ms <= 0)
        EndPastCpuBudget(SIGXCPU);
    if (g_cpuTimed) {
        itimerspec allowed{};
        allowed.it_value.tv_sec = time_t(ms / 1000);
        allowed.it_value.tv_nsec = long(ms % 1000) * 1'000'000;
        ::timer_settime(g_cpuTimer, 0, &allowed, nullptr);
    }
}

class PageServer {
public:
    explicit PageServer(int channel) : m_channel(channel) {}

    // Answers requests until the input ends (true) or cannot be read or answered (false).
    bool Serve()
    {
        for (;;) {
            quint32 length = 0;
            HandedFiles files;
            if (!helperio::ReadWithDescriptors(m_channel, reinterpret_cast<char*>(&length), sizeof length, files.fds, files.count))
                return true;
            if (length > pdfpages::kMostMessageBytes)
                return false;
            QByteArray body(qsizetype(length), Qt::Uninitialized);
            if (!ReadAll(m_channel, body.data(), length))
                return false;
            if (!Answer(body, files))
                return false;
        }
    }

private:
    // The descriptors that came with a request, closed when it was answered.
    struct HandedFiles {
        int fds[helperio::kMostDescriptors] = {};
        int count = 0;
        HandedFiles() = default;
        ~HandedFiles()
        {
            for (int i = 0; i < count; ++i)
                ::close(fds[i]);
        }
        HandedFiles(const HandedFiles&) = delete;
        HandedFiles& operator=(const HandedFiles&) = delete;
        // The document handed over; -1 when none came (the program could not open it).
        int Document() const { return count > 0 ? fds[0] : -1; }
    };

    bool Send(const QByteArray& message) { return WriteAll(m_channel, message.constData(), message.size()); }

    bool Answer(const QByteArray& body, const HandedFiles& files)
    {
        QDataStream in(body);
        in.setVersion(pdfpages::kStreamVersion);
        quint8 kind = 0;
        qint32 cpuMs = 0;
        in >> kind >> cpuMs;
        if (in.status() != QDataStream::Ok)
            return false;
        m_requestBegan = ThreadCpuUs();
        AllowCpuMs(cpuMs);
        switch (Request(kind)) {
        case Request::OpensWithPages: {
            QString path;
            in >> path;
            return in.status() == QDataStream::Ok && Send(pdfpages::Message(PdfPageDrawing::OpensWithPages(files.Document())));
        }
        case Request::CheckPage: {
            QString path;
            qint32 page = 0;
            bool drawn = false;
            qint32 documentCpuMs = 0;
            in >> path >> page >> drawn >> documentCpuMs;
            if (in.status() != QDataStream::Ok)
                return false;
            // Page 0 opens the document anew, as it is now; later pages go on with it, within
            // what is left of the document's time.
            if (page == 0 || !m_check || m_check->Path() != path) {
                m_documentBegan = CpuMsUsed();
                m_forecast = DocumentCheckForecast(ThreadCpuUs());
                m_measuredArea = 0;
                m_check = std::make_unique<PdfPageDrawing::DocumentCheck>(files.Document(), path);
            }
            const qint64 documentLeftMs = m_documentBegan + documentCpuMs - CpuMsUsed();
            AllowCpuMs(std::min<qint64>(cpuMs, documentLeftMs), documentLeftMs <= cpuMs);
            const qint32 count = m_check->PageCount();
            // More pages than the document's time holds even at the least any page costs: refused
            // as soon as they are counted.
            if (page == 0 && count > 0 && m_forecast.RestCannotFit(count, DocumentLeftUs(documentCpuMs)))
                EndPastDocumentBudget();
            CPdfPageRenderer::Outcome why = CPdfPageRenderer::Outcome::Rendered;
            const qint64 pageBegan = ThreadCpuUs();
            const bool whole = page >= 1 && m_check->PageWhole(page, why, drawn);
            if (whole)
                RefusePagesThatCannotFit(page, count, cpuMs, documentCpuMs, drawn, ThreadCpuUs() - pageBegan);
            return Send(pdfpages::Message(count, whole, quint8(why)));
        }
        case Request::PageToImage: {
            QString pdf, image;
            qint32 page = 0;
            in >> pdf >> image >> page;
            if (in.status() != QDataStream::Ok)
                return false;
            int count = 0;
            CPdfPageRenderer::Outcome outcome = CPdfPageRenderer::Outcome::Failed;
            QByteArray picture;
            int result = PdfPageDrawing::PdfPageToImageBytes(files.Document(), image, picture, count, page, {}, &outcome);
            if (result == 1 && outcome == CPdfPageRenderer::Outcome::Rendered
                && (picture.isEmpty() || picture.size() > pdfpages::kMostPictureFileBytes)) {
                result = 0;
                outcome = CPdfPageRenderer::Outcome::Failed;
            }
            if (result != 1 || outcome != CPdfPageRenderer::Outcome::Rendered)
                picture.clear();
            return Send(pdfpages::Message(qint32(result), qint32(count), quint8(outcome), qint64(picture.size())))
                && WriteAll(m_channel, picture.constData(), picture.size());
        }
        case Request::DrawPage: {
            QByteArray pdf;
            qint32 page = 0;
            double dpi = 0;
            in >> pdf >> page >> dpi;
            if (in.status() != QDataStream::Ok)
                return false;
            CRawImage picture;
            int count = 0;
            CPdfPageRenderer::Outcome outcome = PdfPageDrawing::RenderPage(pdf, page, dpi, picture, count);
            pdf.clear();
            if (outcome == CPdfPageRenderer::Outcome::Rendered
                && (picture.IsEmpty() || picture.GetBitCount() != 24 || picture.GetRowBytes() != CDib::PaddedRowBytes(picture.GetWidth(), 24)))
                outcome = CPdfPageRenderer::Outcome::Failed;
            if (outcome != CPdfPageRenderer::Outcome::Rendered)
                return Send(pdfpages::Message(quint8(outcome), qint32(count), qint32(0), qint32(0), qint32(0), qint64(0)));
            return Send(pdfpages::Message(quint8(outcome), qint32(count), qint32(picture.GetWidth()), qint32(picture.GetHeight()),
                                          qint32(picture.GetXDpi()), qint64(picture.GetRowBytes())))
                && WriteAll(m_channel, reinterpret_cast<const char*>(picture.GetBits()), picture.GetBufferBytes());
        }
        case Request::OfdOpens: {
            QString path;
            in >> path;
            if (in.status() != QDataStream::Ok)
                return false;
            bool tooLarge = false;
            const bool opens = DocumentFileCheck::OfdOpensDescriptor(files.Document(), &tooLarge);
            return Send(pdfpages::Message(opens, tooLarge));
        }
        }
        return false;
    }

    // Pages left that cannot fit what is left of the document's time even at the least a page
    // costs (DocumentCheckForecast) end the check now. Where the pages checked so far foretell
    // that, the least is measured here, on empty pages of the size of the smallest page left
    // (DocumentCheckForecast::MeasureEmptyPages): a document whose later pages are smaller than
    // its first (drawings, then cards) is counted at its smaller pages. Measured again only when
    // that size is smaller by a tenth than the size last measured. A document the pages checked
    // foretell to fit costs nothing more.
    void RefusePagesThatCannotFit(qint32 page, qint32 count, qint32 pageCpuMs, qint32 documentCpuMs, bool drawn, qint64 pageUs)
    {
        const qint64 now = ThreadCpuUs();
        m_forecast.PageChecked(now);
        m_forecast.Asked(now - m_requestBegan - pageUs);
        const auto leftUs = [&] { return DocumentLeftUs(documentCpuMs); };
        if (!m_forecast.RestCannotFit(count - page, leftUs()))
            return;
        const QSizeF size = m_check->SmallestPageAfter(page);
        const double area = size.width() * size.height();
        if (area > 0 && (m_measuredArea <= 0 || area < 0.9 * m_measuredArea)) {
            m_measuredArea = area;
            // Under a page's CPU time of their own: a page checked near its time is not refused
            // for the empty pages measured after it (cheaper than any page of their size).
            const qint64 documentLeftMs = leftUs() / 1000;
            AllowCpuMs(std::min<qint64>(pageCpuMs, documentLeftMs), documentLeftMs <= pageCpuMs);
            m_forecast.MeasureEmptyPages([&] { return PdfPageDrawing::EmptyPageWhole(size, drawn); }, ThreadCpuUs, count - page, leftUs);
        }
        if (m_forecast.RestCannotFit(count - page, leftUs()))
            EndPastDocumentBudget();
    }

    // What is left of the checked document's CPU time, in microseconds.
    qint64 DocumentLeftUs(qint32 documentCpuMs) const { return (m_documentBegan + documentCpuMs) * 1000 - CpuUsUsed(); }

    // Ends the check as a document past its CPU time.
    [[noreturn]] static void EndPastDocumentBudget()
    {
        g_documentBound = 1;
        EndPastCpuBudget(SIGXCPU);
        std::abort();
    }

    int m_channel;
    std::unique_ptr<PdfPageDrawing::DocumentCheck> m_check;
    qint64 m_documentBegan = 0;   // CPU ms used when the checked document was opened
    qint64 m_requestBegan = 0;  // the thread's CPU us when the request being answered was read
    DocumentCheckForecast m_forecast;
    double m_measuredArea = 0;  // of the empty pages last measured for it, in square points
};

}  // namespace

int main(int argc, char** argv)
{
    long long addressSpace = 0;
    long long lifeCpuSeconds = 0;
    long long parent = 0;
    if (argc < 4 || !helperstart::ParseCount(argv[1], addressSpace) || !helperstart::ParseCount(argv[2], lifeCpuSeconds)
        || lifeCpuSeconds < 2 || !helperstart::ParseCount(argv[3], parent))
        return helperstart::kBadArguments;
    // The places it may read follow, each a whole path, ended by the null that ends argv.
    const helperstart::Readable reads = argv + 4;
    for (helperstart::Readable place = reads; *place; ++place) {
        if ((*place)[0] != '/')
            return helperstart::kBadArguments;
    }
    // The CPU time of its whole life as the hard limit; until the first request sets its own,
    // the soft one a second below it.
    if (const int failed = helperstart::Begin(parent, addressSpace, lifeCpuSeconds, reads))
        return failed;
    if (!EndOnCpuLimit())
        return helperstart::kNoLimit;
    AllowCpuMs(qint64(lifeCpuSeconds) * 1000);
    // The answers go to the program alone: whatever a library prints goes where errors go.
    const int channel = ::dup(STDOUT_FILENO);
    if (channel < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return helperstart::kBadArguments;
    QCoreApplication app(argc, argv);
    const GlobalParamsIniter popplerSettings([](ErrorCategory, Goffset, const char*) {});
    try {
        return PageServer(channel).Serve() ? 0 : kBadRequest;
    } catch (const std::bad_alloc&) {
        // The page asked for more than the address space this process is held to.
        return pdfpages::kPastMemory;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talvorium-pdf-pages: a page failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "talvorium-pdf-pages: a page failed\n");
    }
    return kFailedOnPage;
}
