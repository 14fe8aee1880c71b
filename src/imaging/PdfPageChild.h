#pragma once
// The program's page helper process (talvorium-pdf-pages), which draws and checks the pages of
// PDF files and checks OFD packages from outside: a page can ask Poppler for unbounded time or
// memory inside one call (one clip path of 10^5 segments, a mesh of thousands of page-sized
// triangles, a PostScript function of thousands of operators per pixel, a hair-thin dash). Each
// page is judged by the count of its drawing's work (PageDrawingBudget), which is the same on
// every core and machine; each request is besides held by the kernel to a CPU time far above what
// the count lets a page cost (and a document's check to one for the whole document) and to an
// address space; past either the helper ends and the request is refused as too complex to show.
// A generous wall-clock deadline is kept only against a starved machine: a helper past it, or one
// that crashed or was killed from outside, leaves the page not drawn, which says nothing of the
// page. A stop the caller requests kills it at once, so closing a picture never waits for a
// drawing.
//
// The helper opens no file and writes none: each request about a file hands it the file opened
// here (platform::ReadOnlyFile), and a page's picture comes back as the bytes of its file, which
// this object writes where it was asked to. So it is the bytes this object opened that are judged,
// whatever happens at the path meanwhile. What else it may read (fonts, Poppler's data, libraries)
// it is told at its start (PageHelperReads, worked out once per program run).
//
// One object keeps one helper for its jobs' pages, started at its first request and again after
// one was killed: a job of many pages pays for one start. Not for use by two threads at once.
//
// Each request takes its turn in the program's one memory budget for helpers
// (platform::HelperMemoryBudget), a share as large as the helper's address space, before its
// helper starts or works: pictures beyond the budget wait (hearing the caller's stop) instead of
// each growing a helper of its own. The helper's answer is held to what was asked: a length past
// any answer's, an outcome the helper does not send, a picture finer than asked or of another
// size than its rows, or a helper stopped from outside fails the request, and the helper is killed.

#include "imaging/CPdfPageRenderer.h"
#include "platform/HelperMemoryBudget.h"
#include "platform/HelperProcess.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <stop_token>

class CRawImage;

class PdfPageChild {
public:
    // The bounds of one request: the helper's CPU time, its address space, and a wall-clock
    // backstop for its answer.
    struct Bounds {
        int deadlineMs;
        qint64 addressSpaceBytes;  // 0: no limit
        // The capture's check of a document: each page, and the whole document.
        int checkPageCpuMs = kCheckPageCpuMs;
        int checkDocumentCpuMs = kCheckDocumentCpuMs;
        // Drawing one page on a later road (viewer, exports, print), at 300 dpi or coarser (a scan
        // at its own resolution, never finer).
        int drawPageCpuMs = kDrawPageCpuMs;
        // The CPU time of a helper's whole life, its hard limit.
        int helperLifeCpuMs = kHelperLifeCpuMs;
    };
    // A page's verdict is the drawing allowance's count of its work (PageDrawingBudget), the same
    // on every core, load and machine: the capture's check takes a page whose walk foretells its
    // drawing within half the allowance at 300 dpi, or at 150 or 100 dpi; a later road draws it
    // at the finest of those its walk foretells within three quarters, and stops a drawing past
    // the whole allowance. So a page the check takes is drawn on every road. The CPU time of a
    // request is only a backstop far above what the allowance lets a page cost, against work the
    // count does not see (a font or a picture coding costly to decode):
    //   measured as the helpers' CPU time on this 8-core machine at a load of about 10 (pinned
    //   to one core beside a busy loop CPU time grows by half): the whole allowance of an A4
    //   page is about 6-7 s of drawing, of an A3 page 10 s; the check walks a page and
    //   draws it at 72 dpi (an empty A4 page about 1 ms, a dense text page 20-60 ms), a page
    //   of office programs, scanners and plans 0.05-1.5 s on each road.
    // A page may take 60 s of CPU time on any road, six times the most the allowance lets an
    // A3 page take here, so that a machine several times slower, crowded, still draws every page
    // the allowance takes; a costly page the count does not see is refused after it. A document
    // may take a minute and a half: hundreds of text pages or scans pass, and pages that even
    // empty could not fit are refused as soon as that shows, and more pages than the cheapest
    // real pages could fit (10^6 tiny ones) as soon as the document is opened (the helper's
    // forecast, DocumentCheckForecast), else at the document's time.
    static constexpr int kCheckPageCpuMs = 60'000;
    static constexpr int kCheckDocumentCpuMs = 90'000;
    static constexpr int kDrawPageCpuMs = 60'000;
    // The wall-clock backstop of a request: at least this, and at least kBackstopPerCpu times its
    // CPU time (a helper sharing one core with several busy processes still ends by its CPU time).
    static constexpr int kDeadlineMs = 120'000;
    static constexpr int kBackstopPerCpu = 10;
    // A helper's whole life is held to this much CPU time by a hard limit the kernel keeps and
    // nothing in the helper can raise (its per-request limit is a soft one it raises for each
    // request of a batch). A helper is retired, and a fresh one started, before a request whose
    // CPU time (a document's check: the whole document's) with kLifeMarginMs could pass what its
    // life leaves; a request larger than a life gets a helper of a life to fit it. Ten minutes:
    // the largest request, a document's check, is one, and a batch of the heaviest real pages
    // (about 1 s each) is served by one helper for hundreds of them. The margin: the soft limit is set in whole seconds, up to one above the request's
    // end, and must stay a second below the hard one.
    static constexpr int kHelperLifeCpuMs = 600'000;
    static constexpr int kLifeMarginMs = 2'000;
    // Measured: that scan takes 590 MB in pdftoppm; three times that.
    static constexpr qint64 kAddressSpaceBytes = qint64(2) << 30;
    // The bounds every helper started from now on is held to: these defaults unless a test or
    // bench set others. The one place the program's bounds are kept.
    static Bounds CurrentBounds();
    static void SetBounds(const Bounds& bounds);

