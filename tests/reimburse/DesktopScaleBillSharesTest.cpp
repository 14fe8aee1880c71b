// 我的报销单's bill page on the screen the test runs on, and (through ctest) a 1366 x 768 laptop
// screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %, in the page the main
// window gives the work area. On a laptop at 150 % the form got about 200 pixels beside the list
// and the picture about 55; the form showed the left third of its sheet; a long bill name widened
// the navigator for good; the user's split came undone with the next bill, and after a drag the
// picture stayed as small as it was fitted before.

#include "support/SplitterDrag.h"
#include "DemoBillFixture.h"
#include "ExpenseWorkAreaFixture.h"

#include "imaging/CPageBillInputShowImage.h"
#include "invoiceface/RecordingFaceCanvas.h"
#include "reimburse/CViewExpenseList.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/CViewExpenseTree.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/ListColumnsInSight.h"
#include "support/ListedInvoiceTexts.h"
#include "support/TreeNamesOnScreen.h"
#include "uikit/CGdipButton.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <limits>
#include <string>
#include <tuple>
#include <utility>

using namespace reimbtest;

namespace {

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Drags the splitter's handle before the pane at `index` by `by` pixels along the splitter.
void DragHandle(QSplitter& splitter, int index, int by)
{
    testsupport::DragSplitterHandle(splitter, index, by);
}

// The columns of the button's face that hold its white caption, in the button's own pixels;
// (-1, -1) for none.
std::pair<int, int> WhiteCaptionColumns(QWidget& button)
{
    const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(button.size());
    int first = -1;
    int last = -1;
    for (int x = 0; x < shown.width(); ++x) {
        for (int y = shown.height() / 4; y < shown.height() * 3 / 4; ++y) {
            const QRgb pixel = shown.pixel(x, y);
            if (std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= 224) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

class DesktopScaleBillShares : public ExpenseWorkAreaTest
{
protected:
    // The list's rows of buttons (扫描仪/手动/图片 over it, 重新审核/删除 under it) lie whole in
    // its pane, their captions with them.
    void expectButtonRowsWhole()
    {
        CViewExpenseList& list = *area->InvoiceList();
        for (CGdipButton* button : {list.m_btnScanner, list.m_btnManual, list.m_btnImage, list.m_btnRecheck, list.m_btnDelete}) {
            SCOPED_TRACE(button->text().toStdString() + " at " + Describe(button->geometry()) + " in a pane " +
                         std::to_string(list.width()) + " wide");
            EXPECT_TRUE(list.rect().contains(button->geometry()));
            const auto [first, last] = WhiteCaptionColumns(*button);
            ASSERT_GE(first, 0) << "no caption drawn";
            EXPECT_GE(button->x() + first, 0);
            EXPECT_LT(button->x() + last, list.width()) << "the caption runs past the pane's edge";
        }
    }

    // The page the main window gives the work area on this screen.
    void openPage(const std::string& bills)
    {
        setBills("2024-6", bills);
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        open(QSize(workArea.width(), workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height())));
    }
    // The month's bills in the navigator, measured as the tree lays them out.
    void showMonthBills()
    {
        nav()->m_treeBill->expandItem(month("2024-6"));
        waitForMonthLoads();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return month("2024-6")->childCount() == 2; }));
        // The trees measure their names on a zero timer and then ask for a new layout.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void chooseBill(int index)
    {
        chooseBillOf(QStringLiteral("2024-6"), index);
    }
    // The form's pane: the frame it scrolls in.
    QWidget& FormPane() const { return *area->FormView()->parentWidget()->parentWidget(); }
    std::string Where() const
    {
        return testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
               std::to_string(area->height());
    }
};

// The travel bill the issue was seen on, and a general one.
const std::string kTwoBills = "[" + BillJson(31, "差旅报销", 1, 13, 1) + "," + BillJson(32, "日常报销", 1) + "]";

// Beside the form or over it, the invoice list shows the columns that tell its invoices apart
// without a scroll sideways, in the page's own column order: at 1366 x 768 and 100 % it showed one
// cut column of 发票类型 beside the form, and at 150 %, over the form, 金额 stood past the list's
// right edge behind 发票代码, 开票日期 and a seller's long name.
TEST_F(DesktopScaleBillShares, TheInvoiceListShowsItsInvoicesTypesNumbersAndAmountsWithoutAScrollSideways)
{
    const UsualInvoiceColumns columns;
    const testsupport::ListedInvoiceKinds kinds;
    std::string invoices;
    // One row more than the list shows over the form: its bar up and down takes room too.
    for (const auto& [id, number, amount] : {std::tuple{5, "04512873", "1286.40"}, std::tuple{6, "31890022", "96.00"},
                                             std::tuple{7, "00718345", "12840.50"}, std::tuple{8, "00718346", "310.00"}})
        invoices += std::string(invoices.empty() ? "" : ",") +
                    testsupport::ListedInvoiceJson(id, invoicekind::kVatElectronicOrdinary,
                                                   {{"invoiceCode", "044031900111"}, {"invoiceNumber", number}, {"billingDate", "2024-06-03"},
                                                    {"sellerName", "武汉楚天建材集团华中区域销售有限公司"}},
                                                   amount);
    server.setAnswer("/agent/bill/invoice/getReim",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[)" + invoices + "]}"));
    openPage(kTwoBills);
    showMonthBills();
    for (const int bill : {0, 1}) {
        chooseBill(bill);
        // The panes are planned again once the list's columns are fitted to the bill's rows.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QSplitter& split = *area->m_pSplitterBill;
        CListCtrlCl& list = *area->InvoiceList()->m_listInvoice;
        SCOPED_TRACE(Where() + ", bill " + std::to_string(bill) + ", the list " + std::to_string(area->InvoiceList()->width()) +
                     " wide " + (split.orientation() == Qt::Horizontal ? "beside" : "over") + " the form");
        ASSERT_EQ(list.GetItemCount(), 4);
        // Over the form it takes the column's whole width.
        if (split.orientation() == Qt::Vertical) {
            EXPECT_EQ(area->InvoiceList()->width(), split.width());
        }
        EXPECT_EQ(list.GetItemText(0, 4).toStdString(), "04512873");
        // Where the list is wide enough for them, the others at their titles (a laptop at 150 % and
        // less), they show whole.
        if (testsupport::LeastWidthShowingColumns(list, 2, {"发票类型", "发票号码", "金额"}) <= list.viewport()->width()) {
            EXPECT_EQ(testsupport::ExpectColumnsWhollyInSight(list, {"发票类型", "发票号码", "金额"}), 12);
        }
        // The page's own order stays: the columns that give way keep their places and titles,
        // whole where the list holds them all at their titles (a laptop at 150 % and less), else
        // cut with the mark.
        const bool roomForTitles = testsupport::LeastWidthShowingColumns(list, 2, {"发票类型", "发票号码", "金额"}) <= list.viewport()->width();
        const std::map<int, QString> drawn = testsupport::DrawnColumnTitles(list);
        QStringList titles;
        for (int column = 2; column < list.GetColumnCount(); ++column) {
            titles << list.GetColumnTitle(list.horizontalHeader()->logicalIndex(column));
            const QFontMetrics cells(list.viewport()->font());
            const QString title = list.GetColumnTitle(column);
            if (roomForTitles || list.GetColumnWidth(column) >= cells.horizontalAdvance(title)) {
                EXPECT_GE(list.GetColumnWidth(column), cells.horizontalAdvance(title)) << title.toStdString() << "'s title is cut";
            } else if (const auto shown = drawn.find(column); shown != drawn.end()) {
                EXPECT_TRUE(shown->second == title || (shown->second.endsWith(QChar(0x2026)) && title.startsWith(shown->second.chopped(1))))
                    << title.toStdString() << " drawn as " << shown->second.toStdString();
            }
        }
        EXPECT_EQ(titles.join(u' ').toStdString(), "发票类型 发票代码 发票号码 开票日期 销方名称 金额");
    }
}

