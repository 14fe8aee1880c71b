#include "invoiceface/FittedFaceText.h"

#include <algorithm>
#include <cstdint>

FaceFont FontFittingWidth(FaceCanvas& canvas, const QString& text, int width)
{
    const FaceFont normal = canvas.font();
    int textWidth = canvas.textExtent(text).width();
    // A face drawn very small leaves a box of no or negative width, where a value may measure
    // nothing at all: only a value with a width is fitted.
    if (width <= 0 || textWidth <= width)
        return normal;
    FaceFont fitted = normal;
    int stretch = normal.stretch > 0 ? normal.stretch : 100;
    while (textWidth > width && stretch > kLeastFittedStretch) {
        stretch = NarrowerFittedStretch(stretch, width, textWidth);
        fitted.stretch = stretch;
        canvas.setFont(fitted);
        textWidth = canvas.textExtent(text).width();
    }
    int& size = fitted.pixelSize > 0 ? fitted.pixelSize : fitted.cellHeight;
    while (textWidth > width && size > 1) {
        size = std::max(1, std::min(size - 1, static_cast<int>(int64_t(size) * width / textWidth)));
        canvas.setFont(fitted);
        textWidth = canvas.textExtent(text).width();
    }
    canvas.setFont(normal);
    return fitted;
}

void DrawFittedText(FaceCanvas& canvas, const FaceRect& rect, Qt::Alignment alignment, const QString& text)
{
    const FaceFont normal = canvas.font();
    const FaceFont fitted = FontFittingWidth(canvas, text, rect.width());
    if (fitted == normal) {
        canvas.drawText(rect, alignment, text);
        return;
    }
    canvas.setFont(fitted);
    canvas.drawText(rect, alignment, text);
    canvas.setFont(normal);
}
