#include "imaging/PdfPagePictureCheck.h"

#include "imaging/CJpegLoader.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/PageDrawingBudget.h"

#include <Gfx.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>

#include <QByteArray>

#include <vector>

namespace {

constexpr double kPointsPerInch = 72.0;

// Poppler tells of damage it met while decoding (a flate stream cut short, a JBIG2 segment
// running past its data, a JPEG 2000 codestream ending early) only through its message
// function, on the thread that met it. A message on a thread while a picture of it is read
// counts against that picture.
thread_local int* t_messagesWhileReading = nullptr;

void CountPopplerMessage(ErrorCategory, Goffset, const char*)
{
    if (t_messagesWhileReading)
        ++*t_messagesWhileReading;
}

// Poppler's messages go to one function for the whole process, set only by whoever makes its
// settings when none are held. Settings held for the process from the first check on keep that
// function from being set anew (the Qt binding sets its own when it makes them), so it is set
// once, here.
void CatchPopplerMessages()
{
    static const bool caught = [] {
        static const GlobalParamsIniter settings(CountPopplerMessage);
        setErrorCallback(CountPopplerMessage);
        return true;
    }();
    Q_UNUSED(caught);
}

// Counts Poppler's messages on this thread while it lives.
class MessagesWhileReading {
public:
    MessagesWhileReading() : m_outer(t_messagesWhileReading) { t_messagesWhileReading = &m_count; }
    ~MessagesWhileReading() { t_messagesWhileReading = m_outer; }
    MessagesWhileReading(const MessagesWhileReading&) = delete;
    MessagesWhileReading& operator=(const MessagesWhileReading&) = delete;

    bool any() const { return m_count > 0; }

private:
    int* m_outer;
    int m_count = 0;
};

// The JPEG data a DCT-coded picture is decoded from, read through whatever filters lie before
// the DCT one; empty when they run past limit bytes (a picture holds no more than a few bytes a
// pixel, and a flate layer must not make the check hold more).
QByteArray JpegDataOf(Stream* str, qint64 limit)
{
    Stream* stored = str->getNextStream();
    if (!stored)
        return {};
    QByteArray jpeg;
    stored->reset();
    std::vector<unsigned char> piece(1 << 16);
    for (;;) {
        const int got = stored->doGetChars(int(piece.size()), piece.data());
        if (got <= 0)
            break;
        if (jpeg.size() + got > limit) {
            jpeg.clear();
            break;
        }
        jpeg.append(reinterpret_cast<const char*>(piece.data()), got);
    }
    stored->close();
    return jpeg;
}

// Whether a picture's data decode to all of its rows with no word of damage from the decoder,
// read through in pieces and kept nowhere.
bool DecodesWhole(Stream* str, int width, int height, int components, int bits)
{
    if (width <= 0 || height <= 0 || components <= 0 || bits <= 0)
        return false;
    const qint64 rowBytes = (qint64(width) * components * bits + 7) / 8;
    const qint64 wanted = rowBytes * height;
    MessagesWhileReading messages;
    str->reset();
    std::vector<unsigned char> piece(1 << 16);
    qint64 read = 0;
    while (read < wanted && !messages.any()) {
        const int ask = int(std::min<qint64>(qint64(piece.size()), wanted - read));
        const int got = str->doGetChars(ask, piece.data());
        if (got <= 0)
            break;
        read += got;
    }
    str->close();
    return read == wanted && !messages.any();
}

// Whether a JPEG picture is whole: its data are read by the program's own JPEG check, which
// tells a cut or garbled file (Poppler's decoder fills what is missing without a word). Inline
// JPEG data run on in the page's content, so those are read through Poppler's decoder.
bool JpegWhole(Stream* str, int width, int height, int components, bool inlineImg)
{
    if (inlineImg)
        return DecodesWhole(str, width, height, components, 8);
    const qint64 limit = qint64(width) * height * qMax(components, 1) * 4 + (qint64(1) << 20);
    const QByteArray jpeg = JpegDataOf(str, limit);
    return !jpeg.isEmpty()
        && CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(jpeg.constData()), size_t(jpeg.size()))
        != CJpegLoader::Verdict::Damaged;
}

