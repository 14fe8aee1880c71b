/*
 * Chooses a layout by the record's type code and supplies the steps that layouts share, such as
 * the start rectangle, the watermark and the code and number block. SetInvoiceInfo and SetHostRect
 * may come in either order, since each recomputes the goods-note box from the record, rows and
 * host rectangle kept so far. The painter overload wraps its painter in a canvas and passes on to
 * the canvas overload; RenderImage takes the same path with a painter on its own image.
 */
#include "invoiceface/InvoiceFaceRenderer.h"

#include "invoiceface/FaceFieldTexts.h"
#include "invoiceface/FaceWatermark.h"
#include "invoiceface/FindGoodsText.h"
#include "invoiceface/QPainterFaceCanvas.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kMostGoodsRowsOnFace = 8;
}  // namespace

InvoiceFaceRenderer::InvoiceFaceRenderer(FaceVariant variant)
    : m_variant(variant), m_watermarkPath(DefaultWatermarkPath())
{
}

void InvoiceFaceRenderer::SetInvoiceInfo(const InvoiceInfo& invoice)
{
    m_invoiceInfo = invoice;
    // The two page variants take the goods text from different fields, so the rule has to follow
    // m_variant; the row count behind the note box depends on it.
    const GoodsTextRule rule =
        m_variant == FaceVariant::ManagePage ? GoodsTextRule::LastField : GoodsTextRule::InputPageField;
    m_vecGoodsRows = ParseGoodsRows(FindGoodsText(invoice, rule), QStringLiteral(" "));
    RefreshGoodsListRect();
}

void InvoiceFaceRenderer::SetHostRect(const QRect& rect)
{
    m_hostRect = FaceRect::fromQRect(rect);
    RefreshGoodsListRect();
}

void InvoiceFaceRenderer::RefreshGoodsListRect()
{
    // False asks for the host layout; the box of a face drawn into a given rectangle has to be
    // requested through GoodsNoteRect.
    m_rtGoodsList = GoodsNoteRect(m_hostRect, false);
}

FaceRect InvoiceFaceRenderer::GoodsNoteRect(const FaceRect& rect, bool useGivenRect) const
{
    // Exactly 8 rows still give an empty box; the ninth brings it. The kind comes from
    // m_invoiceInfo and the count from m_vecGoodsRows, so both must belong to the same record.
    if (!invoicekind::IsVatForm(m_invoiceInfo.invoiceTypeCode) || m_vecGoodsRows.size() <= kMostGoodsRowsOnFace)
        return {};
    return VatGoodsNoteBox(rect, useGivenRect);
}

void InvoiceFaceRenderer::DrawInvoiceFace(QPainter& painter, const QRect& rect, bool useGivenRect)
{
    QPainterFaceCanvas canvas(painter, m_fonts, QPainterFaceCanvas::TextRoom::ClearOfEdges);
    DrawInvoiceFace(canvas, FaceRect::fromQRect(rect), useGivenRect);
}

void InvoiceFaceRenderer::DrawInvoiceFace(FaceCanvas& canvas, const FaceRect& rect, bool useGivenRect)
{
    using namespace invoicekind;
    switch (m_invoiceInfo.invoiceTypeCode) {
    case kVatSpecial:
    case kFreightVatSpecial:
    case kVatOrdinary:
    case kVatElectronicOrdinary:
    case kVatElectronicToll:
        DrawVatInvoice(canvas, rect, useGivenRect);
        break;
    case kVatRoll:
        DrawRollInvoice(canvas, rect, useGivenRect);
        break;
    case kQuota:
        DrawQuotaInvoice(canvas, rect, useGivenRect);
        break;
    case kRailwayTicket:
        DrawTrainTicket(canvas, rect, useGivenRect);
        break;
    case kMotorVehicleSales:
        DrawMotorVehicleInvoice(canvas, rect, useGivenRect);
        break;
    case kAirItinerary:
        DrawAirItinerary(canvas, rect, useGivenRect);
        break;
    case kUsedCarSales:
        DrawUsedCarInvoice(canvas, rect, useGivenRect);
        break;
    case kTaxiReceipt:
        DrawTaxiInvoice(canvas, rect, useGivenRect);
        break;
    // An unlisted type code gets the general layout, so a record of an unexpected kind is still
    // drawn.
    default:
        DrawGeneralInvoice(canvas, rect, useGivenRect);
        break;
    }
}

