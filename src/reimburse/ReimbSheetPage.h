#pragma once
// What the two reimbursement sheet pages (the form and the detail table) share: a vertical
// scroll bar stepping 10 pixels a line and three lines of the sheet a wheel notch, the command keys of the invoice
// screens (Ctrl+Enter relayed to the host, the rest of the set swallowed; an editor keeps its
// editing keys), Enter and Escape, which close nothing, and a sheet drawn across the pane's width
// but never so narrow that its figures read smaller than the lists' texts (a narrower pane scrolls
// it sideways). The user enlarges the sheet beyond that with Ctrl and the wheel, or, in a pane
// narrower than that, makes it smaller down to the pane's width to see it whole; Ctrl+0 or the
// page's menu bring it back.

#include <QAbstractScrollArea>

class AcceleratorKeyFilter;
class QKeyEvent;

class ReimbSheetPage : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kLineStep = 10;
    // Pixels scrolled per wheel notch (120 units of angle): the desktop's lines per notch (three,
    // as the lists scroll) of the sheet's text as it is drawn now, never more than a page.
    int WheelNotchPixels() const;
    // What Ctrl+Enter relays: the virtual keys of Ctrl and Enter.
    static constexpr int kRelayModifier = 17;
    static constexpr int kRelayEnter = 13;
    // How far the user may enlarge the sheet, and the factor one wheel notch applies.
    static constexpr double kMostZoom = 4.0;
    static constexpr double kZoomPerNotch = 1.1;
    // The page menu's command that brings the sheet back to the pane's width.
    static QString ResetZoomText();

    // The user's enlargement of the sheet over its width fitted to the pane: 1 is fitted.
    double Zoom() const { return m_zoom; }
    // Takes a zoom (kept within LeastZoom and kMostZoom) and draws the sheet at it.
    void SetZoom(double zoom);
    // 1, or below it where the pane is narrower than the sheet's readable width: the zoom that
    // draws the whole sheet across the pane.
    double LeastZoom() const;
    // Where the sheet is drawn: the viewport's height and its width, or the sheet's smallest
    // readable width where the viewport is narrower, times the zoom, moved by the sideways
    // scroll bar.
    QRect SheetRect() const;
    // The smallest width at which the sheet's texts read (0 without a share).
    int ReadableSheetWidth() const;
    // The page's width that shows the whole sheet at its smallest readable width: that width,
    // the vertical scroll bar and the frame.
    int WholeSheetPageWidth() const;
    // The share of the whole sheet a pane beside a list shows at least to be of use: its labels
    // and most figures, the rest a short sideways scroll away.
    static constexpr double kUsefulSheetShare = 0.75;

signals:
    // Ctrl+Enter was pressed on the page; a host may submit the bill, or ignore it.
    void HotkeyRelayed(int modifier, int key);

protected:
    explicit ReimbSheetPage(QWidget* parent);

    // Enter and Escape pressed in the widget stop there.
    void StopEnterAndEscapeAt(QObject* widget);

    // The sheet's smallest text is a cell of this share of its unit (a 35th of the width inside
    // its 5 % margins): the sheet is drawn at least as wide as makes that cell a line of the
    // invoice lists' font.
    void SetSmallestTextShare(double share);
    // The sheet's width changed by the zoom: the page works out again what depends on it.
    virtual void SheetWidthChanged() { viewport()->update(); }

    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateSidewaysRange();

    AcceleratorKeyFilter* m_keys = nullptr;
    double m_smallestTextShare = 0;
    double m_zoom = 1.0;
};
