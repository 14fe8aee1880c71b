#include "export/HaruDocument.h"

#include "export/ExportTargetPath.h"
#include "export/HaruErrorHandler.h"
#include "foundation/GbkCodec.h"
#include "foundation/SystemErrorText.h"
#include "imaging/CJpegLoader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kConvertedJpegQuality = 80;
constexpr double kCaptionPointSize = 128;
constexpr double kCaptionMargin = 36;

struct PictureHeader
{
    QByteArray format;  // empty when no reader accepts the bytes
    QSize pixels;
};

PictureHeader ReadHeader(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return {};
    return {reader.format(), reader.size()};
}

// libharu decodes a PNG whole and sets no limit of its own: hand it only pictures Qt's readers
// would decode too.
bool WithinDecodeLimit(QSize pixels)
{
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    return pixels.isValid() && (limitBytes <= 0 || qint64(pixels.width()) * pixels.height() * 4 <= limitBytes);
}

QImage Decoded(const QByteArray& bytes)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(false);
    return reader.read();
}

// The picture decoded by Qt and written as a JPEG, transparency laid on white; empty when
// it cannot be decoded.
QByteArray ConvertedToJpeg(const QByteArray& bytes)
{
    const QImage decoded = Decoded(bytes);
    if (decoded.isNull())
        return {};
    QImage opaque(decoded.size(), QImage::Format_RGB888);
    if (opaque.isNull())
        return {};
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, decoded);
    }
    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(kConvertedJpegQuality);
    if (!writer.write(opaque))
        return {};
    return jpeg;
}

// The same PNG picture with 8 bits a sample, as Qt decodes it: grey stays grey, and
// transparency stays; empty when it cannot be decoded or written.
QByteArray ConvertedToEightBitPng(const QByteArray& bytes)
{
    const QImage decoded = Decoded(bytes);
    if (decoded.isNull())
        return {};
    QImage::Format format = QImage::Format_RGB888;
    if (decoded.hasAlphaChannel())
        format = QImage::Format_RGBA8888;
    else if (decoded.format() == QImage::Format_Grayscale16)
        format = QImage::Format_Grayscale8;
    const QImage eightBit = decoded.convertToFormat(format);
    if (eightBit.isNull())
        return {};
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    if (!QImageWriter(&output, "png").write(eightBit))
        return {};
    return png;
}

struct PngCheck
{
    bool whole = false;
    bool sixteenBit = false;
};

// libharu's PNG loader reads rows without a recovery point, so libpng aborts the process on
// damaged data. Only a PNG that libpng decodes whole, with every check on, reaches it.
PngCheck CheckPng(const QByteArray& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return {};
    // Set for a file of 16 bits a sample.
    const bool sixteenBit = image.format & PNG_FORMAT_FLAG_LINEAR;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    const bool whole = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return {whole && !(image.warning_or_error & PNG_IMAGE_ERROR), sixteenBit};
}

bool StartsAsJpeg(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xD8");
}

// Whether the file at path ends as a whole PDF does: "startxref", the offset of a cross-reference
// table that is there, and "%%EOF". A write whose last piece was lost lacks that end.
bool EndsWholePdf(const QByteArray& path)
{
    const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    constexpr qint64 kTailBytes = 64;
    struct stat written {};
    QByteArray tail(kTailBytes, '\0');
    QByteArray table(4, '\0');
    bool whole = false;
    if (::fstat(file, &written) == 0 && written.st_size > kTailBytes) {
        whole = ::pread(file, tail.data(), size_t(tail.size()), written.st_size - kTailBytes) == kTailBytes;
        tail = tail.trimmed();
        const qsizetype start = tail.lastIndexOf("startxref");
        whole = whole && tail.endsWith("%%EOF") && start >= 0;
        if (whole) {
            bool number = false;
            const qint64 offset = tail.mid(start + 9, tail.size() - 5 - start - 9).trimmed().toLongLong(&number);
            whole = number && offset >= 0 && offset < written.st_size
                    && ::pread(file, table.data(), size_t(table.size()), offset) == table.size() && table == "xref";
        }
    }
    ::close(file);
    return whole;
}

const HPDF_BYTE* BytesOf(const QByteArray& bytes) { return reinterpret_cast<const HPDF_BYTE*>(bytes.constData()); }

