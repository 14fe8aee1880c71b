#include "reimburse/CViewExpenseShowTable.h"

#include "foundation/BillStates.h"
#include "foundation/CCommonTool.h"
#include "imaging/CPageBillInputShowImage.h"
#include "reimburse/CPageBillinputReimDetail.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/CViewExpenseTree.h"
#include "reimburse/ReviewFeedbackText.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CGdipButton.h"
#include "uikit/ReportListSizing.h"
#include "uikit/SlowReadSign.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QStyleOption>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSubmitImage = 430;
constexpr int kEditImage = 434;
constexpr int kPrintImage = 425;

bool LegsDiffer(const std::vector<TravelAllopatry>& a, const std::vector<TravelAllopatry>& b)
{
    if (a.size() != b.size())
        return true;
    for (size_t j = 0; j < a.size(); ++j) {
        const TravelAllopatry& x = a[j];
        const TravelAllopatry& y = b[j];
        if (x.invCount != y.invCount || x.invId != y.invId || x.amount != y.amount || x.arriveDate != y.arriveDate ||
            x.from != y.from || x.leaveDate != y.leaveDate || x.to != y.to || x.vehicle != y.vehicle)
            return true;
    }
    return false;
}

bool FieldValuesDiffer(const std::vector<InvFieldInfo>& a, const std::vector<InvFieldInfo>& b)
{
    if (a.size() != b.size())
        return true;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].strValue != b[k].strValue)
            return true;
    }
    return false;
}

// Whether what the pages show of the invoices changed.
bool InvoicesDiffer(const std::vector<InvoiceInfo>& shown, const std::vector<InvoiceInfo>& next)
{
    if (shown.size() != next.size())
        return true;
    for (size_t i = 0; i < shown.size(); ++i) {
        const InvoiceInfo& a = shown[i];
        const InvoiceInfo& b = next[i];
        if (a.examineStateCode != b.examineStateCode || a.cause != b.cause || a.trueAmount != b.trueAmount ||
            a.costType != b.costType || FieldValuesDiffer(a.val, b.val) || LegsDiffer(a.allopatry, b.allopatry))
            return true;
    }
    return false;
}

// The lines the text takes in the edit, wrapped lines counted.
int WrappedLineCount(const QPlainTextEdit& edit, const QString& text)
{
    const qreal width = edit.viewport()->width() - 2 * edit.document()->documentMargin();
    int count = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, edit.font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
    }
    return count;
}

}  // namespace

