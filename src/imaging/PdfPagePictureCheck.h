#pragma once
// Whether the pictures a PDF page draws are whole as the renderer reads them, in every encoding
// Poppler decodes (JPEG, Flate and the other general filters, CCITT fax, JBIG2, JPEG 2000, inline
// pictures, pictures inside Type 3 glyphs and tiling patterns), and whether the page asks for no
// more drawing than any page may (PageDrawingBudget, charged as if drawn at 300 dpi). Each
// picture object is read once, however often and through however many forms the pages draw it,
// and each tiling pattern's cell once, however many tiles it paints: memory stays within the
// largest picture and time within the budget.

#include <QtGlobal>

#include <set>
#include <utility>

class PDFDoc;

class PdfPagePictureCheck {
public:
    // The document must stay open while the check lives.
    explicit PdfPagePictureCheck(PDFDoc& document);

    // True when every picture page (1-based) draws is whole and the page's drawing stays within
    // the budget; false for a damaged picture, a page asking for more drawing, and a page that is
    // not there. Pictures checked for an earlier page are not read again.
    bool PageWhole(int page);
    // Whether the last page refused asked for more drawing than any page may.
    bool TooComplex() const { return m_tooComplex; }

    // The resolution the budget is charged at: the pages are drawn at up to this.
    static constexpr double kDrawnDpi = 300.0;

private:
    PDFDoc& m_document;
    bool m_tooComplex = false;
    std::set<std::pair<int, int>> m_checked;  // picture objects (number, generation) found whole
};
