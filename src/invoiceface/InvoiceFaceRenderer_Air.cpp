// The air transport e-ticket itinerary face (type code 27): a wide pale form of 23.8 × 10.6 with
// the bilingual title, the passenger box, four flight legs, the fare box, the e-ticket and agent
// boxes and a footer line, eighteen row units high.

#include "invoiceface/InvoiceFaceRenderer.h"

#include "foundation/CCommonTool.h"
#include "invoiceface/FaceFieldTexts.h"
#include "invoiceface/FittedFaceText.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QColor kAirBackground{220, 255, 255};
const QColor kFareBand{255, 245, 230};
const QColor kCaptionColor{0, 0, 0};
const QColor kTravelValueColor{50, 50, 50};
constexpr int kLegLines = 4;

const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

const QString kFromCaption = QStringLiteral("自FROM  ");
const QString kToCaption = QStringLiteral("至TO    ");

// Our own neutral wording: the operator's website, hotline and SMS service are printed on the
// paper itinerary itself, so the face points there instead of inventing any.
const QString kFooterLine =
    QStringLiteral("验真网址：见行程单原件\u3000服务热线：见行程单原件\u3000短信验真：见行程单原件");

int Trunc(double value) { return static_cast<int>(value); }

// One flight line of the form. Members not found in the text stay empty strings and are drawn as
// blank cells.
struct FlightLeg
{
    QString from;
    QString to;
    QString carrier;
    QString flightNumber;
    QString seat;
    QString date;
    QString time;
};

// The legs of the "flights" text; always four, empty where the text has fewer.
std::array<FlightLeg, kLegLines> ParseFlightLegs(const QString& flights)
{
    std::array<FlightLeg, kLegLines> legs;
    const std::vector<QString> pieces = theCommonTool.SplitString(QStringLiteral("&&"), flights);
    // Both bounds matter: a fifth leg in the text is left out because the form has four lines, and
    // missing legs keep their empty members.
    for (size_t k = 0; k < legs.size() && k < pieces.size(); ++k) {
        FlightLeg& leg = legs[k];
        for (const QString& cell : theCommonTool.SplitString(QStringLiteral("&0_0&"), pieces[k])) {
            const std::vector<QString> parts = theCommonTool.SplitString(QStringLiteral(":"), cell);
            // A cell needs a key and a value; skipping shorter ones keeps parts[1] in range.
            if (parts.size() < 2)
                continue;
            const QString& key = parts[0];
            const QString& value = parts[1];
            if (key == u"from") {
                // Only the first leg's departure is kept, since on later lines that place shows
                // the arrival of the leg before.
                if (k == 0)
                    leg.from = value;
            } else if (key == u"to") {
                leg.to = value;
            } else if (key == u"carrier") {
                leg.carrier = value;
            } else if (key == u"flightNumber") {
                leg.flightNumber = value;
            } else if (key == u"seat") {
                leg.seat = value;
            } else if (key == u"date") {
                leg.date = value;
            } else if (key == u"time") {
                // The split at colons also breaks the time: "time:08:30" gives "time", "08" and
                // "30", and the last two are joined to "08:30" again. With only two pieces the
                // value stands alone.
                leg.time = parts.size() >= 3 ? value + QLatin1Char(':') + parts[2] : value;
            }
        }
    }
    return legs;
}

// The face rectangle: the given one, or the host's inset and fitted to the paper's proportions
// (21 : 10 on the correction screens).
FaceRect AirFaceRect(const FaceRect& start, bool useGivenRect, FaceVariant variant)
{
    if (useGivenRect)
        return start;
    const bool inputPage = variant == FaceVariant::InputPage;
    const double paperWidth = inputPage ? 21.0 : 23.8;
    const double paperHeight = inputPage ? 10.0 : 10.6;
    return FitFaceRectToPaper(InsetFaceRect(start, 0.02, 0.02, 0.02, 0.02), paperWidth, paperHeight);
}

}  // namespace

