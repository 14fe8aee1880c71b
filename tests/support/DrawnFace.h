#pragma once
// The face of an invoice as the program draws it from the fields (MakeInvoiceImage at 300 dpi),
// and the picture a viewer page holds, loaded alike, so a test can tell the drawn face from the
// download-failed picture on every road that previews an invoice.

#include "foundation/InvoiceInfo.h"
#include "imaging/CImageViewerPage.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "support/TestEnvironment.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

namespace testsupport {

// The picture as a viewer page loads it from a file.
inline QImage LoadedPicture(const QString& path)
{
    CRawImage picture;
    picture.Load(path);
    return picture.IsEmpty() ? QImage() : picture.ImageView().copy();
}

// The invoice's face drawn from its fields, loaded as a viewer page loads it.
inline QImage DrawnFace(const InvoiceInfo& invoice)
{
    return LoadedPicture(MakeInvoiceImage(FreshFolder(QStringLiteral("drawn-face")) + QStringLiteral("/face.jpg"), invoice, 300));
}

// The picture the page holds; null when it holds none.
inline QImage HeldPicture(const CImageViewerPage& page)
{
    const CRawImage* picture = page.GetImage();
    return picture && !picture->IsEmpty() ? picture->ImageView().copy() : QImage();
}

// Pixels of the colour of the download-failed picture's cross (where its strokes meet) among
// these shown pixels.
inline int FailureCrossPixels(const QImage& shown)
{
    const QImage failure(ImageFetcher::FailurePicture());
    const QColor cross = failure.pixelColor(failure.width() / 2, failure.height() * 22 / 50);
    int count = 0;
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (std::abs(c.red() - cross.red()) < 40 && std::abs(c.green() - cross.green()) < 40 &&
                std::abs(c.blue() - cross.blue()) < 40)
                ++count;
        }
    return count;
}

}  // namespace testsupport
