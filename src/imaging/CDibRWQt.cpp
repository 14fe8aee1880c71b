#include "imaging/CDibRWQt.h"

#include "foundation/OutputFile.h"
#include "imaging/CDib.h"
#include "imaging/CGifWriter.h"
#include "imaging/CImageResolutionReader.h"
#include "imaging/CJpegLoader.h"
#include "imaging/CJpegRowWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kMetresPerInch = 0.0254;

int DpiOf(int dotsPerMetre)
{
    return dotsPerMetre > 0 ? int(std::lround(dotsPerMetre * kMetresPerInch)) : 0;
}

bool IsGreyPalette(const QList<QRgb>& palette)
{
    return std::all_of(palette.begin(), palette.end(), [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

int DepthOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return 8;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
        return 24;
    default:
        return 0;
    }
}

bool CopyMono(CDib& image, const QImage& source)
{
    const QImage mono = source.format() == QImage::Format_Mono ? source : source.convertToFormat(QImage::Format_Mono);
    if (mono.isNull() || !image.Create(mono.width(), mono.height(), 1, 0))
        return false;
    const QList<QRgb> palette = mono.colorTable();
    // Bit value 1 is black in a CDib; a file whose index 0 is the darker colour is inverted.
    const bool invert = palette.size() >= 2 && qGray(palette[0]) < qGray(palette[1]);
    const qint64 bytes = std::min<qint64>(mono.bytesPerLine(), image.GetRowBytes());
    const int usedBytes = (mono.width() + 7) / 8;
    const uchar lastMask = uchar(0xFF << ((8 - mono.width() % 8) % 8));
    for (int y = 0; y < mono.height(); ++y) {
        const uchar* in = mono.constScanLine(y);
        uchar* out = image.GetRow(y);
        for (qint64 i = 0; i < bytes; ++i)
            out[i] = invert ? uchar(~in[i]) : in[i];
        out[usedBytes - 1] &= lastMask;
        std::memset(out + usedBytes, 0, size_t(image.GetRowBytes() - usedBytes));
    }
    return true;
}

bool CopyGrey(CDib& image, const QImage& grey, const QList<QRgb>& palette)
{
    if (!image.Create(grey.width(), grey.height(), 8, 0))
        return false;
    uchar lookup[256];
    for (int k = 0; k < 256; ++k)
        lookup[k] = palette.isEmpty() ? uchar(k) : (k < palette.size() ? uchar(qRed(palette[k])) : 0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* in = grey.constScanLine(y);
        uchar* out = image.GetRow(y);
        for (int x = 0; x < grey.width(); ++x)
            out[x] = lookup[in[x]];
    }
    return true;
}

bool CopyColour(CDib& image, const QImage& source)
{
    const QImage bgr = source.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull())
        return false;
    const size_t bytes = size_t(bgr.width()) * 3;
    return image.CreateFromRows(bgr.width(), bgr.height(), 24, 0, [&](int y, uchar* row) {
        std::memcpy(row, bgr.constScanLine(y), bytes);
        return true;
    }) == 1;
}

void LimitReaderAllocation()
{
    static const bool limited = [] {
        QImageReader::setAllocationLimit(CDibRWQt::kAllocationLimitMB);
        return true;
    }();
    Q_UNUSED(limited);
}

struct WriterChoice {
    QByteArray format;   // empty: no writer for this extension
    int quality = -1;
    int compression = -1;
    bool gif = false;
};

WriterChoice ChooseWriter(const QString& path, int depth, quint32 option)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    const quint32 kind = option >> 24;
    const quint32 value = option & 0xFF;
    WriterChoice choice;
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        choice.format = "jpeg";
        if (kind == 2)
            choice.quality = int(std::min<quint32>(value, 100));
    } else if (extension == QLatin1String("tif") || extension == QLatin1String("tiff")) {
        choice.format = "tiff";
        // Qt's TIFF writer knows no CCITT coding; group 3 and 4 requests get its lossless one.
        const bool compressed = kind == 1 && (depth == 1 ? (value == 3 || value == 9) : value == 2);
        choice.compression = compressed ? 1 : 0;
    } else if (extension == QLatin1String("bmp")) {
        choice.format = "bmp";
    } else if (extension == QLatin1String("png")) {
        choice.format = "png";
    } else if (extension == QLatin1String("gif")) {
        choice.format = "gif";
        choice.gif = true;
    }
    return choice;
}

