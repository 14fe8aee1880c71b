// 发票详情 on the screen the test runs on and (through ctest) on a 1366 x 768 laptop screen and a
// 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %. The check strip's rows were a
// seventh of a box sized as a share of the window: on a scaled laptop screen their words were
// 5 pixels of the program's own, the icons enlarged bitmaps and the reason cut at its foot; and
// the command row reached under the picture tabs, 另存为 lying on 虚拟图片.
#include "support/InvoiceFields.h"
#include "invoicemanage/CCDlgBillManageModify.h"

#include "support/DialogOnScreen.h"
#include "support/EnlargedPicture.h"
#include "support/FaceTextInk.h"
#include "foundation/InvoiceKindCodes.h"
#include "invoiceface/CPageBillManageShowVirtualImage.h"
#include "uikit/ReportListSizing.h"
#include "support/GroupBoxFrame.h"
#include "support/PageShot.h"
#include "support/Waits.h"
#include "uikit/CGdipButton.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/FontSetup.h"
#include "uikit/TextScale.h"
#include "webservice/WebServiceFixture.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>

using standin::ScriptedAnswer;

namespace {

CheckInfo Check(int code, const char* name, const char* msg = "")
{
    return CheckInfo{code, QString::fromUtf8(name), QStringLiteral("key"), QString::fromUtf8(msg)};
}

// The checks of an invoice whose seller is on the company's blacklist, as the walk met it.
std::vector<CheckInfo> BlacklistedSellerChecks()
{
    return {Check(1, "OCR识别"),        Check(1, "红章检测"),      Check(1, "自动查验"),
            Check(1, "购方名称检测"),   Check(2, "企业黑名单检测", "销方在企业黑名单中"),
            Check(1, "货物黑名单检测"), Check(1, "重复录入检测"),  Check(1, "跨年发票检测"),
            Check(1, "套打发票检测")};
}

// Device-pixel rows of the caption area holding ink of the caption's colour.
int CaptionInkRows(CImageButton& button)
{
    const QImage shown = button.grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    const QRect caption = button.CaptionRect();
    const QColor colour = CImageButton::StatusColour(button.Status());
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = int(caption.left() * ratio); x < shown.width(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) < 120) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// Whether the icon's device pixels are all in 2 x 2 blocks of one colour: a bitmap of the
// program's pixels enlarged for the screen.
bool IconIsEnlargedBitmap(CImageButton& button)
{
    const QImage shown = button.grab().toImage();
    const int side = int(button.CaptionRect().left() * shown.devicePixelRatio());
    for (int y = 0; y + 1 < std::min(side, shown.height()); y += 2)
        for (int x = 0; x + 1 < side; x += 2) {
            const QRgb first = shown.pixel(x, y);
            if (shown.pixel(x + 1, y) != first || shown.pixel(x, y + 1) != first || shown.pixel(x + 1, y + 1) != first)
                return false;
        }
    return true;
}

// A record of each kind with a face of its own, its fields filled as a real invoice of the kind
// fills them: company names, bank lines and addresses as long as the demo's longest.
std::vector<InvoiceInfo> FaceRecordsOfEveryKind()
{
    const std::pair<const char*, const char*> values[] = {
        {"invoiceCode", "031001900111"}, {"invoiceNumber", "58620855"}, {"billingDate", "2026-10-17"},
        {"checkCode", "76350457267349465191"}, {"machineCode", "661659728189"},
        {"purchaserName", "武汉楚天建材有限公司"}, {"purchaserTaxNo", "91420100MA4DEMO105"},
        {"purchaserAddressPhone", "武汉市江汉区解放大道300号 027-85000105"},
        {"purchaserBank", "中国建设银行演示支行 6227105000000001"}, {"salesName", "重庆云栖商务酒店有限公司"},
        {"salerName", "重庆云栖商务酒店有限公司"}, {"salesTaxNo", "91500100MAQBGRMG18"},
        {"salesAddressPhone", "重庆市渝中区民族路1108号 023-22352119"},
        {"salesBankAndNo", "建设银行重庆渝中区支行 9627853458221715003"}, {"totalAmount", "8800.00"},
        {"totalTax", "528.00"}, {"amountTax", "9328.00"}, {"amountTaxCN", "玖仟叁佰贰拾捌圆整"},
        {"remarks", "无"}, {"receivingClerk", "刘芳"}, {"issueBy", "北京云程航空服务有限公司"},
        {"administrativeDivisionName", "重庆"}, {"province", "重庆"},
        {"printNumber", "0815511540"}, {"internationalFlag", "国内"}, {"name", "高鹏"},
        {"userCardNo", "1101011990****8979"},
        {"flights", "from:重庆江北&0_0&to:武汉天河&0_0&carrier:CA&0_0&flightNumber:CA1200&0_0&seat:Y&0_0&"
                    "date:2026-10-17&0_0&time:09:05&&to:北京首都&0_0&carrier:MU&0_0&flightNumber:MU2456&0_0&"
                    "seat:Y&0_0&date:2026-10-19&0_0&time:18:40"},
        {"caacDevelopmentFund", "50.00"}, {"fuelSurcharge", "120.00"}, {"tax", "0.00"},
        {"eticketNumber", "999-8979044071"}, {"insurance", "0.00"}, {"agentcode", "BJS149095"},
        {"trainNumber", "G1234"}, {"from", "武汉"}, {"to", "北京西"}, {"seat", "二等座"}, {"date", "2026-10-17"},
        {"time", "09:05"}, {"carNumber", "05车"}, {"idCardNo", "1101011990****8979"},
        {"timeGeton", "09:05"}, {"timeGetoff", "09:31"}, {"mileage", "12.6"}, {"licensePlate", "鄂A·T1234"},
        {"vehicleType", "多用途乘用车"}, {"brandModel", "东风牌DFL6470A1"}, {"originPlace", "湖北武汉"},
        {"certificateNo", "WDL123456789012"}, {"engineNo", "A1234567"}, {"vehicleNo", "LDC123456789012345"},
        {"taxAuthorityName", "国家税务总局武汉市江汉区税务局"}, {"taxAuthorityNo", "14201030000"},
        {"tonnage", "1.5"}, {"passengersLimited", "5"}, {"registrationNumber", "420100123456"},
        {"usedCarName", "武汉二手车交易市场有限公司"}, {"usedCarTaxNo", "91420100MA4DEMO777"},
        {"usedCarAddress", "武汉市洪山区珞喻路100号"}, {"usedCarPhone", "027-87000000"},
        {"auctionName", "武汉拍卖有限公司"}, {"vehiclePlaceName", "武汉车管所"},
        // Last: the detail screens read a VAT face's goods from the last field.
        {"invoiceLists", "commodityName:*住宿服务*住宿费&0_0&specificationModel:标准间&0_0&unit:晚&0_0&quantity:2&0_0&"
                         "unitPrice:440.00&0_0&amount:880.00&0_0&taxRate:6%&0_0&tax:52.80"}};
    const int kinds[] = {invoicekind::kVatSpecial,   invoicekind::kVatElectronicOrdinary, invoicekind::kVatRoll,
                         invoicekind::kQuota,        invoicekind::kRailwayTicket,         invoicekind::kMotorVehicleSales,
                         invoicekind::kAirItinerary, invoicekind::kUsedCarSales,          invoicekind::kTaxiReceipt,
                         invoicekind::kBlockchain};
    std::vector<InvoiceInfo> records;
    for (const int kind : kinds) {
        InvoiceInfo invoice;
        invoice.invoiceTypeCode = kind;
        for (const auto& [key, value] : values)
            invoice.val.push_back(testsupport::Field(key, key, value));
        invoice.invoiceTexts[InvoiceText::invoiceCode] = QStringLiteral("031001900111");
        invoice.invoiceTexts[InvoiceText::invoiceNumber] = QStringLiteral("58620855");
        invoice.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2026-10-17");
        invoice.invoiceTexts[InvoiceText::totalAmount] = QStringLiteral("8800.00");
        invoice.invoiceTexts[InvoiceText::amountTax] = QStringLiteral("9328.00");
        records.push_back(invoice);
    }
    return records;
}

}  // namespace

