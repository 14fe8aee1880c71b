#include "imaging/CEmbeddedPageJpeg.h"

#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

void IgnorePopplerError(ErrorCategory, Goffset, const char*) {}

constexpr double kPointsPerInch = 72.0;
// How far, in points, the picture's edges may lie from the page's: a tenth of a pixel at 300 dpi.
constexpr double kEdgeTolerance = 0.024;

// Goes through a page's content as a renderer would, drawing nothing: it keeps the size of the
// first picture drawn (and its data, when it is a JPEG kept as it is stored), checks that it
// covers the page, and gives up at anything else that would leave a mark on the paper.
class SinglePictureFinder : public OutputDev {
public:
    SinglePictureFinder(double pageWidth, double pageHeight, bool wantJpeg) : m_width(pageWidth), m_height(pageHeight), m_wantJpeg(wantJpeg) {}

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }

    // The picture's pixel size when the page held that one picture and nothing else; empty
    // otherwise.
    QSize imageSize() const { return m_otherContent ? QSize() : m_imageSize; }
    // The points it covers each way.
    QSizeF extent() const { return m_extent; }
    // Its JPEG data when it is one kept as it is stored; empty otherwise.
    QByteArray jpeg() const { return m_otherContent ? QByteArray() : m_jpeg; }
    static bool StopWhenSpoilt(void* finder) { return static_cast<SinglePictureFinder*>(finder)->m_otherContent; }

    // A scan's page saves its state a few times; one saving it thousands of times (forms drawn
    // over and over) is no scan, and once spoilt its forms and tiles are passed over instead of
    // being gone through to the end.
    void saveState(GfxState*) override
    {
        if (++m_savedStates > kMostSavedStates)
            spoil();
    }
    bool useDrawForm() override { return m_otherContent; }
    void drawForm(Ref) override {}
    bool useTilingPatternFill() override { return true; }
    bool tilingPatternFill(GfxState*, Gfx*, Catalog*, GfxTilingPattern*, const double*, int, int, int, int, double, double) override
    {
        spoil();
        return true;
    }
    void stroke(GfxState*) override { spoil(); }
    void fill(GfxState*) override { spoil(); }
    void eoFill(GfxState*) override { spoil(); }
    void clipToStrokePath(GfxState*) override { spoil(); }
    void drawString(GfxState*, const GooString*) override { spoil(); }
    void drawChar(GfxState* state, double, double, double, double, double, double, CharCode, int, const Unicode*, int) override
    {
        // Render mode 3 writes no ink: the text layer that recognition lays over a scan.
        if (state->getRender() != 3)
            spoil();
    }
    bool beginType3Char(GfxState*, double, double, double, double, CharCode, const Unicode*, int) override
    {
        spoil();
        return true;
    }
    void drawImageMask(GfxState*, Object*, Stream*, int, int, bool, bool, bool) override { spoil(); }
    void setSoftMaskFromImageMask(GfxState*, Object*, Stream*, int, int, bool, bool, double*) override { spoil(); }
    void drawMaskedImage(GfxState*, Object*, Stream*, int, int, GfxImageColorMap*, bool, Stream*, int, int, bool, bool) override
    {
        spoil();
    }
    void drawSoftMaskedImage(GfxState*, Object*, Stream*, int, int, GfxImageColorMap*, bool, Stream*, int, int, GfxImageColorMap*,
                             bool) override
    {
        spoil();
    }
    void beginTransparencyGroup(GfxState*, const double*, GfxColorSpace*, bool, bool, bool) override { spoil(); }
    void setSoftMask(GfxState*, const double*, bool, Function*, GfxColor*) override { spoil(); }

    void drawImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool, const int* maskColors,
                   bool inlineImg) override
    {
        const Cover cover = m_imageSize.isValid() || width <= 0 || height <= 0 ? Cover::None : coversPage(*state, width, height);
        if (cover == Cover::None || inlineImg || maskColors || !str || !colorMap || !opaqueImageDictionary(str->getDict())) {
            spoil();
            return;
        }
        m_imageSize = QSize(width, height);
        m_extent = QSizeF(state->getCTM()[0], -state->getCTM()[3]);
        if (m_wantJpeg && cover == Cover::Exact && str->getKind() == strDCT && colorMap->getBits() == 8 && colorMap->getColorSpace()
            && colorMap->getColorSpace()->getMode() == csDeviceRGB && plainImageDictionary(str->getDict()))
            m_jpeg = storedJpeg(str);
    }

