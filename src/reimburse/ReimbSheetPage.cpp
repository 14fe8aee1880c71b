#include "reimburse/ReimbSheetPage.h"

#include "invoiceface/SheetWheelScrolling.h"
#include "foundation/CCommonTool.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CellHeightFont.h"
#include "uikit/ReportListSizing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ReimbSheetPage::ReimbSheetPage(QWidget* parent) : QAbstractScrollArea(parent)
{
    // A bar shows only where there is something to scroll; the sheet is fitted to the width beside
    // the bar either way, so the bar coming or going never changes the sheet's height (which
    // would take the bar away again).
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(kLineStep);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(kLineStep);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    StopEnterAndEscapeAt(this);
    StopEnterAndEscapeAt(viewport());

    m_keys = new AcceleratorKeyFilter(this);
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
                      [this] { emit HotkeyRelayed(kRelayModifier, kRelayEnter); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_0), [this] { SetZoom(1.0); });
}

void ReimbSheetPage::SetZoom(double zoom)
{
    zoom = std::clamp(zoom, LeastZoom(), kMostZoom);
    if (zoom == m_zoom)
        return;
    // The point of the sheet in the middle of the pane stays there.
    QScrollBar* bar = horizontalScrollBar();
    const double middle = (bar->value() + viewport()->width() / 2.0) / std::max(1, SheetRect().width());
    m_zoom = zoom;
    UpdateSidewaysRange();
    bar->setValue(static_cast<int>(std::lround(middle * SheetRect().width() - viewport()->width() / 2.0)));
    SheetWidthChanged();
    NoteWholeSheetSize();
}

void ReimbSheetPage::StopEnterAndEscapeAt(QObject* widget)
{
    widget->installEventFilter(this);
}

void ReimbSheetPage::SetFittedTextShare(double share)
{
    m_fittedTextShare = share;
    UpdateSidewaysRange();
}

int ReimbSheetPage::SheetWidthForTextShare(double share) const
{
    if (m_fittedTextShare <= 0)
        return 0;
    // Compared as people see it: the size the sheet's text is drawn at against the size of the
    // invoice lists' text beside it. Line heights would not do: a small font's line is rounded up
    // more than a large one's, which let the sheet write at 0.64 of the lists where its line was
    // three quarters of theirs. The cell is truncated from share × unit, the unit from the inner
    // width / 35, and the inner width is nine tenths of the sheet's.
    const int listPixels = uikit::ScaledListFont(theCommonTool.GetDpiScale()).pixelSize();
    const double wanted = share * listPixels;
    const auto drawnAt = [this](int cellUnit) {
        const int cell = static_cast<int>(m_fittedTextShare * cellUnit);
        return uikit::FontByCellHeight(QStringLiteral("宋体"), cell).pixelSize();
    };
    int unit = std::max(1, static_cast<int>(wanted / m_fittedTextShare));
    // A cell asked for a height draws its text smaller than the cell: grown until it is not.
    for (int step = 0; step < 40 && drawnAt(unit) < wanted; ++step)
        ++unit;
    return static_cast<int>(std::ceil(35 * unit / 0.9)) + 2;
}

int ReimbSheetPage::ReadableSheetWidth() const
{
    return SheetWidthForTextShare(1.0);
}

int ReimbSheetPage::LeastFittedSheetWidth() const
{
    return SheetWidthForTextShare(kLeastTextShare);
}

int ReimbSheetPage::FittedSheetWidthIn(int fitWidth) const
{
    const int readable = ReadableSheetWidth();
    return std::max(LeastFittedSheetWidth(), readable > 0 ? std::min(fitWidth, readable) : fitWidth);
}

int ReimbSheetPage::WholeSheetPageWidth() const
{
    const int bar = verticalScrollBar()->sizeHint().width();
    return ReadableSheetWidth() + bar + 2 * frameWidth();
}

int ReimbSheetPage::LeastFittedPageWidth() const
{
    const int bar = verticalScrollBar()->sizeHint().width();
    return LeastFittedSheetWidth() + bar + 2 * frameWidth();
}

int ReimbSheetPage::FitWidth() const
{
    if (m_shownWhole && m_fitWidth > 0)
        return m_fitWidth;
    return std::max(1, width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width());
}

void ReimbSheetPage::ShowWhole(bool whole, int fitWidth)
{
    const int fit = whole ? std::max(1, fitWidth) : 0;
    if (whole == m_shownWhole && fit == m_fitWidth)
        return;
    m_shownWhole = whole;
    m_fitWidth = fit;
    const Qt::ScrollBarPolicy vertical = whole ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    const Qt::ScrollBarPolicy sideways = whole ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setVerticalScrollBarPolicy(vertical);
    setHorizontalScrollBarPolicy(sideways);
    if (whole)
        verticalScrollBar()->setValue(0);
    m_zoom = std::max(m_zoom, LeastZoom());
    UpdateSidewaysRange();
    SheetWidthChanged();
    NoteWholeSheetSize();
}

QSize ReimbSheetPage::WholeSheetSize() const
{
    return {SheetRect().width(), SheetContentHeight()};
}