class DesktopScaleDetailDialog : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        server.setAnswer("/agent/invoice/getInvToReimbill",
                         ScriptedAnswer::Json(R"({"code":0,"msg":"","data":{"bid":5,"billName":")" + billName +
                                              R"("}})"));
        dialog.m_nMode = CCDlgBillManageModify::InvoiceManagementList;
        dialog.m_invoice.invId = 1;
        dialog.m_invoice.bid = 5;
        dialog.m_invoice.linkInfo = BlacklistedSellerChecks();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.CheckPanel().Buttons().size() == 9u; }));
    }
    // Every face kind, drawn as large as this screen's dialog shows it on both dialogs' layouts:
    // what `listTrouble` lists of a face is a failure.
    void ExpectNothingListedOnEveryFace(const char* trouble,
                                        const std::function<std::string(InvoiceFaceRenderer&, QSize, qreal)>& listTrouble)
    {
        SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
        const QSize host = dialog.FacePage()->size();
        ASSERT_FALSE(host.isEmpty());
        const qreal ratio = dialog.devicePixelRatioF();
        for (const FaceVariant variant : {FaceVariant::ManagePage, FaceVariant::InputPage})
            for (const InvoiceInfo& invoice : FaceRecordsOfEveryKind()) {
                SCOPED_TRACE("kind " + std::to_string(invoice.invoiceTypeCode) +
                             (variant == FaceVariant::ManagePage ? " on 发票详情" : " on 修改发票信息"));
                InvoiceFaceRenderer renderer(variant);
                renderer.SetInvoiceInfo(invoice);
                const std::string listed = listTrouble(renderer, host, ratio);
                EXPECT_TRUE(listed.empty()) << trouble << ", at " << host.width() << "x" << host.height() << " x"
                                            << ratio << ":" << listed;
            }
    }
    // A click on a taxi receipt's face opens the enlarged window; drawn: the face as the dialog
    // draws it, its paper fitted whole into the tab.
    void openEnlargedTaxiFace(QSize& drawn, EnlargedPictureWindow*& enlarged)
    {
        InvoiceInfo taxi;
        for (const InvoiceInfo& invoice : FaceRecordsOfEveryKind())
            if (invoice.invoiceTypeCode == invoicekind::kTaxiReceipt)
                taxi = invoice;
        ASSERT_EQ(taxi.invoiceTypeCode, invoicekind::kTaxiReceipt);
        CPageBillManageShowVirtualImage& face = *dialog.FacePage();
        face.SetInvoiceInfo(taxi);
        dialog.Tabs()->setCurrentWidget(&face);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return face.isVisible(); }));
        drawn = face.PaperPicture().size().scaled(face.size(), Qt::KeepAspectRatio);
        QTest::mouseClick(&face, Qt::LeftButton, Qt::NoModifier, QPoint(face.width() / 2, 2));
        testsupport::WaitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<EnlargedPictureWindow*>(window); shown && shown->isVisible()) enlarged = shown;
            return enlarged != nullptr && !enlarged->Page().GetImageRect().isEmpty();
        });
        ASSERT_NE(enlarged, nullptr) << "a click on the face opened nothing";
    }
    std::string billName = "三月差旅";
    CCDlgBillManageModify dialog;
};

