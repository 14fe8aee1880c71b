#include "uikit/CGdipButton.h"

#include "uikit/ColorMatrix.h"
#include "uikit/FontSetup.h"
#include "uikit/TextContrast.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace {
// A greyed face's words stand off the grey face as far as it takes them to a contrast of a little
// over 3:1, which reads as text (at 55 % of the way to white they stood about 2.7:1 off the grey of
// 驳回's face and nearly vanished at 100 %), yet short of a working button's white words and of the
// face's white glyph, so the button still reads as greyed: towards white by at least 55 % and at
// most 90 % of the way; a face too light for white words (an orange face's grey) takes words as
// much darker as the contrast asks instead.
constexpr double kGreyedCaptionContrast = 3.2;
constexpr int kLeastGreyedCaptionShare = 55;
constexpr int kMostGreyedCaptionShare = 90;
// A face on which even white words stand less far off than this takes dark words instead.
constexpr double kLeastLightWordsContrast = 3.0;

using uikit::Contrast;

// The ink of a greyed button's words on a face of that shade: lighter than the face where white
// words would stand out of it (as a working button's do), else darker.
QColor GreyedCaptionInk(const QColor& face)
{
    const auto toWhite = [&face](int share) {
        const auto fade = [share](int from) { return from + (255 - from) * share / 100; };
        return QColor(fade(face.red()), fade(face.green()), fade(face.blue()));
    };
    if (Contrast(Qt::white, face) >= kLeastLightWordsContrast) {
        for (int share = kLeastGreyedCaptionShare; share < kMostGreyedCaptionShare; ++share)
            if (Contrast(toWhite(share), face) >= kGreyedCaptionContrast)
                return toWhite(share);
        return toWhite(kMostGreyedCaptionShare);
    }
    QColor ink = face;
    for (int share = 0; share <= 100 && Contrast(ink, face) < kGreyedCaptionContrast; ++share) {
        const auto darken = [share](int from) { return from * (100 - share) / 100; };
        ink = QColor(darken(face.red()), darken(face.green()), darken(face.blue()));
    }
    return ink;
}

// The face's colour under the words' area, as a person sees it: its most common colour there (a
// face's light and shade vary across it, a glossy band, a glyph's edge).
QColor FaceShadeUnder(const QImage& picture, const QRect& area)
{
    const qreal ratio = picture.devicePixelRatio();
    const QRect pixels = QRect((QPointF(area.topLeft()) * ratio).toPoint(), (QPointF(area.bottomRight()) * ratio).toPoint())
                             .intersected(picture.rect());
    std::map<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[picture.pixel(x, y)];
    if (counts.empty())
        return QColor(Qt::gray);
    const auto mostCommon =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor(mostCommon->first);
}

QImage Render(const QImage& source, const QSize& size, const ColorMatrix& matrix)
{
    if (source.isNull() || size.isEmpty())
        return {};
    const QImage scaled = source.size() == size
        ? source
        : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return matrix.Apply(scaled);
}

// The faces buttons of different captions share; each button on one writes its own text().
bool FaceTakesButtonText(unsigned resourceId)
{
    constexpr unsigned kSharedFaces[] = {477, 478, 479, 480, 483, 496, 497, 498};
    return std::find(std::begin(kSharedFaces), std::end(kSharedFaces), resourceId) != std::end(kSharedFaces);
}
}  // namespace

CGdipButton::CGdipButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // The toggle flips before the screen's own click handlers run, so they see the new face.
    connect(this, &QAbstractButton::clicked, this, &CGdipButton::FlipFaceInToggleMode);
}

CGdipButton::~CGdipButton() = default;

bool CGdipButton::LoadNormalImage(unsigned resourceId, const QString& resourceType)
{
    const bool loaded = m_standardImage.Load(resourceId, resourceType);
    m_standardTakesText = FaceTakesButtonText(resourceId);
    m_standardWords = WordsOfButtonFace(resourceId);
    m_standardReady = false;
    updateGeometry();
    update();
    return loaded;
}

bool CGdipButton::LoadAlternateImage(unsigned resourceId, const QString& resourceType)
{
    m_alternateImage = std::make_unique<CGdiPlusBitmapResource>();
    const bool loaded = m_alternateImage->Load(resourceId, resourceType);
    m_alternateWords = WordsOfButtonFace(resourceId);
    m_alternateReady = false;
    update();
    return loaded;
}

