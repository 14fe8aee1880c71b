#pragma once
// The bill form view of "我的报销单": the bill as a reimbursement form and as a detail table on
// two tabs, the submit/edit and print buttons at the right end of the tab strip, the review
// area (reviewer and rejection reason) at the bottom left and the picture of the invoice chosen
// in the bill's invoice list at the bottom right. The loader, the invoice list and the personal
// data dialog hand it each new state of the bill through SetBill.

#include "foundation/ReimbBillInfo.h"
#include "webservice/ChangeOutcome.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class AcceleratorKeyFilter;
class CGdipButton;
class CPageBillInputShowImage;
class CPageBillinputReimDetail;
class CPageBillinputReimMain;
class CParvaneSysAgentDoc;
class CViewExpenseTree;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class ReimbSheetPage;
class SlowReadSign;

class CViewExpenseShowTable : public QWidget
{
    Q_OBJECT
public:
    // The document finds the toolbar whose waiting mark RefreshToolbarBadge renews; without one
    // nothing is renewed.
    explicit CViewExpenseShowTable(CParvaneSysAgentDoc* document = nullptr, QWidget* parent = nullptr);
    ~CViewExpenseShowTable() override;

    // Shows a new state of the bill with all its invoices. The pages, buttons and review area
    // are renewed when an invoice changed (check state, cause, amount, fee type, field values or
    // travel legs) or force is set; a bill without userName hides everything.
    void SetBill(ReimbBillInfo bill, std::vector<InvoiceInfo> all, bool force);
    // Fills the review area: the rejection reason read from errorInfo while the bill shown is
    // rejected or back with its author (see ReviewFeedbackText), and the reviewer; both only
    // while that review is the bill's current one (see ReviewIsCurrent).
    void ShowReviewInfo(const QString& errorInfo, const QString& operatorName);
    // Caption, enabled state and picture of the two buttons for a bill state.
    void SetButtonsByState(int state);
    // Places every control by the view's size and the display scale.
    void LayoutControls();
    // Room for the tabs, and for 提交 and 打印 at captions as large as the program's text.
    QSize minimumSizeHint() const override;
    // The view's width that shows the whole form across its page at the lists' text size, and
    // at least minimumSizeHint's.
    int WholeFormWidth() const;
    // The same with the form's smallest texts at three quarters of the lists' (the narrowest the
    // form is fitted to its page at).
    int FittedFormWidth() const;
    // The least height that shows 提交 and 打印, the tab strip with three lines of the page under
    // it, and the review area with its boxes whole.
    int LeastHeight() const;
    // The least height of the view's pane to be of use: 提交 and 打印, the tab strip and six lines
    // of the page.
    int LeastUsefulHeight() const;
    // Fits the view to the pane it scrolls in, as high as the pane shows. Where that holds the
    // view with seven lines of its page, the view fills the pane and the page scrolls its sheet;
    // a lower pane shows the sheet whole across its width (ReimbSheetPage::ShowWhole) with the
    // review area under it (high enough for the picture beside it across its width, within one
    // sight), and the pane alone scrolls.
    void FitToPane(QScrollArea& pane);
    // Whether the view shows its sheets whole in a pane that scrolls them.
    bool ShowsSheetsWhole() const { return m_sheetsWhole; }
    // An invoice was chosen in the bill's list: where the pane scrolls the sheets whole, their
    // picture lies under them, and the pane scrolls to it (the review area and the picture whole
    // under the strip that stays over them).
    void BringPictureIntoSight();
    // Sets the edit's text and shows its vertical scroll bar only when the text needs it.
    void SetEditTextWithScroll(QPlainTextEdit* edit, const QString& text);
    // Asks the toolbar to read again whether bills wait for review (its request runs off the GUI
    // thread).
    void RefreshToolbarBadge();

    // The submit/edit command: submission of a bill not yet submitted, withdrawal otherwise.
    virtual void OnBnClickedSubmit();
    // Prints the bill with its invoices.
    virtual void PrintBill();

    // The bill shown, with every record of it (attachment records included).
    const ReimbBillInfo& Bill() const { return m_bill; }
    CPageBillinputReimMain* MainPage() const { return m_pageMain; }
    CPageBillinputReimDetail* DetailPage() const { return m_pageDetail; }
    QTabWidget* Tabs() const { return m_tabCtrl; }
    CGdipButton* SubmitButton() const { return m_btnSubmit; }
    CGdipButton* PrintButton() const { return m_btnPrint; }
    QPlainTextEdit* ReviewerEdit() const { return m_editReviewer; }
    QPlainTextEdit* FeedbackEdit() const { return m_editFeedback; }
    QRect ImageRect() const { return m_rcImage; }
    bool ShowsImage() const { return m_bShowImage; }
    // The busy sign of the view's waits for the service (提交, 编辑, 打印).
    const SlowReadSign& BusySign() const { return *m_busySign; }

    // The picture of the invoice chosen in the bill's invoice list, which drives it.
    CPageBillInputShowImage* m_pageImage = nullptr;

    // What the other panes relay: with modifier 17 (Ctrl), key 13 (Enter) submits and 'P'
    // prints; anything else does nothing. The panes post it as a queued call.
    Q_INVOKABLE void OnHotKeyRelay(int modifier, int key);