// Writes a picture's encoded bytes into an opened file and keeps it; 1 kept, 0 not (no file is
// then left).
int KeepEncoded(OutputFile& file, const QByteArray& data)
{
    if (data.isEmpty() || file.write(data) != data.size()) {
        file.cancelWriting();
        return 0;
    }
    return file.commit() ? 1 : 0;
}

}  // namespace

CDibRWQt::CDibRWQt()
{
    LimitReaderAllocation();
}

int CDibRWQt::TryOpen(const QString& path)
{
    QImageReader reader(path);
    return reader.canRead() ? 1 : 0;
}

int CDibRWQt::Read(CDib& image, const QString& path, int frame)
{
    Q_UNUSED(frame);   // the first frame is always read
    image.Free();
    switch (ReadJpegInOnePass(image, path)) {
    case CJpegLoader::Verdict::Decoded:
        return 1;
    case CJpegLoader::Verdict::Damaged:
        return 0;  // Qt's decoder would make the missing rows up in grey
    case CJpegLoader::Verdict::NotTaken:
        break;
    }
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const bool tiffName = path.endsWith(QLatin1String("tif"), Qt::CaseInsensitive);
    // JPEG data under a TIFF name count as a file the TIFF reader cannot open: they take the
    // JPEG loader's road, like any other such file.
    const QImage source = tiffName && reader.format() == "jpeg" ? QImage() : reader.read();
    if (source.isNull())
        return tiffName ? ReadTiffNamedJpeg(image, path) : 0;
    if (!ReadFromImage(image, source))
        return 0;
    const ImageResolution resolution = CImageResolutionReader::FromFile(path);
    if (resolution.declared)
        image.SetDpi(resolution.xDpi, resolution.yDpi);
    else
        image.SetDpi(CImageResolutionReader::kDefaultDpi, CImageResolutionReader::kDefaultDpi);
    image.SetResolutionKnown(resolution.declared);
    return 1;
}

CJpegLoader::Verdict CDibRWQt::ReadJpegInOnePass(CDib& image, const QString& path)
{
    // A scan is mostly a JPEG: decoded straight into the image's rows from the file's bytes,
    // which also give its resolution, instead of Qt's decode, a conversion, a copy and a second
    // open for the resolution. Anything this road does not take (other kinds, files named like
    // TIFF files, CMYK) is read as before; damaged data are read by no one.
    using Verdict = CJpegLoader::Verdict;
    if (path.endsWith(QLatin1String("tif"), Qt::CaseInsensitive))
        return Verdict::NotTaken;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 3)
        return Verdict::NotTaken;
    const uchar* bytes = file.map(0, file.size());
    if (!bytes || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return Verdict::NotTaken;
    const size_t size = size_t(file.size());
    const Verdict verdict = CJpegLoader::DecodeInMemory(image, bytes, size);
    if (verdict != Verdict::Decoded)
        return verdict;
    const ImageResolution resolution = CImageResolutionReader::FromBytes(bytes, qint64(size));
    if (resolution.declared)
        image.SetDpi(resolution.xDpi, resolution.yDpi);
    else
        image.SetDpi(CImageResolutionReader::kDefaultDpi, CImageResolutionReader::kDefaultDpi);
    image.SetResolutionKnown(resolution.declared);
    return Verdict::Decoded;
}

int CDibRWQt::ReadTiffNamedJpeg(CDib& image, const QString& path)
{
    if (!CJpegLoader().Load(image, path, 0))
        return 0;
    // The loader's 300 dpi are no resolution the file declared.
    image.SetDpi(0, 0);
    image.SetResolutionKnown(false);
    return 1;
}