// Goes through a page's content as a renderer would, drawing nothing: reads each picture object
// the first time it is drawn (also inside Type 3 glyphs and a tiling pattern's cell), charges
// what drawing the page would cost, and stops at the first damaged picture or once the page has
// asked for more than any page may. Once stopped, forms and glyph procedures are passed over.
class PictureChecker : public OutputDev {
public:
    PictureChecker(std::set<std::pair<int, int>>& checked, double allowance, bool readPictures)
        : m_checked(checked)
        , m_budget(allowance, (PdfPagePictureCheck::kDrawnDpi / kPointsPerInch) * (PdfPagePictureCheck::kDrawnDpi / kPointsPerInch),
                   CPdfPageRenderer::kCoarsestDpi / PdfPagePictureCheck::kDrawnDpi)
        , m_readPictures(readPictures)
    {
    }

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return true; }
    bool useTilingPatternFill() override { return true; }
    bool useShadedFills(int type) override { return type >= 1 && type <= 7; }
    bool useDrawForm() override { return stopped(); }
    void drawForm(Ref) override {}

    bool refused() const { return stopped(); }
    bool tooComplex() const { return m_budget.Spent(); }
    const PageDrawingBudget& budget() const { return m_budget; }

    // Called by the interpreter every 11 operators or so.
    static bool Stop(void* checker)
    {
        auto* self = static_cast<PictureChecker*>(checker);
        self->m_budget.ChargeOperators(11);
        return self->stopped();
    }

    void saveState(GfxState*) override { m_budget.ChargeState(); }
    void stroke(GfxState* state) override { m_budget.ChargeStroke(state); }
    void fill(GfxState* state) override { m_budget.ChargeFill(state); }
    void eoFill(GfxState* state) override { m_budget.ChargeFill(state); }
    void clip(GfxState* state) override { m_budget.ChargeClip(state); }
    void eoClip(GfxState* state) override { m_budget.ChargeClip(state); }
    void clipToStrokePath(GfxState* state) override { m_budget.ChargeClip(state); }
    void drawChar(GfxState* state, double, double, double, double, double, double, CharCode, int, const Unicode*, int) override
    {
        m_budget.ChargeGlyph(state);
    }
    // False runs the glyph's procedure, so that the pictures it draws are checked: once for each
    // glyph of a font, however often the page shows it (its drawing is charged each time).
    bool beginType3Char(GfxState* state, double, double, double, double, CharCode code, const Unicode*, int) override
    {
        m_budget.ChargeGlyph(state);
        return stopped() || !m_glyphsWalked.insert({state->getFont().get(), code}).second;
    }
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override { return shaded(state, shading); }
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double, double) override { return shaded(state, shading); }
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double, double) override { return shaded(state, shading); }
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override
    {
        m_budget.ChargeTriangles(state, shading);
        return true;
    }
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override
    {
        m_budget.ChargePatches(state, shading);
        return true;
    }
    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace*, bool, bool, bool) override
    {
        m_budget.ChargeGroup(state, bbox);
    }
    // The tiles are charged by their number and the cell is gone through once, for its pictures.
    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog*, GfxTilingPattern* tPat, const double* mat, int x0, int y0, int x1, int y1,
                           double, double) override
    {
        m_budget.ChargeTiles(state, (double(x1) - x0) * (double(y1) - y0));
        if (!stopped() && m_cellsWalked.insert(tPat).second)
            gfx->drawForm(tPat->getContentStream(), tPat->getResDict(), mat, tPat->getBBox());
        return true;
    }

    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool, bool, bool inlineImg) override
    {
        m_budget.ChargePicture(state, 0, 0);
        picture(ObjectOf(ref), str, width, height, 1, 1, inlineImg);
    }
    void setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool, bool inlineImg, double*) override
    {
        m_budget.ChargePicture(state, 0, 0);
        picture(ObjectOf(ref), str, width, height, 1, 1, inlineImg);
    }
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool, const int*,
                   bool inlineImg) override
    {
        m_budget.ChargePicture(state, 0, 0);
        picture(ObjectOf(ref), str, width, height, colorMap ? colorMap->getNumPixelComps() : 0, colorMap ? colorMap->getBits() : 0,
                inlineImg);
    }
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool, Stream* mask,
                         int maskWidth, int maskHeight, bool, bool) override
    {
        m_budget.ChargePicture(state, 0, 0);
        picture(ObjectOf(ref), str, width, height, colorMap ? colorMap->getNumPixelComps() : 0, colorMap ? colorMap->getBits() : 0,
                false);
        picture(EntryOf(str, "Mask"), mask, maskWidth, maskHeight, 1, 1, false);
    }
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool,
                             Stream* mask, int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap, bool) override
    {
        m_budget.ChargePicture(state, 0, 0);
        picture(ObjectOf(ref), str, width, height, colorMap ? colorMap->getNumPixelComps() : 0, colorMap ? colorMap->getBits() : 0,
                false);
        picture(EntryOf(str, "SMask"), mask, maskWidth, maskHeight, maskColorMap ? maskColorMap->getNumPixelComps() : 0,
                maskColorMap ? maskColorMap->getBits() : 0, false);
    }

