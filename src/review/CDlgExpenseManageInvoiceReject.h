#pragma once
// The invoice review dialog of "报销单审核": a floating window over the main window in which the
// reviewer steps through the invoices of the bill open in the invoice list under review. It shows
// the invoice's image and the images of its attachments, its detail text and check results, the
// earlier and the present rejection reason, and decides the invoice with 驳回 and 通过. The
// decision goes into the list's records only; the check results pane sends the bill's decision.
//
// Images arrive through the dialog's picture feed (the newest request only), so stepping through
// the invoices never freezes the window; the quarter turns and the release of a warning are
// requests of their own.

#include "foundation/InvoiceInfo.h"
#include "imaging/PictureFeed.h"
#include "review/InvoiceReviewDialog.h"
#include "uikit/WindowDragMove.h"

#include <QDialog>
#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class AcceleratorKeyFilter;
class CGdipButton;
class CPageBillInputShowImage;
class CViewExpenseManageList;
class CheckResultPanel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDlgExpenseManageInvoiceReject : public QDialog, public InvoiceReviewDialog
{
    Q_OBJECT
public:
    // The dialog's controls, by the numbers the layout and the tests use.
    enum Control {
        CountLabel = 1309,
        DetailEdit = 1308,
        MoreInfo = 1384,
        RotateLeft = 1507,
        RotateRight = 1508,
        ZoomIn = 1621,
        ZoomOut = 1622,
        Reset = 1623,
        PrevImage = 1556,
        NextImage = 1555,
        CheckGroup = 1686,
        FailureReason = 1687,
        IgnoreLink = 1694,
        EarlierReasonLabel = 1292,
        EarlierReasonEdit = 1296,
        ReasonLabel = 1293,
        ReasonEdit = 1300,
        Reject = 1294,
        Pass = 1295,
        PrevInvoice = 1692,
        NextInvoice = 1693,
        SaveAs = 1690,
        Print = 1691,
        Exit = 1297,
        ImageArea = 1,      // the picture's area, 《 and 》 at its sides
        DetailArea = 2,     // where the detail text and 更多信息 share the left column
        PictureViewer = 3,  // where the viewer lies: the picture's area between 《 and 》
    };
    static constexpr int kBrowseReview = 2;
    static constexpr int kFirstResultId = 54200;

    // The list owns the dialog; the window stays above the list's main window.
    explicit CDlgExpenseManageInvoiceReject(CViewExpenseManageList* list);
    ~CDlgExpenseManageInvoiceReject() override;

    // ---- how the list drives the dialog ---------------------------------------------------------
    void ShowInvoice(const InvoiceInfo& record, int number, int count,
                     const std::vector<InvoiceInfo>& allRecords) override;
    void BeginBrowseReview() override;
    void ShowOnTop() override;
    void HideDialog() override;
    void SetTopmost(bool topmost) override;

    // ---- window and layout ----------------------------------------------------------------------
    // The window's size on a screen of that width at the display scale.
    static QSize WindowSize(int screenWidth, double scale);
    struct Layout {
        std::map<int, QRect> controls;  // by Control
        int buttonHeight = 0;           // b: the decision buttons and 更多信息
        int neededHeight = 0;           // the client height that holds the picture at its full size
        int checkStripShare = 0;        // the check strip's width before its results widen it
    };
    // The controls inside a client area of that size; labelExtent is the size of "历史驳回原因:",
    // reasonBoxHeight the height a reason box needs for a line of its text, reasonBoxWidth the
    // least width that makes a reason box worth typing in and stepButton the size of 《 and 》.
    // Where the button row leaves the reason boxes less than reasonBoxWidth beside it, the boxes
    // take rows of their own under the picture and the buttons wrap onto as many rows as they
    // need; the picture then gives up height only when the client is lower than neededHeight.
    // A check strip whose results need more than its share of the width (checkStripWidth) takes
    // the rest from the picture's area; one whose results and reason need more height than the
    // picture's row gives it (checkStripHeight) makes that row higher, and neededHeight with it.
    static Layout ComputeLayout(const QSize& client, double scale, const QSize& labelExtent, int reasonBoxHeight,
                                int reasonBoxWidth, const QSize& stepButton, int checkStripWidth = 0,
                                int checkStripHeight = 0);

    // ---- what the dialog does -------------------------------------------------------------------
    void BuildCheckResultPanel(std::vector<CheckInfo> checks);
    void UpdateDecisionButtons();
    void FillDetailText(int expanded);
    void OnMoreInfo();