CViewExpenseShowTable::CViewExpenseShowTable(CParvaneSysAgentDoc* document, QWidget* parent)
    : QWidget(parent), m_document(document)
{
    // The font of the view's template: its tabs and captions are sized for it.
    QFont templateFont(QStringLiteral("宋体"));
    templateFont.setPointSize(9);
    setFont(templateFont);
    m_busySign = new SlowReadSign(*this);
    m_pageImage = new CPageBillInputShowImage(this);
    // The pane beside the review area shows the invoice small: a click shows it screen-large.
    m_pageImage->SetEnlargesOnClick(true);
    // The pane is wide and low: fitted whole, a scanned invoice stood as a thumbnail in its middle
    // (its text 3 pixels high on a laptop). It fills the pane's width, its top in view; a drag
    // reaches the rest, a click shows it whole and large. A picture saying why there is none still
    // shows whole.
    m_pageImage->SetLeastFittedWidth(QWIDGETSIZE_MAX);
    m_tabCtrl = new QTabWidget(this);
    m_pageMain = new CPageBillinputReimMain;
    m_pageDetail = new CPageBillinputReimDetail;
    m_tabCtrl->addTab(m_pageMain, QStringLiteral("报销单表"));
    m_tabCtrl->addTab(m_pageDetail, QStringLiteral("报销明细表"));
    // Shown whole, each tab is as high as its sheet: the view follows the tab shown, its zoom and
    // its bill. Else the tabs take what shows the form to its last line where there is room: a
    // bill taller than the one before needs more of it.
    const auto sheetSizeChanged = [this](const ReimbSheetPage* page) {
        if (m_sheetsWhole)
            ApplySightMinimum();
        if (m_sheetsWhole || page == m_pageMain)
            LayoutControls();
    };
    connect(m_tabCtrl, &QTabWidget::currentChanged, this, [this, sheetSizeChanged] {
        sheetSizeChanged(nullptr);
        // The other sheet is read from its head: where the pane was scrolled in this one (its
        // foot, say) showed nothing of the next but the review area.
        if (m_pane)
            m_pane->verticalScrollBar()->setValue(0);
    });
    for (ReimbSheetPage* page : {static_cast<ReimbSheetPage*>(m_pageMain), static_cast<ReimbSheetPage*>(m_pageDetail)})
        connect(page, &ReimbSheetPage::WholeSheetSizeChanged, this, [sheetSizeChanged, page] { sheetSizeChanged(page); });
    // The pages relay Ctrl+Enter to their host, here the tab control, which ignores it: a cell
    // half edited is never submitted.

    // What the sheet scrolls under, opaque white: the band of 提交 and 打印 and, where the strip
    // stands over the review area, the room beside the tabs.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    m_buttonsBack = new QWidget(this);
    m_buttonsBack->hide();
    for (QWidget* back : {m_buttonsBack, static_cast<QWidget*>(m_tabCtrl)}) {
        back->setPalette(white);
        back->setAutoFillBackground(true);
    }

    m_btnSubmit = new CGdipButton(this);
    m_btnSubmit->setText(QStringLiteral("提交"));
    m_btnSubmit->setToolTip(QStringLiteral("Ctrl + Enter"));
    m_btnPrint = new CGdipButton(this);
    m_btnPrint->setText(QStringLiteral("打印"));
    m_btnPrint->setToolTip(QStringLiteral("Ctrl + P"));
    connect(m_btnSubmit, &QAbstractButton::clicked, this, [this] { OnBnClickedSubmit(); });
    connect(m_btnPrint, &QAbstractButton::clicked, this, [this] { PrintBill(); });

    // The review area: captions on the view's white, texts in red on a light grey.
    QFont controlFont(QStringLiteral("宋体"));
    controlFont.setPointSize(9);
    m_labelReviewer = new QLabel(QStringLiteral("审核人："), this);
    m_labelFeedback = new QLabel(QStringLiteral("审核信息反馈:"), this);
    for (QLabel* label : {m_labelReviewer, m_labelFeedback}) {
        label->setFont(controlFont);
        label->resize(label->sizeHint());
    }
    // The reviewer's name is one line in a box of one and a half: no scroll bar, and a margin small
    // enough for the line to show whole.
    m_editReviewer = new QPlainTextEdit(this);
    m_editReviewer->setEnabled(false);
    m_editReviewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editReviewer->document()->setDocumentMargin(1);
    m_editFeedback = new QPlainTextEdit(this);
    m_editFeedback->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QPlainTextEdit* edit : {m_editReviewer, m_editFeedback}) {
        edit->setReadOnly(true);
        edit->setFont(controlFont);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette palette = edit->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Text, QColor(0xFF, 0, 0));
            palette.setColor(group, QPalette::Base, QColor(0xFA, 0xFA, 0xFA));
        }
        edit->setPalette(palette);
    }

    m_keys = new AcceleratorKeyFilter(this);
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return), [this] { OnBnClickedSubmit(); });
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_P), [this] { PrintBill(); });
    for (const Qt::Key key : {Qt::Key_N, Qt::Key_O})
        m_keys->SetAction(QKeyCombination(Qt::ControlModifier, key), [] {});

    m_pageDetail->SetBill(m_bill);
    LayoutControls();
    m_pageImage->SetImage(QString(), 0, 0, 0, 1.0);
    m_btnSubmit->LoadNormalImage(kSubmitImage);
    m_btnSubmit->LoadAlternateImage(kEditImage);
    m_btnPrint->LoadNormalImage(kPrintImage);
    for (CGdipButton* button : {m_btnPrint, m_btnSubmit}) {
        button->setEnabled(false);
        button->SetEnabledLook(false);
    }
    m_btnSubmit->ShowAlternateImage(0);
    m_tabCtrl->setCurrentIndex(0);
}

CViewExpenseShowTable::~CViewExpenseShowTable() = default;