void InvoiceFaceRenderer::DrawAirItinerary(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    const FaceCanvasStateKeeper keeper(canvas);
    // The host area is whitened as a whole, since the fitted face can be smaller than it; with a
    // given rectangle this step is left out.
    if (!useGivenRect)
        canvas.fillRect(StartRect(rect, useGivenRect), Qt::white);
    const FaceRect face = AirFaceRect(StartRect(rect, useGivenRect), useGivenRect, Variant());
    canvas.fillRect(face, kAirBackground);
    canvas.setPen({Qt::black, 1});

    // The correction screens lay the form out in the whole area.
    const bool noMargin = Variant() == FaceVariant::InputPage && !useGivenRect;
    // A given rectangle 1000 pixels wide gets a margin of 20 at each side, a fitted host face of
    // that width 10. Both sides use the same margin, so the form stays centred on its background.
    const int marginX = noMargin ? 0 : Trunc((useGivenRect ? 0.02 : 0.01) * face.width());
    const int marginY = noMargin ? 0 : Trunc((useGivenRect ? 0.04 : 0.01) * face.height());
    const int L = face.left + marginX;
    const int R = face.right - marginX;
    const int T0 = face.top + marginY;
    const int W = R - L;
    // One of eighteen equal rows. A usable height of 545 gives U = 30, so the form takes 540 and
    // the 5 spare pixels stay at the bottom; rounding up instead could push the last rule off the
    // face.
    const int U = Trunc((face.bottom - marginY - T0) / 18.0);
    // Maps a share of the form's width to a pixel. Text cells and rules both go through this
    // function, so edges with the same fraction land on the same pixel.
    auto x = [&](double fraction) { return Trunc(L + fraction * W); };
    auto y = [&](double units) { return Trunc(T0 + units * U); };

    // The band goes down before the watermark, which it would otherwise cover here; text and rules
    // follow on top of both.
    canvas.fillRect({x(0.2), y(11), R, y(13)}, kFareBand);
    DrawWatermark(canvas, face);

    // Fonts with a given average character width keep the captions' narrow look.
    auto narrowed = [this](FaceFont font, double averageWidth) {
        // The wanted width is cut to whole pixels. A result of 0, possible on a very small form,
        // leaves the font unstretched.
        const int wanted = Trunc(averageWidth);
        if (wanted > 0) {
            // The stretch is a percentage of the resolved font's natural width: 8 wanted against
            // 10 natural gives 80. The test for a positive width below avoids dividing by zero.
            const int natural = QFontMetrics(m_fonts.resolve(font)).averageCharWidth();
            if (natural > 0)
                font.stretch = std::max(1, static_cast<int>(std::lround(100.0 * wanted / natural)));
        }
        return font;
    };
    const QString hei = QStringLiteral("黑体");
    const QString song = QStringLiteral("宋体");
    const bool given = useGivenRect;
    const FaceFont fontTitle = FaceFont::Cell(hei, Trunc(1.1 * U));
    const FaceFont fontTitleEn = FaceFont::Cell(hei, Trunc((given ? 0.4 : 0.5) * U));
    const FaceFont fontTitleTwo = FaceFont::Cell(song, Trunc((given ? 0.7 : 0.8) * U));
    // With U = 30 and a given rectangle the height is 15 and the average width 30 × 0.45 × 0.6 =
    // 8.1, cut to 8.
    const FaceFont fontContentName =
        narrowed(FaceFont::Cell(song, Trunc((given ? 0.5 : 0.6) * U)), U * 0.45 * 0.6);
    const FaceFont fontContentVal = FaceFont::Cell(song, Trunc((given ? 0.6 : 0.7) * U));
    const FaceFont fontOtherName = narrowed(FaceFont::Cell(song, Trunc(0.5 * U)), U * 0.4 * 0.6);
    const FaceFont fontBottom = FaceFont::Cell(song, Trunc(0.6 * U), 700);

    const FaceFieldTexts fields(m_invoiceInfo,
                                {"printNumber", "internationalFlag", "name", "userCardNo", "flights", "totalAmount",
                                 "caacDevelopmentFund", "fuelSurcharge", "tax", "amountTax", "eticketNumber",
                                 "checkCode", "insurance", "agentcode", "issueBy", "billingDate"});

    // Title block.
    canvas.setTextColor(kCaptionColor);
    canvas.setFont(fontTitle);
    canvas.drawText({x(0), y(0), x(1), y(2)}, kCentred, QStringLiteral("航空运输电子客票行程单"));
    canvas.setFont(fontTitleEn);
    canvas.drawText({x(0), y(2), x(1), y(2.5)}, kCentred, QStringLiteral("ITINERARY/RECEIPT OF E-TICKET"));
    canvas.drawText({x(0), y(2.5), x(1), y(3)}, kCentred, QStringLiteral("FOR AIR TRANSPORT"));
    canvas.setFont(fontTitleTwo);
    const QString serialCaption = QStringLiteral("印刷序号 ");
    const QString serialCaptionEn = QStringLiteral("SERIALNUMBER ");
    // These widths depend on the current font, so fontTitleTwo has to be set first. With R = 1000,
    // a number 100 wide and a caption 60 wide, the number starts at 900 and the caption runs from
    // 840 to 900.
    const int a = canvas.textExtent(fields["printNumber"]).width();
    const int b = canvas.textExtent(serialCaptionEn).width();
    const int c = canvas.textExtent(serialCaption).width();
    canvas.drawText({R - a - c, y(1.5), R - a, y(2.25)}, kLeft, serialCaption);
    canvas.drawText({R - a - b, y(2.25), R - a, y(3)}, kLeft, serialCaptionEn);
    canvas.drawText({R - a, y(1.5), R, y(2.25)}, kLeft, fields["printNumber"]);
    canvas.drawText({x(0.2), y(1.5), x(0.3), y(3)}, kLeft, fields["internationalFlag"]);

    // Passenger box.
    struct Column
    {
        double from;
        double to;
    };
    // Shares of the width that match the uprights drawn for rows 3 to 5 at the end; moving a
    // column means changing both.
    const std::array<Column, 3> passengerColumns = {{{0, 0.25}, {0.25, 0.6}, {0.6, 1}}};
    const std::array<QString, 3> passengerCaptions = {QStringLiteral("旅客姓名/NAME OF PASSENGER"),
                                                      QStringLiteral("有效身份证件号码/ID NO."),
                                                      QStringLiteral("签注/ENDORSEMENTS/RESTRICTIONS(CARBON)")};
    canvas.setFont(fontContentName);
    for (size_t i = 0; i < passengerColumns.size(); ++i)
        canvas.drawText({x(passengerColumns[i].from), y(3), x(passengerColumns[i].to), y(4)}, kLeft,
                        passengerCaptions[i]);
    canvas.setFont(fontContentVal);
    canvas.setTextColor(kTravelValueColor);
    canvas.drawText({x(0), y(4), x(0.25), y(5)}, kCentred, fields["name"]);
    canvas.drawText({x(0.25), y(4), x(0.6), y(5)}, kCentred, fields["userCardNo"]);

    // Flight table header.
    const std::array<double, 11> flightRules = {0, 0.2, 0.28, 0.36, 0.42, 0.52, 0.58, 0.66, 0.8, 0.92, 1};
    // The eleven edges in flightRules make ten columns, and the first holds the route, so these
    // nine captions belong to the columns from 0.2 on. That is why the loop below starts at edge i
    // + 1.
    const std::array<QString, 9> headerCn = {QStringLiteral("承运人"),       QStringLiteral("航班号"),
                                             QStringLiteral("座位等级"),     QStringLiteral("日期"),
                                             QStringLiteral("时间"),         QStringLiteral("客票级别"),
                                             QStringLiteral("客票生效日期"), QStringLiteral("有效截止日期"),
                                             QStringLiteral("免费行李")};
    const std::array<QString, 9> headerEn = {QStringLiteral("CARRIER"),         QStringLiteral("FLIGHT"),
                                             QStringLiteral("CLASS"),           QStringLiteral("DATE"),
                                             QStringLiteral("TIME"),            QStringLiteral("FARE BASIC"),
                                             QStringLiteral("NOT VALID BEFORE"), QStringLiteral("NOT VALID AFTER"),
                                             QStringLiteral("ALLOW")};
    canvas.setTextColor(kCaptionColor);
    canvas.setFont(fontContentName);
    for (size_t i = 0; i < headerCn.size(); ++i) {
        const int left = x(flightRules[i + 1]);
        const int right = x(flightRules[i + 2]);
        canvas.drawText({left, y(5), right, y(6)}, kCentred, headerCn[i]);
        canvas.drawText({left, y(6), right, y(7)}, kCentred, headerEn[i]);
    }

    // Legs: each leg's departure on its own line and its arrival on the line below, which is the
    // next leg's own line, so the arrivals read down the first column.
    canvas.setFont(fontContentVal);
    canvas.setTextColor(kTravelValueColor);
    const auto legs = ParseFlightLegs(fields["flights"]);
    for (int k = 0; k < kLegLines; ++k) {
        const FlightLeg& leg = legs[k];
        const int top = y(7 + k);
        const int bottom = y(8 + k);
        canvas.drawText({x(0), top, x(0.2), bottom}, kLeft, k == 0 ? kFromCaption + leg.from : kToCaption);
        // Leg 0 writes its arrival at row 8 and leg 3 at row 11, one row below the flight lines.
        // The fare box starts at 0.2, which leaves that cell free.
        canvas.drawText({x(0), bottom, x(0.2), y(9 + k)}, kLeft, kToCaption + leg.to);
        // The pointers stay valid because leg refers into legs, which outlives the loop. These
        // five values fill the columns from carrier to time; the four columns after them stay
        // blank.
        const std::array<const QString*, 5> values = {&leg.carrier, &leg.flightNumber, &leg.seat, &leg.date,
                                                      &leg.time};
        for (size_t i = 0; i < values.size(); ++i)
            canvas.drawText({x(flightRules[i + 1]), top, x(flightRules[i + 2]), bottom}, kCentred, *values[i]);
    }

    // Fare box.
    const std::array<double, 6> fareRules = {0.2, 0.32, 0.52, 0.66, 0.85, 1};
    // Position ties these captions to fareKeys and to the cells between fareRules: index 2 is the
    // fuel surcharge, from 0.52 to 0.66. A new entry has to go into all three arrays at the same
    // place.
    const std::array<QString, 5> fareCaptions = {QStringLiteral("票价 FARE"),
                                                 QStringLiteral("民航发展基金 CAACDEVELOPMENTFUND"),
                                                 QStringLiteral("燃油附加费 FUELSURCHARGE"),
                                                 QStringLiteral("其他税费 OTHER TAXES"), QStringLiteral("合计 TOTAL")};
    const std::array<const char*, 5> fareKeys = {"totalAmount", "caacDevelopmentFund", "fuelSurcharge", "tax",
                                                 "amountTax"};
    // A caption its cell cannot hold is narrowed further, then made smaller, by itself: made
    // smaller at once, the long captions stood at about half the height of the others.
    canvas.setTextColor(kCaptionColor);
    canvas.setFont(fontOtherName);
    for (size_t i = 0; i < fareCaptions.size(); ++i)
        DrawFittedText(canvas, {x(fareRules[i]), y(11), x(fareRules[i + 1]), y(12)}, kLeft, fareCaptions[i]);
    canvas.setFont(fontContentVal);
    for (size_t i = 0; i < fareKeys.size(); ++i)
        canvas.drawText({x(fareRules[i]), y(12), x(fareRules[i + 1]), y(13)}, kCentred, fields[fareKeys[i]]);

    // E-ticket and agent boxes: captions in two languages, values on the upper line.
    struct BoxEntry
    {
        double units;  // top of the box
        double captionFrom;
        double captionTo;
        const char* captionCn;
        const char* captionEn;
        const char* key;  // nullptr: a caption without a value
        double valueFrom;
        double valueTo;
    };
    // A box is two rows high, with the Chinese caption above the English one. The e-ticket number
    // thus has its captions in rows 13 and 14 and its value in row 13, from 0.15 to 0.35.
    const BoxEntry entries[] = {
        {13, 0, 0.15, "电子客票号码", "E-TICKET NO.", "eticketNumber", 0.15, 0.35},
        {13, 0.35, 0.4, "校验码", "CK.", "checkCode", 0.4, 0.85},
        {13, 0.5, 0.85, "提示信息", "INFORMATION", nullptr, 0, 0},
        {13, 0.85, 1, "保险费", "INSURANCE", "insurance", 0.92, 1},
        {15, 0, 0.15, "销售单位代号", "AGENTCODE", "agentcode", 0.15, 0.35},
        {15, 0.35, 0.45, "填开单位", "ISSUEBY", "issueBy", 0.45, 0.8},
        {15, 0.8, 1, "开票日期", "DATE OF ISSUE", "billingDate", 0.9, 1},
    };
    for (const BoxEntry& entry : entries) {
        // Set again for each entry, since an entry with a value leaves fontContentVal on the
        // canvas.
        canvas.setFont(fontContentName);
        canvas.drawText({x(entry.captionFrom), y(entry.units), x(entry.captionTo), y(entry.units + 1)}, kLeft,
                        QString::fromUtf8(entry.captionCn));
        canvas.drawText({x(entry.captionFrom), y(entry.units + 1), x(entry.captionTo), y(entry.units + 2)}, kLeft,
                        QString::fromUtf8(entry.captionEn));
        // The information box has a null key, which must not reach the lookup.
        if (entry.key) {
            canvas.setFont(fontContentVal);
            canvas.drawText({x(entry.valueFrom), y(entry.units), x(entry.valueTo), y(entry.units + 1)}, kLeft,
                            fields[entry.key]);
        }
    }

    canvas.setFont(fontBottom);
    canvas.drawText({x(0), y(17), x(1), y(18)}, kLeft, kFooterLine);

    // Rules.
    auto across = [&](double units, double from, double to) {
        canvas.drawLine({x(from), y(units)}, {x(to), y(units)});
    };
    auto uprights = [&](auto positions, double fromUnits, double toUnits) {
        for (double f : positions)
            canvas.drawLine({x(f), y(fromUnits)}, {x(f), y(toUnits)});
    };
    // The rules come after the fills, the watermark and the text, so none of those can cover them.
    across(3, 0, 1);
    across(5, 0, 1);
    uprights(std::array<double, 4>{0, 0.25, 0.6, 1}, 3, 5);
    across(7, 0, 1);
    uprights(flightRules, 5, 7);
    // Continues the column edges down through rows 7 to 10; no horizontal rule separates the legs.
    for (int k = 0; k < kLegLines; ++k)
        uprights(flightRules, 7 + k, 8 + k);
    // Starts at 0.2, not 0, because the last arrival stands in the first column just below this
    // height.
    across(11, 0.2, 1);
    across(13, 0, 1);
    // The edges of fareRules plus the left border at 0; they have to change together with that
    // array.
    uprights(std::array<double, 7>{0, 0.2, 0.32, 0.52, 0.66, 0.85, 1}, 11, 13);
    across(15, 0, 1);
    // Only the insurance box gets an upright of its own; the other entries of this band share one
    // open field.
    uprights(std::array<double, 3>{0, 0.85, 1}, 13, 15);
    across(17, 0, 1);
    uprights(std::array<double, 2>{0, 1}, 15, 17);
}