// A bill named as long as the demo's longest.
class DesktopScaleDetailDialogOfALongNamedBill : public DesktopScaleDetailDialog {
protected:
    DesktopScaleDetailDialogOfALongNamedBill() { billName = "2026年12月华东区域客户拜访差旅费用报销 (2)"; }
};

// A bill with every line its box holds, as a reviewed and rejected bill of the demo shows it.
class DesktopScaleDetailDialogOfAWholeBill : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        server.setAnswer("/agent/invoice/getInvToReimbill",
                         ScriptedAnswer::Json(R"({"code":0,"msg":"","data":{"bid":5,"billName":"2026年11月差旅费报销",)"
                                              R"("billTime":"2026-11-20","userName":"何志强","subName":"李娜",)"
                                              R"("operator":"李娜","orgName":"成都锦程物流有限公司","department":"综合部"}})"));
        dialog.m_nMode = CCDlgBillManageModify::InvoiceManagementList;
        dialog.m_invoice.invId = 1;
        dialog.m_invoice.bid = 5;
        dialog.m_invoice.trueAmount = QStringLiteral("100.00");
        dialog.m_invoice.cause = QStringLiteral("华东区域客户拜访期间往返机场与客户办公地点的市内交通费用");
        dialog.m_invoice.reimbursementStateText = QStringLiteral("被驳回");
        dialog.m_invoice.rejectInfo = QStringLiteral("事由与行程不符");
        dialog.m_invoice.linkInfo = BlacklistedSellerChecks();
        dialog.m_invoice.invoiceTypeCode = invoicekind::kQuota;
        for (const auto& [key, name, value] : {std::tuple{"province", "地区", "湖北"},
                                               {"invoiceCode", "发票代码", "042019391480"},
                                               {"invoiceNumber", "发票号码", "55079414"},
                                               {"amountTax", "面额", "100.00"}})
            dialog.m_invoice.val.push_back(testsupport::Field(key, name, value));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.BillTextShown().contains(QStringLiteral("驳回原因")); }));
    }
    CCDlgBillManageModify dialog;
};

// The lines of a text box as its viewport shows them: whole, cut at its foot, or out of view.
struct BoxLines {
    int whole = 0;
    int cut = 0;
    int cutAtTop = 0;  // of the cut ones: scrolled partly away over the box's top
    int hidden = 0;
    bool lastWhole = false;
};

// Each line the box lays out, in order: its place in the viewport and whether its paragraph is blank.
void ForEachLaidOutLine(const QTextEdit& box, const std::function<void(const QRect&, bool blank)>& take)
{
    const QTextDocument& document = *box.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout& layout = *block.layout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + layout.lineAt(i).textStart());
            take(box.cursorRect(cursor), block.text().trimmed().isEmpty());
        }
    }
}

BoxLines LinesShownIn(const QTextEdit& box)
{
    BoxLines seen;
    const int bottom = box.viewport()->height();
    ForEachLaidOutLine(box, [&](const QRect& line, bool) {
        const bool whole = line.top() >= 0 && line.bottom() < bottom;
        if (whole) ++seen.whole;
        else if (line.top() < bottom && line.bottom() >= 0) {
            ++seen.cut;
            if (line.top() < 0) ++seen.cutAtTop;
        }
        else ++seen.hidden;
        seen.lastWhole = whole;
    });
    return seen;
}

