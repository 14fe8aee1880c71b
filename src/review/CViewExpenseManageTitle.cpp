/*
 * Paints the strip above the review panes and starts the review modes and the printing from it.
 * Arrange works out from the current title, round, state picture and visible buttons where
 * everything goes; painting, the tooltip and the stamp's place all take their positions from it,
 * so they agree. paintEvent keeps the print label's rectangle, and mousePressEvent tests clicks
 * against that. SetReviewOffered has to be called before SetBill, which reads the flag when it
 * enables the buttons.
 */
#include "review/CViewExpenseManageTitle.h"

#include "reimburse/BillPrintCommand.h"
#include "review/CDlgExpenseMgrWorkArea.h"
#include "foundation/BillStates.h"
#include "foundation/CCommonTool.h"
#include "review/CViewExpenseManageList.h"
#include "uikit/CGdipButton.h"
#include "uikit/CellHeightFont.h"
#include "uikit/FontSetup.h"
#include "uikit/TextScale.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr unsigned kBrowseImage = 535;
constexpr unsigned kScanImage = 536;
const QString kFace = QStringLiteral("宋体");
const QString kPrintText = QStringLiteral("打印");

}  // namespace

CViewExpenseManageTitle::CViewExpenseManageTitle(QWidget* parent) : CViewExpenseTitle(parent)
{
    m_btnBrowse = new CGdipButton(this);
    m_btnBrowse->setText(QStringLiteral("浏览审核"));
    m_btnBrowse->LoadNormalImage(kBrowseImage);
    m_btnScan = new CGdipButton(this);
    m_btnScan->setText(QStringLiteral("扫描审核"));
    m_btnScan->LoadNormalImage(kScanImage);
    for (CGdipButton* button : {m_btnBrowse, m_btnScan})
        button->hide();
    // An id below 0 means no bill: PrintBill stops on it and SetBill hides the buttons for it,
    // while 0 counts as a bill.
    m_bill.bid = -1;
    setMinimumHeight(MinimumStripHeight());

    // The review modes start once the click is over, in whatever invoice list is shown then.
    auto startInList = [this](void (CViewExpenseManageList::*start)()) {
        CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this);
        // The work area is asked at the moment of the click, as its list may have been replaced
        // since the strip was built. The list is also the context object of the queued call, so Qt
        // drops the call if the list is destroyed before it runs.
        if (CViewExpenseManageList* list = area ? area->InvoiceList() : nullptr)
            QMetaObject::invokeMethod(list, [list, start] { (list->*start)(); }, Qt::QueuedConnection);
    };
    connect(m_btnScan, &QAbstractButton::clicked, this,
            [startInList] { startInList(&CViewExpenseManageList::OnStartScanReview); });
    connect(m_btnBrowse, &QAbstractButton::clicked, this,
            [startInList] { startInList(&CViewExpenseManageList::OnStartBrowseReview); });
}

int CViewExpenseManageTitle::TitleFontCellHeight(int innerHeight)
{
    return std::min({innerHeight, kMaxTitleFontHeight, uikit::LargestTitleCellHeight(theCommonTool.GetDpiScale())});
}

int CViewExpenseManageTitle::CountFontCellHeight(int innerHeight)
{
    // Two thirds of the title's, however large the strip.
    const int share = innerHeight <= 60 ? static_cast<int>(0.66 * innerHeight) : 40;
    // For an inner height of 60 the share is 39 (0.66 * 60, cut off). A title held to 45 by the
    // display scale gives 30, and the smaller value wins.
    return std::min(share, TitleFontCellHeight(innerHeight) * 2 / 3);
}

// Tries inner heights upwards until the count font reaches the program's text size. With 16-pixel
// text and a title font not otherwise limited, 24 gives 15 and 25 gives 16, so the strip needs 25
// + 20 = 45 pixels. The search stops at 60, because the share no longer grows with the strip
// beyond 40; the 20 added is the 10-pixel margin above and below.
int CViewExpenseManageTitle::MinimumStripHeight()
{
    const int textPixels = uikit::ProgramTextPixelSize();
    int inner = textPixels;
    while (inner < 60 && CountFontCellHeight(inner) < textPixels)
        ++inner;
    return inner + 20;
}

void CViewExpenseManageTitle::SetReviewCount(int count)
{
    m_nReviewCount = count;
    if (count == 0)
        m_rcPrintLabel = QRect();
    // The round's width decides where the stamp keeps clear of it.
    PlaceFloatingImage();
    update();
}

