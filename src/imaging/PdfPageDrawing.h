#pragma once
// The drawing and checking of PDF pages with Poppler, in the process that calls it: what the
// page helper process (talvorium-pdf-pages) runs for the program, and what the fuzz targets run
// in their own process. The program itself never calls this directly: a page from outside can
// ask Poppler for unbounded time or memory inside one call, so the program goes through
// CPdfPageRenderer, which runs these in the helper under its bounds. Same answers as there.

#include "imaging/CPdfPageRenderer.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <stop_token>

class CRawImage;
class GooFile;
class PDFDoc;
class QFile;
class PdfPagePictureCheck;

class PdfPageDrawing {
public:
    using Outcome = CPdfPageRenderer::Outcome;

    // By path: for the fuzz target and the benches that draw in their own process.
    static int PdfPageToImage(const QString& pdfPath, const QString& imagePath, int& pageCount, int page, std::stop_token stop = {},
                              Outcome* why = nullptr);
    // The same for the document open at pdf (the page helper's: it opens no path); the picture
    // comes as the bytes the file at imageName would hold, for the caller to write.
    static int PdfPageToImageBytes(int pdf, const QString& imageName, QByteArray& image, int& pageCount, int page,
                                   std::stop_token stop = {}, Outcome* why = nullptr);
    static bool OpensWithPages(int pdf);
    static Outcome RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount, std::stop_token stop = {});

    // An empty page of this size in points checked as DocumentCheck::PageWhole checks a page:
    // the least any page of that size costs its check.
    static bool EmptyPageWhole(QSizeF points, bool drawn);

    // Where a document opened from a descriptor reads its bytes: the file, and a mapping of it
    // where the file is mapped.
    struct DocumentBytes {
        std::unique_ptr<GooFile> file;
        std::unique_ptr<QFile> mapping;
    };

    // The pictures and the drawing of a document's pages checked one page at a time, the
    // document opened once: pictures found whole on one page are not read again for the next.
    class DocumentCheck {
    public:
        // The document open at pdf, known by name.
        DocumentCheck(int pdf, const QString& name);
        ~DocumentCheck();
        DocumentCheck(const DocumentCheck&) = delete;
        DocumentCheck& operator=(const DocumentCheck&) = delete;

        const QString& Path() const { return m_path; }
        // The document's page count; -1 when it does not open.
        int PageCount() const;
        // Whether every picture on the page (1-based) holds its picture whole, and, drawn, the
        // page also draws as the viewer draws it; why tells why not (Damaged, TooComplex,
        // TooLarge, or Failed when the drawing failed otherwise).
        bool PageWhole(int page, Outcome& why, bool drawn);
        // The page's size in points as it is shown (turned as it is); empty when it is not there.
        QSizeF PageSize(int page) const;
        // The smallest in area of the pages after page (1-based); empty when none is there. The
        // sizes of all pages are read once, the first time one is asked.
        QSizeF SmallestPageAfter(int page);

    private:
        QString m_path;
        DocumentBytes m_bytes;  // what the document reads when it came as a descriptor
        std::unique_ptr<PDFDoc> m_document;
        std::unique_ptr<PdfPagePictureCheck> m_check;
        QList<QSizeF> m_smallestFrom;  // [i]: the smallest of pages i + 1 to the last
    };
};