// The bill's box above the invoice's text showed five and a half of its lines, its last one cut
// at its foot: it shows them all, or whole lines with a bar that scrolls to the last.
TEST_F(DesktopScaleDetailDialogOfAWholeBill, TheBillsBoxShowsEveryLineWholeOrScrollsToTheLast)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    QTextEdit& box = dialog.BillTextBox();
    ASSERT_TRUE(box.isVisible());
    const BoxLines first = LinesShownIn(box);
    EXPECT_EQ(first.cut, 0) << first.whole << " whole lines in " << box.viewport()->height() << " px";
    EXPECT_GE(first.whole, 1);
    if (first.hidden > 0) {
        QScrollBar& bar = *box.verticalScrollBar();
        ASSERT_TRUE(bar.isVisible());
        ASSERT_GT(bar.maximum(), 0);
        bar.setValue(bar.maximum());
        const BoxLines last = LinesShownIn(box);
        EXPECT_TRUE(last.lastWhole);
        // The box scrolls by pixels: a line may stand half scrolled away over its top, none at its foot.
        EXPECT_EQ(last.cut - last.cutAtTop, 0);
        bar.setValue(0);
    }
    // The invoice's text below keeps its place in the column.
    const QTextEdit& detail = dialog.DetailTextBox();
    EXPECT_GT(detail.y(), box.geometry().bottom());
    EXPECT_GE(detail.viewport()->height(), 3 * detail.fontMetrics().height());
    EXPECT_TRUE(dialog.rect().contains(detail.geometry()));
}

// The lines a box shows whole, as drawn: the runs of device-pixel rows holding ink down the rows
// of those lines, and the blank rows between one run and the next. Lines that touch make one run.
struct DrawnLines {
    int whole = 0;          // lines laid out whole in the viewport
    int runs = 0;           // runs of ink rows drawn over them
    std::vector<int> gaps;  // blank rows between consecutive runs
};

DrawnLines DrawnLinesOf(const QTextEdit& box)
{
    const QImage shown = box.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shown.devicePixelRatio();
    DrawnLines drawn;
    int top = -1;
    int bottom = -1;
    ForEachLaidOutLine(box, [&](const QRect& line, bool blank) {
        if (line.top() < 0 || line.bottom() >= box.viewport()->height() || blank) return;
        ++drawn.whole;
        if (top < 0) top = line.top();
        bottom = line.bottom();
    });
    int blank = -1;  // blank rows since the last run; -1 before the first
    for (int y = int(top * ratio); top >= 0 && y < std::min(shown.height(), int((bottom + 1) * ratio)); ++y) {
        bool ink = false;
        for (int x = 0; x < shown.width() && !ink; ++x) ink = qGray(shown.pixel(x, y)) < 160;
        if (!ink) {
            if (blank >= 0) ++blank;
            continue;
        }
        if (blank != 0) {
            if (blank > 0) drawn.gaps.push_back(blank);
            ++drawn.runs;
        }
        blank = 0;
    }
    return drawn;
}

// 发票详情's two text boxes wrote their lines at the font's own height (a 14-pixel 宋体 every 13
// pixels): one line's strokes touched the next one's. As drawn, every line the boxes show whole
// stands apart from the next by a readable gap.
TEST_F(DesktopScaleDetailDialogOfAWholeBill, TheTextBoxesLinesStandApartAsDrawn)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    InvoiceInfo invoice = dialog.m_invoice;
    for (const auto& [key, name, value] : {std::tuple{"checkCode", "校验码", "76350457267349465191"},
                                           {"salesName", "销方名称", "重庆云栖商务酒店有限公司"},
                                           {"remarks", "备注", "华东区域客户拜访期间往返机场与客户办公地点的市内交通费用"}})
        invoice.val.push_back(testsupport::Field(key, name, value));
    dialog.ShowInvoiceDetail(invoice);
    QCoreApplication::processEvents();
    const qreal ratio = dialog.devicePixelRatioF();
    for (const QTextEdit* box : {&static_cast<const QTextEdit&>(dialog.BillTextBox()), &dialog.DetailTextBox()}) {
        SCOPED_TRACE(box == &dialog.DetailTextBox() ? "the invoice's lines" : "the bill's lines");
        ASSERT_TRUE(box->isVisible());
        const int pixels = QFontInfo(box->font()).pixelSize();
        const DrawnLines drawn = DrawnLinesOf(*box);
        ASSERT_GE(drawn.whole, 3) << "lines in a box " << box->viewport()->height() << " px high";
        EXPECT_GE(drawn.runs, drawn.whole) << "lines drawn touching: " << drawn.whole << " lines in " << drawn.runs << " runs of ink";
        for (size_t i = 0; i < drawn.gaps.size(); ++i) {
            EXPECT_GE(drawn.gaps[i], std::max(2.0, 0.15 * pixels * ratio)) << "after line " << i + 1 << " of a " << pixels << " px font";
        }
    }
}