// Where a picture lies on its page, in points, after its turn.
struct PictureBox
{
    HPDF_REAL x;
    HPDF_REAL y;
    HPDF_REAL width;
    HPDF_REAL height;
};

// The largest box with the picture's proportions (turned when the page asks for it) that fits
// the page, centred on it: a picture is never stretched unevenly to a paper of other proportions.
PictureBox FittedBox(HPDF_Image image, const PdfPageSize& size)
{
    double pictureWidth = HPDF_Image_GetWidth(image);
    double pictureHeight = HPDF_Image_GetHeight(image);
    if (size.quarterTurn)
        std::swap(pictureWidth, pictureHeight);
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return {0, 0, HPDF_REAL(size.width), HPDF_REAL(size.height)};
    const double scale = std::min(size.width / pictureWidth, size.height / pictureHeight);
    const double width = pictureWidth * scale;
    const double height = pictureHeight * scale;
    return {HPDF_REAL((size.width - width) / 2), HPDF_REAL((size.height - height) / 2), HPDF_REAL(width),
            HPDF_REAL(height)};
}

}  // namespace

HaruDocument::HaruDocument(qint64 largestPictureBytes)
    : m_doc(HPDF_New(HaruErrorHandler, nullptr)), m_largestPictureBytes(largestPictureBytes)
{
}

bool HaruDocument::Fits(qint64 embeddedBytes)
{
    if (m_pictureBytes + embeddedBytes > m_largestPictureBytes) {
        m_full = m_refusedForSize = true;
        return false;
    }
    m_loadedBytes = embeddedBytes;
    return true;
}

HaruDocument::~HaruDocument()
{
    if (m_doc)
        HPDF_Free(m_doc);
}

HPDF_Image HaruDocument::LoadAsJpeg(const QByteArray& pictureBytes)
{
    const QByteArray jpeg = ConvertedToJpeg(pictureBytes);
    if (jpeg.isEmpty() || !Fits(jpeg.size()))
        return nullptr;
    HPDF_Image image = HPDF_LoadJpegImageFromMem(m_doc, BytesOf(jpeg), HPDF_UINT(jpeg.size()));
    if (!image)
        HPDF_ResetError(m_doc);
    return image;
}

bool HaruDocument::IsWholeJpeg(const QByteArray& pictureBytes)
{
    return !StartsAsJpeg(pictureBytes)
           || CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(pictureBytes.constData()), size_t(pictureBytes.size()))
                  != CJpegLoader::Verdict::Damaged;
}

HPDF_Image HaruDocument::LoadPicture(const QByteArray& pictureBytes, JpegCheck check)
{
    m_refusedForSize = false;
    const PictureHeader header = ReadHeader(pictureBytes);
    if (header.format.isEmpty())
        return nullptr;
    HPDF_Image image = nullptr;
    if (header.format == "jpeg") {
        if (!Fits(pictureBytes.size()))
            return nullptr;
        // libharu embeds the bytes as they are, and a reader draws the rows a cut file lacks
        // blank; Qt's decoder below would make the same rows up.
        if (check == JpegCheck::Here && !IsWholeJpeg(pictureBytes))
            return nullptr;
        image = HPDF_LoadJpegImageFromMem(m_doc, BytesOf(pictureBytes), HPDF_UINT(pictureBytes.size()));
    } else if (header.format == "png" && WithinDecodeLimit(header.pixels)) {
        const PngCheck png = CheckPng(pictureBytes);
        if (png.whole) {
            // libharu keeps the decoded pixels, with their transparency apart.
            if (!Fits(qint64(header.pixels.width()) * header.pixels.height() * 4))
                return nullptr;
            // libharu declares a picture of 16 bits a sample but embeds only half its data, which
            // no reader draws whole: such a PNG is handed over with 8 bits a sample.
            const QByteArray eightBit = png.sixteenBit ? ConvertedToEightBitPng(pictureBytes) : QByteArray();
            const QByteArray& handed = png.sixteenBit ? eightBit : pictureBytes;
            if (!handed.isEmpty())
                image = HPDF_LoadPngImageFromMem(m_doc, BytesOf(handed), HPDF_UINT(handed.size()));
        }
    }
    if (image || m_refusedForSize)
        return image;
    // libharu refuses some JPEG and PNG variants (and may record an error without answering
    // null's reason); Qt's decoder then makes a JPEG it takes.
    HPDF_ResetError(m_doc);
    return LoadAsJpeg(pictureBytes);
}