// A bill back from its reviewer opens with the reviewer's reason in sight, whatever room the page
// gives the form: on a laptop at 150 % the sheet took the form pane's whole sight and 审核人 and
// 审核信息反馈 lay under it, out of sight.
TEST_F(DesktopScaleBillShares, ARejectedBillOpensWithItsReviewersReasonInSight)
{
    std::string rejected = BillJson(33, "差旅报销", 3, 13, 1);
    rejected.insert(rejected.size() - 1, R"(,"operator":"李娜","errorInfo":"{\"fee\":{},\"bill\":\"发票金额与报销金额不符\"}")");
    openPage("[" + rejected + "," + BillJson(32, "日常报销", 1) + "]");
    showMonthBills();
    int index = 0;
    while (index < month("2024-6")->childCount() && !month("2024-6")->child(index)->text(0).contains(QStringLiteral("差旅")))
        ++index;
    chooseBill(index);
    CViewExpenseShowTable& form = *area->FormView();
    const QPlainTextEdit& feedback = *form.FeedbackEdit();
    ASSERT_EQ(feedback.toPlainText().toStdString(), "报销单驳回原因:发票金额与报销金额不符\n");
    // Where the form's pane shows it: the reason's line in the pane's sight, drawn in red there.
    const QWidget& sightPane = *qobject_cast<QScrollArea*>(&FormPane())->viewport();
    const auto reasonShown = [&] {
        const QRect sight(sightPane.mapTo(area.get(), QPoint(0, 0)), sightPane.size());
        const QRect line(feedback.viewport()->mapTo(area.get(), QPoint(0, 0)),
                         QSize(feedback.viewport()->width(), feedback.fontMetrics().lineSpacing()));
        if (!sight.contains(line))
            return false;
        const QImage shot = area->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QRect pixels((QPointF(line.topLeft()) * ratio).toPoint(), (QSizeF(line.size()) * ratio).toSize());
        int red = 0;
        for (int y = pixels.top(); y <= pixels.bottom() && y < shot.height(); ++y)
            for (int x = pixels.left(); x <= pixels.right() && x < shot.width(); ++x) {
                const QColor c(shot.pixel(x, y));
                red += c.red() - c.green() > 60 && c.red() - c.blue() > 60;
            }
        return red > 0;
    };
    SCOPED_TRACE(Where() + (form.ShowsSheetsWhole() ? ", the sheets shown whole" : ", each sheet scrolling itself"));
    EXPECT_TRUE(testsupport::WaitUntil(reasonShown))
        << "the reason's box at " << Describe(QRect(feedback.mapTo(area.get(), QPoint(0, 0)), feedback.size())) << " in a sight of "
        << Describe(QRect(sightPane.mapTo(area.get(), QPoint(0, 0)), sightPane.size()));
}

TEST_F(DesktopScaleBillShares, TheFormShowsItsWholeSheetAndThePictureAUsableShare)
{
    // The demo's names: the navigator opens wide enough for them where the page has the room.
    setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"}])");
    openPage(kTwoBills);
    for (int bill : {0, 1}) {
        chooseBill(bill);
        SCOPED_TRACE(Where() + (bill == 0 ? ", travel bill" : ", general bill"));
        CViewExpenseShowTable& form = *area->FormView();
        CPageBillinputReimMain& sheet = *form.MainPage();
        QSplitter& split = *area->m_pSplitterBill;
        const bool beside = split.orientation() == Qt::Horizontal;
        if (beside) {
            // Beside the list, the form shows its whole sheet at three quarters of the lists' text
            // size at least.
            EXPECT_GE(FormPane().width(), form.FittedFormWidth()) << "a form pane of " << FormPane().width();
        } else {
            // Over the form, the list leaves it the column's whole width and keeps rows to choose
            // from: two fifths of the column.
            EXPECT_EQ(FormPane().width(), split.width());
            EXPECT_GE(split.sizes().value(0), split.height() * 2 / 5 - split.handleWidth())
                << "a list of " << split.sizes().value(0) << " over a form of " << split.sizes().value(1);
        }
        // Where the column holds the list at the narrowest it is of use at beside the form's
        // whole sheet, the list gives way and the form shows it whole beside the list (a full-HD
        // screen at 100 % gave the form four fifths of its sheet).
        // Beside the form, the list would be as high as the split.
        const int listLeast = area->InvoiceList()->LeastUsefulWidth(split.height());
        // The navigator gives way, down to where its names still read, for that (on a 2880 x 1800
        // screen at 200 % it stacked the list over a form two rows high).
        const int navigatorLeast = nav()->minimumSizeHint().width();
        const int columnBesideLeast = area->width() - navigatorLeast - area->m_pSplitterMain->handleWidth();
        if (columnBesideLeast >= listLeast + split.handleWidth() + form.WholeFormWidth()) {
            EXPECT_TRUE(beside) << "stacked beside a navigator of " << area->m_pSplitterMain->sizes().value(0);
        }
        if (split.width() >= listLeast + split.handleWidth() + form.WholeFormWidth()) {
            EXPECT_TRUE(beside) << "stacked in a column of " << split.width() << " for a list of " << listLeast
                                << " and a form of " << form.WholeFormWidth();
            EXPECT_GE(FormPane().width(), form.WholeFormWidth()) << "a form pane of " << FormPane().width();
            EXPECT_GE(area->InvoiceList()->width(), listLeast);
        }
        expectButtonRowsWhole();
        // On a laptop's screen and on a 1600-pixel one at 100 % the page holds the whole form.
        const bool roomForTheWholeForm = split.width() >= form.WholeFormWidth() + FormPane().style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int screenWidth = area->screen()->geometry().width();
        if (screenWidth >= 1366 && screenWidth <= 1600) {
            EXPECT_TRUE(roomForTheWholeForm) << "a column of " << split.width() << " for a form of " << form.WholeFormWidth();
            EXPECT_TRUE(!beside || FormPane().width() >= form.WholeFormWidth()) << "a form pane of " << FormPane().width();
        }
        // Every text and line of the form lies across the page's width, its totals with them,
        // where its pane has room for the form at the lists' text size.
        if (roomForTheWholeForm && (!beside || FormPane().width() >= form.WholeFormWidth())) {
            RecordingFaceCanvas canvas;
            if (bill == 0)
                sheet.DrawTravelForm(canvas, sheet.SheetRect());
            else
                sheet.DrawGeneralForm(canvas, sheet.SheetRect());
            ASSERT_FALSE(canvas.texts().empty());
            int right = 0;
            int frameRight = 0;
            for (const FaceOp& op : canvas.ops()) {
                if (op.kind == FaceOp::Kind::Text)
                    right = std::max(right, op.rect.right);
                else if (op.kind == FaceOp::Kind::Line)
                    frameRight = std::max({frameRight, op.from.x(), op.to.x()});
                else if (op.kind == FaceOp::Kind::Frame)
                    frameRight = std::max(frameRight, op.rect.right);
            }
            EXPECT_LE(right, sheet.viewport()->width()) << "a text reaches " << right << " on a page "
                                                        << sheet.viewport()->width() << " wide";
            EXPECT_GT(frameRight, 0);
            EXPECT_LT(frameRight, sheet.viewport()->width()) << "the sheet's frame reaches " << frameRight
                                                             << " on a page " << sheet.viewport()->width() << " wide";
            EXPECT_EQ(sheet.horizontalScrollBar()->maximum(), 0) << "the form scrolls sideways";
        }
        // The picture beside the review area keeps at least half of what the pane shows of the
        // form across (all of it, unless the pane scrolls a form wider than itself sideways) and
        // its frame inside the form.
        const QRect picture = form.ImageRect();
        const int shownWide = std::min(form.width(), static_cast<QScrollArea&>(FormPane()).viewport()->width());
        EXPECT_GE(picture.width(), shownWide / 2) << "a picture " << Describe(picture) << " in a form shown "
                                                  << shownWide << " wide";
        EXPECT_TRUE(form.rect().contains(picture.adjusted(-1, -1, 1, 1))) << Describe(picture);
        // Where the form's pane scrolls to the picture under the tabs, it is high enough to show
        // an invoice (about three fifths as high as wide) across its width, as far as the pane
        // shows at once under 提交, 打印 and the tab strip that stay at its top: a laptop at
        // 150 % showed a thumbnail there.
        const int sight = static_cast<QScrollArea&>(FormPane()).viewport()->height();
        if (form.height() > sight) {
            const QTabWidget& tabs = *form.Tabs();
            const int strip = std::max(tabs.y() + tabs.height() - tabs.currentWidget()->height(),
                                       form.SubmitButton()->geometry().bottom() + 1);
            EXPECT_GE(picture.height(), std::min(sight - strip - 10, picture.width() * 3 / 5) - 2)
                << "a picture " << Describe(picture) << " under tabs shown " << sight << " high, under a strip of " << strip;
        }
    }
}