TEST_F(DesktopScaleDetailDialog, CheckLinesReadAtTheProgramsTextSizeSharpAndWholeInsideTheirStrip)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    const QGroupBox* strip = dialog.findChild<QGroupBox*>();
    ASSERT_NE(strip, nullptr);
    const QRect inside = strip->geometry();
    const int programText = uikit::ProgramTextPixelSize();
    const qreal ratio = dialog.devicePixelRatioF();
    for (const auto& button : dialog.CheckPanel().Buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(inside.contains(button->geometry())) << button->y() << "+" << button->height();
        EXPECT_LE(QFontMetrics(button->font()).height(), button->height());
        // A Chinese glyph's ink is about nine tenths of its size.
        EXPECT_GE(CaptionInkRows(*button), int(programText * ratio * 0.8)) << programText << " at " << ratio;
        if (ratio >= 2) {
            EXPECT_FALSE(IconIsEnlargedBitmap(*button));
        }
    }
    QLabel* reason = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("销方在企业黑名单中")) reason = label;
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(inside.contains(reason->geometry()));
    EXPECT_LE(reason->fontMetrics().height(), reason->height());
    EXPECT_LE(reason->fontMetrics().horizontalAdvance(reason->text()), reason->width());
    // The text column under the strip starts below it.
    for (const QWidget* below : dialog.findChildren<QTextEdit*>())
        if (below->isVisible()) {
            EXPECT_GT(below->y(), strip->geometry().bottom());
        }
}

TEST_F(DesktopScaleDetailDialog, NoButtonOfTheCommandRowLiesOnThePictureTabs)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    const QRect tabs = dialog.Tabs()->geometry();
    const QRect tabBar(dialog.Tabs()->tabBar()->mapTo(&dialog, QPoint(0, 0)), dialog.Tabs()->tabBar()->size());
    for (int id : {1574, 1515, 1516, 1249, 1248}) {
        const CGdipButton* button = dialog.Button(id);
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->Caption().toStdString());
        EXPECT_FALSE(button->geometry().intersects(tabs)) << tabs.bottom() << " / " << button->y();
        EXPECT_FALSE(button->geometry().intersects(tabBar));
        EXPECT_TRUE(dialog.rect().contains(button->geometry()));
    }
}

// The strip's rows once began on the line of its frame: their background hid the frame's top line
// (at 150 % and 200 %), and the rows must stay between the frame's lines at every scale.
TEST_F(DesktopScaleDetailDialog, TheCheckRowsLieBetweenTheStripsFrameLinesAndLeaveThemWhole)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    const QGroupBox* strip = dialog.findChild<QGroupBox*>();
    ASSERT_NE(strip, nullptr);
    const auto lines = testsupport::FrameLinesOf(*strip);
    ASSERT_TRUE(lines.has_value());
    for (const auto& button : dialog.CheckPanel().Buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(lines->inside.contains(button->geometry()))
            << button->y() << "+" << button->height() << " between " << lines->inside.top() << " and "
            << lines->inside.bottom();
    }
    EXPECT_GE(testsupport::TopLineShownShare(*strip, dialog, *lines), 0.95);
}

// The bill's name beside the picture's buttons: whole where its room holds it, else cut short
// with "…" and whole in its tip; never reaching the 审核状态 strip beside it.
TEST_F(DesktopScaleDetailDialogOfALongNamedBill, TheBillsNameShowsWholeOrElidedWithItsTipClearOfTheStrip)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    const QString name = QString::fromStdString(billName);
    const QGroupBox* strip = dialog.findChild<QGroupBox*>();
    ASSERT_NE(strip, nullptr);
    QLabel* shown = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == name || label->toolTip() == name) shown = label;
    ASSERT_NE(shown, nullptr) << dialog.BillNameShown().toStdString();
    const QRect place = shown->geometry();
    EXPECT_FALSE(place.intersects(strip->geometry())) << place.right() << " / " << strip->x();
    const int room = shown->contentsRect().width();
    const QFontMetrics metrics(shown->font());
    EXPECT_LE(metrics.horizontalAdvance(shown->text()), room) << shown->text().toStdString();
    if (shown->text() != name) {
        EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << shown->text().toStdString();
        EXPECT_EQ(shown->toolTip(), name);
    }
    EXPECT_GE(QFontInfo(shown->font()).pixelSize(), uikit::ProgramTextPixelSize());
    // The blue words as drawn: inside their label, left of the strip.
    const QImage pixels = dialog.grab(place).toImage();
    int inkRight = -1;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor c = pixels.pixelColor(x, y);
            if (c.blue() - c.red() > 80 && c.blue() - c.green() > 80) inkRight = std::max(inkRight, x);
        }
    ASSERT_GE(inkRight, 0) << "no blue words";
    EXPECT_LT(place.left() + inkRight / pixels.devicePixelRatio(), strip->x());
}