void CViewExpenseShowTable::SetBill(ReimbBillInfo bill, std::vector<InvoiceInfo> all, bool force)
{
    // The forms and the submission stand for the whole bill. The invoice list hands in the bill
    // with the invoices its check-state filter shows; a form of those alone would show, and
    // submit, the money of a part of the bill.
    bill.invoices = std::move(all);
    const bool changed = InvoicesDiffer(m_bill.invoices, bill.invoices) || force;
    const bool anotherBill = bill.bid != m_bill.bid;
    m_bill = std::move(bill);
    if (anotherBill)
        ShowFromTop();
    const bool billShown = !m_bill.userName.isEmpty();
    ShowBillControls(billShown);
    update();
    if (!billShown || !changed)
        return;
    m_pageDetail->SetBill(m_bill);
    m_pageMain->SetBill(m_bill);
    SetButtonsByState(m_bill.reimbursementStateCode);
    ShowReviewInfo(m_bill.errorInfo, m_bill.operatorName);
    if (anotherBill) {
        m_revealFeedback = !m_editFeedback->toPlainText().isEmpty();
        RevealFeedbackLater();
    }
}

void CViewExpenseShowTable::RevealFeedbackLater()
{
    if (m_revealFeedback)
        QMetaObject::invokeMethod(this, &CViewExpenseShowTable::RevealFeedback, Qt::QueuedConnection);
}

void CViewExpenseShowTable::RevealFeedback()
{
    // Not fitted to its pane yet: FitToPane asks again.
    if (!m_revealFeedback || !m_pane || m_sightHeight <= 0)
        return;
    m_revealFeedback = false;
    // Scrolled to its end, the pane shows the review area whole under the strip.
    if (m_sheetsWhole)
        m_pane->verticalScrollBar()->setValue(m_pane->verticalScrollBar()->maximum());
}

void CViewExpenseShowTable::BringPictureIntoSight()
{
    if (m_sheetsWhole && m_pane && m_bShowImage)
        m_pane->verticalScrollBar()->setValue(m_pane->verticalScrollBar()->maximum());
}

void CViewExpenseShowTable::ShowFromTop()
{
    // Another bill is read from its head: where the last one was scrolled to says nothing of it.
    for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(m_pageMain), static_cast<QAbstractScrollArea*>(m_pageDetail),
                                      static_cast<QAbstractScrollArea*>(m_pane.data())}) {
        if (!area)
            continue;
        area->verticalScrollBar()->setValue(0);
        area->horizontalScrollBar()->setValue(0);
    }
}

void CViewExpenseShowTable::ShowBillControls(bool show)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_tabCtrl, m_btnSubmit, m_btnPrint, m_labelReviewer,
                                                            m_labelFeedback, m_editReviewer, m_editFeedback,
                                                            m_pageImage})
        control->setVisible(show);
    m_bShowImage = show;
}

void CViewExpenseShowTable::SetButtonsByState(int state)
{
    const bool known = state >= billstate::kNotSubmittedState && state <= billstate::kPassedState;
    // While the outcome of a change of the bill is unknown, the state shown may be old.
    const CViewExpenseTree* nav = Navigator();
    const bool submitUsable = known && state != billstate::kPassedState && !(nav && nav->FollowsBillChange(m_bill.bid));
    m_btnSubmit->setText(known && state != billstate::kNotSubmittedState ? QStringLiteral("编辑") : QStringLiteral("提交"));
    m_btnSubmit->setEnabled(submitUsable);
    m_btnSubmit->SetEnabledLook(submitUsable);
    m_btnSubmit->ShowAlternateImage(known && state != billstate::kNotSubmittedState ? 1 : 0);
    m_btnPrint->setEnabled(known);
    m_btnPrint->SetEnabledLook(known);
}

void CViewExpenseShowTable::ShowReviewInfo(const QString& errorInfo, const QString& operatorName)
{
    // Words of a review the bill has left behind are not shown as its current ones.
    const bool current = ReviewIsCurrent(operatorName, m_bill.reimbursementStateCode);
    SetEditTextWithScroll(m_editFeedback,
                          current ? ReviewFeedbackText(errorInfo, m_bill.reimbursementStateCode) : QString());
    m_editReviewer->setPlainText(current ? operatorName : QString());
}

