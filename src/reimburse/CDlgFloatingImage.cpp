#include "reimburse/CDlgFloatingImage.h"

#include <QPainter>

CDlgFloatingImage::CDlgFloatingImage(QWidget* host) : QWidget(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CDlgFloatingImage::SetImagePath(QString path)
{
    m_strImagePath = std::move(path);
    update();
}

QImage CDlgFloatingImage::ComposeOverlay(const QString& path, QSize size)
{
    QImage overlay(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    const QImage picture = path.isEmpty() ? QImage() : QImage(path);
    if (picture.isNull() || size.isEmpty())
        return overlay;

    // The picture over white, stretched to the whole size.
    overlay.fill(Qt::white);
    {
        QPainter painter(&overlay);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(overlay.rect(), picture, picture.rect());
    }
    // White is the key colour; the rest keeps its colour at the constant opacity.
    for (int y = 0; y < overlay.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        for (int x = 0; x < overlay.width(); ++x) {
            const QRgb pixel = line[x];
            const bool white = qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
            line[x] = white ? qRgba(0, 0, 0, 0) : qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), kInkAlpha);
        }
    }
    return overlay;
}

void CDlgFloatingImage::paintEvent(QPaintEvent*)
{
    const QImage overlay = ComposeOverlay(m_strImagePath, size());
    QPainter painter(this);
    painter.drawImage(0, 0, overlay);
}
