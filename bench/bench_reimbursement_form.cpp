// Repainting, as the page does, the travel reimbursement form of a bill with 100 trips on a 1920 x 1080 page, one
// frame per page step from the top to the end, against a QTextDocument holding the same rows as
// an HTML table (laid out once, then drawn at the same scroll positions). The frames step an eighth
// of a page; the median frame is compared, since other work on the machine spoils the mean. Goal: the form repaints
// at least 3x faster than the document and no frame takes over 16 ms.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_reimbursement_form

#include "BenchRatios.h"
#include "invoiceface/FaceFontResolver.h"
#include "platform/NetworkProbe.h"
#include "invoiceface/QPainterFaceCanvas.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/ReimbFormFigures.h"
#include "reimburse/StaticTextFaceCanvas.h"
#include "reimburse/TravelFormRenderer.h"
#include "reimburse/VisibleAreaFaceCanvas.h"
#include "uikit/FontSetup.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTrips = 100;
const QSize kPage(1920, 1080);

ReimbBillInfo BillWithTrips()
{
    ReimbBillInfo bill;
    bill.reimbursementTypeCode = kTravelReimbursementType;
    bill.reimbursementStateCode = 1;
    bill.userName = QStringLiteral("赵磊");
    bill.department = QStringLiteral("财务部");
    bill.createTime = QStringLiteral("2024-03-05 10:00:00");
    bill.subsidy = QStringLiteral("客户拜访");
    InvoiceInfo transport;
    transport.costType = QStringLiteral("异地交通费");
    for (int i = 0; i < kTrips; ++i) {
        TravelAllopatry trip;
        trip.leaveDate = QStringLiteral("2024-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        trip.arriveDate = trip.leaveDate;
        trip.from = QStringLiteral("杭州%1").arg(i);
        trip.to = QStringLiteral("北京%1").arg(i);
        trip.vehicle = QStringLiteral("火车");
        trip.invCount = 1;
        trip.amount = QString::number(100 + i * 1.25, 'f', 2);
        transport.allopatry.push_back(trip);
    }
    bill.invoices.push_back(transport);
    for (int i = 0; i < 3; ++i) {
        InvoiceInfo fee;
        fee.invId = i + 2;
        fee.costType = QStringLiteral("住宿费%1").arg(i);
        fee.trueAmount = QStringLiteral("300");
        bill.invoices.push_back(fee);
    }
    return bill;
}

QString HtmlTableOf(const ReimbBillInfo& bill, int cellPadding)
{
    const BillInfo& info = bill.billInfo;
    QString html = QStringLiteral("<table border=1 cellspacing=0 cellpadding=%1 width=100%>").arg(cellPadding) + QStringLiteral(
        "<tr><th>出发日期</th><th>地点</th><th>到达日期</th><th>地点</th>"
        "<th>交通工具</th><th>张数</th><th>金额</th><th>出差补贴</th><th></th><th>项目</th><th>张数</th><th>金额</th></tr>");
    for (size_t i = 0; i < info.allopatry.size(); ++i) {
        const TravelAllopatry& trip = info.allopatry[i];
        const QString fee = i < info.fee.size() ? info.fee[i].feeType : QString();
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td>"
                               "<td></td><td></td><td>%8</td><td></td><td></td></tr>")
                    .arg(trip.leaveDate.right(5), trip.from, trip.arriveDate.right(5), trip.to, trip.vehicle)
                    .arg(trip.invCount)
                    .arg(trip.amount, fee);
    }
    return html + QStringLiteral("</table>");
}

struct Frames
{
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double worst() const { return *std::max_element(ms.begin(), ms.end()); }
};

// One frame per scroll position; the first (warming caches and the document's layout) is not
// counted.
Frames TimeFrames(const std::vector<int>& positions, const std::function<void(QPainter&, int)>& paint)
{
    QImage image(kPage, QImage::Format_RGB32);
    {
        QPainter warm(&image);
        paint(warm, positions.front());
    }
    Frames frames;
    for (const int position : positions) {
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&image);
        paint(painter, position);
        painter.end();
        frames.ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    uikit::InstallFontSubstitutions();
    platform::SetNetworkProbe([] { return false; });  // the figures' look-ups answer at once

    // The figures as the form page works them out: the service's data read on its worker first.
    CPageBillinputReimMain formPage;
    formPage.SetBill(BillWithTrips());
    QDeadlineTimer figuresDue(60000);
    while (formPage.FiguresPending() && !figuresDue.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (formPage.FiguresPending()) {
        std::fprintf(stderr, "the form page's figures did not come\n");
        return 1;
    }
    const ReimbFormFigures& figures = formPage.Figures();
    FaceFontResolver fonts;
    StaticTextCache texts;
    const FaceRect page = FaceRect::fromQRect(QRect(QPoint(0, 0), kPage));
    // The page's scroll range: (rows + 13) rows of 1.5 units.
    const int unit = kPage.width() / 35;
    const int contentHeight = (kTrips + 13) * static_cast<int>(unit * 1.5);
    std::vector<int> positions;
    for (int position = 0; position <= contentHeight - kPage.height(); position += kPage.height() / 8)
        positions.push_back(position);

    const Frames plainForm = TimeFrames(positions, [&](QPainter& painter, int position) {
        QPainterFaceCanvas canvas(painter, fonts);
        VisibleAreaFaceCanvas visible(canvas, page.toQRect());
        TravelFormRenderer::Draw(visible, figures, page, position);
    });
    const Frames form = TimeFrames(positions, [&](QPainter& painter, int position) {
        StaticTextFaceCanvas canvas(painter, fonts, texts);
        VisibleAreaFaceCanvas visible(canvas, page.toQRect());
        TravelFormRenderer::Draw(visible, figures, page, position);
    });

    // The document's rows as tall as the form's, in the form's content font, so both scroll
    // through the same number of rows.
    const int row = static_cast<int>(1.3 * unit);
    QFont cellFont(QStringLiteral("宋体"));
    cellFont.setPixelSize(static_cast<int>(0.7 * unit * 0.8));
    QTextDocument document;
    document.setDefaultFont(cellFont);
    document.setHtml(HtmlTableOf(figures.Bill(), (row - QFontMetrics(cellFont).height()) / 2));
    document.setTextWidth(kPage.width() * 0.9);
    const Frames reference = TimeFrames(positions, [&](QPainter& painter, int position) {
        painter.fillRect(QRect(QPoint(0, 0), kPage), Qt::white);
        painter.translate(0, -position);
        document.drawContents(&painter, QRectF(0, position, kPage.width(), kPage.height()));
    });

    const double ratio = reference.median() / form.median();
    std::printf("travel form, %d trips, %zu frames of %dx%d\n", kTrips, form.ms.size(), kPage.width(), kPage.height());
    std::printf("  form, plain text drawing: median %.3f ms, worst %.2f ms\n", plainForm.median(), plainForm.worst());
    std::printf("  form:          median %.3f ms, worst %.2f ms\n", form.median(), form.worst());
    std::printf("  QTextDocument: median %.3f ms, worst %.2f ms\n", reference.median(), reference.worst());
    std::printf("  ratio (document / form): %.2fx\n", ratio);
    bench::PrintGoalLine("travel form frame vs a QTextDocument table", "document", reference.median(), "form", form.median(), "ms",
                         bench::Goal::AtLeast(3.0), "median frames; the ratio is the document's time over the form's");
    bench::PrintBudgetGoal("worst travel form frame", "worst", form.worst(), 16.0, "ms");
    return 0;
}