QImage InvoiceFaceRenderer::RenderImage(QSize size, int margin)
{
    const QRect face = QRect(QPoint(0, 0), size).adjusted(margin, margin, -margin, -margin);
    // An image of 100 × 40 with margin 20 leaves a face of 60 × 0, which is empty, so the result
    // is a null image.
    if (size.isEmpty() || face.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new QImage holds uninitialised pixels; without this fill the border around the face would
    // show them.
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawInvoiceFace(painter, face, true);
    // Ends painting before the image is handed out, since the local painter would otherwise still
    // be active during the return.
    painter.end();
    return image;
}

FaceRect InvoiceFaceRenderer::StartRect(const FaceRect& given, bool useGivenRect) const
{
    return useGivenRect ? given : m_hostRect;
}

void InvoiceFaceRenderer::DrawWatermark(FaceCanvas& canvas, const FaceRect& rect) const
{
    const QImage image = WatermarkCache::Instance().image(m_watermarkPath);
    if (image.isNull())
        return;
    const QRect source = WatermarkSourceRect(image.size(), rect);
    if (!source.isEmpty())
        canvas.drawWatermark(rect, image, source);
}

void InvoiceFaceRenderer::DrawCodeAndNumberBlock(FaceCanvas& canvas, int right, int top, int unit,
                                                 const QString& code, const QString& number) const
{
    // With right at 1000 and texts 120 and 100 wide, both values start at 880, where both labels
    // end; the wider value reaches 1000 and the shorter stops at 980.
    const int valueWidth = std::max(canvas.textExtent(code).width(), canvas.textExtent(number).width());
    const QString codeLabel = QStringLiteral("发票代码 ");
    const QString numberLabel = QStringLiteral("发票号码 ");
    const int codeLabelWidth = canvas.textExtent(codeLabel).width();
    const int numberLabelWidth = canvas.textExtent(numberLabel).width();
    const int valueLeft = right - valueWidth;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

    canvas.setTextColor(kLabelColor);
    canvas.drawText({valueLeft - codeLabelWidth, top, valueLeft, top + unit}, left, codeLabel);
    canvas.setTextColor(kNumberColor);
    canvas.drawText({valueLeft, top, right, top + unit}, left, code);
    canvas.setTextColor(kLabelColor);
    canvas.drawText({valueLeft - numberLabelWidth, top + unit, valueLeft, top + 2 * unit}, left, numberLabel);
    canvas.setTextColor(kNumberColor);
    canvas.drawText({valueLeft, top + unit, right, top + 2 * unit}, left, number);
}

void InvoiceFaceRenderer::DrawVehicleSheetHeading(FaceCanvas& canvas, const FaceRect& face, int unit,
                                                  const FaceFont& titleFont, const QString& title,
                                                  const FaceFont& contentFont, const FaceFieldTexts& values) const
{
    const int L = face.left;
    const int T = face.top;
    const int R = face.right;
    const int u = unit;
    // With u = 20 the title takes T to T + 40 and the line below it T + 30 to T + 70, so the two
    // boxes overlap by half a unit.
    const int sheetTop = T + static_cast<int>(1.5 * u);
    const Qt::Alignment leftAligned = Qt::AlignLeft | Qt::AlignVCenter;

    canvas.setTextColor(kLabelColor);
    canvas.setFont(titleFont);
    canvas.drawText({L, T, R, T + 2 * u}, Qt::AlignCenter, title);
    canvas.setFont(FaceFont::Cell(QStringLiteral("黑体"), u));
    canvas.drawText({L, sheetTop, R, sheetTop + 2 * u}, Qt::AlignCenter, QStringLiteral("发  票  联"));

    canvas.setFont(contentFont);
    // The content font must be set before this, because the block and the date label below place
    // their values by measured text width.
    DrawCodeAndNumberBlock(canvas, R, sheetTop, u, values["invoiceCode"], values["invoiceNumber"]);
    const QString dateLabel = QStringLiteral("开票日期 ");
    canvas.setTextColor(kLabelColor);
    canvas.drawText({L, sheetTop + u, R, sheetTop + 2 * u}, leftAligned, dateLabel);
    canvas.setTextColor(kValueColor);
    canvas.drawText({L + canvas.textExtent(dateLabel).width(), sheetTop + u, R, sheetTop + 2 * u}, leftAligned,
                    values["billingDate"]);
}