void CGdipButton::ShowAlternateImage(int face)
{
    m_faceSelector = face;
    update();
}

void CGdipButton::SetToggleMode(bool toggle)
{
    if (!m_alternateImage)
        return;
    m_toggleMode = toggle;
}

void CGdipButton::SetBkRasterOp(BkRasterOp op)
{
    m_bkRasterOp = op;
}

void CGdipButton::SetEnabledLook(bool enabled)
{
    m_disabledLook = !enabled;
    update();
}

QSize CGdipButton::sizeHint() const
{
    return m_standardImage.IsEmpty() ? QSize(0, 0) : m_standardImage.Bitmap().size();
}

QSize CGdipButton::ReadableSize() const
{
    const QString caption = Caption();
    if (caption.isEmpty())
        return {0, 0};
    const qreal ratio = devicePixelRatioF();
    const int readable = std::max(uikit::SmallestCrispHeiSize(ratio), uikit::ProgramTextPixelSize());
    const int advance = QFontMetrics(uikit::CrispHeiFont(readable, ratio)).horizontalAdvance(caption);
    // Nine tenths of the width (less the room of a glyph on the left) and three quarters of the
    // height, as OwnCaptionPixels counts.
    int width = (advance * 10 + 8) / 9 + 2;
    while (CaptionSpanAt(width).Room() < advance)
        ++width;
    return {width, (readable * 4 + 2) / 3};
}

CGdipButton::CaptionSpan CGdipButton::CaptionSpanAt(int width) const
{
    const auto& words = ShownFaceWords();
    const int faceWidth = std::max(1, m_standardImage.IsEmpty() ? width : m_standardImage.Bitmap().width());
    const int offset = words ? words->offsetX * width / faceWidth : 0;
    const int centre = width / 2 + offset;
    if (words && words->glyphEnd > 0) {
        // From a gap after the glyph's last column (its scaled edge blurs a pixel further) to a
        // twentieth off the right edge, a few pixels at the least: a small face's caption neither
        // touches its glyph nor runs to the face's rounded edge.
        const int left = words->glyphEnd * width / faceWidth + 1 + std::max(3, width / 25);
        return {left, std::max(left, width - std::max(3, width / 20)), centre};
    }
    // Nine tenths of the width, as far from the centre on either side.
    const int room = std::max(0, width * 9 / 10 - 2 * std::abs(offset));
    return {centre - room / 2, centre - room / 2 + room, centre};
}

QRect CGdipButton::CaptionArea(const QFontMetrics& metrics, const QString& caption) const
{
    const CaptionSpan span = CaptionSpanAt(width());
    const QRect centred = rect().translated(span.centre - width() / 2, 0);
    const auto& words = ShownFaceWords();
    if (!words || words->glyphEnd <= 0)
        return centred;
    const int half = (metrics.horizontalAdvance(caption) + 1) / 2;
    if (span.centre - half >= span.left && span.centre + half <= span.right)
        return centred;
    return QRect(span.left, 0, span.Room(), height());
}

QSize CGdipButton::SizeForRow(const std::vector<CGdipButton*>& row, QSize planned, QSize room)
{
    for (const CGdipButton* button : row) {
        const QSize readable = button->ReadableSize();
        if (!readable.isEmpty())
            planned = planned.expandedTo(readable + room);
    }
    return planned;
}

void CGdipButton::FlipFaceInToggleMode()
{
    if (m_toggleMode && !m_disabledLook)
        m_faceSelector = m_faceSelector ? 0 : 1;
}