private:
    using Key = std::pair<int, int>;
    static constexpr Key kNoObject{-1, -1};

    static Key ObjectOf(const Object* ref)
    {
        if (!ref || !ref->isRef())
            return kNoObject;
        return {ref->getRefNum(), ref->getRefGen()};
    }
    // The object a picture's mask entry names.
    static Key EntryOf(Stream* str, const char* key)
    {
        Dict* dict = str ? str->getDict() : nullptr;
        if (!dict)
            return kNoObject;
        const Object& entry = dict->lookupNF(key);
        return ObjectOf(&entry);
    }

    bool stopped() const { return m_damaged || m_budget.Spent(); }

    bool shaded(GfxState* state, const GfxShading* shading)
    {
        m_budget.ChargeShading(state, shading);
        return true;
    }

    // A picture costs its pixels at every draw (a road draws it, or reads it, each time); a
    // picture object is read when first drawn, one of no object (inline ones, and any the file
    // does not name) at every draw.
    void picture(Key key, Stream* str, int width, int height, int components, int bits, bool inlineImg)
    {
        if (stopped())
            return;
        m_budget.ChargePicturePixels(width, height);
        const bool named = !inlineImg && key != kNoObject;
        if (!m_readPictures || (named && m_checked.count(key)) || stopped())
            return;
        if (!str || !Whole(str, width, height, components, bits, inlineImg)) {
            m_damaged = true;
            return;
        }
        if (named)
            m_checked.insert(key);
    }

    static bool Whole(Stream* str, int width, int height, int components, int bits, bool inlineImg)
    {
        if (str->getKind() == strDCT)
            return JpegWhole(str, width, height, components, inlineImg);
        return DecodesWhole(str, width, height, components, bits);
    }

    std::set<Key>& m_checked;
    std::set<const GfxTilingPattern*> m_cellsWalked;
    std::set<std::pair<const GfxFont*, CharCode>> m_glyphsWalked;
    PageDrawingBudget m_budget;
    bool m_readPictures;
    bool m_damaged = false;
};

}  // namespace

PdfPagePictureCheck::PdfPagePictureCheck(PDFDoc& document, double share, bool readPictures)
    : m_document(document), m_share(share), m_readPictures(readPictures)
{
}

double PdfPagePictureCheck::FittingDpi(double asked) const
{
    if (!m_walked)
        return 0;
    for (const double dpi : CPdfPageRenderer::DpisFrom(asked))
        if (m_walked->FitsAt(dpi / kDrawnDpi, m_allowance))
            return dpi;
    return 0;
}

bool PdfPagePictureCheck::PageWhole(int page)
{
    m_tooComplex = false;
    m_walked.reset();
    if (!m_document.isOk() || page < 1 || page > m_document.getNumPages())
        return false;
    Page* found = m_document.getPage(page);
    if (!found)
        return false;
    CatchPopplerMessages();
    m_allowance = PageDrawingBudget::Allowance(found->getCropWidth() * found->getCropHeight(), m_share);
    PictureChecker checker(m_checked, m_allowance, m_readPictures);
    m_document.displayPage(&checker, page, kPointsPerInch, kPointsPerInch, 0, false, true, false, PictureChecker::Stop, &checker);
    m_tooComplex = checker.tooComplex();
    if (checker.refused())
        return false;
    m_walked = checker.budget();
    return true;
}