TEST_F(DesktopScaleBillShares, ThePictureFillsItsPlaceOnceTheSplitterMoved)
{
    openPage(kTwoBills);
    chooseBill(1);
    SCOPED_TRACE(Where());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("scan.jpg"));
    QImage scan(1200, 800, QImage::Format_RGB32);
    scan.fill(QColor(40, 90, 160));
    ASSERT_TRUE(scan.save(path, "JPG"));
    CPageBillInputShowImage& picture = *area->FormView()->m_pageImage;
    ASSERT_TRUE(picture.SetImage(path, 0, 0, 0, 1.0));
    const QSize before = picture.ClientRect().size();

    // The form narrowed: under the list by the navigator's edge dragged right; beside the list by
    // the list's edge (a navigator dragged there takes its room from the list first, the form
    // keeping what it was planned).
    const bool beside = area->m_pSplitterBill->orientation() == Qt::Horizontal;
    DragHandle(beside ? *area->m_pSplitterBill : *area->m_pSplitterMain, 1, area->width() / 8);
    const QRect client = picture.ClientRect();
    ASSERT_NE(client.size(), before) << "the picture's place kept its size";
    // The picture shown fills its place across its width, its top in view (its place is wide
    // and low: fitted whole it stood as a thumbnail).
    const QRect shown = picture.GetImageRect();
    EXPECT_LE(std::abs(shown.width() - client.width()), 2) << "a picture " << Describe(shown) << " in a place of " << Describe(client);
    EXPECT_GE(shown.top(), client.top() - 1) << Describe(shown) << " in " << Describe(client);
    EXPECT_LE(shown.top(), client.top() + std::max(0, client.height() - shown.height())) << Describe(shown) << " in " << Describe(client);
    // What the user sees: the picture's blue reaches the place's edges across that side.
    const QImage drawn = picture.grab().toImage().scaled(picture.size());
    const QColor middle = drawn.pixelColor(client.center());
    EXPECT_GT(middle.blue(), 120) << "no picture in the middle of its place";
    const bool wide = std::abs(shown.width() - client.width()) <= 2;
    const QPoint nearEdge = wide ? QPoint(client.left() + 3, client.center().y()) : QPoint(client.center().x(), client.top() + 3);
    EXPECT_GT(drawn.pixelColor(nearEdge).blue(), 120) << "the picture stops short of its place's edge";
}

