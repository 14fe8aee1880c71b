#include "imaging/PdfPageDrawing.h"

#include "imaging/CPdfPageRenderer.h"

#include "foundation/OutputFile.h"
#include "imaging/BoundedSplashOutput.h"
#include "imaging/CDibRWQt.h"
#include "imaging/CEmbeddedPageJpeg.h"
#include "imaging/CJpegLoader.h"
#include "imaging/CRawImage.h"
#include "imaging/PdfPagePictureCheck.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QSize>

#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <goo/gfile.h>
#include <memory>

namespace {

constexpr quint32 kJpegQuality60 = 0x0200003C;
constexpr double kPointsPerInch = 72.0;

// A page picture this size can be held: a downloaded PDF must not exhaust memory.
bool FitsInMemory(QSize size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= CPdfPageRenderer::kMaxSide && size.height() <= CPdfPageRenderer::kMaxSide
        && qint64(size.width()) * size.height() * 4 <= CPdfPageRenderer::kMaxBitmapBytes;
}

void IgnorePopplerError(ErrorCategory, Goffset, const char*) {}

enum class ScannedJpeg { Kept, NotOne, Damaged, NotWritten };

// How a page is drawn at a resolution (CPdfPageRenderer::PageRaster, its one rule), a turned
// page turned, and the stored JPEG of a scan that could be kept as its drawing; an empty size
// when the page is not there, has no size, or (tooLarge) is too large to render.
struct PagePlan {
    CPdfPageRenderer::Raster raster;
    QSize picture;    // the one picture covering the page, as shown; empty when it is no scan
    QByteArray jpeg;  // that picture's stored JPEG when it could be kept as it is
};

PagePlan PlanPage(PDFDoc& document, int page, double dpi, bool* tooLarge = nullptr, bool wantJpeg = false)
{
    if (tooLarge)
        *tooLarge = false;
    PagePlan plan;
    Page* found = document.getPage(page);
    if (!found)
        return plan;
    const bool turned = found->getRotate() % 180 != 0;
    const double width = turned ? found->getCropHeight() : found->getCropWidth();
    const double height = turned ? found->getCropWidth() : found->getCropHeight();
    // A page at least a point each way that does not fit is larger than any picture drawn. One
    // too large at the coarsest resolution any page is drawn at is so whatever it shows: its
    // content is not gone through.
    const auto refuse = [&] {
        if (tooLarge)
            *tooLarge = width >= 1 && height >= 1;
        plan.raster.size = {};
        return plan;
    };
    if (!FitsInMemory(CPdfPageRenderer::PixelSize(width, height, std::min<double>(CPdfPageRenderer::kLeastScanDpi, dpi))))
        return refuse();
    QSizeF extent;
    plan.picture = CEmbeddedPageJpeg::CoveringPicture(document, page, wantJpeg ? &plan.jpeg : nullptr, &extent);
    plan.raster = CPdfPageRenderer::PageRaster(width, height, dpi, plan.picture, extent);
    return FitsInMemory(plan.raster.size) ? plan : refuse();
}

// The page's plan at the finest of the resolutions from dpi down (CPdfPageRenderer::DpisFrom)
// that its picture fits the memory at: a sheet too large at 300 dpi is drawn coarser. Empty
// (tooLarge telling whether the page is too large at every one) when none.
PagePlan PlanFitting(PDFDoc& document, int page, double dpi, bool* tooLarge = nullptr, bool wantJpeg = false)
{
    bool large = false;
    PagePlan plan;
    for (const double at : CPdfPageRenderer::DpisFrom(dpi)) {
        plan = PlanPage(document, page, at, &large, wantJpeg);
        if (!plan.raster.size.isEmpty() || !large)
            break;
    }
    if (tooLarge)
        *tooLarge = large;
    return plan;
}

// The JPEG a scanned page drawn at its picture's own pixels is saved as (rendering would decode
// it and encode it again to the same pixels, less sharp, at many times the cost), checked first by
// reading every coded block at an eighth of its size, as any JPEG is checked: one that is not
// whole is no page picture. Empty with Damaged or NotOne.
ScannedJpeg FindScannedJpeg(const PagePlan& plan, QByteArray& jpeg)
{
    jpeg.clear();
    if (plan.jpeg.isEmpty() || plan.picture != plan.raster.size)
        return ScannedJpeg::NotOne;
    jpeg = CEmbeddedPageJpeg::WithDensity(plan.jpeg, plan.raster.size, plan.raster.declaredDpi);
    if (jpeg.isEmpty())
        return ScannedJpeg::NotOne;
    if (CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(jpeg.constData()), size_t(jpeg.size()))
        != CJpegLoader::Verdict::Decoded) {
        jpeg.clear();
        return ScannedJpeg::Damaged;
    }
    return ScannedJpeg::Kept;
}


