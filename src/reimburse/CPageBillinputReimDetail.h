#pragma once
// The detail table page: one bill drawn read-only as "报销明细表", one row per invoice, with a
// vertical scroll bar. Its hosts (the bill form view, the review work area) give it bills with
// SetBill; Ctrl+Enter on it is relayed to the host.

#include "foundation/ReimbBillInfo.h"
#include "invoiceface/FaceFontResolver.h"
#include "reimburse/ReimbSheetPage.h"

class FaceCanvas;

class CPageBillinputReimDetail : public ReimbSheetPage
{
    Q_OBJECT
public:
    explicit CPageBillinputReimDetail(QWidget* parent = nullptr);

    // Shows the bill without its attachment records, its creation time cut to the date (the
    // first 10 characters), and sets the scroll range for it.
    void SetBill(ReimbBillInfo bill);
    const ReimbBillInfo& Bill() const { return m_bill; }

    // The table drawn into rect at the page's scroll position; returns the top of its signature
    // line as drawn.
    int DrawDetailTable(FaceCanvas& canvas, const QRect& rect) const;
    // Sets the scroll bar's range and page from the content and visible heights.
    void ApplyScrollRange();

    // The least client height at which the table, scrolled in the page across a sheet that wide,
    // has nothing left to scroll to.
    int WholeTableHeightAt(int sheetWidth) const;

    int ContentHeight() const { return m_nContentHeight; }
    int PageHeight() const { return m_nPageHeight; }
    int SheetContentHeight() const override { return m_nContentHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void SheetWidthChanged() override;

private:
    // Works the content height out from where the table's signature line lies unscrolled.
    void UpdateContentHeight();
    // Where the signature line lies unscrolled on a sheet of that size.
    int SignatureTopAt(int sheetWidth, int sheetHeight) const;
    // The content height scrolled in a page of that client height: the table drawn below the
    // tenth of the height it leaves above it, a fifth of that height and 80 pixels under its
    // signature line.
    int ScrolledContentHeight(int sheetWidth, int clientHeight) const;

    ReimbBillInfo m_bill;
    int m_nContentHeight = 0;
    int m_nPageHeight = 0;
    mutable FaceFontResolver m_fonts;
};