void CViewExpenseShowTable::SetEditTextWithScroll(QPlainTextEdit* edit, const QString& text)
{
    const QString plain = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const int lineHeight = edit->fontMetrics().height();
    const int visible = static_cast<int>(edit->viewport()->height() / (lineHeight - 1.5));
    edit->setPlainText(plain);
    edit->setVerticalScrollBarPolicy(WrappedLineCount(*edit, plain) > visible ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
}

void CViewExpenseShowTable::RefreshToolbarBadge()
{
    if (CViewToolBar* toolbar = m_document ? m_document->toolbar() : nullptr)
        toolbar->RefreshHasWait();
}

void CViewExpenseShowTable::OnHotKeyRelay(int modifier, int key)
{
    if (modifier != kRelayModifier)
        return;
    if (key == kRelayPrint)
        PrintBill();
    else if (key == kRelayEnter)
        OnBnClickedSubmit();
}

CViewExpenseShowTable::ButtonsPlace CViewExpenseShowTable::PlaceButtons(int viewWidth) const
{
    // The buttons keep captions as large as the program's text. They stand at the right end of
    // the tab strip, narrowed down to that size where the strip is short of room; a pane too
    // narrow for the tabs and both of them beside each other puts them on a row of their own over
    // the tabs.
    const double s = theCommonTool.GetDpiScale();
    const int cx = static_cast<int>(64 * s);
    const int cy = static_cast<int>(28 * s);
    const int left = 5;
    const int top = 5;
    const int right = viewWidth - 5;
    const int W = right - left;
    const QSize planned(cx, cy);
    const QSize full = CGdipButton::SizeForRow({m_btnSubmit, m_btnPrint}, planned);
    const int readableWidth = CGdipButton::SizeForRow({m_btnSubmit, m_btnPrint}, QSize(0, 0)).width();
    const int tabsRight = left + m_tabCtrl->tabBar()->sizeHint().width() + 10;
    const bool besideTabs = tabsRight + 2 * readableWidth + 10 <= right;
    ButtonsPlace place;
    place.button = full;
    const int spare = ((besideTabs ? right - tabsRight : W) - 10) / 2;
    if (place.button.width() > spare)
        place.button.setWidth(std::max(spare, readableWidth));
    place.pairWidth = place.button == planned ? 2 * cx + 10 : 2 * place.button.width() + 10;
    place.tabTop = besideTabs ? top : top + place.button.height() + 5;
    return place;
}

void CViewExpenseShowTable::LayoutControls()
{
    // Placing the tabs resizes their pages, whose sheets may ask for another layout: it comes
    // once this one is done, never in the middle of it.
    if (m_layingOut) {
        m_layoutAgain = true;
        return;
    }
    const QScopedValueRollback guard(m_layingOut, true);
    for (int round = 0; round < 3; ++round) {
        m_layoutAgain = false;
        LayoutControlsOnce();
        if (!m_layoutAgain)
            break;
    }
}

void CViewExpenseShowTable::LayoutControlsOnce()
{
    const double s = theCommonTool.GetDpiScale();
    const int cx = static_cast<int>(64 * s);
    const int cy = static_cast<int>(28 * s);
    // GDI-style edges: right and bottom one past the last pixel.
    const int left = 5;
    const int top = 5;
    const int right = width() - 5;
    const int bottom = height() - 5;
    const int W = right - left;
    const int H = bottom - top;

    // A tab widens beyond its usual size where its text needs more. The style draws the tab's
    // edges inside its box, where a text that fills the box lies under the border: the text keeps
    // a padding of its own on either side, outside the width it is given.
    // The tabs' captions stand beside 提交 and 打印 and over the lists' rows: they write on the
    // lists' text scale, as the buttons of the bill pages do, not at the template's 9 points.
    QFont tabFont = m_tabCtrl->tabBar()->font();
    tabFont.setPixelSize(uikit::ScaledListFont(s).pixelSize());
    if (m_tabCtrl->tabBar()->font() != tabFont)
        m_tabCtrl->tabBar()->setFont(tabFont);
    const QFontMetrics tabMetrics(tabFont);
    const int tabAir = tabMetrics.averageCharWidth();
    int textWidth = cx - 2 * tabAir;
    for (int index = 0; index < m_tabCtrl->count(); ++index)
        textWidth = std::max(textWidth, tabMetrics.horizontalAdvance(m_tabCtrl->tabText(index)));
    m_tabCtrl->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; height: %2px; padding: 0px %3px; }")
                                           .arg(textWidth)
                                           .arg(cy)
                                           .arg(tabAir));
    // Shown whole across a pane narrower than the sheet, the pane scrolls the sheet sideways: the
    // buttons and the review area stay in what the pane shows from its left edge.
    const int shownRight = std::min(right, ShownWidth() - 5);
    const ButtonsPlace place = PlaceButtons(shownRight + 5);
    const QSize button = place.button;
    const int buttonsWidth = place.pairWidth;
    const int tabTop = place.tabTop;
    // The tabs take six tenths of the height and the review area the rest; on a pane short of
    // room the review area keeps what shows its boxes whole, the tabs what shows their strip and
    // a few lines of the page. Shown whole, the sheet takes its whole height, the review area
    // the rest under it.
    int areaTop = static_cast<int>(top + 0.6 * H);
    // The form whole first: where its sheet is taller than its six tenths, the tabs take what
    // shows it to its last line (its totals in view as it opens), as far as the review area keeps
    // what shows its boxes whole.
    const int wholeForm = tabTop + WholeTabsHeight(*m_pageMain);
    if (wholeForm > areaTop) {
        // A sheet that misses its pane by less than a line is given it from the feedback box: a
        // bar to scroll a few pixels only shows that something is cut.
        const int areaLeast = ReviewAreaHeight() - m_editFeedback->fontMetrics().lineSpacing();
        const int areaTopMost = wholeForm - (bottom - ReviewAreaHeight()) <= m_editFeedback->fontMetrics().lineSpacing()
                                    ? bottom - areaLeast
                                    : bottom - ReviewAreaHeight();
        areaTop = std::max(areaTop, std::min(wholeForm, areaTopMost));
    }
    // The picture beside the review area keeps a third of the view's height whatever the sheet
    // asks, as far as the tabs keep their strip and three lines: at its least the review area left
    // it the invoice's title band alone.
    if (const int pictureTop = std::max(bottom - PictureLeastHeight(), tabTop + LeastTabHeight()); areaTop > pictureTop) {
        areaTop = pictureTop;
        // A sheet it cuts by less than a line would show a bar with next to nothing to scroll: the
        // picture takes that line too.
        const int line = QFontMetrics(uikit::ScaledListFont(s)).height();
        if (wholeForm > areaTop && wholeForm - areaTop < line)
            areaTop = std::max(tabTop + LeastTabHeight(), wholeForm - line);
    }
    if (bottom - areaTop < ReviewAreaHeight())
        areaTop = std::max(tabTop + LeastTabHeight(), bottom - ReviewAreaHeight());
    if (m_sheetsWhole)
        areaTop = tabTop + WholeTabsHeight();
    m_tabsPlace = QRect(left, tabTop, W, std::max(0, areaTop - tabTop));
    m_submitLeft = shownRight - buttonsWidth;
    m_printLeft = shownRight - button.width();
    m_tabCtrl->setGeometry(m_tabsPlace);
    NoteTabsChrome();
    m_btnSubmit->setGeometry(m_submitLeft, top, button.width(), button.height());
    m_btnPrint->setGeometry(m_printLeft, top, button.width(), button.height());

    const int areaLeft = left;
    // The review area takes three tenths of the width, and at least what its captions and the
    // reviewer's name need on a narrow pane; the picture takes the rest, beside it.
    const int areaRight = std::max(static_cast<int>(left + 0.3 * (shownRight - left)), areaLeft + ReviewAreaLeastWidth());
    const int w = m_labelReviewer->width();
    const int h = m_labelReviewer->height();
    m_labelReviewer->move(areaLeft, areaTop + 10);
    m_editReviewer->setGeometry(areaLeft + w, areaTop + 10 - h / 4, areaRight - (areaLeft + w), h + h / 2);
    m_labelFeedback->setGeometry(areaLeft, areaTop + h + 30, areaRight - areaLeft, static_cast<int>(18 * s));
    const int feedbackTop = areaTop + h + 20 + static_cast<int>(18 * s + 10);
    m_editFeedback->setGeometry(areaLeft, feedbackTop, areaRight - areaLeft, bottom - feedbackTop);

    const QSize imageSizeBefore = m_rcImage.size();
    m_rcImage = QRect(QPoint(areaRight + 5, areaTop + 5),
                      QPoint(std::max(areaRight + 5, shownRight - 1), bottom - 1));
    m_pageImage->setGeometry(m_rcImage);
    // The picture was fitted to the size its page had then: it fills the page again.
    if (m_rcImage.size() != imageSizeBefore)
        m_pageImage->FitToPage();
    m_pageImage->setVisible(m_bShowImage);
    PlaceHeader();
    update();
}