// Where a page's picture goes: the file at path, or (bytes given) bytes coded as that file would
// be, for the program to write (the page helper writes no file).
struct ImageTarget {
    QString path;
    QByteArray* bytes = nullptr;
};

// Whether a page is a scan the check takes as the picture it holds instead of drawing it: one
// picture of any coding (colour, grey or black-and-white JPEG, CCITT fax, JBIG2, Flate) covering
// the page, of no more pixels than the page drawn at kMostTakenPictureDpi. A finer picture is
// drawn by the check, as its reading is then far from the drawing's cost.
bool TakenAsItsPicture(const PagePlan& plan)
{
    constexpr double kMostTakenPictureDpi = 2 * CPdfPageRenderer::kDpi;
    if (plan.picture.isEmpty() || plan.raster.dpiX <= 0 || plan.raster.dpiY <= 0)
        return false;
    const double finest = kMostTakenPictureDpi * kMostTakenPictureDpi / (plan.raster.dpiX * plan.raster.dpiY);
    return double(plan.picture.width()) * plan.picture.height() <= finest * plan.raster.size.width() * plan.raster.size.height();
}

// A scanned page that is one JPEG of the rendered size is saved as that JPEG.
ScannedJpeg KeepScannedJpeg(const PagePlan& plan, const ImageTarget& target)
{
    QByteArray jpeg;
    const ScannedJpeg found = FindScannedJpeg(plan, jpeg);
    if (found != ScannedJpeg::Kept)
        return found;
    if (target.bytes) {
        *target.bytes = std::move(jpeg);
        return ScannedJpeg::Kept;
    }
    OutputFile file(target.path);
    if (!file.open())
        return ScannedJpeg::NotWritten;
    if (file.write(jpeg) != jpeg.size()) {
        file.cancelWriting();
        return ScannedJpeg::NotWritten;
    }
    return file.commit() ? ScannedJpeg::Kept : ScannedJpeg::NotWritten;
}

// The page drawn whole by Poppler's own renderer into 24-bit RGB rows on white paper, as the Qt
// binding draws it (anti-aliased text and lines, no hinting), without the binding's 32-bit
// picture: the rows are drawn once, into memory that is then used as it is. Drawing stops once
// the page asks for more than any page may, or the caller asks to stop. Null when the page was
// not drawn whole; outcome then says why.
// chargedDpi is the resolution the drawing is charged at: its own where it is what is shown, a
// finer one where a check draws coarser than the roads will (PageDrawingBudget).
std::unique_ptr<BoundedSplashOutput> DrawPage(PDFDoc& document, int page, const CPdfPageRenderer::Raster& raster, std::stop_token stop,
                                              CPdfPageRenderer::Outcome& outcome, double chargedDpi = 0, double share = 1.0)
{
    const QSize size = raster.size;
    SplashColor white = {0xff, 0xff, 0xff, 0, 0, 0, 0, 0};
    Page* found = document.getPage(page);
    const double allowance = PageDrawingBudget::Allowance(found ? found->getCropWidth() * found->getCropHeight() : 0, share);
    const double drawnDpi = std::max(raster.dpiX, raster.dpiY);
    const double areaScale = chargedDpi > 0 && drawnDpi > 0 ? (chargedDpi / drawnDpi) * (chargedDpi / drawnDpi) : 1.0;
    auto output = std::make_unique<BoundedSplashOutput>(white, double(size.width()) * size.height(), allowance, areaScale, std::move(stop));
    output->setFontAntialias(true);
    output->setVectorAntialias(true);
    output->setFreeTypeHinting(false, false);
    output->startDoc(&document);
    document.displayPageSlice(output.get(), page, raster.dpiX, raster.dpiY, 0, false, true, false, 0, 0, size.width(), size.height(),
                              BoundedSplashOutput::AbortCheck, output.get());
    outcome = output->TooComplex() ? CPdfPageRenderer::Outcome::TooComplex : CPdfPageRenderer::Outcome::Failed;
    if (output->CutShort())
        return nullptr;
    const SplashBitmap* bitmap = output->getBitmap();
    // Where the memory for the page's rows could not be had, Poppler draws into a page of one
    // pixel (or none): the page is larger than the helper's memory draws.
    if (bitmap && (!bitmap->getDataPtr() || bitmap->getWidth() < size.width() || bitmap->getHeight() < size.height()))
        outcome = CPdfPageRenderer::Outcome::TooLarge;
    if (!bitmap || bitmap->getWidth() < size.width() || bitmap->getHeight() < size.height() || !bitmap->getDataPtr())
        return nullptr;
    outcome = CPdfPageRenderer::Outcome::Rendered;
    return output;
}

