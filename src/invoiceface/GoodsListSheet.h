#pragma once
// The goods list of a VAT invoice as one tall sheet: buyer and seller, code and number, a ruled
// table with one row per goods line, the totals, the remarks and the foot line. It is laid out
// once for a width, kept as a list of drawing operations, and painted on demand for the part in
// view, so even a very long list costs memory in proportion to its text, never a bitmap.

#include "foundation/InvoiceInfo.h"
#include "invoiceface/GoodsRows.h"
#include "invoiceface/RecordingFaceCanvas.h"

#include <QRect>
#include <QSize>
#include <vector>

class QPainter;

class GoodsListSheet
{
public:
    GoodsListSheet() = default;

    // Lays the sheet out for a client area of clientSize.
    GoodsListSheet(const GoodsRows& rows, const InvoiceInfo& invoice, QSize clientSize);

    // Height of the sheet with its bottom margin: the scrolling range.
    int ContentHeight() const { return m_contentHeight; }
    // The client height the sheet was laid out for.
    int PageHeight() const { return m_pageHeight; }
    int Width() const { return m_width; }

    const std::vector<FaceOp>& Ops() const { return m_ops; }

    // Paints the part of the sheet from scrollY down that falls into exposed (in viewport
    // coordinates) onto a white ground.
    void Paint(QPainter& painter, int scrollY, const QRect& exposed) const;

    // "12.3456" → "12.34": the value up to its second decimal.
    static QString UnitPriceText(const QString& value);
    // "0.13" → "13%"; a text that is not wholly a number stays as it is ("13%", "免税").
    static QString TaxRateText(const QString& value);

private:
    std::vector<FaceOp> m_ops;
    int m_contentHeight = 0;
    int m_pageHeight = 0;
    int m_width = 0;
};
