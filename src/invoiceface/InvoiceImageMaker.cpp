/*
 * Turns an invoice record into a picture file through a renderer that draws off screen.
 * ParseInvoiceDetail fills the renderer, then SaveInvoiceImage draws, encodes and commits the
 * file, so the first has to run before the second. The free functions wrap that pair with a fresh
 * maker for each call, and an empty returned path stands for failure throughout.
 */
#include "invoiceface/InvoiceImageMaker.h"

#include "foundation/OutputFile.h"
#include "invoiceface/FacePaperSize.h"
#include "invoiceface/FindGoodsText.h"

#include <QImageWriter>

#include <cmath>

namespace {

constexpr double kInchesPerMetre = 1.0 / 0.0254;

struct FileKind
{
    const char* writerFormat;
    QLatin1String ending;
};

const FileKind* KindOf(int imgType)
{
    // Static, so the pointer handed out stays valid after the return. A number outside 1 to 3
    // matches no case and ends at the null below.
    static const FileKind kJpeg{"jpeg", QLatin1String("jpg")};
    static const FileKind kPng{"png", QLatin1String("png")};
    static const FileKind kBmp{"bmp", QLatin1String("bmp")};
    switch (InvoiceImageFormat(imgType)) {
    case InvoiceImageFormat::Jpeg:
        return &kJpeg;
    case InvoiceImageFormat::Png:
        return &kPng;
    case InvoiceImageFormat::Bmp:
        return &kBmp;
    }
    return nullptr;
}

QString WithEnding(const QString& path, QLatin1String ending)
{
    // Three characters are compared without the dot: "a.JPG" stays, while "a.jpeg" ends in "peg"
    // and becomes "a.jpeg.jpg".
    if (path.right(3).compare(ending, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + ending;
}

}  // namespace

void InvoiceImageMaker::ParseInvoiceDetail(const InvoiceInfo& invoice)
{
    m_renderer.m_invoiceInfo = invoice;
    m_renderer.m_vecGoodsRows = ParseGoodsRows(FindGoodsText(invoice, GoodsTextRule::FirstListField), QString());
}

QString InvoiceImageMaker::SaveInvoiceImage(const QString& path, const ImgSizeInfo& imgSize)
{
    const FileKind* kind = KindOf(imgSize.nImgType);
    if (path.isEmpty() || !kind)
        return {};
    // Drawn before the file is opened, so a size that gives no picture never touches the target.
    QImage image = m_renderer.RenderImage(QSize(imgSize.nWidth, imgSize.nHeight));
    if (image.isNull())
        return {};
    const QString target = WithEnding(path, kind->ending);
    OutputFile file(target);
    if (!file.open())
        return {};
    QImageWriter writer(file.device(), kind->writerFormat);
    if (InvoiceImageFormat(imgSize.nImgType) == InvoiceImageFormat::Jpeg) {
        writer.setQuality(imgSize.nQuality);
        // Qt keeps density per metre: 300 dpi * 39.37 gives 11811.
        const int dotsPerMetre = int(std::lround(imgSize.nDpi * kInchesPerMetre));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
    }
    if (!writer.write(image) || !file.commit())
        return {};
    return target;
}

QString MakeInvoiceImage(const QString& path, const InvoiceInfo& invoice, int dpi)
{
    ImgSizeInfo imgSize;
    // The same dpi sets the pixel count and the recorded density, so the picture keeps its paper
    // size when printed.
    const QSize pixels = FacePaperSize(invoice.invoiceTypeCode).pixelsAt(dpi);
    imgSize.nWidth = pixels.width();
    imgSize.nHeight = pixels.height();
    imgSize.nDpi = dpi;
    return MakeInvoiceImage(path, invoice, imgSize);
}

QString MakeInvoiceImage(const QString& path, const InvoiceInfo& invoice, const ImgSizeInfo& imgSize)
{
    InvoiceImageMaker maker;
    maker.ParseInvoiceDetail(invoice);
    return maker.SaveInvoiceImage(path, imgSize);
}

std::function<QString(const QString& path)> InvoiceFaceDrawer(InvoiceInfo invoice)
{
    return [invoice = std::move(invoice)](const QString& path) { return MakeInvoiceImage(path, invoice, 300); };
}