HPDF_Page HaruDocument::AddSizedPage(double width, double height)
{
    const auto accepted = [](double side) { return side >= kSmallestPageSide && side <= kLargestPageSide; };
    if (!accepted(width) || !accepted(height))
        return nullptr;
    HPDF_Page page = HPDF_AddPage(m_doc);
    if (!page) {
        HPDF_ResetError(m_doc);
        return nullptr;
    }
    ++m_pageCount;
    if (HPDF_Page_SetWidth(page, HPDF_REAL(width)) != HPDF_OK || HPDF_Page_SetHeight(page, HPDF_REAL(height)) != HPDF_OK) {
        HPDF_ResetError(m_doc);
        return nullptr;
    }
    return page;
}

bool HaruDocument::AddPicturePage(const QByteArray& pictureBytes, const PdfPageSize& size, JpegCheck check)
{
    if (!m_doc || pictureBytes.size() > qsizetype(std::numeric_limits<HPDF_UINT>::max()))
        return false;
    HPDF_Image image = LoadPicture(pictureBytes, check);
    if (!image)
        return false;
    // The picture is in the document from here on, whether its page comes or not.
    m_pictureBytes += m_loadedBytes;
    HPDF_Page page = AddSizedPage(size.width, size.height);
    if (!page)
        return false;
    const PictureBox box = FittedBox(image, size);
    HPDF_STATUS status;
    if (size.quarterTurn) {
        // The picture's top edge along the box's right edge: (u, v) of the picture's unit
        // square goes to (x + width·v, y + height·(1 − u)).
        status = HPDF_Page_GSave(page);
        if (status == HPDF_OK)
            status = HPDF_Page_Concat(page, 0, -box.height, box.width, 0, box.x, box.y + box.height);
        if (status == HPDF_OK)
            status = HPDF_Page_ExecuteXObject(page, image);
        if (status == HPDF_OK)
            status = HPDF_Page_GRestore(page);
    } else {
        status = HPDF_Page_DrawImage(page, image, box.x, box.y, box.width, box.height);
    }
    if (status != HPDF_OK) {
        HPDF_ResetError(m_doc);
        return false;
    }
    return true;
}

HPDF_Font HaruDocument::CaptionFont()
{
    // libharu refuses a second registration of the same fonts in one document.
    if (!m_chineseFontsRegistered) {
        if (HPDF_UseCNSFonts(m_doc) != HPDF_OK || HPDF_UseCNSEncodings(m_doc) != HPDF_OK) {
            HPDF_ResetError(m_doc);
            return nullptr;
        }
        m_chineseFontsRegistered = true;
    }
    HPDF_Font font = HPDF_GetFont(m_doc, "SimSun", "GB-EUC-H");
    if (!font)
        HPDF_ResetError(m_doc);
    return font;
}

bool HaruDocument::AddPlaceholderPage(const QString& caption)
{
    if (!m_doc)
        return false;
    // Text pages are small once compressed; it applies to what is made from here on.
    if (HPDF_SetCompressionMode(m_doc, HPDF_COMP_ALL) != HPDF_OK)
        HPDF_ResetError(m_doc);
    HPDF_Page page = AddSizedPage(kPortraitPageWidth, kPortraitPageHeight);
    if (!page)
        return false;
    HPDF_Font font = CaptionFont();
    if (!font)
        return false;
    const QByteArray text = GbkCodec::FromUnicode(caption);
    HPDF_STATUS status = HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(kCaptionPointSize));
    const double pageWidth = HPDF_Page_GetWidth(page);
    const double widest = pageWidth - 2 * kCaptionMargin;
    double textWidth = HPDF_Page_TextWidth(page, text.constData());
    if (status == HPDF_OK && textWidth > widest) {
        status = HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(kCaptionPointSize * widest / textWidth));
        textWidth = HPDF_Page_TextWidth(page, text.constData());
    }
    if (status == HPDF_OK)
        status = HPDF_Page_BeginText(page);
    if (status == HPDF_OK)
        status = HPDF_Page_TextOut(page, HPDF_REAL((pageWidth - textWidth) / 2), HPDF_Page_GetHeight(page) / 2,
                                   text.constData());
    if (status == HPDF_OK)
        status = HPDF_Page_EndText(page);
    if (status != HPDF_OK) {
        HPDF_ResetError(m_doc);
        return false;
    }
    return true;
}