// The page drawn and written as CDib::Save writes a 24-bit picture, its rows going to the JPEG
// encoder as they are. Failed when rendering failed or the picture could not be written.
CPdfPageRenderer::Outcome RenderAndSave(PDFDoc& document, int page, const CPdfPageRenderer::Raster& raster, const ImageTarget& target,
                                        std::stop_token stop)
{
    CPdfPageRenderer::Outcome outcome = CPdfPageRenderer::Outcome::Failed;
    const std::unique_ptr<BoundedSplashOutput> output = DrawPage(document, page, raster, std::move(stop), outcome);
    if (!output)
        return outcome;
    SplashBitmap* bitmap = output->getBitmap();
    const QSize size = raster.size;
    const QImage rows(bitmap->getDataPtr(), size.width(), size.height(), bitmap->getRowSize(), QImage::Format_RGB888);
    const bool written = target.bytes
        ? CDibRWQt().EncodeImage(rows, target.path, kJpegQuality60, raster.declaredDpi, raster.declaredDpi, *target.bytes) == 1
        : CDibRWQt().WriteImage(rows, target.path, kJpegQuality60, raster.declaredDpi, raster.declaredDpi) == 1;
    return written ? CPdfPageRenderer::Outcome::Rendered : CPdfPageRenderer::Outcome::Failed;
}

// The page's rows drawn in red, green, blue order turned into the picture's blue, green, red:
// the bitmap itself when it has the picture's size and row layout, which the picture then frees
// as Poppler allocated it, its rows copied otherwise. False when the picture cannot be made.
bool TakeIntoPicture(SplashBitmap& bitmap, QSize size, int dpi, CRawImage& picture)
{
    const qint64 rowBytes = bitmap.getRowSize();
    uchar* rows = bitmap.getDataPtr();
    const auto toBlueGreenRed = [&](const uchar* in, uchar* out) {
        for (int x = 0; x < size.width(); ++x, in += 3, out += 3) {
            const uchar red = in[0];
            out[0] = in[2];
            out[1] = in[1];
            out[2] = red;
        }
    };
    if (bitmap.getWidth() == size.width() && bitmap.getHeight() == size.height() && rowBytes == CDib::PaddedRowBytes(size.width(), 24)) {
        for (int y = 0; y < size.height(); ++y)
            toBlueGreenRed(rows + y * rowBytes, rows + y * rowBytes);
        return picture.Adopt(size.width(), size.height(), 24, dpi, bitmap.takeData(), [](uchar* pixels) { gfree(pixels); }) == 1;
    }
    return picture.CreateFromRows(size.width(), size.height(), 24, dpi, [&](int y, uchar* out) {
        toBlueGreenRed(rows + y * rowBytes, out);
        return true;
    }) == 1;
}

}  // namespace