TEST_F(DesktopScaleBillShares, TheSplitTheUserDraggedComesBackWithTheNextBill)
{
    openPage(kTwoBills);
    chooseBill(0);
    SCOPED_TRACE(Where());
    QSplitter& split = *area->m_pSplitterBill;
    const QList<int> before = split.sizes();
    // Towards the list where it stands beside the form with room to give, else towards the form.
    const bool listHasRoom = before.value(0) - 40 >= area->InvoiceList()->minimumSizeHint().width();
    const int towards = split.orientation() == Qt::Horizontal && listHasRoom ? -40 : 40;
    DragHandle(split, 1, towards);
    // A form already at its least (a low page) gives nothing: the other way.
    if (split.sizes() == before)
        DragHandle(split, 1, -towards);
    const QList<int> dragged = split.sizes();
    ASSERT_NE(dragged, before) << "the splitter did not move";
    const Qt::Orientation orientation = split.orientation();
    // Watched, not compared: the next panes may be built where the deleted ones lay.
    const QPointer<QSplitter> firstSplit(&split);

    // The month's list of bills, then the other bill: new panes, the user's split.
    Click(nav()->m_treeBill, month("2024-6"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->Layout() == CDlgExpenseWorkArea::kQueryLayout; }));
    showMonthBills();
    chooseBill(1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return firstSplit.isNull(); })) << "the first bill's panes stayed";
    EXPECT_EQ(area->m_pSplitterBill->orientation(), orientation);
    const QList<int> after = area->m_pSplitterBill->sizes();
    ASSERT_EQ(after.size(), 2);
    EXPECT_NEAR(after.at(0), dragged.at(0), 2) << "the list's share";
    EXPECT_NEAR(after.at(1), dragged.at(1), 2) << "the form's share";
}

