#pragma once
// The title strip of "报销单审核" above the right-hand panes: the company name (query layout) or the
// chosen bill's name in large letters; for a bill under its review round the red text
// "（第N次审核）" and the blue label "打印", which prints the bill; the bill's state stamp floating
// over the strip; and the buttons 浏览审核 and 扫描审核, which start the two review modes of the
// invoice list. An empty title paints nothing. The work area builds a new strip with every
// layout; the navigator fills it.
//
// Keys: Ctrl+Enter goes on to the check results pane (bill layout only), Ctrl+N, Ctrl+O and the
// rest of the command keys are swallowed, and Enter and Escape stop here.

#include "foundation/InvoiceInfo.h"
#include "foundation/ReimbBillInfo.h"
#include "reimburse/CViewExpenseTitle.h"

#include <QRect>
#include <vector>

class CGdipButton;

class CViewExpenseManageTitle : public CViewExpenseTitle
{
    Q_OBJECT
public:
    static constexpr int kMaxTitleFontHeight = 100;

    explicit CViewExpenseManageTitle(QWidget* parent = nullptr);

    // Stores the review round; the next paint shows it. Round 0 forgets where the print label
    // was, so no click prints a bill whose label is not drawn.
    void SetReviewCount(int count);
    // Keeps the bill and all its invoice records for printing and sets the buttons: hidden
    // without a bill (id below 0), greyed and disabled for an approved bill or one the page offers
    // no review on (SetReviewOffered), else usable.
    void SetBill(std::vector<InvoiceInfo> invoices, ReimbBillInfo bill);
    // Whether the page offers a review of the bills it shows next: a bill the navigator's filter
    // no longer admits is shown, not reviewed.
    void SetReviewOffered(bool offered) { m_bReviewOffered = offered; }
    // Shows or hides the floating state stamp (the page is entered or left).
    void ShowStateImage(bool show) { ShowFloatingImage(show); }
    // Prints the stored bill with the stored invoice records: the print choice, then the
    // bill's tables and the ticked rows.
    void PrintBill();

    // Font cell heights for the strip's rectangle less its 10-pixel margin: the title's (no larger
    // than uikit::LargestTitleCellHeight), and that of the round text and the print label.
    static int TitleFontCellHeight(int innerHeight);
    static int CountFontCellHeight(int innerHeight);
    // The least height of the strip: the one at which the round text and the print label, its
    // smallest words, are as large as the program's text.
    static int MinimumStripHeight();

    // Where the strip's words and its stamp go, in the strip's coordinates. The name stays centred
    // as long as it keeps clear of the buttons, the round and the stamp; else it is centred in the
    // room between them and shortened with "…" where that is too narrow. The stamp moves left of
    // the round where its usual place would cover it.
    struct StripParts {
        QRect titleArea;    // the name is drawn centred in it
        QString shownTitle; // the name, or its shortened form
        QRect roundArea;    // the round is drawn right-aligned in it; empty in round 0
        QRect printLabel;   // empty in round 0
        QRect stamp;        // empty without a state picture
    };
    StripParts Arrange() const;

    int ReviewCount() const { return m_nReviewCount; }
    // Where the last paint drew "打印", in the strip's coordinates; empty when none.
    QRect PrintLabelRect() const { return m_rcPrintLabel; }
    const ReimbBillInfo& Bill() const { return m_bill; }
    const std::vector<InvoiceInfo>& AllInvoices() const { return m_vecAllInvoices; }
    CGdipButton* BrowseButton() const { return m_btnBrowse; }
    CGdipButton* ScanButton() const { return m_btnScan; }

signals:
    // A click on the print label asks for the stored bill to be printed (before it is).
    void printRequested(int bid);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void RelayHotKey(int key) override;
    QRect StampPlace(const QRect& strip, int screenHeight) const override;
    // A shortened name shows whole in a tip over it.
    bool event(QEvent* event) override;

private:
    // Places the two buttons by the strip's height, once it is taller than 10 pixels.
    void PlaceButtons();
    QString RoundText() const;

    int m_nReviewCount = 0;
    bool m_bReviewOffered = true;
    QRect m_rcPrintLabel;
    ReimbBillInfo m_bill;
    std::vector<InvoiceInfo> m_vecAllInvoices;
    CGdipButton* m_btnBrowse = nullptr;
    CGdipButton* m_btnScan = nullptr;
};