namespace {

// The capture's check of a page: walked by check (its pictures read whole, its drawing foretold
// within the check's share of the budget at 300 dpi or coarser) and, when drawn, drawn as the
// roads will draw it, unless it is a scan: its one picture was read whole by the walk, and what
// the roads then do with it (keep its JPEG, or draw it at its own pixels or coarser) costs about
// that reading, whatever its coding. The drawing is at kCheckDrawnDpi, charged as at the
// resolution the walk found it fits: it tells whether the page draws at all (a font or a
// transparency group Poppler cannot draw, a page larger than the helper's memory draws) at a
// fraction of a drawing's cost, and within the roads' share of the budget where they will draw
// it, so that they do.
bool CheckedPage(PDFDoc& document, int page, PdfPagePictureCheck& check, CPdfPageRenderer::Outcome& why, bool drawn)
{
    using Outcome = CPdfPageRenderer::Outcome;
    constexpr double kCheckDrawnDpi = 72.0;
    if (!check.PageWhole(page)) {
        why = check.TooComplex() ? Outcome::TooComplex : Outcome::Damaged;
        return false;
    }
    why = Outcome::Rendered;
    if (!drawn)
        return true;
    bool tooLarge = false;
    const PagePlan plan = PlanFitting(document, page, check.FittingDpi(), &tooLarge);
    if (plan.raster.size.isEmpty()) {
        why = tooLarge ? Outcome::TooLarge : Outcome::Damaged;
        return false;
    }
    if (TakenAsItsPicture(plan))
        return true;
    const PagePlan small = PlanPage(document, page, kCheckDrawnDpi);
    if (small.raster.size.isEmpty()) {
        why = Outcome::Damaged;
        return false;
    }
    return DrawPage(document, page, small.raster, {}, why, plan.raster.declaredDpi, PageDrawingBudget::kRoadShare) != nullptr;
}

// The page drawn by draw at the finest resolution, from fitting (where its walk foretells it
// fits the budget) down to CPdfPageRenderer::kCoarsestDpi, that draws within the budget and the
// helper's memory: a drawing cut short by the budget, or whose rows could not be had, is tried
// coarser. plan is the page's plan at the resolution asked,
// its raster kept where fitting is that resolution (a scan drawn at its own pixels).
CPdfPageRenderer::Outcome DrawFitting(PDFDoc& document, int page, const PagePlan& plan, double fitting, const std::stop_token& stop,
                                      const std::function<CPdfPageRenderer::Outcome(const CPdfPageRenderer::Raster&)>& draw)
{
    using Outcome = CPdfPageRenderer::Outcome;
    Outcome outcome = Outcome::TooComplex;
    if (!(fitting > 0))
        return outcome;
    for (const double dpi : CPdfPageRenderer::DpisFrom(std::min<double>(fitting, std::max(plan.raster.declaredDpi, 1)))) {
        if (stop.stop_requested())
            return Outcome::Failed;
        const PagePlan coarser = dpi >= plan.raster.declaredDpi ? plan : PlanPage(document, page, dpi);
        if (coarser.raster.size.isEmpty())
            continue;
        outcome = draw(coarser.raster);
        if (outcome != Outcome::TooComplex && outcome != Outcome::TooLarge)
            return outcome;
    }
    return outcome;
}

int PageToImage(PDFDoc& document, const ImageTarget& target, int& pageCount, int page, std::stop_token stop, CPdfPageRenderer::Outcome* why)
{
    using Outcome = CPdfPageRenderer::Outcome;
    Outcome unused = Outcome::Rendered;
    Outcome& outcome = why ? *why : unused;
    outcome = Outcome::NoPage;
    // A file Poppler cannot open (no PDF, locked, or damaged past its repair) is answered as a
    // document read to the end that has no pages: 1 and a page count of 0, no picture written.
    if (!document.isOk()) {
        pageCount = 0;
        return 1;
    }
    const int count = document.getNumPages();
    if (page < 1 || page > count) {
        pageCount = count;
        return 1;
    }
    outcome = Outcome::Failed;
    bool tooLarge = false;
    const bool inBands = CDibRWQt::WritesInBands(target.path);
    const PagePlan plan = PlanFitting(document, page, CPdfPageRenderer::kDpi, &tooLarge, inBands);
    if (plan.raster.size.isEmpty()) {
        if (tooLarge)
            outcome = Outcome::TooLarge;
        return 0;
    }
    const ScannedJpeg scan = inBands ? KeepScannedJpeg(plan, target) : ScannedJpeg::NotOne;
    if (scan == ScannedJpeg::Damaged) {
        outcome = Outcome::Damaged;
        return 0;
    }
    if (scan == ScannedJpeg::NotWritten)
        return 0;
    if (scan == ScannedJpeg::NotOne) {
        // Poppler draws a damaged picture with what it lacks left blank.
        PdfPagePictureCheck check(document);
        if (!check.PageWhole(page)) {
            outcome = check.TooComplex() ? Outcome::TooComplex : Outcome::Damaged;
            return 0;
        }
        outcome = DrawFitting(document, page, plan, check.FittingDpi(), stop,
                              [&](const CPdfPageRenderer::Raster& raster) { return RenderAndSave(document, page, raster, target, stop); });
        if (outcome != Outcome::Rendered)
            return 0;
    }
    outcome = Outcome::Rendered;
    pageCount = count;
    return 1;
}

// A document read from the file open at fd (a copy of it, which it keeps open while it lives).
// A file of up to kMostMappedBytes is read through a mapping of it: Poppler's file stream reads
// 256 bytes a call, thousands of calls for one scanned page, each a round trip through the
// kernel and the helper's filter of its calls. A larger one is read as a file, so that its
// mapping does not take the room the drawing needs in the helper's address space.
class DescriptorDocument {
public:
    static constexpr Goffset kMostMappedBytes = Goffset(256) << 20;