private:
    void spoil() { m_otherContent = true; }

    // The DCT filter's input: the JPEG as stored when it is the stream's only filter.
    static QByteArray storedJpeg(Stream* str)
    {
        Stream* stored = str->getNextStream();
        if (!stored || (stored->getKind() != strFile && stored->getKind() != strCachedFile && stored->getKind() != strWeird)
            || stored != str->getBaseStream())
            return {};
        stored->reset();
        const std::vector<unsigned char> bytes = stored->toUnsignedChars(1 << 20, 1 << 20);
        stored->close();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

    // How the picture lies on the page: Exact when its unit square lands on the whole page,
    // upright, fully opaque and not clipped; Nearly when it does so within one of its own pixels
    // at each edge (a writer that snapped it to its own grid), clipped at most to itself.
    enum class Cover { None, Nearly, Exact };
    Cover coversPage(const GfxState& state, int width, int height) const
    {
        const double* ctm = state.getCTM();
        const auto near = [](double value, double wanted, double tolerance) { return std::abs(value - wanted) <= tolerance; };
        if (!near(ctm[1], 0, kEdgeTolerance) || !near(ctm[2], 0, kEdgeTolerance) || !(ctm[0] > 0) || !(ctm[3] < 0))
            return Cover::None;
        if (state.getFillOpacity() != 1.0 || state.getBlendMode() != gfxBlendNormal)
            return Cover::None;
        const double left = ctm[4], right = ctm[4] + ctm[0], top = ctm[5] + ctm[3], bottom = ctm[5];
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        state.getClipBBox(&xMin, &yMin, &xMax, &yMax);
        if (near(left, 0, kEdgeTolerance) && near(right, m_width, kEdgeTolerance) && near(top, 0, kEdgeTolerance)
            && near(bottom, m_height, kEdgeTolerance) && xMin <= kEdgeTolerance && yMin <= kEdgeTolerance
            && xMax >= m_width - kEdgeTolerance && yMax >= m_height - kEdgeTolerance)
            return Cover::Exact;
        const double pixelX = std::max(kEdgeTolerance, ctm[0] / width), pixelY = std::max(kEdgeTolerance, -ctm[3] / height);
        const bool nearly = near(left, 0, pixelX) && near(right, m_width, pixelX) && near(top, 0, pixelY) && near(bottom, m_height, pixelY)
            && xMin <= std::max(left, 0.0) + kEdgeTolerance && yMin <= std::max(top, 0.0) + kEdgeTolerance
            && xMax >= std::min(right, m_width) - kEdgeTolerance && yMax >= std::min(bottom, m_height) - kEdgeTolerance;
        return nearly ? Cover::Nearly : Cover::None;
    }

    // No mask that would let the paper show through.
    static bool opaqueImageDictionary(Dict* dict)
    {
        if (!dict)
            return false;
        for (const char* key : {"Mask", "SMask", "SMaskInData"}) {
            if (!dict->lookup(key).isNull())
                return false;
        }
        return true;
    }

    // No decode array or filter parameters that would make the renderer read the data otherwise.
    static bool plainImageDictionary(Dict* dict)
    {
        for (const char* key : {"Decode", "D", "DecodeParms", "DP"}) {
            if (!dict->lookup(key).isNull())
                return false;
        }
        return true;
    }

    static constexpr int kMostSavedStates = 10000;

    double m_width;
    double m_height;
    bool m_wantJpeg;
    int m_savedStates = 0;
    bool m_otherContent = false;
    QByteArray m_jpeg;
    QSize m_imageSize;
    QSizeF m_extent;
};

