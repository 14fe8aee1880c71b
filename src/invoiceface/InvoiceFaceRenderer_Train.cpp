// The train ticket face (type code 20): a light cyan card of 90 × 60 mm with a deeper band along
// its bottom, eleven row units high, the rows filling it from the top.

#include "invoiceface/InvoiceFaceRenderer.h"

#include "foundation/CCommonTool.h"
#include "invoiceface/FaceFieldTexts.h"

namespace {

const QColor kTicketBackground{220, 255, 255};
const QColor kTicketBand{100, 255, 255};
const QColor kTicketText{0, 0, 0};
const QColor kTicketNumber{255, 0, 0};

const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

int Trunc(double value) { return static_cast<int>(value); }

// Our own neutral wording of the railway's service line: no telephone numbers of any railway.
const QString kServiceLine = QStringLiteral("买票请到铁路售票处\u3000发货请到铁路货运处");

// "2019-05-01" as "2019年05月01日", pieces as written; empty unless there are three pieces.
QString TicketDateText(const QString& billingDate)
{
    const std::vector<QString> pieces = theCommonTool.SplitString(QStringLiteral("-"), billingDate);
    if (pieces.size() < 3)
        return {};
    return pieces[0] + QStringLiteral("年") + pieces[1] + QStringLiteral("月") + pieces[2] + QStringLiteral("日");
}

}  // namespace

void InvoiceFaceRenderer::DrawTrainTicket(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    const FaceCanvasStateKeeper keeper(canvas);
    const FaceRect R = useGivenRect ? rect : InsetFaceRect(StartRect(rect, useGivenRect), 0.01, 0.01, 0.01, 0.01);
    const int u = Trunc(R.height() / 11.0);

    const FacePen framePen{kTicketText, 2};
    canvas.setPen(framePen);
    canvas.fillRect(R, kTicketBackground);
    canvas.fillRect({R.left, R.bottom - u, R.right, R.bottom}, kTicketBand);
    DrawWatermark(canvas, R);

    const FaceFieldTexts fields(m_invoiceInfo, {"number", "from", "to", "trainNumber", "billingDate", "billingTime",
                                                "amountTax", "seat", "userCardNo", "name"});

    // Each inset amount is whole pixels before it moves its edge.
    const int sideInset = Trunc(0.05 * R.width());
    const int topInset = Trunc(0.01 * R.height());
    const int L = R.left + sideInset;
    const int Rt = R.right - sideInset;
    const int W = Rt - L;
    int T = R.top + topInset;
    auto x = [&](double fraction) { return Trunc(L + fraction * W); };

    const QString hei = QStringLiteral("黑体");
    const FaceFont f1 = FaceFont::Cell(hei, u);
    const FaceFont f2 = FaceFont::Cell(hei, Trunc(u * 1.3 * 0.9));
    const FaceFont f3 = FaceFont::Cell(QStringLiteral("宋体"), u);
    const FaceFont f4 = FaceFont::Cell(hei, Trunc(u * 0.8));
    const FaceFont f5 = FaceFont::Cell(hei, Trunc(u * 0.6));

    canvas.setFont(f1);
    canvas.setTextColor(kTicketNumber);
    canvas.drawText({L, T, Rt, T + u}, kLeft, fields["number"]);
    canvas.setTextColor(kTicketText);
    T += u;

    canvas.setFont(f2);
    canvas.drawText({L, T, x(0.33), T + 2 * u}, kCentred, fields["from"]);
    canvas.drawText({x(0.66), T, Rt, T + 2 * u}, kCentred, fields["to"]);
    canvas.setFont(f3);
    canvas.drawText({x(0.33), T, x(0.66), T + 2 * u}, kCentred, fields["trainNumber"]);
    const int arrowY = Trunc(T + 1.5 * u);
    const QPoint arrowTip{x(0.6), arrowY};
    canvas.drawLine({x(0.4), arrowY}, arrowTip);
    // One barb in fixed pixels, as the paper ticket's arrow is printed.
    canvas.drawLine(arrowTip, {arrowTip.x() - 10, Trunc(T + 1.5 * u - 5)});
    T += 2 * u;

    canvas.setFont(f4);
    canvas.drawText({L, T, Rt, T + u}, kLeft,
                    TicketDateText(fields["billingDate"]) + QStringLiteral("  ") + fields["billingTime"] +
                        QStringLiteral(" 开"));
    T += u;

    canvas.drawText({L, T, Rt, T + u}, kLeft, QStringLiteral("\u00a5") + fields["amountTax"] + QStringLiteral("元"));
    canvas.drawText({x(0.7), T, Rt, T + u}, kLeft, fields["seat"]);
    T += u;

    canvas.drawText({L, T, Rt, T + u}, kLeft, QStringLiteral("限乘当日当次车"));
    T += 2 * u;

    canvas.drawText({L, T, Rt, T + u}, kLeft, fields["userCardNo"] + QLatin1Char(' ') + fields["name"]);
    T += u;

    canvas.setPen({kTicketText, 1, Qt::DashLine});
    canvas.drawFrame({x(0.05), T, x(0.8), T + 2 * u});
    canvas.setPen(framePen);
    canvas.setFont(f5);
    canvas.drawText({x(0.05), T, x(0.8), T + u}, kCentred, kServiceLine);
    canvas.drawText({x(0.05), T + u, x(0.8), T + 2 * u}, kCentred, QStringLiteral("中国铁路祝您旅途愉快"));
}
