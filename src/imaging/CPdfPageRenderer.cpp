#include "imaging/CPdfPageRenderer.h"

#include "foundation/OutputFile.h"
#include "imaging/CDibRWQt.h"
#include "imaging/CEmbeddedPageJpeg.h"
#include "imaging/CJpegLoader.h"
#include "imaging/CRawImage.h"
#include "imaging/PdfPagePictureCheck.h"

#include <QImage>
#include <QPainter>
#include <QSize>

#include <poppler-qt6.h>

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>

#include <cstring>
#include <memory>

namespace {

constexpr quint32 kJpegQuality60 = 0x0200003C;
constexpr double kPointsPerInch = 72.0;

void IgnorePopplerMessage(const QString&, const QVariant&) {}

void SilencePoppler()
{
    static const bool silenced = [] {
        Poppler::setDebugErrorFunction(IgnorePopplerMessage, QVariant());
        return true;
    }();
    Q_UNUSED(silenced);
}

// The page on white paper, as opaque 0xffRRGGBB words.
QImage OntoWhite(const QImage& rendered)
{
    if (!rendered.hasAlphaChannel())
        return rendered.format() == QImage::Format_RGB32 ? rendered : rendered.convertToFormat(QImage::Format_RGB32);
    QImage paper(rendered.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, rendered);
    return paper;
}

// A page picture this size can be held: a downloaded PDF must not exhaust memory.
bool FitsInMemory(QSize size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= CPdfPageRenderer::kMaxSide && size.height() <= CPdfPageRenderer::kMaxSide
        && qint64(size.width()) * size.height() * 4 <= CPdfPageRenderer::kMaxBitmapBytes;
}

// A page of an open document, checked and ready to render at a resolution.
struct PageToRender {
    CPdfPageRenderer::Outcome outcome = CPdfPageRenderer::Outcome::NoPage;
    int pageCount = 0;
    std::unique_ptr<Poppler::Page> page;
    QSize size;
};

// Finds page (1-based) of an open document and checks its size. Each call opens its own
// document, and Poppler renders separate documents on separate threads at the same time.
PageToRender OpenPage(Poppler::Document* document, int page, double dpi)
{
    PageToRender found;
    if (!document || document->isLocked())
        return found;
    found.pageCount = document->numPages();
    if (page < 1 || page > found.pageCount)
        return found;
    found.outcome = CPdfPageRenderer::Outcome::Failed;
    found.page = document->page(page - 1);
    if (!found.page)
        return found;
    const QSizeF points = found.page->pageSizeF();
    const QSize size = CPdfPageRenderer::PixelSize(points.width(), points.height(), dpi);
    if (!FitsInMemory(size))
        return found;
    document->setPaperColor(Qt::white);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    found.size = size;
    found.outcome = CPdfPageRenderer::Outcome::Rendered;
    return found;
}

// The rows from top on of a checked page, onto white; a null picture when rendering failed.
QImage RenderRows(const PageToRender& found, double dpi, int top, int rows)
{
    const QImage image = found.page->renderToImage(dpi, dpi, 0, top, found.size.width(), rows);
    if (image.isNull())
        return {};
    QImage rendered = OntoWhite(image);
    if (rendered.size() != QSize(found.size.width(), rows))
        rendered = rendered.copy(QRect(0, 0, found.size.width(), rows));
    return rendered;
}

void IgnorePopplerError(ErrorCategory, Goffset, const char*) {}

enum class ScannedJpeg { Kept, NotOne, Damaged, NotWritten };

// The page's size in pixels at kDpi, a turned page turned; empty when the page is not there or
// too large to render.
QSize RenderedSize(PDFDoc& document, int page)
{
    Page* found = document.getPage(page);
    if (!found)
        return {};
    const bool turned = found->getRotate() % 180 != 0;
    const double width = turned ? found->getCropHeight() : found->getCropWidth();
    const double height = turned ? found->getCropWidth() : found->getCropHeight();
    const QSize size = CPdfPageRenderer::PixelSize(width, height, CPdfPageRenderer::kDpi);
    return FitsInMemory(size) ? size : QSize();
}

// The JPEG a scanned page of the rendered size is saved as (rendering would decode it and encode
// it again to the same pixels, less sharp, at many times the cost), checked first by reading every
// coded block at an eighth of its size, as any JPEG is checked: one that is not whole is no page
// picture. Empty with Damaged or NotOne.
ScannedJpeg FindScannedJpeg(PDFDoc& document, int page, QSize size, QByteArray& jpeg)
{
    jpeg = CEmbeddedPageJpeg::Find(document, page, size, int(CPdfPageRenderer::kDpi));
    if (jpeg.isEmpty())
        return ScannedJpeg::NotOne;
    if (CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(jpeg.constData()), size_t(jpeg.size()))
        != CJpegLoader::Verdict::Decoded) {
        jpeg.clear();
        return ScannedJpeg::Damaged;
    }
    return ScannedJpeg::Kept;
}

// The check of an open document's page pictures, which may ask of each page as much drawing
// as the file's size allows.
PdfPagePictureCheck PictureCheckOf(PDFDoc& document)
{
    BaseStream* file = document.getBaseStream();
    return PdfPagePictureCheck(document, file ? qint64(file->getLength()) : 0);
}