void CViewExpenseShowTable::KeepHeaderInSight(int scrolledDown)
{
    if (scrolledDown == m_scrolledDown)
        return;
    m_scrolledDown = scrolledDown;
    PlaceHeader();
}

void CViewExpenseShowTable::KeepHeaderInSightAcross(int scrolledAcross)
{
    if (scrolledAcross == m_scrolledAcross)
        return;
    m_scrolledAcross = scrolledAcross;
    PlaceHeader();
}

void CViewExpenseShowTable::PlaceHeader()
{
    // The tab control moves down with what the pane shows and scrolls its page up as far: the
    // sheet scrolls under its strip as the pane's bar moves. Under the sheet's last line the strip
    // stands over the review area, which scrolls under it in its turn.
    // Scrolled sideways, the strip moves right as far and its pages scroll their sheets left as far:
    // the tabs and the buttons stay in what the pane shows, the sheet where it was.
    NoteTabsChrome();
    const bool following = m_sheetsWhole && m_tabCtrl->isVisible();
    const int down = following ? std::max(0, m_scrolledDown) : 0;
    const int across = following ? std::clamp(m_scrolledAcross, 0, std::max(0, m_tabsPlace.width() - minimumSizeHint().width())) : 0;
    if (m_sheetsWhole) {
        auto* page = qobject_cast<ReimbSheetPage*>(m_tabCtrl->currentWidget());
        const int wholeTabs = WholeTabsHeight();
        const int chrome = page ? wholeTabs - page->WholeSheetSize().height() : wholeTabs;
        const int tabTop = PlaceButtons(std::min(width(), ShownWidth())).tabTop;
        m_tabCtrl->setGeometry(m_tabsPlace.x() + across, tabTop + down, m_tabsPlace.width() - across, std::max(chrome, wholeTabs - down));
        if (page)
            page->verticalScrollBar()->setValue(std::min(down, page->verticalScrollBar()->maximum()));
        for (ReimbSheetPage* sheet : {static_cast<ReimbSheetPage*>(m_pageMain), static_cast<ReimbSheetPage*>(m_pageDetail)})
            sheet->horizontalScrollBar()->setValue(across);
        m_tabCtrl->raise();
    }
    m_btnSubmit->move(m_submitLeft + across, 5 + down);
    m_btnPrint->move(m_printLeft + across, 5 + down);
    for (CGdipButton* button : {m_btnSubmit, m_btnPrint})
        button->raise();
    if (down > 0) {
        m_buttonsBack->setGeometry(0, down, width(), m_tabCtrl->y() - down);
        m_buttonsBack->show();
        m_buttonsBack->stackUnder(m_btnSubmit);
    } else {
        m_buttonsBack->hide();
    }
}


