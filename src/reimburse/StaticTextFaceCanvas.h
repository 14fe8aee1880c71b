#pragma once
// Draws on a QPainter like QPainterFaceCanvas, but keeps the laid-out glyphs of every text it
// drew (QStaticText, per font) in a cache that outlives the canvas: a form repainted at every
// scroll step then lays out each cell text once instead of on every frame. Text that does not
// fit its cell goes the plain way, which clips it.

#include "invoiceface/QPainterFaceCanvas.h"

#include <QHash>
#include <QStaticText>

#include <vector>

class StaticTextCache
{
public:
    // The prepared text in the font; the cache forgets everything once it holds kLimit texts.
    const QStaticText& Prepared(const QFont& font, const QString& text);

    static constexpr int kLimit = 4000;

private:
    // The texts of one font. A form draws in a handful of fonts, so they are told apart by
    // comparing fonts, which is cheaper than spelling out a font's key for every text.
    struct FontTexts {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    QHash<QString, QStaticText>& TextsOf(const QFont& font);

    std::vector<FontTexts> m_fonts;
    std::size_t m_lastFont = 0;  // where the previous look-up found its font
    int m_count = 0;             // texts held over all fonts
};

class StaticTextFaceCanvas : public QPainterFaceCanvas
{
public:
    StaticTextFaceCanvas(QPainter& painter, FaceFontResolver& fonts, StaticTextCache& cache)
        : QPainterFaceCanvas(painter, fonts), m_painter(painter), m_cache(cache)
    {
    }

    void drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text) override;

private:
    QPainter& m_painter;
    StaticTextCache& m_cache;
};