// On a laptop screen at 150 % the dialog kept the size it has at 100 % (its share of a screen Qt
// gives the program smaller) while its words grew, and its check results were written larger than
// the texts beside them. It grows with the text scale within the work area, and no result's words
// are larger than the detail text's.
TEST_F(DesktopScaleDetailDialog, TheDialogGrowsWithTheTextScaleAndItsResultsKeepToItsTextSize)
{
    const QScreen& screen = *dialog.screen();
    SCOPED_TRACE(testsupport::ScreenName(screen));
    const QRect workArea = screen.availableGeometry();
    EXPECT_TRUE(workArea.contains(dialog.geometry()));
    const double scale = uikit::TextScaleOn(screen);
    const QSize planned = CCDlgBillManageModify::Placement(screen.size()).size();
    EXPECT_GE(dialog.width(), std::min(int(planned.width() * scale), workArea.width() - 16) - 1);
    EXPECT_GE(dialog.height(), std::min(int(planned.height() * scale), workArea.height() - 40) - 1);

    const QTextEdit* detail = nullptr;
    for (const QTextEdit* edit : dialog.findChildren<QTextEdit*>())
        if (edit->isVisible()) detail = edit;
    ASSERT_NE(detail, nullptr);
    const int textPixels = QFontInfo(detail->font()).pixelSize();
    // Here, and in a dialog as large as on a 2560 x 1600 screen.
    for (const QSize size : {dialog.size(), QSize(2304, 1280)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        dialog.resize(size);
        QCoreApplication::processEvents();
        ASSERT_FALSE(dialog.CheckPanel().Buttons().empty());
        for (const auto& button : dialog.CheckPanel().Buttons()) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_LE(QFontInfo(button->font()).pixelSize(), textPixels);
            EXPECT_LE(CaptionInkRows(*button), int(std::ceil(textPixels * dialog.devicePixelRatioF())));
        }
    }
}

// The invoice's picture beside the fields wrote its text about 10 pixels high beside a text pane
// of 19 on a laptop at 150 %: a click on it shows it on nearly the whole screen, its text at
// least as large as the lists'.
TEST_F(DesktopScaleDetailDialog, AClickOnTheInvoicesPictureShowsItLargeEnoughToRead)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    CPageBillManageShowImage& page = *dialog.ImagePage();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.PendingPictures() == 0; }));
    page.SetImage(testsupport::InvoiceProportionedPicture(), 0);
    page.FitToWindow();
    EnlargedPictureWindow* enlarged =
        testsupport::ExpectAClickShowsThePictureLargeEnoughToRead(page, uikit::ScaledListFont(1.0).pixelSize());
    ASSERT_NE(enlarged, nullptr);
    enlarged->close();
}

// The drawn faces on 虚拟图片, as large as this screen's dialog shows them and as the correction
// dialog's face (the input screens' layout) at the same size: no text stands on a ruled line or
// against it. The air ticket's left column began on the frame line, its labels' first strokes
// on the border.
TEST_F(DesktopScaleDetailDialog, EveryFacesTextsStayInsideTheirBoxesClearOfTheLines)
{
    ExpectNothingListedOnEveryFace("on or against a line", [](InvoiceFaceRenderer& renderer, QSize host, qreal ratio) {
        std::string listed;
        for (const auto& [text, pixels] : testsupport::FaceTextsOnLines(renderer, host, ratio))
            listed += "\n  " + text.toStdString() + " (" + std::to_string(pixels) + " px)";
        return listed;
    });
}

// Beyond touching them: a label begun a pixel from its cell's line reads as run into it. Every
// text keeps the room a face's text keeps from the lines at its box's sides, on every face kind.
TEST_F(DesktopScaleDetailDialog, EveryFacesTextsKeepTheirRoomFromTheLines)
{
    ExpectNothingListedOnEveryFace("nearer a line beside it than its room", [](InvoiceFaceRenderer& renderer, QSize host, qreal ratio) {
        std::string listed;
        for (const auto& near : testsupport::FaceTextsTooNearTheirLines(renderer, host, ratio))
            listed += "\n  " + near.text.toStdString() + " (" + std::to_string(near.clear) + " of " +
                      std::to_string(near.least) + " px)";
        return listed;
    });
}