// A scanned page that is one JPEG of the rendered size is saved as that JPEG.
ScannedJpeg KeepScannedJpeg(PDFDoc& document, int page, QSize size, const QString& imagePath)
{
    QByteArray jpeg;
    const ScannedJpeg found = FindScannedJpeg(document, page, size, jpeg);
    if (found != ScannedJpeg::Kept)
        return found;
    OutputFile file(imagePath);
    if (!file.open())
        return ScannedJpeg::NotWritten;
    if (file.write(jpeg) != jpeg.size()) {
        file.cancelWriting();
        return ScannedJpeg::NotWritten;
    }
    return file.commit() ? ScannedJpeg::Kept : ScannedJpeg::NotWritten;
}

// The page drawn by Poppler's own renderer straight into 24-bit RGB rows on white, as the
// Qt binding draws it (anti-aliased text and lines, no hinting), without the binding's 32-bit
// picture: an A4 page at 300 dpi stays below the size the C library hands back for the next
// page, and the rows go to the JPEG encoder as they are. False when rendering failed or the
// picture could not be written.
bool RenderAndSave(PDFDoc& document, int page, QSize size, const QString& imagePath)
{
    SplashColor white = {0xff, 0xff, 0xff, 0, 0, 0, 0, 0};
    SplashOutputDev output(splashModeRGB8, 4, false, white);
    output.setFontAntialias(true);
    output.setVectorAntialias(true);
    output.setFreeTypeHinting(false, false);
    output.startDoc(&document);
    document.displayPageSlice(&output, page, CPdfPageRenderer::kDpi, CPdfPageRenderer::kDpi, 0, false, true, false, 0, 0,
                              size.width(), size.height());
    SplashBitmap* bitmap = output.getBitmap();
    if (!bitmap || bitmap->getWidth() < size.width() || bitmap->getHeight() < size.height() || !bitmap->getDataPtr())
        return false;
    const QImage rows(bitmap->getDataPtr(), size.width(), size.height(), bitmap->getRowSize(), QImage::Format_RGB888);
    // Written as CDib::Save writes a 24-bit picture.
    return CDibRWQt().WriteImage(rows, imagePath, kJpegQuality60, int(CPdfPageRenderer::kDpi), int(CPdfPageRenderer::kDpi)) == 1;
}

}  // namespace

QSize CPdfPageRenderer::PixelSize(double widthPoints, double heightPoints, double dpi)
{
    const double maxPoints = 1e7;
    if (!(widthPoints > 0) || !(heightPoints > 0) || widthPoints > maxPoints || heightPoints > maxPoints)
        return {};
    const int wholeWidth = int(widthPoints), wholeHeight = int(heightPoints);
    return {int(wholeWidth * dpi / kPointsPerInch), int(wholeHeight * dpi / kPointsPerInch)};
}

int CPdfPageRenderer::PdfPageToImage(const QString& pdfPath, const QString& imagePath, int& pageCount, int page)
{
    const GlobalParamsIniter popplerSettings(IgnorePopplerError);
    PDFDoc document(std::make_unique<GooString>(pdfPath.toStdString()));
    // A file Poppler cannot open (no PDF, locked, or damaged past its repair) is answered as a
    // document read to the end that has no pages: 1 and a page count of 0, no picture written.
    if (!document.isOk()) {
        pageCount = 0;
        return 1;
    }
    const int count = document.getNumPages();
    if (page < 1 || page > count) {
        pageCount = count;
        return 1;
    }
    const QSize size = RenderedSize(document, page);
    if (size.isEmpty())
        return 0;
    const ScannedJpeg scan = CDibRWQt::WritesInBands(imagePath) ? KeepScannedJpeg(document, page, size, imagePath)
                                                                 : ScannedJpeg::NotOne;
    if (scan == ScannedJpeg::Damaged || scan == ScannedJpeg::NotWritten)
        return 0;
    // Poppler draws a damaged picture with what it lacks left blank, and a page drawing one
    // picture through nested forms for as long as it asks.
    if (scan == ScannedJpeg::NotOne && (!PictureCheckOf(document).PageWhole(page) || !RenderAndSave(document, page, size, imagePath)))
        return 0;
    pageCount = count;
    return 1;
}

bool CPdfPageRenderer::OpensWithPages(const QString& pdfPath)
{
    SilencePoppler();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdfPath);
    // A locked document's pages must not be asked for: Poppler has not read them.
    return document && !document->isLocked() && document->numPages() >= 1;
}

bool CPdfPageRenderer::PagePicturesWhole(const QString& pdfPath)
{
    const GlobalParamsIniter popplerSettings(IgnorePopplerError);
    PDFDoc document(std::make_unique<GooString>(pdfPath.toStdString()));
    if (!document.isOk())
        return false;
    PdfPagePictureCheck check = PictureCheckOf(document);
    for (int page = 1; page <= document.getNumPages(); ++page)
        if (!check.PageWhole(page))
            return false;
    return true;
}

CPdfPageRenderer::Outcome CPdfPageRenderer::RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount)
{
    SilencePoppler();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    const PageToRender found = OpenPage(document.get(), page, dpi);
    if (found.outcome == Outcome::NoPage)
        pageCount = found.pageCount;
    if (found.outcome != Outcome::Rendered)
        return found.outcome;
    const QImage rendered = RenderRows(found, dpi, 0, found.size.height());
    if (rendered.isNull())
        return Outcome::Failed;
    pageCount = found.pageCount;
    if (!CDibRWQt().ReadFromImage(picture, rendered))
        return Outcome::Failed;
    picture.SetDpi(int(dpi), int(dpi));
    return Outcome::Rendered;
}
