// The scan-and-compare dialog: controls, layout, labels, opening, counters, decision and closing.
#include "review/CDlgExpenseManageScanCheck.h"

#include "foundation/CGlobalConfig.h"
#include "imaging/CPageBillInputShowImage.h"
#include "platform/MessageBox.h"
#include "review/CListViewEX.h"
#include "review/CardGridLayout.h"
#include "review/CardGridPainter.h"
#include "review/ScanBillCard.h"
#include "review/ScanPageMatching.h"
#include "shell/RequestPoller.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/CGdipButton.h"
#include "uikit/CellHeightFont.h"
#include "webservice/CWebServiceClient.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

// Builds the window that sets a bill's invoices beside the scanned pages and runs it until a
// decision or a close. The constructor makes the controls; SetBill has to come before
// OnInitDialog, which makes the two panes, fetches and matches the scans and starts the refresh
// timer. The resulting card groups go through the counters, whose unmatched count sets a figure's
// colour and picks the decision button on offer. LayoutControls sets fonts before positions, and
// runs again on a resize and after each count. While m_bScanning is set, deciding and closing are
// refused with one shared message.
const QColor kLabelColour(51, 51, 51);
const QColor kMatchedColour(99, 188, 52);
const QColor kUnmatchedColour(252, 14, 14);

// The side labels: id, template text, alignment.
struct LabelSpec
{
    // Becomes the key in m_labels, by which layout, fonts and counters find the label again.
    int id;
    const char* text;
    Qt::Alignment alignment;
};
constexpr Qt::Alignment kCentred = Qt::AlignCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
// The texts with asterisks stand only until the first count: UpdateCounters overwrites the total
// and the two figures of a side, while titles and captions keep the words given here.
const LabelSpec kLabels[] = {
    {1663, "在线提交", kCentred}, {1664, "共*张，****元", kCentred}, {1665, "对比一致:", kRight},
    {1671, "*张，****元", kLeft},  {1666, "未匹配:", kRight},        {1672, "*张，****元", kLeft},
    {1667, "纸质扫描", kCentred}, {1668, "共*张，****元", kCentred}, {1669, "对比一致:", kRight},
    {1673, "*张，****元", kLeft},  {1670, "未匹配:", kRight},        {1674, "*张，****元", kLeft},
};

// The labels of one side column: title, total, matched caption and figure, unmatched caption and
// figure.
struct SideIds
{
    // Grouping the ids by role lets placeSide and UpdateCounters serve both columns with the same
    // code.
    int title, total, matchedCaption, matchedFigure, unmatchedCaption, unmatchedFigure;
};
constexpr SideIds kBillSide{1663, 1664, 1665, 1671, 1666, 1672};
constexpr SideIds kPaperSide{1667, 1668, 1669, 1673, 1670, 1674};

const QString kScanningRefusal = QStringLiteral("正在进行扫描录入发票操作,禁止退出！");

}  // namespace

