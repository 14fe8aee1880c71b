#include "imaging/CPdfPageRenderer.h"

#include "imaging/CDibRWQt.h"
#include "imaging/CRawImage.h"

#include <QImage>
#include <QPainter>
#include <QSize>

#include <poppler-qt6.h>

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
    if (size.width() <= 0 || size.height() <= 0 || size.width() > CPdfPageRenderer::kMaxSide
        || size.height() > CPdfPageRenderer::kMaxSide
        || qint64(size.width()) * size.height() * 4 > CPdfPageRenderer::kMaxBitmapBytes)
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

// Poppler gives every render a fresh 32-bit bitmap. The C library hands a freed block back for
// the next one only up to 32 MB; a larger one (an A4 page at 300 dpi is 35 MB) is new memory
// every time, and touching it first costs more than drawing a text page. Such a page is drawn in
// bands that stay below that size, each drawn alone from the page's content. That is cheap where
// the content is mostly text, and a page that uses fonts is taken to be such a page; a page
// without fonts is mostly a scanned picture, which would be decoded and scaled again for every
// band, so it is drawn whole.
constexpr qint64 kReusedBlockBytes = qint64(32) << 20;
constexpr qint64 kBandBytes = qint64(24) << 20;

int BandRowsFor(Poppler::Document& document, const PageToRender& found, int page)
{
    const qint64 rowBytes = qint64(found.size.width()) * 4;
    if (rowBytes * found.size.height() <= kReusedBlockBytes)
        return 0;
    const std::unique_ptr<Poppler::FontIterator> fonts = document.newFontIterator(page - 1);
    if (!fonts || !fonts->hasNext() || fonts->next().isEmpty())
        return 0;
    const qint64 bands = (rowBytes * found.size.height() + kBandBytes - 1) / kBandBytes;
    return int((found.size.height() + bands - 1) / bands);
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
    SilencePoppler();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdfPath);
    const PageToRender found = OpenPage(document.get(), page, kDpi);
    if (found.outcome == Outcome::Failed)
        return 0;
    if (found.outcome == Outcome::Rendered) {
        // Written as CDib::Save writes a 24-bit picture, straight from the rendered rows.
        const int bandRows = CDibRWQt::WritesInBands(imagePath) ? BandRowsFor(*document, found, page) : 0;
        if (bandRows > 0) {
            bool renderFailed = false;
            const auto band = [&](int top, int rows) {
                QImage rendered = RenderRows(found, kDpi, top, rows);
                renderFailed = rendered.isNull();
                return rendered;
            };
            CDibRWQt().WriteImageInBands(found.size, bandRows, band, imagePath, kJpegQuality60, int(kDpi), int(kDpi));
            if (renderFailed)
                return 0;
        } else {
            const QImage rendered = RenderRows(found, kDpi, 0, found.size.height());
            if (rendered.isNull())
                return 0;
            CDibRWQt().WriteImage(rendered, imagePath, kJpegQuality60, int(kDpi), int(kDpi));
        }
    }
    pageCount = found.pageCount;
    return 1;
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