void CGdipButton::ComposePictures()
{
    // Rendered for the device pixels the button covers, so a scaled screen shows the face sharp.
    const qreal ratio = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * ratio).toSize();
    if (target != m_composedSize || ratio != m_composedRatio) {
        m_standardReady = false;
        m_alternateReady = false;
        m_composedSize = target;
        m_composedRatio = ratio;
    }
    if (!m_standardReady) {
        const QImage& source = m_standardImage.Bitmap();
        m_pictures[Standard] = Render(source, target, ColorMatrix::Identity());
        m_pictures[StandardPressed] = Render(source, target, ColorMatrix::ScaledRgb(0.9f));
        m_pictures[StandardHot] = Render(source, target, ColorMatrix::ScaledRgb(1.05f, 0.1f));
        m_pictures[StandardDisabled] = Render(source, target, ColorMatrix::Grey());
        for (int picture : {Standard, StandardPressed, StandardHot, StandardDisabled}) m_pictures[picture].setDevicePixelRatio(ratio);
        m_standardReady = true;
    }
    if (!m_alternateReady) {
        const QImage source = m_alternateImage ? m_alternateImage->Bitmap() : QImage();
        m_pictures[Alternate] = Render(source, target, ColorMatrix::Identity());
        m_pictures[AlternatePressed] = Render(source, target, ColorMatrix::ScaledRgb(0.9f));
        m_pictures[AlternateHot] = Render(source, target, ColorMatrix::ScaledRgb(1.05f, 0.05f));
        m_pictures[AlternateDisabled] = Render(source, target, ColorMatrix::Grey());
        for (int picture : {Alternate, AlternatePressed, AlternateHot, AlternateDisabled}) m_pictures[picture].setDevicePixelRatio(ratio);
        m_alternateReady = true;
    }
}

CGdipButton::Picture CGdipButton::ChoosePicture() const
{
    // An alternate face that could not be decoded falls back to the standard one rather than vanish.
    const bool alternate = m_faceSelector != 0 && !m_pictures[Alternate].isNull();
    if (m_disabledLook)
        return alternate ? AlternateDisabled : StandardDisabled;
    if (isDown())
        return alternate ? AlternatePressed : StandardPressed;
    if (m_hovering)
        return alternate ? AlternateHot : StandardHot;
    return alternate ? Alternate : Standard;
}

void CGdipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_bkRasterOp == BkRasterOp::Whiteness)
        painter.fillRect(rect(), Qt::white);
    if (m_standardImage.IsEmpty())
        return;
    ComposePictures();
    const QImage& picture = m_pictures[ChoosePicture()];
    if (picture.isNull())
        return;
    painter.drawImage(0, 0, picture);
    const QString caption = Caption();
    QRect captionBox;
    if (!caption.isEmpty()) {
        const QFont font = CaptionFont();
        const QRect area = CaptionArea(QFontMetrics(font), caption);
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        painter.setFont(font);
        // Greyed, the words fade into the face: solid white on the grey of a dark face stood out
        // more than a working button's words and read as a button that works. The words are drawn
        // in an opaque blend, as a face's small crisp words may be drawn without blending.
        QColor ink(Qt::white);
        if (m_disabledLook)
            ink = GreyedCaptionInk(FaceShadeUnder(picture, area));
        painter.setPen(ink);
        painter.drawText(area, flags, caption);
        captionBox = QFontMetrics(font).boundingRect(area, flags, caption);
    }
    // As the style shows the focus of every other control: only once the keyboard moved it in this
    // window (Tab, a shortcut). A button clicked, or given the focus back as a dialog it opened
    // closed, draws no frame over its face.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        DrawFocusSign(painter, captionBox);
}

void CGdipButton::DrawFocusSign(QPainter& painter, const QRect& captionBox) const
{
    // A dotted black frame inside the face's rounded corners, like the focus frame of the
    // desktop's own buttons; black shows on every face, and keeps off the white of the words.
    // Where the words fill more of the face (a low button on a scaled screen), the frame goes
    // round them nearer the edge, never through them.
    const int inset = std::max(3, std::min(width(), height()) / 8);
    QRect frame = rect().adjusted(inset, inset, -inset - 1, -inset - 1);
    if (!captionBox.isEmpty())
        frame = frame.united(captionBox.adjusted(-2, -2, 2, 2)).intersected(rect());
    if (frame.width() < 2 || frame.height() < 2)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen dots(Qt::black, 1);
    dots.setDashPattern({1.0, 1.0});
    painter.setPen(dots);
    painter.drawRect(frame);
}

const std::optional<ButtonFaceWords>& CGdipButton::ShownFaceWords() const
{
    const bool alternate = m_faceSelector != 0 && m_alternateImage && !m_alternateImage->IsEmpty();
    return alternate ? m_alternateWords : m_standardWords;
}

