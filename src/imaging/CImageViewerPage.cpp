/*
 * A widget page that shows one picture fitted to its area and lets the user zoom, drag and turn
 * it. Fit scale, zoom and offset together determine m_imageRect, the picture's place inside the
 * border, which painting and the wheel code both use; changes to the offset pass through
 * ClampOffset to keep it current. Code that replaces or turns the picture raises
 * m_imageGeneration, which makes the cached reduction and the pyramid of smaller copies stale.
 * Failures are shown by drawing their words into a picture that takes the same path as an ordinary
 * one. Timers bring in the busy sign late and trigger a smooth repaint once the wheel rests.
 */
#include "imaging/CImageViewerPage.h"

#include "imaging/EnlargedPictureWindow.h"

#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/ImageFetcher.h"

#include <QApplication>
#include <QFileInfo>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kButtonZoomStep = 0.1;
constexpr double kWheelZoomStep = 0.05;
constexpr double kMaxButtonZoom = 3.0;
constexpr double kMinZoom = 0.5;
// The wheel never takes more than one notch below the smallest zoom, however large its delta.
constexpr double kWheelZoomFloor = kMinZoom - kWheelZoomStep;
constexpr double kWheelNotch = 120.0;
// Keeps displayed sizes within int range however far the wheel zooms in.
constexpr double kLargestDisplayedSide = 1 << 28;
// How long the wheel rests before the smooth reduction replaces the quick frames.
constexpr int kWheelRestMs = 150;
constexpr int kBusyTurnMs = 100;
// A picture on its way longer than this shows the busy sign; one at hand comes without it.
constexpr int kBusySoonMs = 500;
// The pyramid's levels are halved down to about this side.
constexpr int kSmallestLevelSide = 256;
// The picture saying that a picture cannot be shown: the download-failed picture's size, and
// words that read at a third of it.
constexpr QSize kCannotShowSize(800, 500);
constexpr int kCannotShowFrame = 6;
constexpr int kCannotShowMargin = 60;
constexpr int kCannotShowTextPixels = 36;
constexpr int kDrawnPictureDpi = 96;

// A picture larger than the page may not leave a gap at either side; a smaller one may not stick
// out. With a page of 400 and 1000 displayed, -700 becomes -600 and 50 becomes 0; with 200
// displayed, 300 becomes 200.
int ClampAxis(int offset, int page, int displayed)
{
    if (displayed > page) {
        if (offset < page - displayed)
            offset = page - displayed;
        if (offset > 0)
            offset = 0;
    } else {
        if (offset < 0)
            offset = 0;
        if (offset + displayed > page)
            offset = page - displayed;
    }
    return offset;
}

}  // namespace