QSize CViewExpenseShowTable::minimumSizeHint() const
{
    const QSize button = CGdipButton::SizeForRow({m_btnSubmit, m_btnPrint}, QSize(0, 0));
    const int width = std::max(m_tabCtrl->tabBar()->sizeHint().width(), 2 * button.width() + 10);
    return {width + 2 * 5, QWidget::minimumSizeHint().height()};
}

int CViewExpenseShowTable::TabFrameWidth() const
{
    const QWidget* page = m_tabCtrl->currentWidget();
    if (page && m_tabCtrl->width() > 0 && page->width() > 0 && m_tabCtrl->width() > page->width())
        return m_tabCtrl->width() - page->width();
    // Not laid out yet (the page measures a bill's panes before it shows one): the room the
    // style leaves the page inside the tab control's frame.
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(m_tabCtrl);
    frame.rect = QRect(0, 0, 1000, 1000);
    frame.shape = m_tabCtrl->tabBar()->shape();
    frame.tabBarSize = m_tabCtrl->tabBar()->sizeHint();
    frame.lineWidth = m_tabCtrl->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_tabCtrl);
    const QRect contents = m_tabCtrl->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame, m_tabCtrl);
    return contents.isValid() ? frame.rect.width() - contents.width()
                              : 2 * m_tabCtrl->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_tabCtrl) + 4;
}

int CViewExpenseShowTable::WholeFormWidth() const
{
    return std::max(minimumSizeHint().width(), m_pageMain->WholeSheetPageWidth() + TabFrameWidth() + 2 * 5);
}

int CViewExpenseShowTable::FittedFormWidth() const
{
    return std::max(minimumSizeHint().width(), m_pageMain->LeastFittedPageWidth() + TabFrameWidth() + 2 * 5);
}

int CViewExpenseShowTable::ShownWidth() const
{
    return m_sheetsWhole && m_sightWidth > 0 ? m_sightWidth : width();
}