void ReimbSheetPage::NoteWholeSheetSize()
{
    const QSize size = WholeSheetSize();
    if (size == m_noticedWholeSize)
        return;
    m_noticedWholeSize = size;
    emit WholeSheetSizeChanged();
}

QRect ReimbSheetPage::SheetRect() const
{
    const int fitted = FittedSheetWidthIn(FitWidth());
    const int width = static_cast<int>(std::lround(fitted * m_zoom));
    // Shown whole, the sheet keeps its whole height where its host shows less of the page and
    // scrolls it: it moves under the host's sight, never drawn anew for a lower page.
    const int height = m_shownWhole ? std::max(viewport()->height(), SheetContentHeight()) : viewport()->height();
    return QRect(-horizontalScrollBar()->value(), 0, width, height);
}

void ReimbSheetPage::UpdateSidewaysRange()
{
    QScrollBar* bar = horizontalScrollBar();
    bar->setPageStep(std::max(1, viewport()->width()));
    bar->setRange(0, std::max(0, SheetRect().width() - viewport()->width()));
}

double ReimbSheetPage::LeastZoom() const
{
    const int least = LeastFittedSheetWidth();
    const int view = FitWidth();
    return least > view && view > 0 ? static_cast<double>(view) / least : 1.0;
}

void ReimbSheetPage::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A sheet the user made smaller than it reads never gets narrower than a widened pane.
    m_zoom = std::max(m_zoom, LeastZoom());
    UpdateSidewaysRange();
}

void ReimbSheetPage::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int turn = event->angleDelta().y();
        if (turn != 0)
            SetZoom(m_zoom * std::pow(kZoomPerNotch, turn / 120.0));
        // A click leaves the keyboard where it was, but a zoom is work on the form: the keyboard
        // comes along, so its Ctrl+0 reaches the form (an edit in progress keeps it).
        if (!isAncestorOf(QApplication::focusWidget()) && !isAncestorOf(window()->focusWidget()))
            setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    // Shown whole, the sheet is scrolled by its host's pane: the turn goes on to it.
    if (m_shownWhole) {
        event->ignore();
        return;
    }
    if (ScrollSheetByWheel(*verticalScrollBar(), *event, WheelNotchPixels()))
        event->accept();
    else
        event->ignore();
}

void ReimbSheetPage::keyPressEvent(QKeyEvent* event)
{
    // Shown whole, the host's pane scrolls the sheet and moves the page's own bar with it: a key
    // that scrolled that bar alone moved the sheet away from the pane's (its last lines hidden).
    // The key goes on to the host instead.
    if (m_shownWhole) {
        event->ignore();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

int ReimbSheetPage::WheelNotchPixels() const
{
    // The sheet's rows stand about as tall as the lists' rows at its readable width, and grow with
    // the zoom: a notch scrolls as many of them as a list scrolls of its own.
    const double listLine = uikit::ScaledListMeasure(theCommonTool.GetDpiScale(), 24);
    const int readable = ReadableSheetWidth();
    const double grown = readable > 0 ? static_cast<double>(SheetRect().width()) / readable : 1.0;
    const int notch = static_cast<int>(std::lround(QApplication::wheelScrollLines() * listLine * grown));
    return std::clamp(notch, 1, std::max(1, verticalScrollBar()->pageStep()));
}

QString ReimbSheetPage::ResetZoomText()
{
    return QStringLiteral("还原大小\tCtrl+0");
}

QString ReimbSheetPage::ZoomInText()
{
    return QStringLiteral("放大\tCtrl+滚轮");
}

QString ReimbSheetPage::ZoomOutText()
{
    return QStringLiteral("缩小\tCtrl+滚轮");
}

QString ReimbSheetPage::FitWidthText()
{
    return QStringLiteral("适合宽度");
}

void ReimbSheetPage::contextMenuEvent(QContextMenuEvent* event)
{
    // The page takes no keyboard focus of its own, so Ctrl+0 may not reach it: the menu always does.
    QMenu menu(this);
    // A menu is a window of its own and takes no font from the page: it writes in the lists'
    // text, as large as the rows it is opened over.
    menu.setFont(uikit::ScaledListFont(theCommonTool.GetDpiScale()));
    QAction* larger = menu.addAction(ZoomInText());
    larger->setEnabled(m_zoom < kMostZoom);
    QAction* smaller = menu.addAction(ZoomOutText());
    smaller->setEnabled(m_zoom > LeastZoom());
    QAction* fit = menu.addAction(FitWidthText());
    fit->setEnabled(m_zoom != LeastZoom());
    menu.addSeparator();
    QAction* reset = menu.addAction(ResetZoomText());
    reset->setEnabled(m_zoom != 1.0);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == larger)
        SetZoom(m_zoom * kZoomPerStep);
    else if (chosen == smaller)
        SetZoom(m_zoom / kZoomPerStep);
    else if (chosen == fit)
        SetZoom(LeastZoom());
    else if (chosen == reset)
        SetZoom(1.0);
}

bool ReimbSheetPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape) {
            // Accepted, so the key does not travel on to the page's parents.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