void CViewExpenseManageTitle::SetBill(std::vector<InvoiceInfo> invoices, ReimbBillInfo bill)
{
    m_vecAllInvoices = std::move(invoices);
    m_bill = std::move(bill);
    const bool hasBill = m_bill.bid >= 0;
    const bool usable = m_bReviewOffered && m_bill.reimbursementStateCode != billstate::kPassedState;
    for (CGdipButton* button : {m_btnBrowse, m_btnScan}) {
        button->setVisible(hasBill);
        button->setEnabled(usable);
        button->SetEnabledLook(usable);
        button->update();
    }
    update();  // the name keeps clear of the buttons
}

void CViewExpenseManageTitle::resizeEvent(QResizeEvent* event)
{
    CViewExpenseTitle::resizeEvent(event);
    PlaceButtons();
    update();
}

void CViewExpenseManageTitle::PlaceButtons()
{
    // The splitter sizes a new strip more than once before it settles: each size counts.
    if (height() <= 10)
        return;
    const int h = height();
    const int a = static_cast<int>(0.25 * h);
    const QRect area = rect().adjusted(5, a, -5, -a);
    // Half the strip's height is left for the buttons, at a proportion of 168 to 48: a strip of 80
    // asks for 140 by 40. SizeForRow returns one size for both, so they stay equal and the second
    // starts 5 pixels after the first.
    const QSize size = CGdipButton::SizeForRow({m_btnBrowse, m_btnScan}, QSize(area.height() * 168 / 48, area.height()));
    const int bh = size.height();
    const int bw = size.width();
    m_btnBrowse->setGeometry(area.left(), area.top(), bw, bh);
    m_btnScan->setGeometry(area.left() + bw + 5, area.top(), bw, bh);
}

QString CViewExpenseManageTitle::RoundText() const
{
    return QStringLiteral("（第%1次审核）").arg(m_nReviewCount);
}

// Narrows the room for the name from the right (print label, round, stamp) and then from the left
// (buttons), and places the name last. The order matters: the stamp is moved against the edge the
// round has left, and the name against the edge the stamp has left. It changes no member, so it
// may be called at any time.
CViewExpenseManageTitle::StripParts CViewExpenseManageTitle::Arrange() const
{
    StripParts parts;
    const QRect R = rect().adjusted(10, 10, -10, -10);
    const QFontMetrics titleMetrics(uikit::FontByCellHeight(kFace, TitleFontCellHeight(R.height())));
    const int pw = titleMetrics.horizontalAdvance(kPrintText);
    const int ph = titleMetrics.height();
    // The label's room is kept free in round 0 too, so the name's centre does not shift when a
    // round appears.
    const QRect textRect = R.adjusted(0, 0, -(pw + 10), 0);
    // The room the name may take runs from freeLeft up to, not including, freeRight.
    int freeRight = textRect.right() + 1;
    if (m_nReviewCount != 0) {
        const QFontMetrics roundMetrics(uikit::FontByCellHeight(kFace, CountFontCellHeight(R.height())));
        const int roundWidth = roundMetrics.horizontalAdvance(RoundText());
        parts.roundArea = textRect;
        freeRight -= roundWidth + 10;
        const double top = R.top() + (R.height() - ph) / 2.0;
        // QRect takes its corners as inclusive, hence the + 1 and - 1: the box is exactly pw wide
        // and ends on the margin. It is measured in the title's font, and a click anywhere in it
        // prints.
        parts.printLabel = QRect(QPoint(R.right() + 1 - pw, static_cast<int>(top)),
                                 QPoint(R.right(), static_cast<int>(top + ph) - 1));
    }
    if (!StateImagePath(StateImage()).isEmpty()) {
        const QScreen* shown = screen();
        parts.stamp = StampRect(rect(), shown ? shown->geometry().height() : 0, StateWords(StateImage()));
        // right() is the last pixel covered, and freeRight the first one taken, so the stamp may
        // end at freeRight - 1 at most.
        if (m_nReviewCount != 0 && parts.stamp.right() >= freeRight)
            parts.stamp.moveRight(freeRight - 1);
        freeRight = std::min(freeRight, parts.stamp.left() - 10);
    }
    // The name keeps a small gap from the buttons: on a narrow strip of a scaled laptop screen
    // the buttons' readable captions leave it little room between them and the stamp.
    int freeLeft = R.left();
    // isVisibleTo asks whether the button itself is hidden, so the answer also holds before the
    // strip is on screen. A button whose last pixel is 199 sets freeLeft to 206, leaving 6 pixels
    // clear.
    for (const CGdipButton* button : {m_btnBrowse, m_btnScan})
        if (button->isVisibleTo(this))
            freeLeft = std::max(freeLeft, button->geometry().right() + 7);

    parts.titleArea = textRect;
    parts.shownTitle = TitleText();
    const int titleWidth = titleMetrics.horizontalAdvance(TitleText());
    const int centredLeft = textRect.left() + (textRect.width() - titleWidth) / 2;
    // A name 200 wide in a text area 600 wide from 10 would run from 210 to 410; it stays there if
    // freeLeft is at most 210 and freeRight at least 410.
    if (centredLeft >= freeLeft && centredLeft + titleWidth <= freeRight)
        return parts;
    // The width is held at 0 when buttons and stamp meet. A name that fits this room is moved but
    // not shortened.
    parts.titleArea = QRect(freeLeft, textRect.top(), std::max(0, freeRight - freeLeft), textRect.height());
    if (titleWidth > parts.titleArea.width())
        parts.shownTitle = titleMetrics.elidedText(TitleText(), Qt::ElideRight, parts.titleArea.width());
    return parts;
}