    static constexpr int kRelayModifier = 17;
    static constexpr int kRelayEnter = 13;
    static constexpr int kRelayPrint = 0x50;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The height of the review area with a feedback box of three lines.
    int ReviewAreaHeight() const;
    // The least height of the review area with the picture beside it, where the view fills its
    // pane: the picture a third of the view, and the review area at least its own.
    int PictureLeastHeight() const;
    // The tab control's height for its strip and three lines of a page.
    int LeastTabHeight() const;
    // The width the review area needs: its captions whole and a reviewer's box with room for a name.
    int ReviewAreaLeastWidth() const;
    // The view's least size for the sight FitToPane was given.
    void ApplySightMinimum();
    // The tab control's width less its page's: its frame on either side.
    int TabFrameWidth() const;
    // The view's width its pane shows without scrolling sideways.
    int ShownWidth() const;
    // The tab control's height showing the current page's sheet whole.
    int WholeTabsHeight() const;
    // The same with that page shown.
    int WholeTabsHeight(const ReimbSheetPage& page) const;
    // Where the tabs start: under 提交 and 打印 where the view is too narrow for them beside the
    // tabs; the buttons' size and the width of their pair come with it.
    struct ButtonsPlace
    {
        QSize button;
        int pairWidth = 0;
        int tabTop = 0;
    };
    ButtonsPlace PlaceButtons(int viewWidth) const;
    // The sheets and the pane scrolled to their top left corner.
    void ShowFromTop();
    // A bill that comes back with a reviewer's reason opens on it: where the pane scrolls the
    // sheets whole, the review area lies under them, out of sight, and the pane is scrolled to it
    // once it was fitted (the strip with the tabs stays over it).
    void RevealFeedbackLater();
    void RevealFeedback();
    void LayoutControlsOnce();
    // Shown whole, the pane scrolls the view: 提交, 打印 and the tab strip stay at the top of
    // what it shows, over the sheet scrolled under them.
    void KeepHeaderInSight(int scrolledDown);
    // The height 提交, 打印 and the tab strip (its frame round an empty page) take at the top of
    // the pane's sight, at a view of that width, once the pane scrolled the sheet past them.
    int StripHeight(int viewWidth) const;
    // Keeps what the tab control takes round its page while a page in it has a height.
    void NoteTabsChrome();
    void KeepHeaderInSightAcross(int scrolledAcross);
    void PlaceHeader();
    // Every control of the bill; the image page and its frame with them.
    void ShowBillControls(bool show);

    // The submission: the checks of the invoices and the account data (each refusal told), then
    // the general or the travel bill's request.
    bool BillPassesSubmissionChecks();
    void SubmitBill();
    void SubmitGeneralBill();
    void SubmitTravelBill();
    void WithdrawBill();
    // The navigator after a withdrawal: the bill's company stays listed, the bill is read again.
    void ShowWithdrawnBill();
    // Tells the outcome of a change of the shown bill (CViewExpenseTree::TellBillChange): subject
    // names what changed (empty: the bill), step the change; a refusal says refusedText (empty:
    // the subject, the step and why). An unknown outcome is followed by RefreshNavigatorBill.
    webservice::ChangeOutcome TellChange(int code, const QString& message, const QString& subject, const QString& step,
                                         const QString& refusedText = QString());
    // The navigator reads the shown bill's month again and selects the bill; its month icon and
    // the toolbar's waiting mark are renewed.
    void RefreshNavigatorBill();
    // The navigator of the work area holding this view; null outside one.
    CViewExpenseTree* Navigator() const;

    CParvaneSysAgentDoc* m_document = nullptr;
    ReimbBillInfo m_bill;
    QTabWidget* m_tabCtrl = nullptr;
    CPageBillinputReimMain* m_pageMain = nullptr;
    CPageBillinputReimDetail* m_pageDetail = nullptr;
    CGdipButton* m_btnSubmit = nullptr;
    CGdipButton* m_btnPrint = nullptr;
    QLabel* m_labelReviewer = nullptr;
    QPlainTextEdit* m_editReviewer = nullptr;
    QLabel* m_labelFeedback = nullptr;
    QPlainTextEdit* m_editFeedback = nullptr;
    QRect m_rcImage;
    QPointer<QScrollArea> m_pane;  // the pane FitToPane was given
    QMetaObject::Connection m_paneScrolled;
    QMetaObject::Connection m_paneScrolledAcross;
    bool m_layingOut = false;
    bool m_layoutAgain = false;  // a layout was asked for while one ran
    int m_scrolledDown = 0;           // how far the pane shows the view from its top
    int m_scrolledAcross = 0;         // and from its left
    QRect m_tabsPlace;                // the tab control where the layout put it, before any scroll
    int m_submitLeft = 0;             // 提交's and 打印's left edges there
    int m_printLeft = 0;
    QWidget* m_buttonsBack = nullptr;  // white under 提交 and 打印 while the sheet scrolls under them
    int m_sightHeight = 0;  // what the pane shows of the view from its top; 0: all of it
    bool m_sheetsWhole = false;  // the sheets shown whole, the pane scrolling them
    bool m_revealFeedback = false;  // the bill just given has a reason the pane has not shown yet
    int m_sightWidth = 0;        // what the pane shows of the view across, its bar aside
    int m_sideBarHeight = 0;     // the height of the pane's sideways bar, where it shows one
    int m_tabsChrome = 0;        // the tab strip and the frame round the page, as last measured
    bool m_bShowImage = true;
    AcceleratorKeyFilter* m_keys = nullptr;
    bool m_bSubmitting = false;  // the submit/edit command waits for the service
    SlowReadSign* m_busySign = nullptr;
};