// The roll invoice wrote its goods names about 6 pixels above their figures on the same row: a
// name and its figures stand on one baseline. A model number's ink ends on the baseline as the
// figures' does; a Chinese name's ink reaches a little below it, never above the figures' foot.
TEST_F(DesktopScaleDetailDialog, TheRollInvoicesGoodsNamesStandOnTheirFiguresBaseline)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    const QSize host = dialog.FacePage()->size();
    ASSERT_FALSE(host.isEmpty());
    const qreal ratio = dialog.devicePixelRatioF();
    InvoiceInfo roll = FaceRecordsOfEveryKind()[2];
    ASSERT_EQ(roll.invoiceTypeCode, invoicekind::kVatRoll);
    roll.val.back().strValue = QStringLiteral(
        "commodityName:HP1020&0_0&quantity:1&0_0&unitPrice:315.47&0_0&amount:315.47&&"
        "commodityName:会议服务&0_0&quantity:16&0_0&unitPrice:20.11&0_0&amount:321.77");
    for (const FaceVariant variant : {FaceVariant::ManagePage, FaceVariant::InputPage}) {
        SCOPED_TRACE(variant == FaceVariant::ManagePage ? "on 发票详情" : "on 修改发票信息");
        InvoiceFaceRenderer renderer(variant);
        renderer.SetInvoiceInfo(roll);
        const auto inks = testsupport::FaceTextInks(renderer, host, ratio);
        auto inkOf = [&](const QString& text) {
            const auto found = std::find_if(inks.begin(), inks.end(), [&](const auto& ink) { return ink.text == text; });
            return found == inks.end() ? QRect() : found->ink;
        };
        const QRect model = inkOf(QStringLiteral("HP1020"));
        const QRect chinese = inkOf(QStringLiteral("会议服务"));
        ASSERT_FALSE(model.isEmpty());
        ASSERT_FALSE(chinese.isEmpty());
        for (const char* figure : {"315.47", "1.00"}) {
            const QRect ink = inkOf(QString::fromLatin1(figure));
            ASSERT_FALSE(ink.isEmpty()) << figure;
            // Round figures overshoot the baseline by a pixel or two at large sizes.
            EXPECT_LE(std::abs(model.bottom() - ink.bottom()), std::max(1, ink.height() / 10)) << figure << " ends at " << ink.bottom()
                                                                  << ", its name at " << model.bottom();
        }
        for (const char* figure : {"20.11", "16.00", "321.77"}) {
            const QRect ink = inkOf(QString::fromLatin1(figure));
            ASSERT_FALSE(ink.isEmpty()) << figure;
            EXPECT_GE(chinese.bottom(), ink.bottom() - 1) << figure;
            EXPECT_LE(chinese.bottom(), ink.bottom() + std::max(2, ink.height() / 4)) << figure;
        }
    }
}

// The face on 虚拟图片 of an invoice without a scan wrote its text 8 pixels high on a laptop at
// 150 % and a click on it did nothing: a click shows it on nearly the whole screen, as a scanned
// picture, its text larger.
TEST_F(DesktopScaleDetailDialog, AClickOnTheDrawnFaceShowsItLargeEnoughToRead)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    InvoiceInfo ticket = FaceRecordsOfEveryKind()[6];
    ASSERT_EQ(ticket.invoiceTypeCode, invoicekind::kAirItinerary);
    CPageBillManageShowVirtualImage& face = *dialog.FacePage();
    face.SetInvoiceInfo(ticket);
    dialog.Tabs()->setCurrentWidget(&face);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return face.isVisible(); }));
    QTest::mouseClick(&face, Qt::LeftButton, Qt::NoModifier, face.rect().center());
    EnlargedPictureWindow* enlarged = nullptr;
    testsupport::WaitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<EnlargedPictureWindow*>(window); shown && shown->isVisible()) enlarged = shown;
        return enlarged != nullptr;
    });
    ASSERT_NE(enlarged, nullptr) << "a click on the face opened nothing";
    // The face's width against the tab's, as a person sees both: the face fills the tab's width
    // less the layout's insets, and the window's picture is that face drawn larger.
    const QRect shown = enlarged->Page().GetImageRect();
    EXPECT_GE(shown.width(), face.width() * 1.2) << shown.width() << " beside the tab's " << face.width();
    EXPECT_TRUE(enlarged->screen()->availableGeometry().contains(enlarged->frameGeometry()));
    // What it shows is the face, not an empty or failure picture: the ticket's pale ground.
    const QImage pixels = enlarged->Page().grab().toImage();
    const QColor middle = pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
    EXPECT_GT(middle.blue(), middle.red() + 10) << middle.name().toStdString();
    enlarged->close();
}

// A taxi receipt's long face opened smaller than the dialog drew it (543 x 1563 -> 481 x 1389 at
// 2880 x 1800 and 150 %, fitted whole into the window): the enlarged face is larger than the one
// a person clicked, its top in view.
TEST_F(DesktopScaleDetailDialog, AClickOnATaxiReceiptsLongFaceShowsItLargerThanTheDialogDrewIt)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    QSize drawn;
    EnlargedPictureWindow* enlarged = nullptr;
    openEnlargedTaxiFace(drawn, enlarged);
    ASSERT_FALSE(HasFatalFailure());
    const QRect shown = enlarged->Page().GetImageRect();
    const int room = enlarged->Page().ClientRect().width();
    EXPECT_GE(shown.width(), std::min(room, static_cast<int>(drawn.width() * 1.4)))
        << shown.width() << "x" << shown.height() << " against the dialog's " << drawn.width() << "x" << drawn.height();
    EXPECT_GT(shown.width(), drawn.width() * 1.2);
    // Its top in view: the page shows the picture from its first line.
    EXPECT_LE(shown.top(), 0);
    EXPECT_GE(shown.bottom(), 0);
    enlarged->close();
}

