/*
 * Builds a QFont from a FaceFont and remembers it under a key made of the request's fields, so a
 * repeated request skips both construction and measuring. On a miss the weight, slant and stretch
 * are set first, then the size is taken from the request or searched for by measuring with those
 * settings.
 */
#include "invoiceface/FaceFontResolver.h"

#include <QFontMetrics>

namespace {

QFont::Weight QtWeight(int gdiWeight)
{
    if (gdiWeight >= 700)
        return QFont::Bold;
    if (gdiWeight >= 600)
        return QFont::DemiBold;
    return QFont::Normal;
}

// The font is taken by value, so trying a size leaves the caller's font as it was.
int CellOf(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

}  // namespace

QFont FaceFontResolver::resolve(const FaceFont& face)
{
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(face.family)
                            .arg(face.cellHeight)
                            .arg(face.pixelSize)
                            .arg(face.weight)
                            .arg(face.italic)
                            .arg(face.underline)
                            .arg(face.stretch)
                            .arg(0);
    if (auto it = m_fonts.constFind(key); it != m_fonts.constEnd())
        return it.value();
    QFont font(face.family);
    font.setWeight(QtWeight(face.weight));
    font.setItalic(face.italic);
    font.setUnderline(face.underline);
    if (face.stretch > 0)
        font.setStretch(face.stretch);
    font.setStyleStrategy(QFont::PreferDefault);
    if (face.pixelSize > 0)
        font.setPixelSize(face.pixelSize);
    else
        font.setPixelSize(pixelSizeForCell(font, face.cellHeight));
    m_fonts.insert(key, font);
    return font;
}

int FaceFontResolver::pixelSizeForCell(const QFont& base, int cellHeight)
{
    if (cellHeight <= 1)
        return 1;
    const QString key = base.key() + QLatin1Char('|') + QString::number(cellHeight);
    if (auto it = m_pixelSizes.constFind(key); it != m_pixelSizes.constEnd())
        return it.value();

    // ascent + descent grows with the pixel size, so search for the largest size that fits.
    int low = 1;
    int high = cellHeight;
    // The cell height itself may still fit as a pixel size, so the upper bound is doubled up to
    // four times: a cell of 20 can search up to 320.
    for (int guard = 0; guard < 4 && CellOf(base, high) <= cellHeight; ++guard)
        high *= 2;
    while (low < high) {
        // Rounding up keeps the loop moving: with low 4 and high 5, a mid of 4 could leave low
        // unchanged forever.
        const int mid = low + (high - low + 1) / 2;
        if (CellOf(base, mid) <= cellHeight)
            low = mid;
        else
            high = mid - 1;
    }
    m_pixelSizes.insert(key, low);
    return low;
}
