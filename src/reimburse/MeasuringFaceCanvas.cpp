/*
 * Rebuilds the font metrics at each font change, so text extents follow the font last set.
 */
#include "reimburse/MeasuringFaceCanvas.h"

void MeasuringFaceCanvas::setFont(const FaceFont& font)
{
    m_font = font;
    m_metrics = QFontMetrics(font.family.isEmpty() ? QFont() : m_fonts.resolve(font));
}

QSize MeasuringFaceCanvas::textExtent(const QString& text)
{
    return QSize(m_metrics.horizontalAdvance(text), m_metrics.height());
}