QRect CViewExpenseManageTitle::StampPlace(const QRect& strip, int screenHeight) const
{
    if (StateImagePath(StateImage()).isEmpty())
        return CViewExpenseTitle::StampPlace(strip, screenHeight);
    // Arrange works from the strip's own origin, so the result is shifted to the rectangle asked
    // about. It gets the stamp from StampRect and not from this method, which would call it again
    // without end.
    return Arrange().stamp.translated(strip.topLeft());
}

void CViewExpenseManageTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (TitleText().isEmpty())
        return;
    const QRect R = rect().adjusted(10, 10, -10, -10);
    painter.setBackgroundMode(Qt::TransparentMode);
    const StripParts parts = Arrange();

    painter.setFont(uikit::FontByCellHeight(kFace, TitleFontCellHeight(R.height())));
    painter.setPen(Qt::black);
    painter.drawText(parts.titleArea, Qt::AlignCenter | Qt::TextSingleLine, parts.shownTitle);

    if (m_nReviewCount == 0)
        return;
    const int countHeight = CountFontCellHeight(R.height());
    painter.setFont(uikit::FontByCellHeight(kFace, countHeight));
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(parts.roundArea, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, RoundText());

    QFont labelFont = uikit::FontByCellHeight(kFace, countHeight, 700);
    labelFont.setUnderline(true);
    // Kept at paint time so that a click is tested against the label as it was last drawn.
    m_rcPrintLabel = parts.printLabel;
    painter.setFont(labelFont);
    painter.setPen(QColor(0, 0, 250));
    painter.drawText(m_rcPrintLabel, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, kPrintText);
}

bool CViewExpenseManageTitle::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return CViewExpenseTitle::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const StripParts parts = Arrange();
    // The tip appears while the name is shortened and the pointer is over it; elsewhere on the
    // strip a tip still open is taken down.
    if (!TitleText().isEmpty() && parts.shownTitle != TitleText() && parts.titleArea.contains(help->pos()))
        QToolTip::showText(help->globalPos(), TitleText(), this, parts.titleArea);
    else
        QToolTip::hideText();
    return true;
}

void CViewExpenseManageTitle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_rcPrintLabel.contains(event->position().toPoint())) {
        PrintBill();
        return;
    }
    CViewExpenseTitle::mousePressEvent(event);
}

void CViewExpenseManageTitle::PrintBill()
{
    // The signal goes out before the checks, so listeners hear of the request even when there is
    // no bill or document to print.
    emit printRequested(m_bill.bid);
    CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this);
    if (!area || !area->Document() || m_bill.bid < 0)
        return;
    RunBillPrintCommand(this, *area->Document(), m_bill.bid, m_vecAllInvoices, m_bill.invoices);
}

void CViewExpenseManageTitle::RelayHotKey(int key)
{
    if (key != CDlgExpenseMgrWorkArea::kRelayEnter)
        return;
    if (CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this))
        area->PostHotKeyRelay(CDlgExpenseMgrWorkArea::kRelayModifier, CDlgExpenseMgrWorkArea::kRelayEnter);
}