CImageViewerPage::CImageViewerPage(QWidget* parent, int outerRingShade, int border)
    : QWidget(parent)
    , m_image(std::make_unique<CRawImage>())
    , m_outerRingShade(outerRingShade)
    , m_border(border)
{
    // Qt no longer clears the background with this attribute, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    m_wheelRest.setSingleShot(true);
    m_wheelRest.setInterval(kWheelRestMs);
    // By the time this repaint runs the timer is inactive, which sends DrawPicture to the smooth
    // reduction.
    connect(&m_wheelRest, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_busySoon.setSingleShot(true);
    m_busySoon.setInterval(kBusySoonMs);
    connect(&m_busySoon, &QTimer::timeout, this, [this] { ShowBusy(true); });
    m_busyTurn.setInterval(kBusyTurnMs);
    connect(&m_busyTurn, &QTimer::timeout, this, [this] {
        // Steps of 30 degrees match the twelve spokes; at 100 ms a step, one turn takes 1.2
        // seconds.
        m_busyAngle = (m_busyAngle + 30) % 360;
        update();
    });
}

CImageViewerPage::~CImageViewerPage() = default;

QRect CImageViewerPage::ClientRect() const
{
    return rect().adjusted(m_border, m_border, -m_border, -m_border);
}

// Converts to coordinates that start inside the border, the system in which m_offset and
// m_imageRect are kept and in which paintEvent draws.
QPoint CImageViewerPage::ClientPosition(const QPointF& widgetPosition) const
{
    return widgetPosition.toPoint() - QPoint(m_border, m_border);
}

bool CImageViewerPage::HasPicture() const
{
    return !m_image->IsEmpty();
}

// An empty path clears the page and counts as success. The method neither fits nor repaints; a
// caller follows it with ResetView, which does both.
bool CImageViewerPage::LoadImage(const QString& path)
{
    EndAskingAgain();
    m_image->Load(path);
    // Recognises the stock failure picture by its path, so that FitToWindow does not widen it to
    // the least fitted width.
    m_saysWhyNone = !path.isEmpty() && QFileInfo(path) == QFileInfo(ImageFetcher::FailurePicture());
    ++m_imageGeneration;
    m_imageWidth = m_image->GetWidth();
    m_imageHeight = m_image->GetHeight();
    m_dragging = false;
    return path.isEmpty() || HasPicture();
}

// The file is judged only after loading has failed, to choose the words. The return value is false
// even though the page then holds a picture carrying those words.
bool CImageViewerPage::LoadImageOrShowFailure(const QString& path, const QString& shownName)
{
    if (LoadImage(path))
        return true;
    const QString name = shownName.isEmpty() ? QFileInfo(path).fileName() : shownName;
    // A whole picture of a size the program decodes fails to load only when memory runs out.
    const DocumentFileCheck::Verdict verdict = DocumentFileCheck::JudgePicture(path);
    if (verdict == DocumentFileCheck::Verdict::Opens || verdict == DocumentFileCheck::Verdict::NoMemory)
        ShowRefused(OutOfMemoryText(name));
    else
        ShowUndecodable(name);
    return false;
}

bool CImageViewerPage::IsDocumentName(const QString& name)
{
    return name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".ofd"), Qt::CaseInsensitive);
}

namespace {
// Gives the Chinese word for a file or a picture. The document flag overrides the name, for
// documents whose name lacks a known ending.
QString KindOf(const QString& name, bool document)
{
    return document || CImageViewerPage::IsDocumentName(name) ? QStringLiteral("文件") : QStringLiteral("图片");
}
}  // namespace

QString CImageViewerPage::UndecodableText(const QString& name, bool document)
{
    // Passing both values in one arg call fills them in a single pass, so a "%1" inside the name
    // is not replaced again.
    return QStringLiteral("%1“%2”已损坏或不是图片，无法显示。").arg(KindOf(name, document), name);
}

QString CImageViewerPage::TooComplexText(const QString& name, bool document)
{
    return QStringLiteral("%1“%2”的页面过于复杂，无法显示。").arg(KindOf(name, document), name);
}

QString CImageViewerPage::OutOfMemoryText(const QString& name)
{
    return QStringLiteral("图片“%1”内存不足，无法显示。").arg(name);
}

void CImageViewerPage::ShowTooComplex(const QString& name, bool document)
{
    ShowRefused(TooComplexText(name, document));
}

QString CImageViewerPage::TooLargeText(const QString& name, bool document)
{
    if (document || IsDocumentName(name))
        return QStringLiteral("文件“%1”的页面过大，无法显示。").arg(name);
    return QStringLiteral("图片“%1”过大，无法显示。").arg(name);
}

void CImageViewerPage::ShowTooLarge(const QString& name, bool document)
{
    ShowRefused(TooLargeText(name, document));
}

QString CImageViewerPage::NotDrawnText(const QString& name, bool document)
{
    return QStringLiteral("%1“%2”的页面无法绘制，无法显示。").arg(KindOf(name, document), name);
}

void CImageViewerPage::ShowNotDrawn(const QString& name, bool document)
{
    ShowRefused(NotDrawnText(name, document));
}

