/*
 * Works out the page, in points, for a picture that goes into a PDF, either from its pixels and
 * resolution or from the paper of the invoice's kind. The variants for a file and for bytes read
 * the pixel size and resolution, then meet in FromHeader and the overload that takes pixels.
 * Attachments and drawn pages go another way that does not consult the paper. Sizes derived from
 * pixels are fitted to the library's limits, while an unreadable or empty picture gives no size.
 */
#include "export/PdfPageSize.h"

#include "imaging/CImageResolutionReader.h"
#include "invoiceface/FacePaperSize.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {

constexpr double kPointsPerInch = 72;

struct InvoicePaper
{
    double width;
    double height;
    bool portrait;
};

// The paper of the invoice's kind, in points.
std::optional<InvoicePaper> PaperOf(int invoiceTypeCode)
{
    if (!HasOwnPaperSize(invoiceTypeCode))
        return std::nullopt;
    const FacePaper paper = FacePaperSize(invoiceTypeCode);
    // A paper of 8 by 4 inches becomes 576 by 288 points and is not portrait; neither is a square
    // one.
    return InvoicePaper{paper.widthInches * kPointsPerInch, paper.heightInches * kPointsPerInch,
                        paper.heightInches > paper.widthInches};
}

// 0 counts as a multiple too, so a resolution of 0 does not by itself lead to the paper size.
bool IsMultipleOf50(int dpi) { return dpi % 50 == 0; }

PdfPageSize PhysicalSize(QSize pixels, int xDpi, int yDpi)
{
    // The horizontal resolution decides for both: below the default, the vertical one is replaced
    // as well, whatever its value.
    if (xDpi < CImageResolutionReader::kDefaultDpi) {
        xDpi = CImageResolutionReader::kDefaultDpi;
        yDpi = CImageResolutionReader::kDefaultDpi;
    }
    // A vertical resolution of 0 or less with a usable horizontal one: square pixels.
    if (yDpi <= 0)
        yDpi = xDpi;
    // 600 pixels at 300 dpi give 600 * 72 / 300 = 144 points; the double constant keeps the
    // fractions.
    return {pixels.width() * kPointsPerInch / xDpi, pixels.height() * kPointsPerInch / yDpi, false};
}

// Scales the page into the sides the PDF library accepts, keeping its proportions as far as
// that range allows.
PdfPageSize WithinLibraryRange(PdfPageSize page)
{
    const double longest = std::max(page.width, page.height);
    if (longest > kLargestPageSide) {
        const double factor = kLargestPageSide / longest;
        page.width *= factor;
        page.height *= factor;
    }
    const double shortest = std::min(page.width, page.height);
    if (shortest < kSmallestPageSide) {
        const double factor = kSmallestPageSide / shortest;
        page.width *= factor;
        page.height *= factor;
    }
    // Enlarging a very long, thin page for its short side can push the long side over the limit
    // again; here the proportions give way to the range.
    page.width = std::clamp(page.width, kSmallestPageSide, kLargestPageSide);
    page.height = std::clamp(page.height, kSmallestPageSide, kLargestPageSide);
    return page;
}

std::optional<PdfPageSize> FromHeader(QImageReader& reader, const ImageResolution& resolution, int invoiceTypeCode)
{
    const QSize pixels = reader.size();
    if (!reader.canRead() || !pixels.isValid())
        return std::nullopt;
    if (!resolution.declared)
        return ComputePdfPageSize(pixels, CImageResolutionReader::kDefaultDpi, CImageResolutionReader::kDefaultDpi,
                                  invoiceTypeCode);
    return ComputePdfPageSize(pixels, resolution.xDpi, resolution.yDpi, invoiceTypeCode);
}

ImageResolution ResolutionOf(const QByteArray& pictureBytes)
{
    return CImageResolutionReader::FromBytes(reinterpret_cast<const uchar*>(pictureBytes.constData()), pictureBytes.size());
}

}  // namespace

std::optional<PdfPageSize> ComputePdfPageSize(QSize pixels, int xDpi, int yDpi, int invoiceTypeCode)
{
    // A side of 0 would otherwise reach the scaling, which divides by the shortest side.
    if (pixels.isEmpty())
        return std::nullopt;
    // Both have to be multiples: 300 by 300 keeps the picture's own size, while 300 by 96 goes on
    // to the paper of the kind.
    if (IsMultipleOf50(xDpi) && IsMultipleOf50(yDpi))
        return WithinLibraryRange(PhysicalSize(pixels, xDpi, yDpi));
    const std::optional<InvoicePaper> paper = PaperOf(invoiceTypeCode);
    if (!paper)
        return WithinLibraryRange(PhysicalSize(pixels, xDpi, yDpi));
    // A picture of 2000 by 1000 pixels on portrait paper sets turn, while a square one does not.
    // The width and height returned stay those of the unturned paper.
    const bool turn = paper->portrait ? pixels.width() > pixels.height() : pixels.width() < pixels.height();
    return PdfPageSize{paper->width, paper->height, turn};
}

std::optional<PdfPageSize> ComputePdfPageSize(const QString& picturePath, int invoiceTypeCode)
{
    QImageReader reader(picturePath);
    // Finds the format from the bytes, so a picture under the wrong ending can still be read.
    reader.setDecideFormatFromContent(true);
    return FromHeader(reader, CImageResolutionReader::FromFile(picturePath), invoiceTypeCode);
}

std::optional<PdfPageSize> ComputePdfPageSizeOfBytes(const QByteArray& pictureBytes, int invoiceTypeCode)
{
    QBuffer buffer;
    buffer.setData(pictureBytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader keeps only a pointer to the buffer, which therefore is declared first and
    // outlives it.
    QImageReader reader(&buffer);
    return FromHeader(reader, ResolutionOf(pictureBytes), invoiceTypeCode);
}

std::optional<PdfPageSize> InvoicePageSizeOfBytes(const QByteArray& pictureBytes, int invoiceTypeCode, bool drawnPage)
{
    return drawnPage ? ComputeAttachmentPageSizeOfBytes(pictureBytes) : ComputePdfPageSizeOfBytes(pictureBytes, invoiceTypeCode);
}

std::optional<PdfPageSize> ComputeAttachmentPageSizeOfBytes(const QByteArray& pictureBytes)
{
    QBuffer buffer;
    buffer.setData(pictureBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize pixels = reader.size();
    if (!reader.canRead() || pixels.isEmpty())
        return std::nullopt;
    const ImageResolution resolution = ResolutionOf(pictureBytes);
    // Unlike in PhysicalSize, a low declared resolution is kept: at 72 dpi, 720 pixels give 720
    // points before the range is applied.
    const int xDpi = resolution.declared && resolution.xDpi > 0 ? resolution.xDpi : CImageResolutionReader::kDefaultDpi;
    const int yDpi = resolution.declared && resolution.yDpi > 0 ? resolution.yDpi : xDpi;
    return WithinLibraryRange({pixels.width() * kPointsPerInch / xDpi, pixels.height() * kPointsPerInch / yDpi, false});
}