    PdfPageChild();
    ~PdfPageChild();
    Q_DISABLE_COPY(PdfPageChild)

    // As CPdfPageRenderer's calls of the same names. A page whose request passed its CPU time is
    // TooComplex, its memory TooLarge; one whose helper crashed, was killed or starved past the
    // backstop is Failed. LastRefused() and LastLost() tell the same of a document that was not opened.
    bool OpensWithPages(const QString& pdfPath, std::stop_token stop = {});
    // drawn: each page is held to the check's share of the drawing allowance and also drawn, at
    // 72 dpi charged as the roads will draw it (the capture's check: a page that passes it is
    // shown, exported and printed later), else only walked for its pictures and its budget (a
    // road that draws the pages next, within the roads' share). Held to the
    // check's CPU time per page and for the whole document. why, when given, tells why not
    // (Damaged, TooComplex, TooLarge, Failed; NoPage when the document does not open).
    // progress, when given, hears the pages judged so far and the document's page count: 0 once
    // it opened, then after each page (on the calling thread).
    using PageProgress = std::function<void(int pagesDone, int pageCount)>;
    bool PagePicturesWhole(const QString& pdfPath, CPdfPageRenderer::Outcome* why = nullptr, std::stop_token stop = {},
                           bool drawn = false, const PageProgress& progress = {});
    int PdfPageToImage(const QString& pdfPath, const QString& imagePath, int& pageCount, int page, std::stop_token stop = {},
                       CPdfPageRenderer::Outcome* why = nullptr);
    CPdfPageRenderer::Outcome RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount,
                                         std::stop_token stop = {});
    // As DocumentFileCheck::OfdOpens, held to the check's CPU time for a document.
    bool OfdOpens(const QString& path, std::stop_token stop = {}, bool* tooLarge = nullptr);

    // Starts the helper now, on the calling thread (the helper ends with that thread), unless it
    // runs; false when it cannot start. A request starts it anyway when it is not running.
    bool StartHelper();
    // Whether the helper was started and has ended since without a request (killed from outside),
    // or is stopped from outside and so would make no progress (it is then killed).
    bool HelperLost();

    // Whether the last request was refused because the helper passed its CPU time or memory
    // (for a page, or for the whole document).
    bool LastRefused() const { return m_last == Answer::Refused || m_last == Answer::RefusedDocument || LastPastMemory(); }
    // Whether it was refused because the helper ran out of its memory (inside Poppler too): the
    // page's pictures are larger than any the program draws.
    bool LastPastMemory() const { return m_last == Answer::RefusedMemory; }
    // Whether the last request was refused because the document checked has more pages than the
    // CPU time of a whole document can take (spent, or foretold by the pages checked so far).
    bool LastRefusedDocument() const { return m_last == Answer::RefusedDocument; }
    // Whether the last request's helper crashed, was killed from outside or starved past the
    // backstop: its file was not judged.
    bool LastLost() const { return m_last == Answer::Lost; }
    // The helper's path.
    static QString HelperPath();
    // Starts the executable at path instead of the program's helper from now on (a test's
    // stand-in for it); an empty path goes back to the program's own.
    static void SetHelperPath(const QString& path);

private:
    enum class Answer { Got, Refused, RefusedMemory, RefusedDocument, Lost, Stopped, Unavailable };
    // What a page not drawn for that answer is: TooComplex past its CPU time, TooLarge past its
    // memory, Failed otherwise.
    static CPdfPageRenderer::Outcome RefusalOutcome(Answer asked);
    // Sends one request (its kind, then its fields) allowed cpuMs of the helper's CPU time, and
    // reads its answer's body; the helper is killed unless Got. Before, the request waits for its
    // turn in the helpers' memory budget; the turn is kept (for the rows that follow a picture)
    // until the caller gives it back.
    // lifeMs is the CPU time of the helper's life the request may take: its own, a document's for
    // the first request of a document's check, 0 for the next pages of the check (within it).
    // document, when not -1, is the file the request is about, handed to the helper open.
    template <class... Fields>
    Answer Ask(quint8 kind, int cpuMs, qint64 lifeMs, QByteArray& answer, const std::stop_token& stop,
               platform::HelperProcess::Deadline& deadline, int document, const Fields&... fields);
    Answer Send(const QByteArray& request, int cpuMs, qint64 lifeMs, QByteArray& answer, const std::stop_token& stop,
                platform::HelperProcess::Deadline& deadline, int document);
    // Retires the running helper when what is left of its life cannot take lifeMs more.
    void RetireUnlessLifeLeftFor(qint64 lifeMs);
    // Starts a helper, unless one runs, with a life of at least lifeMs besides the margin.
    bool StartHelperFor(qint64 lifeMs);
    // Why the helper ended (killed now and reaped): past its CPU time, its document's or its
    // memory, else lost.
    Answer Ended(bool timedOut, int cpuMs);
    // The helper answered what was not asked: it is killed and its request lost.
    void Distrust(const QString& what);

    platform::HelperProcess m_helper;
    platform::HelperMemoryBudget::Share m_turn;
    qint64 m_helperBytes = 0;   // the address space the running helper was started with
    qint64 m_helperLifeMs = 0;  // and the CPU time of its life
    Answer m_last = Answer::Got;
};