bool HaruDocument::WriteSaved(const std::function<bool(const char*, qint64)>& take, QString* reason)
{
    const auto fail = [this, reason](const QString& why) {
        HPDF_ResetError(m_doc);
        if (reason)
            *reason = why;
        return false;
    };
    if (!m_doc)
        return fail(QStringLiteral("PDF文档无法创建"));
    if (const HPDF_STATUS status = HPDF_SaveToStream(m_doc); status != HPDF_OK)
        return fail(QStringLiteral("PDF写入错误 0x%1").arg(status, 4, 16, QLatin1Char('0')));
    const HPDF_UINT32 size = HPDF_GetStreamSize(m_doc);
    if (size == 0 || HPDF_ResetStream(m_doc) != HPDF_OK)
        return fail(QStringLiteral("PDF写入错误"));
    // In pieces: the document is in memory once, in libharu's stream, never twice.
    QByteArray piece(1 << 16, Qt::Uninitialized);
    HPDF_UINT32 handed = 0;
    for (;;) {
        HPDF_UINT32 read = HPDF_UINT32(piece.size());
        const HPDF_STATUS status = HPDF_ReadFromStream(m_doc, reinterpret_cast<HPDF_BYTE*>(piece.data()), &read);
        // Reading up to the stream's end is reported as HPDF_STREAM_EOF, and recorded as an error.
        if (status != HPDF_OK && status != HPDF_STREAM_EOF)
            return fail(QStringLiteral("PDF写入错误 0x%1").arg(status, 4, 16, QLatin1Char('0')));
        if (read > 0 && !take(piece.constData(), qint64(read))) {
            HPDF_ResetError(m_doc);
            return false;
        }
        handed += read;
        if (status == HPDF_STREAM_EOF || read == 0)
            break;
    }
    HPDF_ResetError(m_doc);
    return handed == size || fail(QStringLiteral("PDF写入错误"));
}

QByteArray HaruDocument::Bytes()
{
    QByteArray bytes;
    const bool whole = WriteSaved([&bytes](const char* data, qint64 size) {
        bytes.append(data, qsizetype(size));
        return true;
    });
    return whole ? bytes : QByteArray();
}

std::optional<bool> HaruDocument::SaveThrough(OutputFile& file, QString* reason)
{
    const QByteArray path = file.DescriptorPath();
    if (path.isEmpty())
        return std::nullopt;
    errno = 0;
    const HPDF_STATUS status = HPDF_SaveToFile(m_doc, path.constData());
    // The errno of the write that failed: libharu records only that it failed.
    const int error = errno;
    HPDF_ResetError(m_doc);
    if (status == HPDF_FILE_OPEN_ERROR)
        return std::nullopt;
    // libharu closes the file without looking at the result: a last piece that did not fit is
    // found by the document's end missing.
    if (status == HPDF_OK && EndsWholePdf(path))
        return true;
    if (reason) {
        if (error != 0)
            *reason = SystemErrorText(error);
        else if (status != HPDF_OK)
            *reason = QStringLiteral("PDF写入错误 0x%1").arg(status, 4, 16, QLatin1Char('0'));
        else
            *reason = QStringLiteral("PDF文件没有写完整");
    }
    return false;
}

bool HaruDocument::SaveTo(const QString& path, QString* reason, OutputFile::AtTarget atTarget)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!m_doc)
        return fail(QStringLiteral("PDF文档无法创建"));
    OutputFile file(path, atTarget);
    if (!file.open())
        return fail(file.errorString());
    std::optional<bool> written = SaveThrough(file, reason);
    if (!written) {
        // Where libharu cannot open the file by its descriptor, the document goes through the file
        // writer in pieces, each write checked.
        written = WriteSaved(
            [&file, reason](const char* data, qint64 size) {
                if (file.write(data, size) == size)
                    return true;
                if (reason)
                    *reason = file.errorString();
                return false;
            },
            reason);
    }
    if (!*written)
        return false;
    return file.commit() || fail(file.errorString());
}

QString PlaceholderCaption(const QString& picturePath)
{
    return ServerFileEnding(picturePath) + QStringLiteral("不能转换为PDF");
}
