#include "imaging/CPdfPageRenderer.h"

#include "imaging/CRawImage.h"

#include <QImage>
#include <QSize>

#include <poppler-qt6.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr quint32 kJpegQuality60 = 0x0200003C;
constexpr double kPointsPerInch = 72.0;

std::mutex& PopplerMutex()
{
    static std::mutex mutex;
    return mutex;
}

void IgnorePopplerMessage(const QString&, const QVariant&) {}

void SilencePoppler()
{
    static const bool silenced = [] {
        Poppler::setDebugErrorFunction(IgnorePopplerMessage, QVariant());
        return true;
    }();
    Q_UNUSED(silenced);
}

// Copies the rendered page into the picture; whatever the renderer left transparent shows
// the white paper.
void CopyOntoWhite(const QImage& rendered, CRawImage& picture)
{
    const bool premultiplied = rendered.format() == QImage::Format_ARGB32_Premultiplied;
    const bool straight = rendered.format() == QImage::Format_ARGB32;
    const QImage words = premultiplied || straight || rendered.format() == QImage::Format_RGB32
        ? rendered
        : rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool alpha = words.format() != QImage::Format_RGB32;
    const bool isPremultiplied = words.format() == QImage::Format_ARGB32_Premultiplied;
    const int rows = std::min(words.height(), picture.GetHeight());
    const int columns = std::min(words.width(), picture.GetWidth());
    for (int y = 0; y < rows; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(words.constScanLine(y));
        uchar* out = picture.GetRow(y);
        for (int x = 0; x < columns; ++x, out += 3) {
            const QRgb pixel = in[x];
            const int a = alpha ? qAlpha(pixel) : 255;
            if (a == 255) {
                out[0] = uchar(qBlue(pixel));
                out[1] = uchar(qGreen(pixel));
                out[2] = uchar(qRed(pixel));
            } else if (isPremultiplied) {
                out[0] = uchar(std::min(255, qBlue(pixel) + 255 - a));
                out[1] = uchar(std::min(255, qGreen(pixel) + 255 - a));
                out[2] = uchar(std::min(255, qRed(pixel) + 255 - a));
            } else {
                out[0] = uchar((qBlue(pixel) * a + 255 * (255 - a)) / 255);
                out[1] = uchar((qGreen(pixel) * a + 255 * (255 - a)) / 255);
                out[2] = uchar((qRed(pixel) * a + 255 * (255 - a)) / 255);
            }
        }
    }
}

// Renders page (1-based) of an open document; caller holds the Poppler mutex.
CPdfPageRenderer::Outcome RenderOpenDocument(std::unique_ptr<Poppler::Document> document, int page, double dpi,
                                             CRawImage& picture, int& pageCount)
{
    if (!document || document->isLocked()) {
        pageCount = 0;
        return CPdfPageRenderer::Outcome::NoPage;
    }
    const int count = document->numPages();
    if (page < 1 || page > count) {
        pageCount = count;
        return CPdfPageRenderer::Outcome::NoPage;
    }
    const std::unique_ptr<Poppler::Page> pdfPage = document->page(page - 1);
    if (!pdfPage)
        return CPdfPageRenderer::Outcome::Failed;
    const QSizeF points = pdfPage->pageSizeF();
    const QSize size = CPdfPageRenderer::PixelSize(points.width(), points.height(), dpi);
    if (size.width() <= 0 || size.height() <= 0 || size.width() > CPdfPageRenderer::kMaxSide
        || size.height() > CPdfPageRenderer::kMaxSide
        || qint64(size.width()) * size.height() * 4 > CPdfPageRenderer::kMaxBitmapBytes)
        return CPdfPageRenderer::Outcome::Failed;

    document->setPaperColor(Qt::white);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    const QImage rendered = pdfPage->renderToImage(dpi, dpi, 0, 0, size.width(), size.height());
    if (rendered.isNull())
        return CPdfPageRenderer::Outcome::Failed;
    const int dpiWhole = int(dpi);
    if (!picture.Create(size.width(), size.height(), 24, dpiWhole))
        return CPdfPageRenderer::Outcome::Failed;
    picture.SetDpi(dpiWhole, dpiWhole);
    CopyOntoWhite(rendered, picture);
    pageCount = count;
    return CPdfPageRenderer::Outcome::Rendered;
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
    CRawImage picture;
    int count = 0;
    Outcome outcome;
    {
        const std::lock_guard lock(PopplerMutex());
        SilencePoppler();
        outcome = RenderOpenDocument(Poppler::Document::load(pdfPath), page, kDpi, picture, count);
    }
    if (outcome == Outcome::Failed)
        return 0;
    if (outcome == Outcome::Rendered)
        picture.Save(imagePath, kJpegQuality60);
    pageCount = count;
    return 1;
}

CPdfPageRenderer::Outcome CPdfPageRenderer::RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount)
{
    const std::lock_guard lock(PopplerMutex());
    SilencePoppler();
    return RenderOpenDocument(Poppler::Document::loadFromData(pdf), page, dpi, picture, pageCount);
}
