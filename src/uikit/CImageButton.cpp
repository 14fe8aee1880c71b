/*
 * Paints a status button as an icon at the left and a one-line caption in the status's colour.
 * Create stores the status, gap and id and places the widget. Each paint then works out icon,
 * caption place and colour again from those fields. StatusIcon decides for both the drawing and
 * CaptionRect whether there is an icon, so the two stay in step.
 */
#include "uikit/CImageButton.h"

#include "uikit/CellHeightFont.h"
#include "uikit/StatusIcons.h"

#include <QPainter>

CImageButton::CImageButton(int iconSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconSize(iconSize)
{
    ScaleIcons(1.0);
}

void CImageButton::ScaleIcons(qreal deviceRatio)
{
    // Scaled to the device's pixels, so a scaled desktop draws them from their source, not an
    // enlarged small bitmap.
    m_iconRatio = deviceRatio;
    const int devicePixels = qRound(m_iconSize * deviceRatio);
    for (int i = 0; i < uikit::kStatusIconCount; ++i) {
        // Cleared first, so an icon that is skipped below stays null and StatusIcon reports none
        // for it.
        m_icons[i] = QImage();
        const QImage icon = uikit::LoadStatusIcon(i);
        if (icon.isNull() || devicePixels <= 0) continue;
        m_icons[i] = icon.scaled(devicePixels, devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_icons[i].setDevicePixelRatio(deviceRatio);
    }
}

CImageButton::~CImageButton() = default;

bool CImageButton::Create(const QString& caption, const QRect& rect, QWidget* parent, int id, int status,
                          int fontHeight, int textOffset)
{
    m_status = status;
    m_textOffset = textOffset;
    m_id = id;
    setFont(uikit::FontByCellHeight(QStringLiteral("黑体"), fontHeight));
    setText(caption);
    // setParent hides the widget and resets its position, so the geometry and show() must come
    // after it.
    if (parent != parentWidget())
        setParent(parent);
    setGeometry(rect);
    show();
    return true;
}

void CImageButton::SetBkColor(const QColor& colour)
{
    m_background = colour;
    update();
}

QColor CImageButton::StatusColour(int status)
{
    switch (status) {
    case 0: return QColor(10, 200, 10);
    case 1: return QColor(200, 10, 10);
    // A warning's orange dark enough to read on the dialogs' grey (the pale orange stood at 1.5 to
    // one against it).
    case 3: return QColor(160, 82, 0);
    default: return QColor(150, 150, 150);
    }
}

const QImage* CImageButton::StatusIcon() const
{
    if (m_status < 0 || m_status >= uikit::kStatusIconCount || m_icons[m_status].isNull())
        return nullptr;
    return &m_icons[m_status];
}

QRect CImageButton::CaptionRect() const
{
    // Without an icon the caption moves left into its room: with an icon size of 32 and a gap of 5
    // it starts at 37, otherwise at 5. Only the left edge moves.
    const QImage* icon = StatusIcon();
    QRect captionRect = rect();
    captionRect.setLeft((icon ? m_iconSize : 0) + m_textOffset);
    return captionRect;
}

void CImageButton::paintEvent(QPaintEvent*)
{
    // The constructor scales for ratio 1. The first paint on another ratio, or a move to such a
    // screen, rebuilds the icons here, before StatusIcon hands out a pointer to one.
    if (!qFuzzyCompare(m_iconRatio, devicePixelRatioF())) ScaleIcons(devicePixelRatioF());
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (const QImage* icon = StatusIcon())
        painter.drawImage(QPoint(0, (height() - m_iconSize) / 2), *icon);
    painter.setPen(StatusColour(m_status));
    painter.setFont(font());
    painter.drawText(CaptionRect(), Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeft, text());
}