void CImageViewerPage::ShowUndecodable(const QString& name, bool document)
{
    ShowRefused(UndecodableText(name, document));
}

// Returns an empty string when the result is neither unanswered nor refused, which the callers
// read as nothing to report.
QString CImageViewerPage::NotFetchedText(const ImageFetcher::Result& result, const QString& name, bool document)
{
    const QString kind = KindOf(name, document);
    // An unanswered fetch is asked again by itself after a pause; the click only hastens it.
    if (result.unanswered)
        return QStringLiteral("%1“%2”未能读取：%3。\n稍后将自动重新读取，也可单击此处立即重新读取。")
            .arg(kind, name, result.noAnswerInTime ? QStringLiteral("服务没有及时应答") : QStringLiteral("无法连接服务"));
    if (result.refused)
        return QStringLiteral("%1“%2”未能读取：服务未给出该%1。\n单击此处重新读取。").arg(kind, name);
    return {};
}

// The first matching flag decides, so a reason lying in the content goes before a fetch that can
// be tried again.
QString CImageViewerPage::FetchFailureText(const ImageFetcher::Result& result, const QString& name, bool document)
{
    if (result.tooComplex)
        return TooComplexText(name, document);
    if (result.tooLarge)
        return TooLargeText(name, document);
    if (result.notDrawn)
        return NotDrawnText(name, document);
    if (result.undecodable)
        return UndecodableText(name, document);
    return NotFetchedText(result, name, document);
}

bool CImageViewerPage::ShowFetchFailure(const ImageFetcher::Result& result, const QString& name, bool document)
{
    const QString words = FetchFailureText(result, name, document);
    if (words.isEmpty())
        return false;
    // Must come before the flag is set: ShowRefused ends in ShowDrawnPicture, whose EndAskingAgain
    // would clear the flag and its tip.
    ShowRefused(words);
    if (result.unanswered || result.refused) {
        m_asksAgainOnClick = true;
        setToolTip(QStringLiteral("单击重新读取"));
    }
    return true;
}

// Does nothing while the sign already turns. A further call during the wait restarts the 500 ms.
void CImageViewerPage::ShowBusySoon()
{
    if (!m_busyTurn.isActive())
        m_busySoon.start();
}

// Stopping the pending timer first means that ShowBusy(false) within the 500 ms leaves the sign
// unseen.
void CImageViewerPage::ShowBusy(bool busy)
{
    m_busySoon.stop();
    if (busy == m_busyTurn.isActive())
        return;
    busy ? m_busyTurn.start() : m_busyTurn.stop();
    update();
}

void CImageViewerPage::ShowRefused(const QString& text)
{
    ShowDrawnPicture(CannotShowPicture(text), true);
}

QImage CImageViewerPage::CannotShowPicture(const QString& text)
{
    // The look of the download-failed picture (a pale card in a grey frame) without its cross:
    // nothing failed on the way, the words say what did.
    QImage picture(kCannotShowSize, QImage::Format_RGB32);
    picture.fill(QColor(243, 244, 246));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(184, 188, 198), kCannotShowFrame));
    painter.setBrush(Qt::NoBrush);
    const int half = kCannotShowFrame / 2;
    // The pen straddles its line, so the rectangle is drawn in by half the pen width to keep the
    // frame inside the picture. drawRect reaches one pixel further right and down, hence the extra
    // 1.
    painter.drawRect(picture.rect().adjusted(half, half, -half - 1, -half - 1));
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(kCannotShowTextPixels);
    painter.setFont(font);
    painter.setPen(QColor(80, 85, 96));
    const QRect words = picture.rect().adjusted(kCannotShowMargin, kCannotShowMargin, -kCannotShowMargin, -kCannotShowMargin);
    // Wrapping anywhere lets long names and Chinese text without spaces break inside the margins.
    painter.drawText(words, Qt::AlignCenter | Qt::TextWrapAnywhere, text);
    return picture;
}

