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

// Renders page (1-based) of an open document onto white. Each call opens its own document, and
// Poppler renders separate documents on separate threads at the same time.
CPdfPageRenderer::Outcome RenderOpenDocument(std::unique_ptr<Poppler::Document> document, int page, double dpi,
                                             QImage& rendered, int& pageCount)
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
    const QImage image = pdfPage->renderToImage(dpi, dpi, 0, 0, size.width(), size.height());
    if (image.isNull())
        return CPdfPageRenderer::Outcome::Failed;
    rendered = OntoWhite(image);
    if (rendered.size() != size)
        rendered = rendered.copy(QRect(QPoint(0, 0), size));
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
    QImage rendered;
    int count = 0;
    SilencePoppler();
    const Outcome outcome = RenderOpenDocument(Poppler::Document::load(pdfPath), page, kDpi, rendered, count);
    if (outcome == Outcome::Failed)
        return 0;
    // Written as CDib::Save writes a 24-bit picture, straight from the rendered rows.
    if (outcome == Outcome::Rendered)
        CDibRWQt().WriteImage(rendered, imagePath, kJpegQuality60, int(kDpi), int(kDpi));
    pageCount = count;
    return 1;
}

CPdfPageRenderer::Outcome CPdfPageRenderer::RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount)
{
    QImage rendered;
    SilencePoppler();
    const Outcome outcome = RenderOpenDocument(Poppler::Document::loadFromData(pdf), page, dpi, rendered, pageCount);
    if (outcome != Outcome::Rendered)
        return outcome;
    if (!CDibRWQt().ReadFromImage(picture, rendered))
        return Outcome::Failed;
    picture.SetDpi(int(dpi), int(dpi));
    return outcome;
}
