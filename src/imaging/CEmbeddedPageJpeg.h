#pragma once
// A scanned PDF page is often one JPEG laid over the whole page. When that JPEG already has the
// page's pixel size at the wanted resolution, it is the picture rendering would give, so it can be
// kept as it is instead of being decoded, drawn and encoded again. This class finds such a JPEG.

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

class PDFDoc;

class CEmbeddedPageJpeg {
public:
    // The JPEG data of page (1-based) of the PDF file when the page shows nothing but one
    // baseline or progressive 8-bit RGB JPEG of exactly pixelSize covering the whole page,
    // unrotated, opaque and unclipped (invisible text, as a scan's recognised text layer, may lie
    // on it). Its JFIF density is set to dpi. An empty array for every other page or any failure:
    // such a page is to be rendered.
    static QByteArray Find(const QString& pdfPath, int page, QSize pixelSize, int dpi);
    // The same for a page of a document already open (Poppler's own reader).
    static QByteArray Find(PDFDoc& document, int page, QSize pixelSize, int dpi);

    // The pixel size of the one picture that is all the page shows and covers the whole page,
    // opaque and unclipped, as Find asks but of any encoding, colours and depth (a scan), turned
    // as the page is shown; empty for every other page. A picture a writer laid within one of its
    // own pixels of each edge counts as covering it; extent, when given, gets the points it
    // covers each way. jpeg, when given, gets that picture's stored data when it is a JPEG Find
    // would keep (covering the page exactly; its density as stored), else empty.
    static QSize CoveringPicture(PDFDoc& document, int page, QByteArray* jpeg = nullptr, QSizeF* extent = nullptr);

    // The JPEG data with its density set to dpi (JFIF marker written or added); empty when the
    // data is not a JPEG of three 8-bit components and pixelSize, or when it carries an Adobe
    // marker without a JFIF one (a JFIF marker would change how its colours are read).
    static QByteArray WithDensity(const QByteArray& jpeg, QSize pixelSize, int dpi);
};
