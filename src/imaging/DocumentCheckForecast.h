#pragma once
// Whether the pages of a document not yet checked can still fit what is left of the CPU time its
// check may take. A document of 10^5 or 10^6 tiny pages would spend the whole budget before it is
// refused, a minute of the user's wait for a refusal its page count foretells; a document of a few
// heavy drawings followed by many light pages must not be refused by what its first pages cost.
// So the forecast counts every page left as the cheapest a page can be: an empty page of the
// size of the smallest page left (measured in the checking process, on its core and load), or
// the pages checked so far where they cost less on the whole, besides the least that asking for
// a page has cost apart from its check; and never as less than kLeastPageUs, the least a page of
// any document people write costs, so that a document of more pages than the budget holds even
// at that is refused as soon as its page count is known. Only where that cannot fit is the
// document refused early; otherwise the budget itself decides.
//
// The pages' costs are taken over runs of pages of at least kRunUs each, from the clock's reading
// after one page to its reading after a later one: a page's check may be shorter than the steps
// a CPU clock advances by.

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <limits>

class DocumentCheckForecast {
public:
    static constexpr qint64 kRunUs = 50'000;
    // The least a page left is counted as. Measured as the page helper's CPU time a page over
    // documents of 2,000 pages at the capture's check (drawn at 300 dpi), on this 8-core machine
    // at a load of 16: the smallest pages people's documents come in, a business card or a
    // ticket (241 x 153 pt) of one line, 1.05 ms from Ghostscript and 1.4 ms from cairo; a blank
    // A6 page 2.1 ms, a line on A4 12 ms. Pages of one inch with one fill take 0.25 ms, of 20 pt
    // (the file of 10^6 such pages in tests/data's script) 0.12 ms, a third of it the asking;
    // the least measured here for those (an empty page and its asking) is 0.06 ms, at which 10^6
    // pages fit a document's 90 s, so that their check ran for 58-65 s before the forecast
    // refused it. Counted at no less than 0.3 ms, about a third of the cheapest real page, a
    // document may have up to 300,000 pages for 90 s, and one of more is refused within the
    // second or two its opening takes, on any load, while no document of real pages that could
    // fit is.
    static constexpr qint64 kLeastPageUs = 300;
    // Empty pages are measured in runs of at least this, for no more than kMostEmptyUs or
    // kMostEmptyPages in all. An empty A4 page checked (walked, and drawn at 72 dpi) costs
    // about 0.5 ms here once the process has drawn a few pages, the first few drawn in a fresh
    // process many times that; the measure stops as soon as the pages left fit, so a document
    // that fits pays only for the runs that tell it.
    static constexpr qint64 kEmptyRunUs = 10'000;
    static constexpr qint64 kMostEmptyUs = 500'000;
    static constexpr int kMostEmptyPages = 1000;

    // The first page's check begins at this reading of the process's CPU clock.
    explicit DocumentCheckForecast(qint64 beganUs = 0) : m_runBegan(beganUs) {}

    // A page was checked: the clock reads nowUs.
    void PageChecked(qint64 nowUs);
    // The clock stood for pausedUs on other work than the pages' (the empty pages' checks).
    void Paused(qint64 pausedUs) { m_runBegan += pausedUs; }
    // Checking emptyPages empty pages took emptyUs in all; the cheapest empty pages measured count.
    void EmptyPagesChecked(qint64 emptyUs, int emptyPages);
    // Measures what an empty page costs, checking empty pages one after another (checkEmpty says
    // false where one could not be checked) on the clock nowUs, in runs of at least kEmptyRunUs,
    // each counted at nine tenths of its cost (an empty page of the size measured costs no less
    // than in proportion to its area), until the pagesLeft fit leftUs() or kMostEmptyPages
    // pages or kMostEmptyUs are spent. The first pages a process draws cost many times what
    // later ones do (the memory of their rows is handed to it then): a single run would count
    // that for every page left. The pages' runs pause meanwhile.
    void MeasureEmptyPages(const std::function<bool()>& checkEmpty, const std::function<qint64()>& nowUs, qint64 pagesLeft,
                           const std::function<qint64()>& leftUs);
    // Asking for a page cost askingUs besides its check (reading the request, answering it).
    void Asked(qint64 askingUs) { m_leastAskingUs = std::min(m_leastAskingUs, std::max<qint64>(askingUs, 0)); }

    // Whether pagesLeft pages, each at least as cheap as the cheapest a page could be, take more
    // than leftUs. Before a run of pages was measured, each page is counted as kLeastPageUs.
    bool RestCannotFit(qint64 pagesLeft, qint64 leftUs) const;
    // What a page left is counted as; kNone before a run of pages was measured.
    qint64 LeastPageUs() const;

    static constexpr qint64 kNone = std::numeric_limits<qint64>::max();

private:
    qint64 m_runBegan;
    qint64 m_runPages = 0;
    qint64 m_cheapestRunPageUs = kNone;  // a page's share of the cheapest run of pages
    qint64 m_emptyPageUs = kNone;
    qint64 m_leastAskingUs = kNone;
};