void CImageViewerPage::ShowPicture(const QImage& picture)
{
    ShowDrawnPicture(picture, false);
}

// Returns early when the mode is off, leaving the tip alone. Otherwise it restores the tip that
// belongs to the enlarging click, or none.
void CImageViewerPage::EndAskingAgain()
{
    if (!m_asksAgainOnClick)
        return;
    m_asksAgainOnClick = false;
    setToolTip(m_enlargesOnClick ? EnlargesOnClickTip() : QString());
}

void CImageViewerPage::ShowDrawnPicture(const QImage& picture, bool saysWhyNone)
{
    EndAskingAgain();
    m_saysWhyNone = saysWhyNone;
    const QImage rows = picture.convertToFormat(QImage::Format_BGR888);
    const int bytes = rows.width() * 3;
    // Copied row by row with just the pixel bytes, because QImage pads its rows to a multiple of
    // four bytes.
    m_image->CreateFromRows(rows.width(), rows.height(), 24, kDrawnPictureDpi, [&rows, bytes](int row, uchar* pixels) {
        std::memcpy(pixels, rows.constScanLine(row), size_t(bytes));
        return true;
    });
    ++m_imageGeneration;
    m_imageWidth = m_image->GetWidth();
    m_imageHeight = m_image->GetHeight();
    // The zoom has to be back at 1 before fitting, since FitToWindow clamps the offset against the
    // zoomed size.
    ResetZoomAndOffset();
    FitToWindow();
    update();
}

QSize CImageViewerPage::DisplayedSize() const
{
    const double scale = m_fitScale * m_zoom;
    // Limited while still a double, as converting an out-of-range value to int is undefined. The
    // lower limit matters because the client area, and with it the scale, goes negative when the
    // widget is narrower than its two borders.
    const double w = std::clamp(m_imageWidth * scale, -kLargestDisplayedSide, kLargestDisplayedSide);
    const double h = std::clamp(m_imageHeight * scale, -kLargestDisplayedSide, kLargestDisplayedSide);
    return {int(w), int(h)};
}

// Also refreshes m_imageRect, so it has to run after a change of zoom, scale, picture size or
// offset. Until then painting and the wheel code work with the old rectangle.
void CImageViewerPage::ClampOffset()
{
    const QSize client = ClientRect().size();
    const QSize displayed = DisplayedSize();
    m_offset = {ClampAxis(m_offset.x(), client.width(), displayed.width()),
                ClampAxis(m_offset.y(), client.height(), displayed.height())};
    UpdateImageRect();
}

void CImageViewerPage::UpdateImageRect()
{
    const QRect shown(m_offset, DisplayedSize());
    // Listeners hear about real changes only; the repeated clamping in ResetView causes no second
    // signal.
    if (shown == m_imageRect)
        return;
    m_imageRect = shown;
    emit imageRectChanged();
}

void CImageViewerPage::SetOffset(QPoint offset)
{
    m_offset = offset;
    ClampOffset();
    update();
}

// Leaves m_imageRect as it was; the callers here go on to FitToWindow, which updates it.
void CImageViewerPage::ResetZoomAndOffset()
{
    m_dragging = false;
    m_zoom = 1.0;
    m_dragStart = {};
    m_offset = {};
}

