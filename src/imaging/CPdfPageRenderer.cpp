#include "imaging/CPdfPageRenderer.h"

#include "imaging/CRawImage.h"

#include <QImage>
#include <QPainter>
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
    // Anything left transparent shows the white paper.
    QImage opaque(rendered.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, rendered);
    }
    const QImage bgr = opaque.convertToFormat(QImage::Format_BGR888);
    const int dpiWhole = int(dpi);
    if (!picture.Create(size.width(), size.height(), 24, dpiWhole))
        return CPdfPageRenderer::Outcome::Failed;
    picture.SetDpi(dpiWhole, dpiWhole);
    const int rows = std::min(bgr.height(), size.height());
    const size_t bytes = size_t(std::min(bgr.width(), size.width())) * 3;
    for (int y = 0; y < rows; ++y)
        std::memcpy(picture.GetRow(y), bgr.constScanLine(y), bytes);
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
