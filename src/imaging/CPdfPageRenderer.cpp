#include "imaging/CPdfPageRenderer.h"

#include "imaging/PdfPageChild.h"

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

QSize CPdfPageRenderer::PixelSize(double widthPoints, double heightPoints, double dpi)
{
    const double maxPoints = 1e7;
    if (!(widthPoints > 0) || !(heightPoints > 0) || widthPoints > maxPoints || heightPoints > maxPoints)
        return {};
    const int wholeWidth = int(widthPoints), wholeHeight = int(heightPoints);
    return {int(wholeWidth * dpi / kPointsPerInch), int(wholeHeight * dpi / kPointsPerInch)};
}