// Sets the scale at which the whole picture fits and centres it on the axis with room to spare. A
// 1600 x 800 picture on an 800 x 600 page gets scale 0.5 and offset (0, 100). The centring leaves
// m_zoom out, so the zoom should be 1 here. Without a picture nothing changes.
void CImageViewerPage::FitToWindow()
{
    const int iw = m_image->GetWidth(), ih = m_image->GetHeight();
    if (iw == 0 || ih == 0)
        return;
    m_imageWidth = iw;
    m_imageHeight = ih;
    const QSize client = ClientRect().size();
    // Single precision, as the page has always fitted.
    const float sx = float(client.width()) / float(iw);
    const float sy = float(client.height()) / float(ih);
    float fit = std::min(sx, sy);
    // Widens a tall picture that would come out too narrow, though not beyond the page width. A
    // 1000 x 4000 picture on an 800 x 600 page fits at 0.15, 150 wide; with a least width of 400
    // the scale becomes 0.4. It is then taller than the page and starts at its top, since the
    // vertical offset stays 0.
    if (m_leastFittedWidth > 0 && !m_saysWhyNone && float(iw) * fit < float(m_leastFittedWidth))
        fit = std::max(fit, std::min(sx, float(m_leastFittedWidth) / float(iw)));
    m_fitScale = fit;
    if (sy > sx)
        m_offset = {0, int((client.height() - ih * fit) / 2)};
    else
        m_offset = {int((client.width() - iw * fit) / 2), 0};
    ClampOffset();
    // Remembered after clamping, so that resizeEvent can tell an untouched view from one the user
    // has moved.
    m_fittedOffset = m_offset;
    m_fittedClient = client;
    update();
}

void CImageViewerPage::ZoomIn()
{
    // The limit is tested before the step, so a zoom of 2.95 left by the wheel still goes to 3.05.
    // The offset is kept, which makes the picture grow from its top-left corner until clamping
    // moves it.
    if (m_zoom >= kMaxButtonZoom)
        return;
    m_zoom += kButtonZoomStep;
    ClampOffset();
    update();
}

void CImageViewerPage::ZoomOut()
{
    if (m_zoom <= kMinZoom)
        return;
    // Tested before the step as well: 0.55 still goes down to 0.45.
    m_zoom -= kButtonZoomStep;
    ClampOffset();
    update();
}

// Takes mode 1 for clockwise and 3 for counter-clockwise. A quarter turn swaps width and height,
// so the view is reset and FitToWindow then reads the new sizes.
void CImageViewerPage::TurnQuarter(int mode)
{
    ResetZoomAndOffset();
    m_image->Rotate(nullptr, mode, 0.0);
    ++m_imageGeneration;
    FitToWindow();
    update();
}

void CImageViewerPage::RotateLeft()
{
    TurnQuarter(3);
}

void CImageViewerPage::RotateRight()
{
    TurnQuarter(1);
}

// The sizes stay the same, so zoom and offset are kept. The new generation is still needed, or the
// cached reduction would go on showing the unturned picture.
void CImageViewerPage::Rotate180()
{
    m_image->Rotate(nullptr, 2, 0.0);
    ++m_imageGeneration;
    update();
}

void CImageViewerPage::ResetView()
{
    ResetZoomAndOffset();
    FitToWindow();
    // FitToWindow returns early without a picture; this call then still brings m_imageRect up to
    // date after the page was cleared.
    ClampOffset();
    update();
}

// Angles count counter-clockwise, so 270 is a turn to the right. Other values just repaint.
void CImageViewerPage::TurnByAngle(int angle)
{
    switch (angle) {
    case 90: RotateLeft(); break;
    case 180: Rotate180(); break;
    case 270: RotateRight(); break;
    default: update(); break;
    }
}

void CImageViewerPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Refits only a view the user has not touched: no drag, zoom exactly 1 and the offset still
    // where fitting put it. Otherwise the scale stays and the offset is merely clamped to the new
    // size.
    if (HasPicture() && !m_dragging && m_zoom == 1.0 && m_offset == m_fittedOffset &&
        m_fittedClient != ClientRect().size()) {
        FitToWindow();
        FittedAgain();
        return;
    }
    ClampOffset();
}

void CImageViewerPage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Kept apart from m_dragging because the two end differently: a drag also ends when a move
    // goes outside the page, while the press is what release tests for a click.
    m_pressed = true;
    m_pressedAt = event->position().toPoint();
    m_dragStart = ClientPosition(event->position());
    m_offsetAtDragStart = m_offset;
}