// The font set here is also the lower limit for the labels, since ApplyLabelFonts measures the
// dialog's own font. The unmatched colours need a value before the first layout reads them. Each
// download is bound to its side by the flag in its lambda, because OnImageReady cannot tell the
// sides apart from the result.
CDlgExpenseManageScanCheck::CDlgExpenseManageScanCheck(CParvaneSysAgentDoc& document, QWidget* parent)
    : QDialog(parent), m_document(document)
{
    setWindowTitle(QStringLiteral("扫描审核"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    m_clrBillUnmatched = kUnmatchedColour;
    m_clrPaperUnmatched = kUnmatchedColour;
    m_poller = new RequestPoller(this);
    CreateControls();
    connect(&m_billDownload, &ImageFetcher::fetched, this,
            [this](quint64, const ImageFetcher::Result& result) { OnImageReady(true, result); });
    connect(&m_paperDownload, &ImageFetcher::fetched, this,
            [this](quint64, const ImageFetcher::Result& result) { OnImageReady(false, result); });
}

// The scan worker is stopped first, then the polling and both downloads, while the members they
// report into still exist.
CDlgExpenseManageScanCheck::~CDlgExpenseManageScanCheck()
{
    StopScanWorker();
    m_poller->Stop();
    m_billDownload.Cancel();
    m_paperDownload.Cancel();
}

// Must be called before OnInitDialog, which reads the name, the invoices and the bid from m_bill
// just once to fill the window.
void CDlgExpenseManageScanCheck::SetBill(ReimbBillInfo bill)
{
    m_bill = std::move(bill);
}

// Makes everything except the two panes, which follow in OnInitDialog. Positions are left to
// LayoutControls, and the dialog owns each widget as its Qt parent.
void CDlgExpenseManageScanCheck::CreateControls()
{
    const auto button = [this](unsigned picture, const char* text, void (CDlgExpenseManageScanCheck::*handler)()) {
        auto* made = new CGdipButton(this);
        made->setText(QString::fromUtf8(text));
        made->setAccessibleName(made->text());
        made->LoadNormalImage(picture);
        connect(made, &QAbstractButton::clicked, this, handler);
        return made;
    };
    m_btnScanCompare = button(541, "扫描对比", &CDlgExpenseManageScanCheck::OnBnClickedScanCompare);
    m_btnMatch = button(537, "一致", &CDlgExpenseManageScanCheck::OnBnClickedMatch);
    m_btnMismatch = button(539, "不一致", &CDlgExpenseManageScanCheck::OnBnClickedMismatch);
    m_btnClear = button(555, "清空", &CDlgExpenseManageScanCheck::OnBnClickedClear);
    CGdipButton::WriteCaptionsAlike({m_btnScanCompare, m_btnClear, m_btnMatch, m_btnMismatch});

    m_labelBillName = new QLabel(QStringLiteral("报销单名称"), this);
    m_labelBillName->setAlignment(kCentred);
    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setStyleSheet(QStringLiteral("color: black; background: black;"));
    for (const LabelSpec& spec : kLabels) {
        auto* label = new QLabel(QString::fromUtf8(spec.text), this);
        label->setAlignment(spec.alignment);
        m_labels[spec.id] = label;
    }
    // These two stay hidden and carry geometry only: LayoutControls places them, and the panes
    // take over their rectangles once they exist.
    m_billPlaceholder = new QWidget(this);
    m_paperPlaceholder = new QWidget(this);
    m_billPlaceholder->hide();
    m_paperPlaceholder->hide();

    m_pageBillImage = new CPageBillInputShowImage(this);
    m_pagePaperImage = new CPageBillInputShowImage(this);
    // Both viewers report to the same handler, which writes the state into both, so zooming or
    // moving one picture carries the other along.
    for (CPageBillInputShowImage* viewer : {m_pageBillImage, m_pagePaperImage})
        connect(viewer, &CPageBillInputShowImage::imageViewChanged, this,
                [this](CPageBillInputShowImage*, const ImageViewState& state) { OnImageViewChanged(state); });
}

// The order matters: the panes must exist before the layout can place them, the bill cards must be
// in before the scans are matched against their groups, and both layouts must be final before they
// are counted.
void CDlgExpenseManageScanCheck::OnInitDialog()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int cx = screen.width();
    const int cy = screen.height();
    // The window takes 80 % of the usable screen with a tenth left free on each side: 1920 by 1040
    // gives 1536 by 832, placed 192 and 104 pixels in from the corner.
    setGeometry(screen.left() + int(0.1 * cx), screen.top() + int(0.1 * cy), int(0.8 * cx), int(0.8 * cy));

    m_pBillPane = new CListViewEX(kBillPaneId, this);
    m_pPaperPane = new CListViewEX(kPaperPaneId, this);
    for (CListViewEX* pane : {m_pBillPane, m_pPaperPane}) {
        pane->setFrameShape(QFrame::Box);
        pane->OnInitialUpdate();
        pane->show();
        // Direct: each notification is handled before the grid goes on.
        connect(pane, &CListViewEX::notification, this,
                [this, pane](ListViewExDispInfo info) { OnPaneNotification(pane == m_pBillPane, info); },
                Qt::DirectConnection);
    }
    LayoutControls();
    m_labelBillName->setText(m_bill.billName);

    // A row is 3 % of the dialog's width, but never so low that its seller and date read smaller
    // than the dialog's own texts (on a 1366-pixel screen they were 8 grey pixels).
    const int itemHeight = std::max(int(0.8 * cx * 0.03), CardGridPainter::ReadableItemHeight(font()));
    m_pBillPane->SetItemHeight(itemHeight);
    m_pPaperPane->SetItemHeight(itemHeight);
    m_pPaperPane->SetMode(CardGridLayout::kPaperPane);

    // An invoice without a card is left out of the pane and so out of the groups read back below,
    // but it stays in m_bill.invoices.
    for (const InvoiceInfo& invoice : m_bill.invoices)
        if (HasBillCard(invoice))
            m_pBillPane->AddCard(BillCardFromInvoice(invoice, theConfig.m_vecInvType, theConfig.m_vecFeeType));
    m_vecBillGroups = m_pBillPane->GetGroups();

    // The bid is copied so that the lambda holds a plain value and does not reach into the dialog
    // while the request runs.
    const int bid = m_bill.bid;
    m_vecScans = RunWithoutFreezing<std::vector<ScanCheckInfo>>([bid] {
        std::vector<ScanCheckInfo> scans;
        QString msg;
        int complete = 1;
        theWebClient.GetInvoiceScan(bid, scans, msg, complete, {});
        return scans;
    });
    // Pages of one batch share its number, so each number is stored once and empty ones are
    // skipped: 12, 12, empty, 40 leaves 12 and 40. This list holds the numbers in use.
    for (const ScanCheckInfo& scan : m_vecScans)
        if (!scan.batchNo.isEmpty() && std::find(m_vecBatchNo.begin(), m_vecBatchNo.end(), scan.batchNo) == m_vecBatchNo.end())
            m_vecBatchNo.push_back(scan.batchNo);

    // The bill groups are passed in along with the paper groups, and both panes are then given the
    // layouts as they stand after the matching.
    OpenScanLayouts(m_vecScans, m_vecPaperGroups, m_vecBillGroups);
    m_pPaperPane->SetGroups(m_vecPaperGroups);
    m_pBillPane->SetGroups(m_vecBillGroups);
    CountBothSides();
    SetTimer(kRefreshTimer, kOpeningPeriodMs);
}

void CDlgExpenseManageScanCheck::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

// Places everything from the current size, the current label texts and their fonts, so it has to
// run again when one of these changes. The button band comes first, since its final height fixes
// where the four columns begin.
void CDlgExpenseManageScanCheck::LayoutControls()
{
    // The 5-pixel margins can leave a very small dialog without any area, in which case nothing is
    // moved.
    const QRect client = rect().adjusted(5, 5, -5, -5);
    const int W = client.width();
    if (W <= 0 || client.height() <= 0)
        return;

    // Fonts come first because the row heights and the fit test below measure the labels with
    // them.
    ApplyLabelFonts();
    // The band is 5 % of the dialog's height, but never so low that a button's caption reads
    // smaller than the program's text (on a laptop screen scaled to 200 % it left them 9 pixels
    // high): each button keeps its width for its height, so the band grows for the caption that
    // needs the most.
    QRect band = QRect(client.left(), client.top(), W, int(client.height() * 0.05)).adjusted(5, 0, -5, -5);
    int h = std::max(1, band.height());
    // Each number is the button's width at a height of 48, so a height of 37 makes the 168 button
    // 129 pixels wide.
    const std::pair<CGdipButton*, int> widthsPer48[] = {
        {m_btnScanCompare, 168}, {m_btnClear, 114}, {m_btnMatch, 114}, {m_btnMismatch, 140}};
    for (const auto& [button, widthPer48] : widthsPer48) {
        const QSize readable = button->ReadableSize();
        // Rounds up, so that the height yields the width the caption needs: 100 pixels on the 168
        // button give (4800 + 167) / 168 = 29, and 29 * 168 / 48 = 101 is wide enough, where 28
        // would give 98.
        h = std::max({h, readable.height(), (readable.width() * 48 + widthPer48 - 1) / widthPer48});
    }
    band.setHeight(h);
    m_btnScanCompare->setGeometry(band.left(), band.top(), h * 168 / 48, h);
    const int mismatchWidth = h * 140 / 48;
    const int matchWidth = h * 114 / 48;
    // Both decision buttons end at the same right edge, as UpdateCounters shows one and hides the
    // other. QRect::right() is the last pixel inside, hence the + 1.
    m_btnMismatch->setGeometry(band.right() + 1 - mismatchWidth, band.top(), mismatchWidth, h);
    m_btnMatch->setGeometry(band.right() + 1 - matchWidth, band.top(), matchWidth, h);
    const int clearWidth = h * 114 / 48;
    // Measured from the wider decision button, so this button stays put when the decision on offer
    // changes.
    const int clearLeft = band.right() + 1 - mismatchWidth - 5 - clearWidth;
    m_btnClear->setGeometry(clearLeft, band.top(), clearWidth, h);
    const int nameLeft = m_btnScanCompare->geometry().right() + 1;
    m_labelBillName->setGeometry(nameLeft, band.top(), std::max(0, clearLeft - 5 - nameLeft), h);
    m_separator->setGeometry(client.left(), band.bottom() + 1, W, 1);

    const int top = band.bottom() + 1 + 5;
    const int H = client.bottom() + 1 - top;
    // Widths are taken as differences of these rounded positions, so neighbouring columns meet
    // without a gap or an overlap. With W = 1526 the columns start at 0, 366, 763 and 1159 from
    // the left margin.
    const auto columnX = [&](double fraction) { return client.left() + int(W * fraction); };
    const QRect billColumn(columnX(0), top, columnX(0.24) - columnX(0), H);
    m_billPlaceholder->setGeometry(columnX(0.24), top, columnX(0.5) - columnX(0.24), H);
    m_paperPlaceholder->setGeometry(columnX(0.5), top, columnX(0.76) - columnX(0.5), H);
    const QRect paperColumn(columnX(0.76), top, client.right() + 1 - columnX(0.76), H);
    // The panes are made together in OnInitDialog, so one test covers both; a layout before that
    // places just the placeholders.
    if (m_pBillPane) {
        m_pBillPane->setGeometry(m_billPlaceholder->geometry());
        m_pPaperPane->setGeometry(m_paperPlaceholder->geometry());
    }

    const int gap = int(0.004 * W);
    const auto placeSide = [&](const QRect& column, const SideIds& ids, CPageBillInputShowImage* viewer,
                               bool billSide) {
        const int w = column.width();
        // The upper 40 % of the column is planned as six units for the texts. A column 800 high
        // gives u = 53, so title 63, total 106 and two rows of 53 end at 275, and the viewer
        // starts at 320.
        const int u = int(column.height() * 0.4 / 6);
        // Each row at least a line of its words high.
        const auto lineOf = [&](int id, int planned) { return std::max(planned, m_labels[id]->fontMetrics().height()); };
        // Measures the text the label holds now, so new figures must be set before the layout
        // runs.
        const auto fitsIn = [&](int id, int width) {
            return m_labels[id]->fontMetrics().horizontalAdvance(m_labels[id]->text()) <= width;
        };
        const int titleHeight = lineOf(ids.title, int(1.2 * u));
        m_labels[ids.title]->setGeometry(column.left(), column.top(), w, titleHeight);
        const int totalTop = column.top() + titleHeight;
        const int totalHeight = lineOf(ids.total, int(1.2 * u));
        m_labels[ids.total]->setGeometry(column.left(), totalTop, w, totalHeight);
        // Caption and figure side by side where both fit their shares of the column; else (a
        // narrow column of a scaled laptop screen) the figure under its caption, both whole.
        const bool sideBySide = fitsIn(ids.matchedCaption, int(0.45 * w)) && fitsIn(ids.unmatchedCaption, int(0.45 * w)) &&
                                fitsIn(ids.matchedFigure, int(0.5 * w)) && fitsIn(ids.unmatchedFigure, int(0.5 * w));
        const int line = std::max(lineOf(ids.matchedCaption, u), lineOf(ids.matchedFigure, u));
        int rowsBottom = 0;
        // Returns the area the row covers and moves rowsBottom to its end; the second call
        // therefore leaves the bottom of the whole text block. The caption's alignment is set in
        // both branches because a resize can switch between them.
        const auto placeRow = [&](int rowTop, int caption, int figure) {
            if (sideBySide) {
                m_labels[caption]->setAlignment(kRight);
                m_labels[caption]->setGeometry(column.left(), rowTop, int(0.45 * w), line);
                m_labels[figure]->setGeometry(column.left() + int(0.46 * w), rowTop, int(0.5 * w), line);
                rowsBottom = rowTop + line;
                return QRect(column.left(), rowTop, w, line);
            }
            m_labels[caption]->setAlignment(kLeft);
            m_labels[caption]->setGeometry(column.left(), rowTop, w, line);
            m_labels[figure]->setGeometry(column.left(), rowTop + line, w, line);
            rowsBottom = rowTop + 2 * line;
            return QRect(column.left(), rowTop, w, 2 * line);
        };
        const int matchedTop = sideBySide ? totalTop + std::max(2 * u, totalHeight) : totalTop + totalHeight;
        const QRect matchedRow = placeRow(matchedTop, ids.matchedCaption, ids.matchedFigure);
        (billSide ? m_rcBillUnmatched : m_rcPaperUnmatched) =
            placeRow(matchedRow.bottom() + 1, ids.unmatchedCaption, ids.unmatchedFigure);
        // The gap lies on the side facing the panes: to the right of the bill viewer and to the
        // left of the paper viewer.
        const int viewerLeft = billSide ? column.left() : column.left() + gap;
        // Normally the viewer starts at 40 % of the column, but stacked or enlarged rows push it
        // further down so that it does not cover them.
        const int viewerTop = std::max(column.top() + int(0.4 * column.height()), rowsBottom + gap);
        viewer->setGeometry(viewerLeft, viewerTop, w - gap, column.top() + column.height() - viewerTop);
    };
    placeSide(billColumn, kBillSide, m_pageBillImage, true);
    placeSide(paperColumn, kPaperSide, m_pagePaperImage, false);
}

// Derives the text heights from the dialog's size. A 1536 by 864 dialog leaves an area 1526 by
// 854, the top moves down by 76, and 778 * 0.3 / 7 gives r = 33; totals then get 26, captions and
// figures 21, unless the readable height is larger.
void CDlgExpenseManageScanCheck::ApplyLabelFonts()
{
    QRect area = rect().adjusted(5, 5, -5, -5);
    area.setTop(area.top() + int(0.05 * area.width()));
    const int r = int(area.height() * 0.3 / 7);
    // No label reads smaller than the dialog's own text: its share of a small dialog (a laptop
    // screen scaled to 200 %) left the counts a few pixels high beside the scaled cards.
    const int readable = fontMetrics().height();
    const auto style = [readable](QLabel* label, int height, const QColor& colour) {
        label->setFont(uikit::FontByCellHeight(QStringLiteral("黑体"), std::max(readable, height)));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    };
    style(m_labelBillName, r, kLabelColour);
    for (int id : {1663, 1667})
        style(m_labels[id], r, kLabelColour);
    for (int id : {1664, 1668})
        style(m_labels[id], int(0.8 * r), kLabelColour);
    for (int id : {1665, 1666, 1669, 1670})
        style(m_labels[id], int(0.65 * r), kLabelColour);
    for (int id : {1671, 1673})
        style(m_labels[id], int(0.65 * r), kMatchedColour);
    // These two colours change with the counts, so UpdateCounters must store them before it asks
    // for a new layout.
    style(m_labels[1672], int(0.65 * r), m_clrBillUnmatched);
    style(m_labels[1674], int(0.65 * r), m_clrPaperUnmatched);
}

// The bill name has id 1649 but is kept outside m_labels, so it is answered separately. An unknown
// id gives an empty string.
QString CDlgExpenseManageScanCheck::LabelText(int controlId) const
{
    if (controlId == 1649)
        return m_labelBillName->text();
    const auto found = m_labels.find(controlId);
    return found == m_labels.end() ? QString() : found->second->text();
}

// Asks isHidden() because isVisible() would also be false for as long as the dialog itself is not
// on screen.
bool CDlgExpenseManageScanCheck::IsDecisionShown(bool consistent) const
{
    return !(consistent ? m_btnMatch : m_btnMismatch)->isHidden();
}

void CDlgExpenseManageScanCheck::CountBothSides()
{
    // The bill side last: its unmatched count decides which decision is offered.
    UpdateCounters(false, m_vecPaperGroups);
    UpdateCounters(true, m_vecBillGroups);
}

// Besides the texts, this replaces the public id lists and the decision on offer, so after
// CountBothSides these describe the bill side. With 2 unmatched the figure turns red and the
// mismatch button shows; with 0 it is green and the match button shows.
void CDlgExpenseManageScanCheck::UpdateCounters(bool billSide, const std::vector<ScanCardGroup>& layout)
{
    const ScanSideCount count = CountScanSide(billSide, layout);
    m_vecMatchedIds = count.matchedIds;
    m_vecUnmatchedIds = count.unmatchedIds;
    const SideIds& ids = billSide ? kBillSide : kPaperSide;
    m_labels[ids.total]->setText(count.TotalText());
    m_labels[ids.matchedFigure]->setText(count.MatchedText());
    m_labels[ids.unmatchedFigure]->setText(count.UnmatchedText());
    (billSide ? m_clrBillUnmatched : m_clrPaperUnmatched) = count.unmatched == 0 ? kMatchedColour : kUnmatchedColour;
    // The figures' new lengths may need the narrow column's second line.
    LayoutControls();
    // Comes after the layout, which has just recomputed these rectangles.
    update(billSide ? m_rcBillUnmatched : m_rcPaperUnmatched);
    m_btnMatch->setVisible(count.unmatched == 0);
    m_btnMismatch->setVisible(count.unmatched > 0);
}

// Returns true when it has refused and told the user, so a caller has to stop at once without a
// message of its own.
bool CDlgExpenseManageScanCheck::RefuseDuringScan()
{
    if (!m_bScanning)
        return false;
    platform::ShowMessage(kScanningRefusal, platform::MsgIconError);
    return true;
}

// Both decisions close with accept(), so the dialog's result does not tell them apart; the owner
// reads m_bConsistent for that.
void CDlgExpenseManageScanCheck::Decide(bool consistent)
{
    m_bConsistent = consistent;  // set also when the run refuses the decision
    if (RefuseDuringScan())
        return;
    accept();
}

void CDlgExpenseManageScanCheck::OnBnClickedMatch() { Decide(true); }
void CDlgExpenseManageScanCheck::OnBnClickedMismatch() { Decide(false); }

// Enter and Escape are taken here because QDialog would press a default button on the one and
// close on the other. During a scan run both bring up the refusal.
void CDlgExpenseManageScanCheck::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        if (RefuseDuringScan())
            return;
        // Enter is no decision; Escape closes without one.
        if (key == Qt::Key_Escape)
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgExpenseManageScanCheck::closeEvent(QCloseEvent* event)
{
    // Refusing before the base class is reached keeps the message to one, since
    // QDialog::closeEvent calls reject() on a visible dialog, and that refuses as well.
    if (RefuseDuringScan()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// This is the last guard for closing without a decision: being virtual, it also catches calls made
// by QDialog itself.
void CDlgExpenseManageScanCheck::reject()
{
    if (m_bScanning) {
        RefuseDuringScan();
        return;
    }
    QDialog::reject();
}