int Word(const QByteArray& data, qsizetype at)
{
    return (uchar(data[at]) << 8) | uchar(data[at + 1]);
}

void PutWord(QByteArray& data, qsizetype at, int value)
{
    data[at] = char((value >> 8) & 0xff);
    data[at + 1] = char(value & 0xff);
}

}  // namespace

QByteArray CEmbeddedPageJpeg::WithDensity(const QByteArray& jpeg, QSize pixelSize, int dpi)
{
    if (jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8 || dpi <= 0 || dpi > 0xFFFF)
        return {};
    qsizetype jfif = -1;
    bool adobe = false;
    qsizetype at = 2;
    for (;;) {
        if (at + 4 > jpeg.size() || uchar(jpeg[at]) != 0xFF)
            return {};
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        const int length = Word(jpeg, at + 2);
        if (length < 2 || at + 2 + length > jpeg.size())
            return {};
        if (marker == 0xE0 && length >= 16 && jpeg.mid(at + 4, 5) == QByteArray("JFIF", 5))
            jfif = at;
        if (marker == 0xEE && length >= 12 && jpeg.mid(at + 4, 5) == "Adobe")
            adobe = true;
        // Baseline, extended and progressive Huffman frames; anything else, or data before a
        // frame, is left to the renderer.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 8 || uchar(jpeg[at + 4]) != 8 || uchar(jpeg[at + 9]) != 3
                || QSize(Word(jpeg, at + 7), Word(jpeg, at + 5)) != pixelSize)
                return {};
            break;
        }
        if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDA
            || marker == 0xD9)
            return {};
        at += 2 + length;
    }
    QByteArray result = jpeg;
    if (jfif < 0) {
        if (adobe)
            return {};
        static const char kJfif[] = {'\xFF', '\xE0', 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
        result.insert(2, kJfif, sizeof kJfif);
        jfif = 2;
    }
    result[jfif + 11] = 1;   // dots per inch
    PutWord(result, jfif + 12, dpi);
    PutWord(result, jfif + 14, dpi);
    return result;
}

QByteArray CEmbeddedPageJpeg::Find(const QString& pdfPath, int page, QSize pixelSize, int dpi)
{
    const GlobalParamsIniter popplerSettings(IgnorePopplerError);
    PDFDoc document(std::make_unique<GooString>(pdfPath.toStdString()));
    return Find(document, page, pixelSize, dpi);
}

QByteArray CEmbeddedPageJpeg::Find(PDFDoc& document, int page, QSize pixelSize, int dpi)
{
    QByteArray jpeg;
    if (CoveringPicture(document, page, &jpeg) != pixelSize || jpeg.isEmpty())
        return {};
    return WithDensity(jpeg, pixelSize, dpi);
}

QSize CEmbeddedPageJpeg::CoveringPicture(PDFDoc& document, int page, QByteArray* jpeg, QSizeF* extent)
{
    if (jpeg)
        jpeg->clear();
    if (extent)
        *extent = {};
    if (!document.isOk() || document.isEncrypted() || page < 1 || page > document.getNumPages())
        return {};
    Page* found = document.getPage(page);
    if (!found)
        return {};
    const double width = found->getCropWidth(), height = found->getCropHeight();
    if (!(width > 0) || !(height > 0))
        return {};
    // Gone through unturned (the page's own turn undone), so the picture is matched against the
    // page as it is stored; a turned page shows it turned.
    const int turn = ((found->getRotate() % 360) + 360) % 360;
    const bool upright = turn == 0;
    SinglePictureFinder finder(width, height, jpeg && upright);
    document.displayPage(&finder, page, kPointsPerInch, kPointsPerInch, (360 - turn) % 360, false, true, false,
                         SinglePictureFinder::StopWhenSpoilt, &finder);
    const QSize size = finder.imageSize();
    if (!size.isValid())
        return {};
    if (jpeg)
        *jpeg = finder.jpeg();
    if (extent)
        *extent = turn % 180 == 0 ? finder.extent() : finder.extent().transposed();
    return turn % 180 == 0 ? size : size.transposed();
}
