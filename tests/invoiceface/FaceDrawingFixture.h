#pragma once
// A renderer and a recording canvas for the face tests that read back what one face draws.

#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/RecordingFaceCanvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace facetest {

// The invoice drawn as a page draws it: into the renderer's host area, fitted by the layout.
inline RecordingFaceCanvas DrawOnHost(InvoiceFaceRenderer& renderer, const QRect& host, const InvoiceInfo& invoice)
{
    renderer.SetHostRect(host);
    renderer.SetInvoiceInfo(invoice);
    RecordingFaceCanvas canvas;
    renderer.DrawInvoiceFace(canvas, FaceRect{}, false);
    return canvas;
}

class FaceDrawingTest : public ::testing::Test
{
protected:
    // Draws the invoice afresh: the canvas forgets what an earlier drawing left on it.
    RecordingFaceCanvas& DrawInto(const InvoiceInfo& invoice, const FaceRect& rect, bool useGivenRect = true)
    {
        m_renderer.SetInvoiceInfo(invoice);
        m_canvas.clear();
        m_renderer.DrawInvoiceFace(m_canvas, rect, useGivenRect);
        return m_canvas;
    }

    // The first text drawn with exactly that box, or "<none>".
    QString TextIn(const FaceRect& box) const
    {
        for (const FaceOp& op : m_canvas.texts())
            if (op.rect == box)
                return op.text;
        return QStringLiteral("<none>");
    }

    // Paints the renderer's invoice with a real painter, without a watermark, onto an image of
    // that size first filled with the background.
    QImage PaintWithoutWatermark(QSize size, const QColor& background, const QRect& rect, bool useGivenRect = true)
    {
        m_renderer.SetWatermarkPath(QStringLiteral("/nonexistent/WaterMark.png"));
        QImage image(size, QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        m_renderer.DrawInvoiceFace(painter, rect, useGivenRect);
        return image;
    }

    InvoiceFaceRenderer m_renderer;
    RecordingFaceCanvas m_canvas;
};

}  // namespace facetest
