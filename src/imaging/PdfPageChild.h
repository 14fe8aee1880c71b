#pragma once
// The program's page helper process (talvorium-pdf-pages), which draws and checks the pages of
// PDF files and checks OFD packages from outside: a page can ask Poppler for unbounded time or
// memory inside one call (one clip path of 10^5 segments, a mesh of thousands of page-sized
// triangles, a PostScript function of thousands of operators per pixel, a hair-thin dash), which
// no check of the page's operators can foresee. The helper is held by the kernel to an address
// space and by this object to a deadline for each request; past either it is killed (or ends)
// and the request is refused as too complex to show. A stop the caller requests kills it at
// once, so closing a picture never waits for a drawing.
//
// One object keeps one helper for its jobs' pages, started at its first request and again after
// one was killed: a job of many pages pays for one start. Not for use by two threads at once.
//
// Each request takes its turn in the program's one memory budget for helpers
// (platform::HelperMemoryBudget), a share as large as the helper's address space, before its
// helper starts or works: pictures beyond the budget wait (hearing the caller's stop) instead of
// each growing a helper of its own. The helper's answer is held to what was asked: a length past
// any answer's, an outcome the helper does not send, a picture of another resolution or size
// than its rows, or a helper stopped from outside fails the request, and the helper is killed.

#include "imaging/CPdfPageRenderer.h"
#include "platform/HelperMemoryBudget.h"
#include "platform/HelperProcess.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <stop_token>

class CRawImage;

class PdfPageChild {
public:
    // The bounds of one request: the deadline of its answer and the helper's address space.
    struct Bounds {
        int deadlineMs;
        qint64 addressSpaceBytes;  // 0: no limit
    };
    // Measured: the heaviest real page of the tests (a 2479 x 3508 scan that img2pdf laid on a
    // 1859 x 2631 pt page, drawn at 300 dpi as 7746 x 10962 pixels) takes 3.2 s of CPU and
    // 590 MB in pdftoppm, and 5 s of wall time on this 8-core machine at a load of 25; an invoice
    // page of text and rules takes a tenth of a second. With the machine at a load of 45 (the
    // suite beside seven builds), one road of that page passed a deadline of 60 s. The deadline
    // leaves twice that, the address space three times the page's memory.
    static constexpr int kDeadlineMs = 120'000;
    static constexpr qint64 kAddressSpaceBytes = qint64(2) << 30;
    // The bounds every helper started from now on is held to: these defaults unless a test or
    // bench set others. The one place the program's bounds are kept.
    static Bounds CurrentBounds();
    static void SetBounds(const Bounds& bounds);

    PdfPageChild();
    ~PdfPageChild();
    Q_DISABLE_COPY(PdfPageChild)

    // As CPdfPageRenderer's calls of the same names. A page whose request was refused (the helper
    // killed or ended by its bounds) is TooComplex, a document NotOpened as too complex.
    bool OpensWithPages(const QString& pdfPath, std::stop_token stop = {});
    // drawn: each page is also drawn as the viewer draws it (the capture's check: a page that
    // passes it is shown, exported and printed later), else only walked for its pictures and
    // its budget (a road that draws the pages next, within the same bounds).
    bool PagePicturesWhole(const QString& pdfPath, bool* tooComplex = nullptr, std::stop_token stop = {}, bool drawn = false);
    int PdfPageToImage(const QString& pdfPath, const QString& imagePath, int& pageCount, int page, std::stop_token stop = {},
                       CPdfPageRenderer::Outcome* why = nullptr);
    CPdfPageRenderer::Outcome RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount,
                                         std::stop_token stop = {});
    // As DocumentFileCheck::OfdOpens.
    bool OfdOpens(const QString& path, std::stop_token stop = {});

    // Starts the helper now, on the calling thread (the helper ends with that thread), unless it
    // runs; false when it cannot start. A request starts it anyway when it is not running.
    bool StartHelper();
    // Whether the helper was started and has ended since without a request (killed from outside),
    // or is stopped from outside and so would make no progress (it is then killed).
    bool HelperLost();

    // Whether the last request was refused because the helper passed its bounds (or ended).
    bool LastRefused() const { return m_lastRefused; }
    // The helper's path.
    static QString HelperPath();
    // Starts the executable at path instead of the program's helper from now on (a test's
    // stand-in for it); an empty path goes back to the program's own.
    static void SetHelperPath(const QString& path);

private:
    enum class Answer { Got, Refused, Failed, Stopped, Unavailable };
    // Waits for the request's turn in the helpers' memory budget, sends the request and reads its
    // answer's body; the helper is killed unless Got. The turn is kept (for the rows that follow
    // a picture) until the caller gives it back.
    Answer Ask(const QByteArray& request, QByteArray& answer, const std::stop_token& stop, platform::HelperProcess::Deadline& deadline);
    // The helper answered what was not asked: it is killed and its request failed.
    void Distrust(const QString& what);

    platform::HelperProcess m_helper;
    platform::HelperMemoryBudget::Share m_turn;
    qint64 m_helperBytes = 0;  // the address space the running helper was started with
    bool m_lastRefused = false;
};
