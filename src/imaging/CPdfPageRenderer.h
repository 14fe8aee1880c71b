#pragma once
// Renders one page of a PDF file into a 24-bit picture at 300 dpi on white (Poppler) and saves
// it as a JPEG of quality 60. Every page is drawn and checked in the page helper process, within
// its CPU time and memory (PdfPageChild): a page past them is TooComplex, and a requested stop
// ends the drawing at once. Calls from several threads render side by side, each with a helper
// of its own, as many at once as the helpers' one memory budget holds (the others wait their
// turn).

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <stop_token>

class CRawImage;

class CPdfPageRenderer {
public:
    static constexpr double kDpi = 300.0;
    // A page whose drawing at the resolution asked would ask for more than any page may
    // (PageDrawingBudget) is drawn coarser, at the first of these it fits, down to kCoarsestDpi,
    // on every road, before it is refused as too complex.
    static constexpr double kCoarserDpi[] = {150.0, 100.0};
    static constexpr double kCoarsestDpi = 100.0;
    // The resolutions a page asked at dpi may be drawn at, finest first: dpi itself, then the
    // coarser ones below it.
    static QList<double> DpisFrom(double dpi);
    // A page larger than this is refused: a downloaded PDF must not exhaust memory.
    static constexpr int kMaxSide = 20000;
    static constexpr qint64 kMaxBitmapBytes = qint64(400) << 20;

    enum class Outcome {
        Rendered,       // the page is in the picture
        NoPage,         // not a PDF, damaged, locked, or no such page: nothing rendered
        Failed,         // the page could not be drawn: the helper crashed, was killed from outside
                        // or starved past its wall-clock backstop, the picture was not written, or
                        // the caller stopped
        TooComplex,     // the page asks for more drawing than any page may, or passed the CPU time
                        // or memory the helper is given for it: too complex to show
        Damaged,        // a picture on the page is not whole
        TooLarge,       // the page is larger than any picture the program draws (kMaxSide, kMaxBitmapBytes)
    };

    // 1 when the document was read to the end: pageCount holds its page count (0 for a file that
    // is not a readable PDF) and, when page (1-based) exists, the page is written to imagePath.
    // 0 when the page could not be rendered or its picture could not be written (a full disk, a
    // folder gone), also when a picture on it does not hold every row or the page asks for more
    // drawing than any page may (then nothing more is drawn once past it), or stop was
    // requested; pageCount is then untouched. why, when given, tells which.
    static int PdfPageToImage(const QString& pdfPath, const QString& imagePath, int& pageCount, int page, std::stop_token stop = {},
                              Outcome* why = nullptr);

    // Whether every picture on every page holds its picture whole, whatever its encoding, size
    // and colours, and no page asks for more drawing than any page may; false also when the
    // file does not open. why, when given, tells why not (as PdfPageChild's call).
    static bool PagePicturesWhole(const QString& pdfPath, Outcome* why = nullptr);

    // The same rendering from bytes in memory, at up to kDpi (a finer resolution asked is drawn at
    // kDpi, as every road draws within one budget), without saving, within the same bound of
    // drawing (TooComplex past it).
    static Outcome RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount,
                              std::stop_token stop = {});
    // Pixel size of a page of the given size in points: whole points first, then whole pixels.
    static QSize PixelSize(double widthPoints, double heightPoints, double dpi);

    // How a page is drawn when asked for dpi: its size in pixels, the resolution each way that
    // gives that size, and the resolution the picture then declares. A page is drawn at no more
    // pixels than its pictures hold: one that is a single picture covering it (a scan, of
    // picturePixels as the page shows it, laid over pictureExtent points, the whole page when
    // not given) is drawn at that picture's own resolution where it is no finer than asked (its
    // pixels exactly where they cover the page exactly), or at its finer way where its pixels
    // are not square; never coarser than kLeastScanDpi. Every other page, and a scan finer than
    // asked, is drawn at dpi. The one rule every road draws and checks a page by.
    struct Raster {
        QSize size;         // empty when the page has no size
        double dpiX = 0;
        double dpiY = 0;
        int declaredDpi = 0;
    };
    static Raster PageRaster(double widthPoints, double heightPoints, double dpi, QSize picturePixels = {}, QSizeF pictureExtent = {});
    // A scan coarser than this is drawn at it: a picture of a few pixels stretched over a page
    // still shows as a page.
    static constexpr int kLeastScanDpi = 72;
};