int CViewExpenseShowTable::WholeTabsHeight() const
{
    const auto* page = qobject_cast<const ReimbSheetPage*>(m_tabCtrl->currentWidget());
    return WholeTabsHeight(page ? *page : static_cast<const ReimbSheetPage&>(*m_pageMain));
}

int CViewExpenseShowTable::WholeTabsHeight(const ReimbSheetPage& sheet) const
{
    const ReimbSheetPage* page = &sheet;
    // The strip and the frame round the page as the tab control lays them out, once it did: a
    // page scrolled past under the strip is none high, and the style's sizes are not what the tab
    // control measured (the strip grew and shrank by a few pixels as the pane scrolled).
    int chrome = m_tabsChrome > 0 ? m_tabsChrome
                                  : m_tabCtrl->tabBar()->sizeHint().height() +
                                        2 * m_tabCtrl->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_tabCtrl) + 4;
    if (page && page->height() > 0 && m_tabCtrl->height() > page->height())
        chrome = m_tabCtrl->height() - page->height();
    return chrome + (page ? page->WholeSheetSize().height() : 0);
}

void CViewExpenseShowTable::NoteTabsChrome()
{
    const QWidget* page = m_tabCtrl->currentWidget();
    if (page && page->height() > 0 && m_tabCtrl->height() > page->height())
        m_tabsChrome = m_tabCtrl->height() - page->height();
}

int CViewExpenseShowTable::ReviewAreaHeight() const
{
    // The reviewer's line and the feedback's caption as LayoutControls places them, over a box
    // of three lines.
    const double s = theCommonTool.GetDpiScale();
    const int feedbackBox = 3 * m_editFeedback->fontMetrics().lineSpacing() + 2 * m_editFeedback->frameWidth() +
                            2 * static_cast<int>(m_editFeedback->document()->documentMargin());
    return m_labelReviewer->height() + 30 + static_cast<int>(18 * s) + feedbackBox + 5;
}

int CViewExpenseShowTable::PictureLeastHeight() const
{
    // The picture stands 5 pixels under the area's top and 1 over the view's margin.
    return std::max(ReviewAreaHeight(), (height() + 2) / 3 + 6);
}

int CViewExpenseShowTable::ReviewAreaLeastWidth() const
{
    // A name of four characters in the reviewer's box, with its frame and margins.
    const int nameWidth = m_editReviewer->fontMetrics().horizontalAdvance(QString(4, QChar(0x5BA1))) +
                          2 * m_editReviewer->frameWidth() +
                          2 * static_cast<int>(std::ceil(m_editReviewer->document()->documentMargin())) + 2;
    return std::max(m_labelFeedback->sizeHint().width(), m_labelReviewer->width() + nameWidth);
}

int CViewExpenseShowTable::LeastTabHeight() const
{
    const int frame = 2 * m_tabCtrl->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_tabCtrl) + 4;
    return m_tabCtrl->tabBar()->sizeHint().height() + frame + 3 * m_pageMain->fontMetrics().lineSpacing();
}

int CViewExpenseShowTable::LeastHeight() const
{
    // 提交 and 打印 on a row of their own over the tabs, where the pane is narrow.
    const double s = theCommonTool.GetDpiScale();
    const QSize planned(static_cast<int>(64 * s), static_cast<int>(28 * s));
    const int buttons = CGdipButton::SizeForRow({m_btnSubmit, m_btnPrint}, planned).height() + 5;
    return 5 + buttons + LeastTabHeight() + ReviewAreaHeight() + 5;
}

int CViewExpenseShowTable::LeastUsefulHeight() const
{
    const double s = theCommonTool.GetDpiScale();
    const QSize planned(static_cast<int>(64 * s), static_cast<int>(28 * s));
    const int buttons = CGdipButton::SizeForRow({m_btnSubmit, m_btnPrint}, planned).height() + 5;
    return 5 + buttons + LeastTabHeight() + 3 * m_pageMain->fontMetrics().lineSpacing();
}