QString CGdipButton::Caption() const
{
    if (m_standardImage.IsEmpty())
        return {};
    if (const auto& words = ShownFaceWords())
        return words->words;
    return m_standardTakesText ? text() : QString();
}

void CGdipButton::SetNeighbourWordsSize(int pixels)
{
    m_neighbourWordsSize = std::max(0, pixels);
    update();
}

int CGdipButton::OwnCaptionPixels() const
{
    // Words are written in 黑体 at their share of the face's height: a face's own words at the size
    // they were laid out for; a caption on a shared face at its neighbours' size, by default 15
    // pixels on the faces 32 high and 17 on those 50 high.
    const int faceHeight = std::max(1, m_standardImage.IsEmpty() ? height() : m_standardImage.Bitmap().height());
    const int wordsHeight = FaceWordsPixels();
    const qreal ratio = devicePixelRatioF();
    int pixels = m_captionPixels > 0 ? m_captionPixels : std::max(1, height() * wordsHeight / faceHeight);
    // A face shown smaller than its picture still gets words a person can read, where its height
    // holds them: as large as the program's text, which grows with the desktop's scale, and at
    // least the smallest size the 黑体 draws crisp.
    const int readable = std::max(uikit::SmallestCrispHeiSize(ratio), uikit::ProgramTextPixelSize());
    if (m_captionPixels <= 0 && pixels < readable && readable <= height() * 3 / 4)
        pixels = readable;
    // Smaller where the caption would not fit nine tenths of the face's width, clear of its glyph.
    const int room = CaptionSpanAt(width()).Room();
    while (pixels > 1 && room > 0 && QFontMetrics(uikit::CrispHeiFont(pixels, ratio)).horizontalAdvance(Caption()) > room)
        --pixels;
    return pixels;
}

int CGdipButton::FaceWordsPixels() const
{
    const int faceHeight = std::max(1, m_standardImage.IsEmpty() ? height() : m_standardImage.Bitmap().height());
    const auto& words = ShownFaceWords();
    return words && words->pixelSize > 0 ? words->pixelSize
           : m_neighbourWordsSize > 0    ? m_neighbourWordsSize
           : faceHeight >= 50            ? 17
                                         : 15;
}

QSize CGdipButton::SizeWritingAt(const std::vector<CGdipButton*>& row, int pixels)
{
    QSize size(0, 0);
    for (const CGdipButton* button : row) {
        const QString caption = button->Caption();
        if (caption.isEmpty() || pixels <= 0)
            continue;
        const QSize face = button->m_standardImage.Bitmap().size();
        const int height = (pixels * 7 + 3) / 4;
        const int advance = QFontMetrics(uikit::CrispHeiFont(pixels, button->devicePixelRatioF())).horizontalAdvance(caption);
        int width = std::max(height * face.width() / std::max(1, face.height()), advance + pixels);
        for (int step = 0; step < 4 * (advance + pixels) && button->CaptionSpanAt(width).Room() < advance + pixels; ++step)
            ++width;
        size = size.expandedTo(QSize(width, height));
    }
    return size;
}

void CGdipButton::WriteCaptionAt(int pixels)
{
    m_captionPixels = std::max(0, pixels);
    update();
}

QFont CGdipButton::CaptionFont() const
{
    int pixels = OwnCaptionPixels();
    if (m_captionRow) {
        for (const QPointer<CGdipButton>& mate : *m_captionRow) {
            if (mate && mate != this && !mate->isHidden() && !mate->Caption().isEmpty())
                pixels = std::min(pixels, mate->OwnCaptionPixels());
        }
    }
    return uikit::CrispHeiFont(pixels, devicePixelRatioF());
}

void CGdipButton::WriteCaptionsAlike(const std::vector<CGdipButton*>& row)
{
    auto mates = std::make_shared<std::vector<QPointer<CGdipButton>>>(row.begin(), row.end());
    for (CGdipButton* button : row) {
        button->m_captionRow = mates;
        button->update();
    }
}

void CGdipButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CGdipButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CGdipButton::resizeEvent(QResizeEvent* event)
{
    update();
    // The row's captions follow the size this one holds now.
    if (m_captionRow) {
        for (const QPointer<CGdipButton>& mate : *m_captionRow)
            if (mate && mate != this) mate->update();
    }
    QAbstractButton::resizeEvent(event);
}