// A bill renamed to a name of 33 characters, at every scale: the navigator keeps the width it has
// with short names, or its cap (the width the page opens it at), cuts the name with "…" showing it
// whole in a tip, and is dragged narrower again after the user widened it.
TEST_F(DesktopScaleBillShares, ALongBillNameNeverWidensTheNavigatorPastItsCap)
{
    const QString longName = QStringLiteral("华东区域2026年第四季度市场推广活动差旅及招待费用报销单（二批）");
    ASSERT_EQ(longName.size(), 33);
    int opened = 0;
    const auto navigatorWidthWith = [&](const QString& name) {
        openPage("[" + BillJson(31, name.toStdString(), 1) + "," + BillJson(32, "日常报销", 1) + "]");
        opened = nav()->width();
        showMonthBills();
        chooseBill(1);
        return nav()->width();
    };
    const int shortNames = navigatorWidthWith(QStringLiteral("差旅报销"));
    const int longNames = navigatorWidthWith(longName);
    // The cap: the width the page opened the navigator at.
    const int most = std::max(shortNames, opened);
    SCOPED_TRACE(Where() + ", navigator " + std::to_string(shortNames) + " with short names, opened at " +
                 std::to_string(opened));
    EXPECT_LE(longNames, most + 2) << "the long name widened the navigator";
    // The name shows whole or cut with "…" and whole in a tip (where the navigator did not give
    // way below its least for the form to be fitted across its column).
    const bool gaveWay = nav()->minimumWidth() > 0;
    if (!gaveWay) {
        EXPECT_GE(testsupport::ExpectNamesWholeOrTipped(*nav()->m_treeBill, 0), 3);
    }

    // Dragged wide (where the page leaves room) and back as narrow as it goes: the navigator is
    // within its cap again.
    DragNavigatorTo(nav(), most + 80);
    if (area->m_pSplitterMain->sizes().value(1) > area->m_pSplitterMain->widget(1)->minimumSizeHint().width() + 2) {
        ASSERT_GT(nav()->width(), most + 10);
    }
    DragNavigatorTo(nav(), 10);
    EXPECT_LE(nav()->width(), most + 2) << "the navigator cannot be dragged back";
}