// The enlarged taxi receipt opened cut at its foot on a laptop at 100 %, a full-HD screen at 100 %
// and a large screen at 150 % and 200 %, its total out of view and no bar to reach it: it opens
// inside the screen, its last row in the window or a bar beside it that brings that row in.
TEST_F(DesktopScaleDetailDialog, TheEnlargedTaxiReceiptShowsItsFootOrABarThatReachesIt)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    QSize drawn;
    EnlargedPictureWindow* enlarged = nullptr;
    openEnlargedTaxiFace(drawn, enlarged);
    ASSERT_FALSE(HasFatalFailure());
    // The bars follow the page's layout once the window is laid out.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    testsupport::SavePageShot(*enlarged, QStringLiteral("enlarged-taxi-receipt"));
    CImageViewerPage& page = enlarged->Page();
    const QRect screen = enlarged->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(enlarged->frameGeometry()));
    const QRect client = page.ClientRect();
    if (page.GetImageRect().bottom() > client.bottom()) {
        QScrollBar& bar = enlarged->VerticalBar();
        ASSERT_TRUE(bar.isVisible()) << "the receipt " << page.GetImageRect().height() << " px high runs past a window "
                                     << client.height() << " px high with no bar beside it";
        EXPECT_TRUE(screen.contains(QRect(bar.mapToGlobal(QPoint(0, 0)), bar.size())));
        bar.setValue(bar.maximum());
        QCoreApplication::processEvents();
    }
    // The receipt's last row in the window, inside the screen.
    const QRect shown = page.GetImageRect();
    EXPECT_LE(shown.bottom(), client.bottom()) << "the receipt ends " << shown.bottom() - client.bottom() << " px below the window";
    EXPECT_GE(shown.bottom(), client.top());
    EXPECT_TRUE(screen.contains(page.mapToGlobal(QPoint(shown.left() + shown.width() / 2, shown.bottom()))));
    enlarged->close();
}

// The enlarged roll invoice read 主宿服务 for 住宿服务: its face was drawn to the picture's very
// edge and the viewer's frame, three pixels deep round the picture it shows, lay over the first
// strokes of every line. On every face kind, the text and lines inside that frame keep a clear
// band from it on each side.
TEST_F(DesktopScaleDetailDialog, TheEnlargedFaceShowsEveryKindsTextWholeInsideThePicturesFrame)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    constexpr int kViewerFrame = 3;
    constexpr int kClearBand = 2;
    CPageBillManageShowVirtualImage& face = *dialog.FacePage();
    dialog.Tabs()->setCurrentWidget(&face);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return face.isVisible(); }));
    for (const InvoiceInfo& invoice : FaceRecordsOfEveryKind()) {
        SCOPED_TRACE("kind " + std::to_string(invoice.invoiceTypeCode));
        face.SetInvoiceInfo(invoice);
        // Above the goods, whose click lists them instead.
        QTest::mouseClick(&face, Qt::LeftButton, Qt::NoModifier, QPoint(face.width() / 2, 2));
        EnlargedPictureWindow* enlarged = nullptr;
        testsupport::WaitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<EnlargedPictureWindow*>(window); shown && shown->isVisible())
                    enlarged = shown;
            return enlarged != nullptr && !enlarged->Page().GetImageRect().isEmpty();
        });
        ASSERT_NE(enlarged, nullptr) << "a click on the face opened nothing";
        CImageViewerPage& page = enlarged->Page();
        const QImage pixels = page.grab().toImage();
        const qreal ratio = pixels.devicePixelRatio();
        const QRect picture = page.GetImageRect().translated(page.ClientRect().topLeft());
        // Device pixels inside the frame, and the text's and lines' ink there: darker than the
        // faces' pale grounds and watermarks.
        const QRect inside(QPoint(int(std::ceil((picture.left() + kViewerFrame) * ratio)),
                                  int(std::ceil((picture.top() + kViewerFrame) * ratio))),
                           QPoint(int(std::floor((picture.right() + 1 - kViewerFrame) * ratio)) - 1,
                                  int(std::floor((picture.bottom() + 1 - kViewerFrame) * ratio)) - 1));
        QRect ink;
        for (int y = inside.top(); y <= inside.bottom() && y < pixels.height(); ++y)
            for (int x = inside.left(); x <= inside.right() && x < pixels.width(); ++x) {
                const QColor pixel = pixels.pixelColor(x, y);
                if (std::min({pixel.red(), pixel.green(), pixel.blue()}) < 140)
                    ink |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(ink.isEmpty()) << "no text shown";
        const int band = int(std::ceil(kClearBand * ratio));
        const QRect clear = inside.adjusted(band, band, -band, -band);
        EXPECT_TRUE(clear.contains(ink))
            << "ink " << ink.left() << ".." << ink.right() << " x " << ink.top() << ".." << ink.bottom()
            << " inside the frame " << inside.left() << ".." << inside.right() << " x " << inside.top() << ".."
            << inside.bottom() << " (device pixels, x" << ratio << ")";
        enlarged->close();
    }
}