    explicit DescriptorDocument(int fd)
    {
        const int copy = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
        if (copy >= 0)
            m_read.file = GooFile::open(copy);
        if (!m_read.file) {
            m_document = PDFDoc::ErrorPDFDoc(errOpenFile, std::make_unique<GooString>());
            return;
        }
        const Goffset size = m_read.file->size();
        const uchar* mapped = nullptr;
        if (size > 0 && size <= kMostMappedBytes) {
            m_read.mapping = std::make_unique<QFile>();
            if (m_read.mapping->open(copy, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
                mapped = m_read.mapping->map(0, size);
        }
        if (mapped)
            m_document = std::make_unique<PDFDoc>(new MemStream(reinterpret_cast<const char*>(mapped), 0, size, Object(objNull)));
        else
            m_document = std::make_unique<PDFDoc>(new FileStream(m_read.file.get(), 0, false, size, Object(objNull)));
    }
    DescriptorDocument(const DescriptorDocument&) = delete;
    DescriptorDocument& operator=(const DescriptorDocument&) = delete;

    std::unique_ptr<PDFDoc> TakeDocument() { return std::move(m_document); }
    PdfPageDrawing::DocumentBytes TakeBytes() { return std::move(m_read); }
    PDFDoc& Document() { return *m_document; }

private:
    PdfPageDrawing::DocumentBytes m_read;  // outlives the document, which reads it
    std::unique_ptr<PDFDoc> m_document;
};

}  // namespace

int PdfPageDrawing::PdfPageToImage(const QString& pdfPath, const QString& imagePath, int& pageCount, int page, std::stop_token stop,
                                   Outcome* why)
{
    const GlobalParamsIniter popplerSettings(IgnorePopplerError);
    PDFDoc document(std::make_unique<GooString>(pdfPath.toStdString()));
    return PageToImage(document, ImageTarget{imagePath}, pageCount, page, std::move(stop), why);
}

int PdfPageDrawing::PdfPageToImageBytes(int pdf, const QString& imageName, QByteArray& image, int& pageCount, int page, std::stop_token stop,
                                        Outcome* why)
{
    image.clear();
    DescriptorDocument opened(pdf);
    return PageToImage(opened.Document(), ImageTarget{imageName, &image}, pageCount, page, std::move(stop), why);
}

bool PdfPageDrawing::OpensWithPages(int pdf)
{
    DescriptorDocument opened(pdf);
    return opened.Document().isOk() && opened.Document().getNumPages() >= 1;
}

PdfPageDrawing::DocumentCheck::DocumentCheck(int pdf, const QString& name) : m_path(name)
{
    DescriptorDocument opened(pdf);
    m_document = opened.TakeDocument();
    m_bytes = opened.TakeBytes();
    if (m_document->isOk())
        m_check = std::make_unique<PdfPagePictureCheck>(*m_document, PageDrawingBudget::kCheckShare);
}

PdfPageDrawing::DocumentCheck::~DocumentCheck()
{
    m_check.reset();
    m_document.reset();
}

int PdfPageDrawing::DocumentCheck::PageCount() const
{
    return m_check ? m_document->getNumPages() : -1;
}

bool PdfPageDrawing::DocumentCheck::PageWhole(int page, Outcome& why, bool drawn)
{
    why = Outcome::NoPage;
    if (!m_check)
        return false;
    return CheckedPage(*m_document, page, *m_check, why, drawn);
}

QSizeF PdfPageDrawing::DocumentCheck::PageSize(int page) const
{
    if (!m_check || page < 1 || page > m_document->getNumPages())
        return {};
    Page* found = m_document->getPage(page);
    if (!found)
        return {};
    const QSizeF size(found->getCropWidth(), found->getCropHeight());
    return found->getRotate() % 180 != 0 ? size.transposed() : size;
}

QSizeF PdfPageDrawing::DocumentCheck::SmallestPageAfter(int page)
{
    const int count = PageCount();
    if (m_smallestFrom.isEmpty() && count > 0) {
        m_smallestFrom.resize(count + 1);
        for (int i = count - 1; i >= 0; --i) {
            const QSizeF size = PageSize(i + 1);
            const QSizeF& later = m_smallestFrom[i + 1];
            const bool smaller = !size.isEmpty() && (later.isEmpty() || size.width() * size.height() < later.width() * later.height());
            m_smallestFrom[i] = smaller ? size : later;
        }
    }
    return page >= 0 && page < m_smallestFrom.size() ? m_smallestFrom[page] : QSizeF();
}

bool PdfPageDrawing::EmptyPageWhole(QSizeF points, bool drawn)
{
    if (!(points.width() > 0) || !(points.height() > 0))
        return false;
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const QByteArray box = QByteArray::number(points.width(), 'f', 3) + ' ' + QByteArray::number(points.height(), 'f', 3);
    for (const QByteArray& body : {QByteArray("<< /Type /Catalog /Pages 2 0 R >>"), QByteArray("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Resources << >> >>"}) {
        offsets << pdf.size();
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    PDFDoc document(new MemStream(pdf.constData(), 0, pdf.size(), Object(objNull)));
    if (!document.isOk())
        return false;
    PdfPagePictureCheck check(document, PageDrawingBudget::kCheckShare);
    Outcome why = Outcome::Failed;
    return CheckedPage(document, 1, check, why, drawn);
}

CPdfPageRenderer::Outcome PdfPageDrawing::RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount,
                                                     std::stop_token stop)
{
    // Not a PDF, damaged or locked: no pages.
    if (pdf.isEmpty()) {
        pageCount = 0;
        return Outcome::NoPage;
    }
    const GlobalParamsIniter popplerSettings(IgnorePopplerError);
    PDFDoc document(new MemStream(pdf.constData(), 0, pdf.size(), Object(objNull)));
    if (!document.isOk()) {
        pageCount = 0;
        return Outcome::NoPage;
    }
    const int count = document.getNumPages();
    if (page < 1 || page > count) {
        pageCount = count;
        return Outcome::NoPage;
    }
    bool tooLarge = false;
    const PagePlan plan = PlanFitting(document, page, dpi, &tooLarge);
    if (plan.raster.size.isEmpty())
        return tooLarge ? Outcome::TooLarge : Outcome::Failed;
    // Walked first, its pictures left to the drawing: the finest resolution it fits at.
    PdfPagePictureCheck walk(document, PageDrawingBudget::kRoadShare, false);
    if (!walk.PageWhole(page))
        return walk.TooComplex() ? Outcome::TooComplex : Outcome::Failed;
    const Outcome outcome = DrawFitting(document, page, plan, walk.FittingDpi(dpi), stop, [&](const CPdfPageRenderer::Raster& raster) {
        Outcome drawn = Outcome::Failed;
        const std::unique_ptr<BoundedSplashOutput> output = DrawPage(document, page, raster, stop, drawn);
        if (!output)
            return drawn;
        if (!TakeIntoPicture(*output->getBitmap(), raster.size, raster.declaredDpi, picture))
            return Outcome::Failed;
        picture.SetDpi(raster.declaredDpi, raster.declaredDpi);
        return Outcome::Rendered;
    });
    if (outcome == Outcome::Rendered)
        pageCount = count;
    return outcome;
}