void CViewExpenseShowTable::FitToPane(QScrollArea& pane)
{
    if (m_pane != &pane) {
        disconnect(m_paneScrolled);
        m_pane = &pane;
        disconnect(m_paneScrolledAcross);
        m_paneScrolled = connect(pane.verticalScrollBar(), &QScrollBar::valueChanged, this, &CViewExpenseShowTable::KeepHeaderInSight);
        m_paneScrolledAcross =
            connect(pane.horizontalScrollBar(), &QScrollBar::valueChanged, this, &CViewExpenseShowTable::KeepHeaderInSightAcross);
    }
    // The pane's own bars aside: whether it scrolls depends on what it shows, never on its bars.
    const QSize sight = pane.size() - QSize(2 * pane.frameWidth(), 2 * pane.frameWidth());
    const int roomy = LeastHeight() + 4 * m_pageMain->fontMetrics().lineSpacing();
    m_sheetsWhole = sight.height() < roomy;
    m_sightHeight = sight.height();
    pane.setVerticalScrollBarPolicy(m_sheetsWhole ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    pane.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Shown whole, the sheets are fitted to what the pane shows across, its vertical bar aside.
    const int viewWidth = sight.width() - (m_sheetsWhole ? pane.verticalScrollBar()->sizeHint().width() : 0);
    m_sightWidth = viewWidth;
    m_sideBarHeight = pane.horizontalScrollBar()->sizeHint().height();
    const int fitWidth = viewWidth - 2 * 5 - TabFrameWidth();
    for (ReimbSheetPage* page : {static_cast<ReimbSheetPage*>(m_pageMain), static_cast<ReimbSheetPage*>(m_pageDetail)})
        page->ShowWhole(m_sheetsWhole, fitWidth);
    ApplySightMinimum();
    LayoutControls();
    RevealFeedbackLater();
}

void CViewExpenseShowTable::ApplySightMinimum()
{
    if (!m_sheetsWhole) {
        setMinimumSize(minimumSizeHint().width(), LeastHeight());
        return;
    }
    // The review area under the sheet is scrolled to anyway: it takes what shows the picture
    // beside it across its width (an invoice is about three fifths as high as wide), as far as
    // one sight holds it; a laptop at 150 % showed a thumbnail there.
    const auto* page = qobject_cast<const ReimbSheetPage*>(m_tabCtrl->currentWidget());
    const int sheetWidth = page ? page->WholeSheetSize().width() : 0;
    const int viewWidth = std::max(minimumSizeHint().width(), sheetWidth + TabFrameWidth() + 2 * 5);
    const int W = std::min(std::max(width(), viewWidth), ShownWidth()) - 10;
    const int pictureWidth = W - std::max(static_cast<int>(0.3 * W), ReviewAreaLeastWidth()) - 5;
    // Scrolled to its end, the pane shows the review area under 提交, 打印 and the tab strip, which
    // stay over the top of its sight: the area takes no more than the sight shows under them (it
    // took a whole sight, and the strip covered 审核人 and the picture's top). A sideways bar, where
    // the view is wider than the sight, takes its height from the sight too.
    const int sideBar = viewWidth > ShownWidth() ? m_sideBarHeight : 0;
    const int underStrip = m_sightHeight - sideBar - StripHeight(std::min(viewWidth, ShownWidth())) - 5;
    const int area = std::max(ReviewAreaHeight(), std::min(underStrip, pictureWidth * 3 / 5 + 10));
    setMinimumSize(viewWidth, PlaceButtons(viewWidth).tabTop + WholeTabsHeight() + area + 5);
}

int CViewExpenseShowTable::StripHeight(int viewWidth) const
{
    const ButtonsPlace place = PlaceButtons(viewWidth);
    const auto* page = qobject_cast<const ReimbSheetPage*>(m_tabCtrl->currentWidget());
    const int chrome = WholeTabsHeight() - (page ? page->WholeSheetSize().height() : 0);
    return std::max(place.tabTop + chrome, 5 + place.button.height());
}

void CViewExpenseShowTable::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_bShowImage)
        return;
    // A one-pixel frame just outside the picture's left and top edges and on its right and
    // bottom edges (GDI's exclusive ones).
    const int l = m_rcImage.left() - 1;
    const int t = m_rcImage.top() - 1;
    const int r = m_rcImage.right() + 1;
    const int b = m_rcImage.bottom() + 1;
    painter.setPen(QPen(Qt::black, 0));
    const QPoint corners[] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    painter.drawPolyline(corners, 5);
}

void CViewExpenseShowTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture's share under the tabs follows the width.
    if (m_sheetsWhole && event->size().width() != event->oldSize().width())
        ApplySightMinimum();
    if (width() > 0 && height() > 0)
        LayoutControls();
}
