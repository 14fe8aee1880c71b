#pragma once
// Whether the pictures a PDF page draws are whole as the renderer reads them, in every encoding
// Poppler decodes (JPEG, Flate and the other general filters, CCITT fax, JBIG2, JPEG 2000, inline
// pictures, pictures inside Type 3 glyphs and tiling patterns), and whether the page asks for no
// more drawing than any page may (PageDrawingBudget, charged as if drawn at 300 dpi). Each
// picture object is read once, however often and through however many forms the pages draw it,
// and each tiling pattern's cell once, however many tiles it paints: memory stays within the
// largest picture and time within the budget.

#include "imaging/PageDrawingBudget.h"

#include <QtGlobal>

#include <optional>
#include <set>
#include <utility>

class PDFDoc;

class PdfPagePictureCheck {
public:
    // The document must stay open while the check lives. share is the share of the drawing
    // allowance a page's walk must foretell its drawing within (PageDrawingBudget::kCheckShare
    // for the capture's check, kRoadShare where the page is drawn next). readPictures: each
    // picture is read whole (else only its pixels are charged, for a road that draws the page
    // next and reads them then).
    explicit PdfPagePictureCheck(PDFDoc& document, double share = PageDrawingBudget::kRoadShare, bool readPictures = true);

    // True when every picture page (1-based) draws is whole and the page's drawing fits the
    // budget at kDrawnDpi or a coarser resolution of CPdfPageRenderer's; false for a damaged
    // picture, a page asking for more drawing even at the coarsest, and a page that is not there.
    // Pictures checked for an earlier page are not read again.
    bool PageWhole(int page);
    // Whether the last page refused asked for more drawing than any page may.
    bool TooComplex() const { return m_tooComplex; }
    // The finest resolution, of asked and the coarser ones every road falls back to, at which
    // the last page taken fits the budget; 0 when none.
    double FittingDpi(double asked = kDrawnDpi) const;

    // The resolution the budget is charged at: the pages are drawn at up to this.
    static constexpr double kDrawnDpi = 300.0;

private:
    PDFDoc& m_document;
    double m_share;
    bool m_readPictures;
    bool m_tooComplex = false;
    // The work the last page walked asks for at 300 dpi, its parts as PageDrawingBudget counts
    // them, and its allowance.
    std::optional<PageDrawingBudget> m_walked;
    double m_allowance = 0;
    std::set<std::pair<int, int>> m_checked;  // picture objects (number, generation) found whole
};