int CDibRWQt::ReadFromImage(CDib& image, const QImage& source)
{
    image.Free();
    if (source.isNull())
        return 0;
    bool copied = false;
    switch (source.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        copied = CopyMono(image, source);
        break;
    case QImage::Format_Indexed8:
        copied = IsGreyPalette(source.colorTable()) ? CopyGrey(image, source, source.colorTable()) : CopyColour(image, source);
        break;
    case QImage::Format_Grayscale8:
        copied = CopyGrey(image, source, {});
        break;
    case QImage::Format_Grayscale16:
        copied = CopyGrey(image, source.convertToFormat(QImage::Format_Grayscale8), {});
        break;
    default:
        copied = CopyColour(image, source);
        break;
    }
    if (!copied) {
        image.Free();
        return 0;
    }
    const int xDpi = DpiOf(source.dotsPerMeterX());
    const int yDpi = DpiOf(source.dotsPerMeterY());
    image.SetDpi(xDpi, yDpi);
    image.SetResolutionKnown(xDpi != 0 || yDpi != 0);
    return 1;
}

int CDibRWQt::Write(const CDib& image, const QString& path, quint32 option)
{
    if (image.IsEmpty())
        return 0;
    const WriterChoice choice = ChooseWriter(path, image.GetBitCount(), option);
    if (choice.format.isEmpty())
        return 0;
    if (choice.gif)
        return CGifWriter::Write(image, path) ? 1 : 0;
    return WriteImage(image.ImageView(), path, option, image.GetXDpi(), image.GetYDpi());
}

namespace {

// A picture made ready for a writer: Qt's JPEG writer takes RGB rows as they are but reads other
// colour layouts pixel by pixel (one conversion pass is several times faster), and the
// resolution as the file will carry it (whole dots per metre). Setting that on a picture shared
// with the caller or lent from a CDib would copy every pixel, so only Qt's own writers, which
// read it from the picture, get it that way (WriteWithQt).
struct WriterInput {
    QImage view;
    int dotsPerMetreX;
    int dotsPerMetreY;
};

WriterInput ReadyForWriter(QImage view, const WriterChoice& choice, int xDpi, int yDpi)
{
    if (choice.format == "jpeg" && view.format() == QImage::Format_BGR888)
        view = view.convertToFormat(QImage::Format_RGB888);
    const int dotsPerMetreX = xDpi > 0 ? int(std::lround(xDpi / kMetresPerInch)) : view.dotsPerMeterX();
    const int dotsPerMetreY = yDpi > 0 ? int(std::lround(yDpi / kMetresPerInch)) : view.dotsPerMeterY();
    return {std::move(view), dotsPerMetreX, dotsPerMetreY};
}

// Written by Qt's writer of the chosen format to device; false when it failed.
bool WriteWithQt(WriterInput input, const WriterChoice& choice, int xDpi, int yDpi, QIODevice& device)
{
    if (xDpi > 0)
        input.view.setDotsPerMeterX(input.dotsPerMetreX);
    if (yDpi > 0)
        input.view.setDotsPerMeterY(input.dotsPerMetreY);
    QImageWriter writer(&device, choice.format);
    if (choice.quality >= 0)
        writer.setQuality(choice.quality);
    if (choice.compression >= 0)
        writer.setCompression(choice.compression);
    return writer.write(input.view);
}

}  // namespace

int CDibRWQt::WriteImage(QImage view, const QString& path, quint32 option, int xDpi, int yDpi)
{
    if (view.isNull())
        return 0;
    const int depth = view.depth() == 1 ? 1 : (view.depth() == 8 && view.isGrayscale() ? 8 : 24);
    const WriterChoice choice = ChooseWriter(path, depth, option);
    if (choice.format.isEmpty())
        return 0;
    if (choice.gif) {
        CDib copy;
        if (!ReadFromImage(copy, view))
            return 0;
        return CGifWriter::Write(copy, path) ? 1 : 0;
    }
    WriterInput input = ReadyForWriter(std::move(view), choice, xDpi, yDpi);
    OutputFile file(path);
    if (!file.open())
        return 0;
    if (choice.format == "jpeg" && CJpegRowWriter::Supports(input.view)) {
        return KeepEncoded(file, CJpegRowWriter::Encode(input.view, choice.quality, DpiOf(input.dotsPerMetreX), DpiOf(input.dotsPerMetreY)));
    }
    // Written to the file as it is coded: a large picture is never held twice.
    if (!WriteWithQt(std::move(input), choice, xDpi, yDpi, *file.device())) {
        file.cancelWriting();
        return 0;
    }
    return file.commit() ? 1 : 0;
}

