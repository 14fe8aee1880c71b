// The general quota invoice face (type code 23): a white sheet of 110 × 76 mm in a thin grey
// frame, all text in one brown-red, the face value in capital numerals.

#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/FaceTitleRegion.h"

#include "foundation/AmountToChMoney.h"
#include "invoiceface/FaceFieldTexts.h"
#include "invoiceface/LeadingNumber.h"

namespace {

const QColor kQuotaFrame{100, 102, 100};
const QColor kQuotaText{150, 71, 38};

const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

int Trunc(double value) { return static_cast<int>(value); }

}  // namespace

void InvoiceFaceRenderer::DrawQuotaInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    const FaceCanvasStateKeeper keeper(canvas);
    const FaceRect R = useGivenRect ? rect : InsetFaceRect(StartRect(rect, useGivenRect), 0.02, 0.02, 0.02, 0.02);

    canvas.setPen({kQuotaFrame, 1});
    // Filled explicitly: a host or printer need not start from a white brush.
    canvas.fillRect(R, Qt::white);
    canvas.drawFrame(R);
    DrawWatermark(canvas, R);

    const int L = R.left;
    const int T = R.top;
    const int Rt = R.right;
    const double W = R.width();
    const double H = R.height();
    auto x = [&](double fraction) { return Trunc(L + fraction * W); };
    auto y = [&](double fraction) { return Trunc(T + fraction * H); };

    const QString kai = QStringLiteral("楷体");
    const QString song = QStringLiteral("宋体");
    const FaceFont f1 = FaceFont::Cell(kai, Trunc(H * 0.15 * 0.6), 700);
    const FaceFont f2 = FaceFont::Cell(song, Trunc(H * 0.15 * 0.7), 700);
    const FaceFont f3 = FaceFont::Cell(kai, Trunc(H * 0.05));
    const FaceFont f4 = FaceFont::Cell(song, Trunc(H * 0.15 * 0.5), 700);
    const FaceFont f5 = FaceFont::Cell(kai, Trunc(H * 0.05), 700);
    const FaceFont f6 = FaceFont::Cell(kai, Trunc(H * 0.045), 700);

    canvas.setTextColor(kQuotaText);
    const FaceFieldTexts fields(m_invoiceInfo, {"province", "invoiceCode", "invoiceNumber", "amountTax"});

    canvas.setFont(f1);
    canvas.drawText({L, T, Rt, y(0.15)}, kCentred, FaceTitleRegion(fields["invoiceCode"], fields["province"]) + QStringLiteral("通用定额发票"));
    canvas.setFont(f2);
    canvas.drawText({L, y(0.15), Rt, y(0.3)}, kCentred, QStringLiteral("发票联"));
    canvas.setFont(f3);
    canvas.drawText({x(0.3), y(0.4), Rt, y(0.45)}, kLeft, QStringLiteral("发票代码：") + fields["invoiceCode"]);
    canvas.drawText({x(0.3), y(0.45), Rt, y(0.5)}, kLeft, QStringLiteral("发票号码：") + fields["invoiceNumber"]);
    canvas.setFont(f4);
    canvas.drawText({L, y(0.6), Rt, y(0.75)}, kCentred, AmountToChMoney(LeadingNumber(fields["amountTax"])));
    canvas.setFont(f5);
    canvas.drawText({L, y(0.75), Rt, y(0.8)}, kCentred, QStringLiteral("(加盖发票专用章有效)"));
    canvas.setFont(f6);
    canvas.drawText({L, y(0.85), x(0.5), y(0.9)}, kCentred, QStringLiteral("工商登记号：***************"));
    // The tax bureau's registration is the issuing region's: an invoice of no known region names
    // none rather than a wrong one.
    const QString regionShortName = FaceRegionShortName(fields["invoiceCode"], fields["province"]);
    canvas.drawText({x(0.5), y(0.85), Rt, y(0.9)}, kCentred,
                    QStringLiteral("国税") + regionShortName + QStringLiteral("字：***************"));
}