void CImageViewerPage::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Qt keeps the mouse grabbed while the button is down; leaving the page ends the drag.
    if (!rect().contains(event->position().toPoint())) {
        m_dragging = false;
        return;
    }
    // Worked out from the start of the drag rather than from the last move, so clamping at an edge
    // adds up no error. With an offset of -100 at the start, moving from 50 to 80 gives -70.
    SetOffset(ClientPosition(event->position()) - m_dragStart + m_offsetAtDragStart);
    ViewMoved();
}

void CImageViewerPage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    // A press that travelled less than the platform's drag distance counts as a click. The
    // distance is measured between press and release, not along the path.
    const bool click = m_pressed && (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance();
    m_pressed = false;
    update();
    if (click && HasPicture()) {
        emit clicked();
        // Asking again takes precedence over enlarging, so a click on a failure message does not
        // open the enlarged window while a new attempt is on offer.
        if (m_asksAgainOnClick)
            emit againAsked();
        else if (m_enlargesOnClick)
            EnlargedPictureWindow::Open(*this);
    }
}

// Takes effect at the next FitToWindow. Zero, or a negative width turned into zero, switches the
// rule off.
void CImageViewerPage::SetLeastFittedWidth(int width)
{
    m_leastFittedWidth = std::max(0, width);
}

void CImageViewerPage::SetEnlargesOnClick(bool on)
{
    m_enlargesOnClick = on;
    // While the page offers to ask again its own tip stays; EndAskingAgain later picks the tip
    // from m_enlargesOnClick.
    if (!m_asksAgainOnClick)
        setToolTip(on ? EnlargesOnClickTip() : QString());
}

QString CImageViewerPage::EnlargesOnClickTip()
{
    return QStringLiteral("单击放大查看");
}

// m_imageRect keeps its last value here, which is harmless to painting because paintEvent tests
// HasPicture first.
void CImageViewerPage::ClearPicture()
{
    LoadImage(QString());
    update();
}

// Takes over the picture and its m_saysWhyNone mark. Zoom, offset and the offer to ask again stay
// behind, and this page fits the picture to its own size.
void CImageViewerPage::ShowPictureOf(const CImageViewerPage& other)
{
    EndAskingAgain();
    *m_image = *other.m_image;
    m_saysWhyNone = other.m_saysWhyNone;
    ++m_imageGeneration;
    m_imageWidth = m_image->GetWidth();
    m_imageHeight = m_image->GetHeight();
    ResetZoomAndOffset();
    FitToWindow();
    update();
}

void CImageViewerPage::leaveEvent(QEvent* event)
{
    // Forgetting the press means that a release after the pointer has left no longer counts as a
    // click.
    m_pressed = false;
    m_dragging = false;
    QWidget::leaveEvent(event);
}

void CImageViewerPage::wheelEvent(QWheelEvent* event)
{
    if (!HasPicture()) {
        QWidget::wheelEvent(event);
        return;
    }
    const QPointF mouse = event->position() - QPointF(m_border, m_border);
    // The pointer's place as a fraction of the displayed picture, 0 at the left edge and 1 at the
    // right. An empty rectangle gives 0 instead of a division by zero.
    const double rx = m_imageRect.width() ? (mouse.x() - m_imageRect.left()) / m_imageRect.width() : 0.0;
    const double ry = m_imageRect.height() ? (mouse.y() - m_imageRect.top()) / m_imageRect.height() : 0.0;
    const int delta = event->angleDelta().y();
    // Touchpads send small deltas; the zoom moves in proportion, a notch of 120 being 0.05.
    double change = kWheelZoomStep * delta / kWheelNotch;
    if (delta < 0 && m_zoom > kMinZoom)
        change = std::max(change, kWheelZoomFloor - m_zoom);
    if (delta > 0 || (delta < 0 && m_zoom > kMinZoom)) {
        const double w = m_imageWidth * m_fitScale, h = m_imageHeight * m_fitScale;
        // Keeps the point under the pointer in place. With a fitted width of 400, a change of 0.05
        // widens the picture by 20; at rx = 0.5 the offset moves left by 10, half of that.
        m_offset = {int(m_offset.x() - w * change * rx), int(m_offset.y() - h * change * ry)};
        m_zoom += change;
        ClampOffset();
        // Restarted on each zooming notch, so the quick frames last until the wheel has been still
        // for 150 ms.
        m_wheelRest.start();
        update();
    }
    ViewMoved();
    // Accepted even when the zoom is at its limit, so that a surrounding scroll area does not
    // start to scroll instead.
    event->accept();
}

void CImageViewerPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_border > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128));
        painter.drawRect(rect());
    }
    const QRect client = ClientRect();
    painter.fillRect(client, Qt::white);
    painter.translate(client.topLeft());
    // Set after the translation, so the clip is in client coordinates and keeps an enlarged
    // picture off the border.
    painter.setClipRect(QRect(QPoint(0, 0), client.size()));
    if (HasPicture() && !m_imageRect.isEmpty()) {
        DrawPicture(painter);
        DrawRings(painter);
    }
    if (m_busyTurn.isActive())
        DrawBusySign(painter, client.size());
}

// Twelve spokes around the middle, the darkest turning, on a white plate that keeps them seen
// over any picture.
void CImageViewerPage::DrawBusySign(QPainter& painter, QSize area) const
{
    // A tenth of the shorter side, between 8 and two text lines. For a 600 x 400 area and a font
    // height of 16, 40 is cut to 32.
    const int radius = qBound(8, qMin(area.width(), area.height()) / 10, fontMetrics().height() * 2);
    const QPointF middle(area.width() / 2.0, area.height() / 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(middle, radius * 1.4, radius * 1.4);
    painter.translate(middle);
    for (int spoke = 0; spoke < 12; ++spoke) {
        // Counts steps from the darkest spoke, the second modulo making negative remainders
        // positive. At m_busyAngle = 30, spoke 1 has age 0 and alpha 255, while spoke 0 has age 11
        // and alpha 57.
        const int age = ((spoke * 30 - m_busyAngle) % 360 + 360) % 360 / 30;
        painter.setPen(QPen(QColor(60, 60, 60, 255 - age * 18), qMax(2.0, radius / 5.0), Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(spoke * 30);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius));
        painter.restore();
    }
    painter.restore();
}

// Chooses between three ways: drawing directly when enlarged, a pyramid level while the wheel
// turns, and otherwise a cached smooth reduction. Sizes are compared in device pixels, so at a
// ratio of 1.5 a width of 400 counts as 600.
void CImageViewerPage::DrawPicture(QPainter& painter) const
{
    const qreal ratio = devicePixelRatioF();
    const QSize device(int(m_imageRect.width() * ratio), int(m_imageRect.height() * ratio));
    if (device.width() > m_image->GetWidth() || device.height() > m_image->GetHeight()) {
        // Enlarged: the painter computes only the pixels inside the page.
        m_image->Draw(painter, m_imageRect.x(), m_imageRect.y(), m_imageRect.width(), m_imageRect.height(), true);
        return;
    }
    if (m_wheelRest.isActive() && m_pyramidGeneration == m_imageGeneration && DrawWhileTurning(painter, device))
        return;
    // The offset is not part of the test, so dragging a reduced picture reuses the cached image
    // and just moves it.
    if (m_reducedCache.size() != device || m_reducedGeneration != m_imageGeneration) {
        QImage reduced(device, QImage::Format_RGB32);
        reduced.fill(Qt::white);
        {
            QPainter reducer(&reduced);
            m_image->Draw(reducer, 0, 0, device.width(), device.height(), true);
        }
        // Set after the reduction is painted, so that the reducer worked in device pixels while
        // drawImage below lays the result out at its logical size.
        reduced.setDevicePixelRatio(ratio);
        m_reducedCache = reduced;
        m_reducedGeneration = m_imageGeneration;
    }
    painter.drawImage(m_imageRect.topLeft(), m_reducedCache);
    // Built after a smooth frame has been drawn, so the levels are ready when the wheel starts to
    // turn.
    if (m_pyramidGeneration != m_imageGeneration)
        BuildPyramid();
}

// Prepares ever smaller copies for quick drawing. A 4000 x 3000 picture gives levels of 2000 x
// 1500, 1000 x 750 and 500 x 375, where the loop stops because 500 is not above 512.
void CImageViewerPage::BuildPyramid() const
{
    m_pyramid.clear();
    QSize size(m_image->GetWidth() / 2, m_image->GetHeight() / 2);
    if (size.width() > 0 && size.height() > 0) {
        // The first level as the page reduces the picture (grey levels for a bi-level scan),
        // each further one halved from the level before, which costs a quarter as much.
        QImage level(size, QImage::Format_RGB32);
        level.fill(Qt::white);
        {
            QPainter reducer(&level);
            m_image->Draw(reducer, 0, 0, size.width(), size.height(), true);
        }
        m_pyramid.push_back(level);
        while (std::max(size.width(), size.height()) > 2 * kSmallestLevelSide) {
            size /= 2;
            m_pyramid.push_back(m_pyramid.back().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    // Recorded even when the picture is too small for a level, so that the next paint does not try
    // again.
    m_pyramidGeneration = m_imageGeneration;
}

bool CImageViewerPage::DrawWhileTurning(QPainter& painter, QSize device) const
{
    // False sends the caller to the smooth reduction. The limit of twice the first level's width
    // bounds how coarsely that level may be stretched.
    if (m_pyramid.empty() || device.width() > 2 * m_pyramid.front().width())
        return false;
    const QImage* level = &m_pyramid.front();
    // Levels run from large to small, so the last one still covering the target is the cheapest
    // that need not be enlarged. For a target 800 wide and levels of 2000, 1000 and 500, the 1000
    // level is taken.
    for (const QImage& smaller : m_pyramid) {
        if (smaller.width() < device.width() || smaller.height() < device.height())
            break;
        level = &smaller;
    }
    painter.save();
    // Skips smoothing for speed; the frame is replaced once the wheel rests.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(m_imageRect), *level);
    painter.restore();
    return true;
}

// Draws three nested one-pixel frames over the picture's own edge, light at the top and left and
// dark at the right and bottom, which gives a raised look.
void CImageViewerPage::DrawRings(QPainter& painter) const
{
    struct Ring { int inset; QColor light; QColor dark; };
    const Ring rings[] = {
        {0, QColor(255, 255, 255), QColor(m_outerRingShade, m_outerRingShade, m_outerRingShade)},
        {1, QColor(250, 250, 250), QColor(130, 130, 130)},
        {2, QColor(227, 227, 227), QColor(160, 160, 160)},
    };
    const QRect r = m_imageRect;
    for (const Ring& ring : rings) {
        const int left = r.left() + ring.inset, top = r.top() + ring.inset;
        const int right = r.right() - ring.inset, bottom = r.bottom() - ring.inset;
        // The picture is too small for this ring, and the ones further in would be smaller still.
        if (right < left || bottom < top)
            break;
        // Top, right, bottom, left: the right edge owns the top-right corner, the left edge
        // the bottom-left one.
        painter.fillRect(QRect(QPoint(left, top), QPoint(right, top)), ring.light);
        painter.fillRect(QRect(QPoint(right, top), QPoint(right, bottom)), ring.dark);
        painter.fillRect(QRect(QPoint(left, bottom), QPoint(right, bottom)), ring.dark);
        painter.fillRect(QRect(QPoint(left, top + 1), QPoint(left, bottom)), ring.light);
    }
}