// Dragged as narrow as it goes, the list keeps its rows of buttons whole: at 200 % 图片 was cut
// by the splitter.
TEST_F(DesktopScaleBillShares, TheListsButtonRowsStayWholeWhenTheSplitterIsDraggedTowardsIt)
{
    openPage(kTwoBills);
    chooseBill(0);
    SCOPED_TRACE(Where());
    QSplitter& split = *area->m_pSplitterBill;
    DragHandle(split, 1, split.orientation() == Qt::Horizontal ? -split.width() : -split.height());
    expectButtonRowsWhole();
    // The navigator dragged wide narrows the column, and the list with it where it stands beside
    // the form.
    DragNavigatorTo(nav(), area->width() * 3 / 5);
    expectButtonRowsWhole();
}

// A user gives the form more room by dragging the navigator narrower than it opens, down to where
// its names (whole, or their first and last characters around "…") and its buttons still read:
// on a laptop at 150 % the navigator took 600 of 1366 pixels and did not move left.
TEST_F(DesktopScaleBillShares, TheNavigatorDragsNarrowerDownToWhereItsNamesAndButtonsRead)
{
    const QString longName = QStringLiteral("华东区域2026年第四季度市场推广活动差旅及招待费用报销单");
    setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                 R"({"orgId":13,"orgName":"C公司"}])");
    openPage("[" + BillJson(31, longName.toStdString(), 1) + "," + BillJson(32, "日常报销", 1) + "]");
    showMonthBills();
    chooseBill(1);
    const int opened = nav()->width();
    DragNavigatorTo(nav(), 10);
    SCOPED_TRACE(Where() + ", navigator opened " + std::to_string(opened) + " wide, dragged to " +
                 std::to_string(nav()->width()));
    const int columnLeast = area->m_pSplitterMain->widget(1)->minimumSizeHint().width();
    // A navigator that gave way below its least for the form to be fitted across its column (a
    // laptop at 150 %) cuts names shorter.
    const bool gaveWay = nav()->minimumWidth() > 0;
    if (!gaveWay && area->m_pSplitterMain->sizes().value(1) > columnLeast + 2) {
        // Every name shows whole, or cut with "…" and whole in its tip.
        EXPECT_GE(testsupport::ExpectNamesWholeOrTipped(*nav()->m_treeBill, 0), 3);
        EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(*nav()->m_treeCompany, -1), 3);
        // A cut name keeps enough of its characters to be told.
        int leastShown = std::numeric_limits<int>::max();
        for (QTreeWidget* tree : {nav()->m_treeBill, nav()->m_treeCompany}) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QModelIndex index = tree->indexFromItem(*it);
                if (!tree->visualRect(index).isValid())
                    continue;
                const QString drawn = testsupport::DrawnItemText(*tree, index);
                const int shown = static_cast<int>(drawn.size() - drawn.count(QChar(0x2026)));
                EXPECT_GE(shown, std::min<int>((*it)->text(0).size(), CViewExpenseTree::kLeastNameCharacters))
                    << "drawn as " << drawn.toStdString();
                if (drawn.contains(QChar(0x2026)))
                    leastShown = std::min(leastShown, shown);
            }
        }
        // 新建, 修改 and 删除 keep their words at the program's text size.
        const int readable = nav()->NewButton()->ReadableSize().width();
        EXPECT_GE(nav()->NewButton()->width(), readable);
        // The navigator went as narrow as that allows: a name is cut to about its least, or the
        // buttons stand at their readable width.
        EXPECT_TRUE(leastShown <= CViewExpenseTree::kLeastNameCharacters + 2 || nav()->NewButton()->width() <= readable + 2)
            << "the narrowest cut name shows " << leastShown << " characters, 新建 is " << nav()->NewButton()->width()
            << " wide for a caption needing " << readable;
    }
}

}  // namespace
