#pragma once
// Whether the pictures a PDF page draws are whole as the renderer reads them, in every encoding
// Poppler decodes (JPEG, Flate and the other general filters, CCITT fax, JBIG2, JPEG 2000, inline
// pictures), and whether the page asks for no more drawing than a document of its file's size can
// hold. Each picture object is read once, however often and through however many forms the
// pages draw it: memory stays within the largest picture and time within the file's size.

#include <QtGlobal>

#include <set>
#include <utility>

class PDFDoc;

class PdfPagePictureCheck {
public:
    // The document must stay open while the check lives; fileSize is its file's size in bytes.
    PdfPagePictureCheck(PDFDoc& document, qint64 fileSize);

    // True when every picture page (1-based) draws is whole and the page's drawing stays within
    // what the file can hold; false for a damaged picture, a page asking for more drawing, and a
    // page that is not there. Pictures checked for an earlier page are not read again.
    bool PageWhole(int page);

    // Drawing a page may ask for beyond drawing each picture object once, in picture pixels: a
    // picture drawn again costs its pixels again, every 11 content operators cost
    // kOperatorCost each. A page is allowed kFreeDrawing and kDrawingPerFileByte more for each
    // byte of the file: the same picture drawn through nested forms (a thousand draws take
    // minutes to render) is told from a real page by this.
    static constexpr qint64 kFreeDrawing = qint64(1) << 27;
    static constexpr qint64 kDrawingPerFileByte = 256;
    static constexpr qint64 kOperatorCost = 256;

private:
    PDFDoc& m_document;
    qint64 m_allowance;
    std::set<std::pair<int, int>> m_checked;  // picture objects (number, generation) found whole
};
