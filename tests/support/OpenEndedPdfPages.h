#pragma once
// The small PDF pages of tests/data/costly-pages (written by the script kept there) that ask
// Poppler for unbounded time or memory inside one call, and what the tests of the page helper
// process use around them: smaller CPU budgets for the helper while a test runs, and the helpers
// this process has running.

#include "imaging/PdfPageChild.h"
#include "support/ChildProcesses.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace testsupport {

// clip (10^5 segments, W n), mesh (type 4, 2,000 page-sized triangles), PostScript function
// (4,000 operators a pixel) and dash (0.001 pt): each draws for minutes with pdftoppm.
inline QStringList OpenEndedPdfPages()
{
    const QString folder = testpaths::SourceDir() + QStringLiteral("/tests/data/costly-pages/");
    return {folder + "clip-1e5.pdf", folder + "mesh-2e3.pdf", folder + "psfunction-4e3.pdf", folder + "dash-0.001.pdf"};
}

// The page kept 2 GB into a twice-flated object stream (4 KB), and a document of 10^4 pages.
inline QString ObjectStreamBombPdf()
{
    return testpaths::SourceDir() + QStringLiteral("/tests/data/costly-pages/objstm-2g.pdf");
}
inline QString ManyPagesPdf()
{
    return testpaths::SourceDir() + QStringLiteral("/tests/data/costly-pages/pages-1e4.pdf");
}

// A document of 10^5 such pages, written into folder by the script (a few seconds): more than a
// document's check may take at the tests' short budgets, however quick the machine (10^4 fit
// there, each page checked in well under a millisecond). Empty when it could not be written.
inline QString TooManyPagesPdf(const QString& folder)
{
    const int written = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                          {testpaths::SourceDir() + QStringLiteral("/tests/data/costly-pages/make-costly-pages"),
                                           QStringLiteral("many"), folder, QStringLiteral("5")});
    return written == 0 ? folder + QStringLiteral("/pages-1e5.pdf") : QString();
}

// The page helper's bounds while it lives, the program's own afterwards.
class ScopedPageBounds {
public:
    explicit ScopedPageBounds(PdfPageChild::Bounds bounds) : m_before(PdfPageChild::CurrentBounds()) { PdfPageChild::SetBounds(bounds); }
    ~ScopedPageBounds() { PdfPageChild::SetBounds(m_before); }
    ScopedPageBounds(const ScopedPageBounds&) = delete;
    ScopedPageBounds& operator=(const ScopedPageBounds&) = delete;

private:
    PdfPageChild::Bounds m_before;
};

// CPU budgets far below the costly pages' and well above what the real pages of these tests
// need, in the program's proportions (a road allows a page more than the check): the tests of
// refusals do not spend the program's own. Measured as the helper's CPU time of one request: the
// cheapest costly page (the tiles of 0.1 pt) draws for 21 s, the others for minutes; a one-page
// text invoice's check takes 0.2-0.45 s on a busy machine and the first pages of the document of
// 10^4 pages 0.13-0.32 s each, more again on a crowded core, where 0.5 s was passed. A page's
// check is allowed 2 s, ten times below the cheapest costly page and four times above the
// heaviest real request seen.
inline PdfPageChild::Bounds ShortPageBudgets()
{
    return {PdfPageChild::kDeadlineMs, PdfPageChild::kAddressSpaceBytes, 2000, 5000, 2500};
}

// The page helpers the process `parent` has started, running or (with ended) ended and not yet
// reaped.
inline QList<int> PageHelpersOf(qint64 parent, bool ended = false)
{
    return ChildProcessesNamed(parent, "talvorium-pdf-p", ended);
}

// The page helpers this process has started, running or (with ended) ended and not yet reaped.
inline QList<int> PageHelpers(bool ended = false)
{
    return PageHelpersOf(::getpid(), ended);
}

// How many page helpers this process has running now.
inline int RunningPageHelpers()
{
    return int(PageHelpers().size());
}

}  // namespace testsupport
