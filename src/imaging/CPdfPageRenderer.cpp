#include "imaging/CPdfPageRenderer.h"

#include "imaging/PdfPageChild.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPointsPerInch = 72.0;
}  // namespace

// Each call has a page helper of its own for the call's time: callers on several threads draw side
// by side. A caller with many pages keeps one PdfPageChild for all of them instead.

int CPdfPageRenderer::PdfPageToImage(const QString& pdfPath, const QString& imagePath, int& pageCount, int page, std::stop_token stop,
                                     Outcome* why)
{
    PdfPageChild helper;
    return helper.PdfPageToImage(pdfPath, imagePath, pageCount, page, std::move(stop), why);
}

bool CPdfPageRenderer::PagePicturesWhole(const QString& pdfPath, Outcome* why)
{
    PdfPageChild helper;
    return helper.PagePicturesWhole(pdfPath, why);
}

CPdfPageRenderer::Outcome CPdfPageRenderer::RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount,
                                                       std::stop_token stop)
{
    if (pdf.isEmpty()) {
        pageCount = 0;
        return Outcome::NoPage;
    }
    PdfPageChild helper;
    return helper.RenderPage(pdf, page, dpi, picture, pageCount, std::move(stop));
}

QList<double> CPdfPageRenderer::DpisFrom(double dpi)
{
    QList<double> dpis{dpi};
    for (const double coarser : kCoarserDpi)
        if (coarser < dpi)
            dpis << coarser;
    return dpis;
}

QSize CPdfPageRenderer::PixelSize(double widthPoints, double heightPoints, double dpi)
{
    const double maxPoints = 1e7;
    if (!(widthPoints > 0) || !(heightPoints > 0) || widthPoints > maxPoints || heightPoints > maxPoints)
        return {};
    const int wholeWidth = int(widthPoints), wholeHeight = int(heightPoints);
    return {int(wholeWidth * dpi / kPointsPerInch), int(wholeHeight * dpi / kPointsPerInch)};
}

CPdfPageRenderer::Raster CPdfPageRenderer::PageRaster(double widthPoints, double heightPoints, double dpi, QSize picturePixels,
                                                      QSizeF pictureExtent)
{
    const auto at = [&](double resolution) {
        return Raster{PixelSize(widthPoints, heightPoints, resolution), resolution, resolution, int(resolution)};
    };
    if (picturePixels.isEmpty() || !(widthPoints > 0) || !(heightPoints > 0) || PixelSize(widthPoints, heightPoints, dpi).isEmpty())
        return at(dpi);
    const QSizeF extent = pictureExtent.width() > 0 && pictureExtent.height() > 0 ? pictureExtent : QSizeF(widthPoints, heightPoints);
    const double ownX = picturePixels.width() * kPointsPerInch / extent.width();
    const double ownY = picturePixels.height() * kPointsPerInch / extent.height();
    const double finer = std::max(ownX, ownY);
    // Whole dots per inch, as the picture will declare them: a scan laid at 300 dpi on a page
    // rounded to whole points comes out a hair finer than 300, and is still the 300 dpi asked.
    const long declared = std::lround(finer);
    if (declared > long(dpi))
        return at(dpi);
    // Square pixels (both ways within a hundredth) are drawn as they are; a fax's oblong ones at
    // the finer way, its picture then stretched the other way as the page shows it.
    if (declared >= kLeastScanDpi && std::abs(ownX - ownY) <= finer / 100) {
        const QSize size(int(std::lround(widthPoints * ownX / kPointsPerInch)), int(std::lround(heightPoints * ownY / kPointsPerInch)));
        if (size.isEmpty())
            return at(dpi);
        return Raster{size, size.width() * kPointsPerInch / widthPoints, size.height() * kPointsPerInch / heightPoints, int(declared)};
    }
    return at(std::min(double(std::max(declared, long(kLeastScanDpi))), dpi));
}
