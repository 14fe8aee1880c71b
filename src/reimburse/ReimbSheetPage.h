#pragma once
// What the two reimbursement sheet pages (the form and the detail table) share: a vertical
// scroll bar stepping 10 pixels a line and three lines of the sheet a wheel notch, the command keys of the invoice
// screens (Ctrl+Enter relayed to the host, the rest of the set swallowed; an editor keeps its
// editing keys), Enter and Escape, which close nothing, and a sheet drawn across the pane's width
// but never so narrow that its figures read smaller than three quarters of the lists' texts (a
// narrower pane scrolls it sideways), nor so wide that they read larger than the lists' texts. The user enlarges the sheet beyond that with Ctrl and the
// wheel or the page's menu, or, in a pane narrower than that, makes it smaller down to the pane's
// width to see it whole; Ctrl+0 or the menu bring it back. A host short of height shows the sheet
// whole instead (ShowWhole): the page then has no scroll bars, and the host's pane scrolls it.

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
    // The factor of the menu's 放大 and 缩小.
    static constexpr double kZoomPerStep = 1.25;
    // The page menu's commands: the sheet back to the pane's width, larger, smaller, and as wide
    // as the pane.
    static QString ResetZoomText();
    static QString ZoomInText();
    static QString ZoomOutText();
    static QString FitWidthText();
    // The share of the lists' text size the sheet's fitted text keeps at least where it is fitted
    // to its pane's width.
    static constexpr double kLeastTextShare = 0.75;

    // The user's enlargement of the sheet over its width fitted to the pane: 1 is fitted.
    double Zoom() const { return m_zoom; }
    // Takes a zoom (kept within LeastZoom and kMostZoom) and draws the sheet at it.
    void SetZoom(double zoom);
    // 1, or below it where the pane is narrower than the sheet's least fitted width: the zoom that
    // draws the whole sheet across the pane.
    double LeastZoom() const;
    // Where the sheet is drawn: the viewport's height and its width (the width the host fits it
    // to, when it shows it whole), or the sheet's least fitted width where that is narrower, times
    // the zoom, moved by the sideways scroll bar; shown whole, at least the whole sheet high.
    QRect SheetRect() const;
    // The width at which the sheet's fitted text is as large as the lists' (0 without a share).
    int ReadableSheetWidth() const;
    // The narrowest the sheet is fitted to its pane at: its fitted text at kLeastTextShare of the
    // lists' (0 without a share).
    int LeastFittedSheetWidth() const;
    // The sheet's width fitted to a pane that wide: the pane's, but never so narrow that its text
    // reads smaller than kLeastTextShare of the lists', nor so wide that it reads larger than
    // theirs (a wider pane leaves white beside it; the user's zoom enlarges it beyond).
    int FittedSheetWidthIn(int fitWidth) const;
    // The page's width that shows the whole sheet at the lists' text size: that width, the
    // vertical scroll bar and the frame.
    int WholeSheetPageWidth() const;
    // The same at the least fitted width.
    int LeastFittedPageWidth() const;

    // Shows the sheet whole, fitted to fitWidth (whole), or scrolled in the page (not whole, the
    // page's own width fitting it). Shown whole, the page has no scroll bars and wants the size
    // WholeSheetSize: its host gives it that and scrolls it in a pane of its own.
    void ShowWhole(bool whole, int fitWidth = 0);
    bool ShownWhole() const { return m_shownWhole; }
    // The viewport's size that shows the whole sheet at its zoom.
    QSize WholeSheetSize() const;
    // The sheet's height from its top to its last line, at its width now.
    virtual int SheetContentHeight() const = 0;

signals:
    // Ctrl+Enter was pressed on the page; a host may submit the bill, or ignore it.
    void HotkeyRelayed(int modifier, int key);
    // The sheet's whole size changed (its zoom, its bill, its width): a host showing it whole, or
    // sizing the page by it, lays it out anew.
    void WholeSheetSizeChanged();

protected:
    explicit ReimbSheetPage(QWidget* parent);

    // Enter and Escape pressed in the widget stop there.
    void StopEnterAndEscapeAt(QObject* widget);

    // The sheet's text held to the lists' size is a cell of this share of its unit (a 35th of the
    // width inside its 5 % margins): the sheet is drawn at least as wide as writes that cell at
    // kLeastTextShare of the lists' text.
    void SetFittedTextShare(double share);
    // The sheet's width changed by the zoom: the page works out again what depends on it.
    virtual void SheetWidthChanged() { viewport()->update(); }
    // Called by the pages once their content height may have changed: tells the host.
    void NoteWholeSheetSize();

    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateSidewaysRange();
    // The sheet's width for its fitted text at that share of the lists' text size.
    int SheetWidthForTextShare(double share) const;
    // The width the sheet is fitted to: the host's while shown whole, else the viewport's.
    int FitWidth() const;

    AcceleratorKeyFilter* m_keys = nullptr;
    double m_fittedTextShare = 0;
    double m_zoom = 1.0;
    bool m_shownWhole = false;
    int m_fitWidth = 0;
    QSize m_noticedWholeSize;
};