int CDibRWQt::EncodeImage(QImage view, const QString& path, quint32 option, int xDpi, int yDpi, QByteArray& encoded)
{
    encoded.clear();
    if (view.isNull())
        return 0;
    const int depth = view.depth() == 1 ? 1 : (view.depth() == 8 && view.isGrayscale() ? 8 : 24);
    const WriterChoice choice = ChooseWriter(path, depth, option);
    if (choice.format.isEmpty() || choice.gif)
        return 0;
    WriterInput input = ReadyForWriter(std::move(view), choice, xDpi, yDpi);
    if (choice.format == "jpeg" && CJpegRowWriter::Supports(input.view)) {
        encoded = CJpegRowWriter::Encode(input.view, choice.quality, DpiOf(input.dotsPerMetreX), DpiOf(input.dotsPerMetreY));
        return encoded.isEmpty() ? 0 : 1;
    }
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !WriteWithQt(std::move(input), choice, xDpi, yDpi, buffer)) {
        encoded.clear();
        return 0;
    }
    return encoded.isEmpty() ? 0 : 1;
}

bool CDibRWQt::WritesInBands(const QString& path)
{
    return ChooseWriter(path, 24, 0).format == "jpeg";
}

int CDibRWQt::WriteImageInBands(QSize size, int bandRows, const BandSource& band, const QString& path, quint32 option, int xDpi, int yDpi)
{
    const WriterChoice choice = ChooseWriter(path, 24, option);
    if (choice.format != "jpeg" || size.isEmpty() || bandRows <= 0 || xDpi <= 0 || yDpi <= 0)
        return 0;
    // The density as WriteImage records it, by way of whole dots per metre.
    CJpegRowWriter encoder(size.width(), size.height(), QImage::Format_RGB32, choice.quality,
                           DpiOf(int(std::lround(xDpi / kMetresPerInch))), DpiOf(int(std::lround(yDpi / kMetresPerInch))));
    for (int top = 0; top < size.height(); top += bandRows) {
        const int rows = std::min(bandRows, size.height() - top);
        const QImage rowsOfBand = band(top, rows);
        if (rowsOfBand.height() < rows || !encoder.Write(rowsOfBand))
            return 0;
    }
    const QByteArray data = encoder.Finish();
    if (data.isEmpty())
        return 0;
    OutputFile file(path);
    return file.open() ? KeepEncoded(file, data) : 0;
}

int CDibRWQt::GetImageInfo(const QString& path, DibImageInfo& info)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return 0;
    info.width = size.width();
    info.height = size.height();
    if (const int depth = DepthOf(reader.imageFormat()))
        info.bitsPerPixel = depth;
    const ImageResolution resolution = CImageResolutionReader::FromFile(path);
    info.xDpi = resolution.declared ? resolution.xDpi : CImageResolutionReader::kDefaultDpi;
    info.yDpi = resolution.declared ? resolution.yDpi : CImageResolutionReader::kDefaultDpi;
    return 1;
}

int CDibRWQt::ReadScaled(CDib& image, const QString& path, int maxWidth, int maxHeight)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    const qint64 w = size.width(), h = size.height();
    if (w <= 0 || h <= 0 || maxWidth <= 0 || maxHeight <= 0)
        return 0;
    qint64 newWidth, newHeight;
    if (double(maxWidth) / double(w) < double(maxHeight) / double(h)) {
        newWidth = maxWidth;
        newHeight = h * maxWidth / w;
    } else {
        newHeight = maxHeight;
        newWidth = w * maxHeight / h;
    }
    reader.setScaledSize(QSize(int(std::max<qint64>(newWidth, 1)), int(std::max<qint64>(newHeight, 1))));
    const QImage scaled = reader.read();
    const int xDpi = image.GetXDpi(), yDpi = image.GetYDpi();
    const bool known = image.IsResolutionKnown();
    if (scaled.isNull() || !ReadFromImage(image, scaled))
        return 0;
    image.SetDpi(xDpi, yDpi);
    image.SetResolutionKnown(known);
    return 1;
}

int CDibRWQt::GetFrameCount(const QString& path)
{
    QImageReader reader(path);
    return std::max(0, reader.imageCount());
}
