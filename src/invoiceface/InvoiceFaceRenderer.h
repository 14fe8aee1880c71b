#pragma once
// Draws the picture of a paper invoice from the fields of its record, in the layout of its kind,
// onto any QPainter: the face pages' widgets, images on export workers, printers. It touches no
// widget, so each thread may own one; painting stores nothing (the goods-note box is computed
// apart, by GoodsNoteRect).
//
// Each layout lives in its own source file, InvoiceFaceRenderer_<Layout>.cpp.

#include "foundation/InvoiceInfo.h"
#include "invoiceface/FaceCanvas.h"
#include "invoiceface/FaceFontResolver.h"
#include "invoiceface/FaceRect.h"
#include "invoiceface/GoodsRows.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class FaceFieldTexts;
class QPainter;

// Which page a renderer draws for: the detail and review screens, or the correction screens,
// whose layouts differ in a few details.
enum class FaceVariant { ManagePage, InputPage };

class InvoiceFaceRenderer
{
public:
    explicit InvoiceFaceRenderer(FaceVariant variant = FaceVariant::ManagePage);

    // Keeps a copy of the record and splits its goods lines (VAT kinds and the roll: the value of
    // the last field, or of the 22nd on the correction screens; other kinds have none).
    // Refreshes m_rtGoodsList for the host rectangle.
    void SetInvoiceInfo(const InvoiceInfo& invoice);

    // The rectangle of the widget that hosts the renderer: what a face drawn with useGivenRect
    // false lays itself out in. Refreshes m_rtGoodsList.
    void SetHostRect(const QRect& rect);
    FaceRect HostRect() const { return m_hostRect; }

    // Another watermark picture than the one beside the program.
    void SetWatermarkPath(const QString& path) { m_watermarkPath = path; }
    QString WatermarkPath() const { return m_watermarkPath; }

    FaceVariant Variant() const { return m_variant; }

    // Draws the kept record's face by its type code. With useGivenRect the face fills rect
    // exactly; without it the layout takes the host rectangle with its own insets.
    void DrawInvoiceFace(QPainter& painter, const QRect& rect, bool useGivenRect);
    void DrawInvoiceFace(FaceCanvas& canvas, const FaceRect& rect, bool useGivenRect);

    // An image of size filled white with the face drawn into all of it less a blank border of
    // margin pixels on each side; null for an empty size.
    QImage RenderImage(QSize size, int margin = 0);

    // Where the VAT face writes its note "(详见销货清单)": empty unless the kept record is a VAT
    // kind with more than 8 goods rows.
    FaceRect GoodsNoteRect(const FaceRect& rect, bool useGivenRect) const;

    // The layouts, one per invoice kind.
    void DrawVatInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect);
    void DrawRollInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect);
    void DrawQuotaInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect);
    void DrawTrainTicket(FaceCanvas& canvas, FaceRect rect, bool useGivenRect);
    void DrawMotorVehicleInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect);
    void DrawAirItinerary(FaceCanvas& canvas, FaceRect rect, bool useGivenRect);
    void DrawUsedCarInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect);
    void DrawTaxiInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect);
    void DrawGeneralInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect);

    // The record drawn and its goods lines; callers drawing into images may assign both directly.
    InvoiceInfo m_invoiceInfo;
    GoodsRows m_vecGoodsRows;
    // The goods-note box of the face on the host; what a press must fall strictly inside.
    FaceRect m_rtGoodsList;

    // Colours the layouts share.
    static inline const QColor kLabelColor{205, 102, 0};
    static inline const QColor kValueColor{0, 0, 0};
    static inline const QColor kNumberColor{255, 0, 0};

protected:
    // The given rectangle, or the host rectangle when the layout is not told to use the given one.
    FaceRect StartRect(const FaceRect& given, bool useGivenRect) const;
    // Draws the watermark over rect; a missing picture leaves only the rest of the face.
    void DrawWatermark(FaceCanvas& canvas, const FaceRect& rect) const;
    // The invoice code and number in the number colour, flush with right over two rows from
    // top, their labels "发票代码 " and "发票号码 " ending where the wider value begins. Uses the
    // canvas's current font.
    void DrawCodeAndNumberBlock(FaceCanvas& canvas, int right, int top, int unit, const QString& code,
                                const QString& number) const;
    // The heading of the vehicle sales sheets: the title over two units from top, "发  票  联"
    // 1.5 units lower, then in the content font the code and number block and the billing date
    // with its label on the left. Leaves the content font and the value colour set.
    void DrawVehicleSheetHeading(FaceCanvas& canvas, const FaceRect& face, int unit, const FaceFont& titleFont,
                                 const QString& title, const FaceFont& contentFont,
                                 const FaceFieldTexts& values) const;
    // The VAT note's box for a face drawn into rect (defined with the VAT layout).
    FaceRect VatGoodsNoteBox(const FaceRect& rect, bool useGivenRect) const;

    FaceFontResolver m_fonts;

private:
    void RefreshGoodsListRect();

    FaceVariant m_variant;
    FaceRect m_hostRect;
    QString m_watermarkPath;
};