    void OnBnClickedReject();
    void OnBnClickedPass();
    void OnIgnoreWarning();
    void OnBnClickedRotateLeft();
    void OnBnClickedRotateRight();
    void OnBnClickedZoomIn();
    void OnBnClickedZoomOut();
    void OnBnClickedReset();
    void OnBnClickedPrevImage();
    void OnBnClickedNextImage();
    void OnBnClickedPrevInvoice();
    void OnBnClickedNextInvoice();
    // 另存为 and 打印 of the shown invoice's files.
    void OnBnClickedSaveAs();
    void OnBnClickedPrint();
    // 退出 and Escape: hides the dialog and tells the list.
    void OnBnClickedClose();

    // ---- for the parts and tests that look inside -----------------------------------------------
    const InvoiceInfo& CurrentInvoice() const { return m_invoice; }
    // The invoice followed by its attachment records; the index of the image shown.
    const std::vector<InvoiceInfo>& ImageGroup() const { return m_vecImages; }
    int CurrentImage() const { return m_nCurImage; }
    int ReviewMode() const { return m_nReviewMode; }
    bool IsChanged() const { return m_bChanged; }
    int Expanded() const { return m_nExpanded; }
    CPageBillInputShowImage* Viewer() const;
    CGdipButton* Button(int control) const;
    QWidget* Widget(int control) const;
    const CheckResultPanel& CheckPanel() const { return *m_checkPanel; }
    // Whether an image is still on its way.
    bool IsFetching() const { return m_picture->IsFetching(); }

signals:
    // The image asked for reached the viewer (or the fetch failed and the viewer shows that).
    void imageShown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    CGdipButton* AddImageButton(enum Control control, unsigned picture, const char* tip);
    void ApplyLayout();
    // The strip's width and height that the shown results and the reason under them need.
    QSize CheckStripNeeds(const QString& reason, bool ignorable) const;
    // Places the reason under the results, and 忽略 beside its first line where it is offered.
    void PlaceReason(const QString& reason, bool ignorable);
    // The reason's and 忽略's fonts in the strip as the last Show laid it out.
    QFont ReasonFont() const;
    QFont IgnoreLinkFont() const;
    void FitColumnFonts();
    // The detail text and 更多信息 in the detail area, in the short (0) or the whole (1) form.
    void PlaceDetailText(int expanded);
    // The width the detail box writes its lines in, its bar's room aside.
    int DetailLineWidth() const;
    // The detail text in its box, broken where a caption would be split (CaptionsWholeText).
    void ShowDetailText();
    void CentreOnScreen();
    // Fetches the image of the group entry.
    void FetchImage(int index, bool stepped);
    void StepImage(int step);
    void StepInvoice(int step);
    void SetImageButtons();
    void EnableButton(enum Control control, bool enabled);
    void Rotate(bool left);
    // Releases the warnings of the shown invoice on the service; false when the service refused.
    bool ReleaseWarning();
    // The list's record of the shown invoice and its row; nullptr and -1 when it is gone.
    InvoiceInfo* ListRecord(int* row) const;
    // The check results pane shows the list's bill again; a decision also marks it.
    void RefillCheckPane(bool invoiceDecided);
    // Writes the decision into the dialog's and the list's record, then moves the list on.
    void Decide(int state, const QString& reason);
    // A decision on an invoice whose picture the reviewer never saw is asked first: true when the
    // picture showed, the invoice has none, or the reviewer confirms the decision named.
    bool DecisionWithoutPictureConfirmed(const QString& decision) const;
    // Runs a command that opens modal dialogs, then gives the keyboard back to the control that
    // had it (通过 when that one is gone).
    void KeepKeyboardAcross(const std::function<void()>& command);

    CViewExpenseManageList* m_list;
    PictureFeed* m_picture = nullptr;  // with the viewer it feeds
    std::map<int, QWidget*> m_controls;
    QLabel* m_countLabel = nullptr;
    QPlainTextEdit* m_detailEdit = nullptr;
    QString m_detailText;  // as ReviewDetailText gives it, before the box's breaks
    QPushButton* m_moreButton = nullptr;
    QGroupBox* m_checkGroup = nullptr;
    QLabel* m_failureReason = nullptr;
    QLabel* m_ignoreLink = nullptr;
    QLineEdit* m_earlierReason = nullptr;
    QLineEdit* m_reason = nullptr;
    std::unique_ptr<CheckResultPanel> m_checkPanel;
    AcceleratorKeyFilter* m_keys = nullptr;

    InvoiceInfo m_invoice;
    std::vector<InvoiceInfo> m_vecImages;
    int m_nCurImage = 0;
    Layout m_layout;
    int m_checkStripWidth = 0;   // what the shown results need of the strip's width
    int m_checkStripHeight = 0;  // and of its height, with the reason under them
    int m_plannedHeight = 0;     // the window's height before a strip or a stacked band grew it
    int m_nExpanded = 0;
    int m_nReviewMode = 0;
    bool m_bChanged = false;
    bool m_bInvoicePictureSeen = false;  // the shown invoice's own picture (or face) has shown
    uikit::WindowDragMove m_dragMove{*this};
};
