#pragma once
// What the two form hosts of "报销单审核" share: one reimbursement sheet page filling the host less
// a 5-pixel margin, white around it, hidden while the bill shown has no claimant. Ctrl+Enter on
// the host, and the page's own relay of it, go to the check results pane; the command keys of
// the bill pages stop here.

#include "foundation/ReimbBillInfo.h"

#include <QWidget>

class ReimbSheetPage;

class ReviewSheetHost : public QWidget
{
    Q_OBJECT
public:
    const ReimbBillInfo& Bill() const { return m_bill; }
    ReimbSheetPage* SheetPage() const { return m_sheet; }
    // The host's width that shows the whole sheet at the lists' text size, its margins with it.
    int WholeSheetWidth() const;
    // The same at three quarters of the lists' text size, the narrowest the sheet is fitted at.
    int FittedSheetWidth() const;
    // Shows the sheet whole, fitted to the host's width hostWidth (the host then wants the sheet's
    // whole size, its pane scrolling it), or scrolled in its page.
    void ShowWhole(bool whole, int hostWidth);
    // The host's least height, were it hostWidth wide, that shows the top of its sheet a reviewer
    // reads first (the sheet's titles and the first rows of its table) at the sheet's zoom.
    int LeastUsefulHeight(int hostWidth) const;
    // The host's height, were it hostWidth wide, that shows its sheet scrolled in its page to the
    // last line without scrolling (0 where the page cannot tell).
    virtual int WholeHeightAt(int hostWidth) const { Q_UNUSED(hostWidth); return 0; }
    // The unit the sheet draws its rows in, were the host hostWidth wide: about a row's height.
    int SheetUnitAt(int hostWidth) const;
    // A relay of the hosted page: Ctrl+Enter (17, 13) goes on to the check results pane, any
    // other is dropped.
    void OnHotKeyRelay(int wParam, int lParam);

protected:
    static constexpr int kMargin = 5;

    explicit ReviewSheetHost(QWidget* parent);
    // Takes the page as a child and lays it out.
    void Host(ReimbSheetPage* sheet);
    // Stores the bill; false (the page hidden) when it has no claimant, else the page is shown.
    bool TakeBill(ReimbBillInfo bill);
    // Called after the page was moved to its place.
    virtual void AfterLayout() {}
    // How far down the sheet a reviewer reads first, in its units (a 35th of its width inside its
    // side margins) and pixels besides, below the tenth of its height the sheet leaves above.
    virtual double UsefulSheetUnits() const = 0;
    virtual int UsefulSheetPixels() const { return 0; }
    // The width the page draws its sheet at in a host that wide, and what the host adds round the
    // page's viewport up and down (its margins, the page's frame and a sideways bar).
    int SheetWidthAt(int hostWidth) const;
    int ChromeHeightAt(int hostWidth) const;

    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutPage();
    // The page's viewport width in a host that wide, less the room kept for its vertical bar.
    int RoomBesideBarAt(int hostWidth) const;
    // Shown whole, the host's least size is the sheet's whole size with the margins.
    void WantWholeSheet();

    ReimbBillInfo m_bill;
    ReimbSheetPage* m_sheet = nullptr;
    bool m_whole = false;
};
