#pragma once
// The PDF page of an invoice picture. A picture whose resolutions are both whole multiples of 50
// dpi (scans, drawn faces) keeps its physical size; any other takes the paper of its invoice
// kind, turned a quarter clockwise when its orientation disagrees with that paper; a kind
// without a paper of its own (attachments, 101) takes the physical size again. Resolutions
// below 96 dpi count as 96 for the physical size.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

struct PdfPageSize
{
    double width = 0;   // points
    double height = 0;
    // The picture is drawn a quarter turn clockwise onto the page.
    bool quarterTurn = false;
};

// Voucher and placeholder pages: a fixed portrait page, a little smaller than A4.
inline constexpr float kPortraitPageWidth = 594.3f;
inline constexpr float kPortraitPageHeight = 840.51f;

// Sides the PDF library accepts, in points; a larger or smaller page is scaled into this range
// with its proportions kept.
inline constexpr double kSmallestPageSide = 3;
inline constexpr double kLargestPageSide = 14400;

// The page of a picture of the given pixels and resolutions (0 for a picture that was made in
// memory and never given one). No page for an empty picture.
std::optional<PdfPageSize> ComputePdfPageSize(QSize pixels, int xDpi, int yDpi, int invoiceTypeCode);

// The same for a picture file or its bytes, from the pixel size and resolutions in its header
// (nothing is decoded); a picture that declares no resolution counts as 96 × 96 dpi. No page
// when no image reader accepts the header.
std::optional<PdfPageSize> ComputePdfPageSize(const QString& picturePath, int invoiceTypeCode);
std::optional<PdfPageSize> ComputePdfPageSizeOfBytes(const QByteArray& pictureBytes, int invoiceTypeCode);

// An attachment's page in the one-file export: the picture's physical size at the resolution it
// declares, however low; one that declares none (or 0) counts as 96 dpi. No page when no image
// reader accepts the header.
std::optional<PdfPageSize> ComputeAttachmentPageSizeOfBytes(const QByteArray& pictureBytes);

// An invoice picture's page: drawnPage, a PDF page's picture the program drew, keeps the original
// page's physical size from the resolution it declares (a scan's own, whatever its value);
// any other picture as ComputePdfPageSizeOfBytes.
std::optional<PdfPageSize> InvoicePageSizeOfBytes(const QByteArray& pictureBytes, int invoiceTypeCode, bool drawnPage);
