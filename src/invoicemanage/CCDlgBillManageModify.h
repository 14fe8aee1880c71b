#pragma once
// The invoice detail and review dialog "发票详情": one invoice of a list with its scanned image,
// its face drawn from the fields, its verification voucher and attachments in tabs on the left;
// its check results, field texts and bill on the right; paging through the list it came from
// and quarter turns of the image stored on the service.
//
// Pictures arrive from workers and service requests run without freezing the window: the
// dialog never waits for the network on its own thread.

#include "foundation/InvoiceInfo.h"
#include "invoiceface/GoodsRows.h"

#include <QDialog>
#include <QRect>

#include <map>
#include <memory>
#include <set>
#include <vector>

class QScreen;
class AcceleratorKeyFilter;
class CRawImage;
class CGdipButton;
class CheckResultPanel;
class CImageViewerPage;
class CPageBillInputShowImage;
class CPageBillManageShowImage;
class CPageBillManageShowVirtualImage;
class InvoicePictureTabs;
class QGroupBox;
class QLabel;
class QPainter;
class QTextEdit;
class QTabWidget;

class CCDlgBillManageModify : public QDialog {
    Q_OBJECT
public:
    // Who opened the dialog.
    enum Mode { DrawingHost = 1, BillInvoiceList = 2, InvoiceManagementList = 3 };

    explicit CCDlgBillManageModify(QWidget* parent = nullptr);
    ~CCDlgBillManageModify() override;

    // Set by the opener before the dialog is shown.
    InvoiceInfo m_invoice;
    int m_nMode = InvoiceManagementList;
    bool m_bCanIgnoreWarning = false;
    std::vector<InvoiceInfo> m_vecAllInvoices;  // a bill's attachment records, or the page's list
    std::vector<InvoiceInfo> m_vecNavInvoices;  // the list paging walks

    // ---- the window's parts, derived from the placement and the display scale ----------------
    // Where the dialog goes on a screen of that size.
    static QRect Placement(const QSize& screen);
    // Where it goes on that screen: the placement, grown with the desktop's text scale within the
    // work area.
    QRect PlacementOn(const QScreen& screen) const;
    struct Layout {
        std::map<int, QRect> controls;  // by control number (1410 向右 … 1248 关闭, 1246 tabs …)
        bool billTextShown = true;      // edit 1606
    };
    // The controls inside a client area of that size at the display scale; inputType 1 gives the
    // detail text the whole column (no bill text). A check strip higher than its planned share
    // (checkGroupHeight) moves the texts under it down.
    static Layout ComputeLayout(const QSize& client, double scale, int inputType, int checkGroupHeight = 0);
    // The detail text of an invoice, with goods names from the dictionary.
    static QString DetailText(const InvoiceInfo& invoice, const std::vector<InvTypeInfo>& dictionary);
    // The bill text: the captions of the answer in their order, then amount, fee type and cause,
    // and the invoice's reimbursement state and rejection reason where it has them.
    static QString BillText(const std::map<QString, QString>& header, const InvoiceInfo& invoice);

    // ---- what the dialog does -----------------------------------------------------------------
    // Places and lays out the window and shows the first invoice; runs once, when first shown.
    void OnInitDialog();
    void ShowCheckResults(std::vector<CheckInfo> checks);
    void ShowInvoiceDetail(InvoiceInfo invoice);
    void ShowCurrentInvoice();
    void InitAnnexTabs();

    // Face pictures into files, of the drawn invoice's own kind.
    void SetDrawInvoice(InvoiceInfo invoice);
    // format 1 JPEG, 2 PNG, 3 BMP; false when nothing was written.
    bool DrawInvoiceFaceToFile(const QString& path, int format, int quality, int width, int height);
    // The invoice as a JPEG of its paper size at 300 dpi; false when nothing was written.
    bool SaveInvoiceFaceImage(const QString& path, InvoiceInfo invoice);

    void OnBnClickedPrevPage();
    void OnBnClickedNextPage();
    void OnBnClickedRotateLeft();
    void OnBnClickedRotateRight();
    void OnBnClickedZoomIn();
    void OnBnClickedZoomOut();
    void OnBnClickedReset();
    void OnBnClickedIgnoreWarning();
    // Saves the invoice's file, voucher and attachments the user ticks into a folder.
    void OnBnClickedSaveAs();
    // Prints the invoice picture, voucher and attachments the user ticks, one page each.
    void OnBnClickedPrint();
    // Draws m_pPrintImage into the box of the page being printed; nothing without one.
    void DrawPrintImage(QPainter& painter, const QRect& box);
    void OnBnClickedClose();
    void OnTcnSelchangeTab();

    // ---- for the screens and tests that look inside -------------------------------------------
    QTabWidget* Tabs() const { return m_tab; }
    CPageBillManageShowImage* ImagePage() const { return m_pageImage; }
    CPageBillManageShowVirtualImage* FacePage() const { return m_pageVirtual; }
    CPageBillInputShowImage* AnnexPage(const QString& caption) const;
    CGdipButton* Button(int controlId) const;
    QString DetailTextShown() const;
    const QTextEdit& DetailTextBox() const { return *m_editDetail; }
    QString BillTextShown() const;
    QTextEdit& BillTextBox() const { return *m_editBill; }
    QString BillNameShown() const;
    QString RecheckTextShown() const;
    bool BillTextVisible() const;
    const CheckResultPanel& CheckPanel() const { return *m_checkPanel; }
    const std::vector<std::vector<InvFieldInfo>>& DrawRows() const { return m_vecDrawRows; }
    // Picture fetches still under way (the invoice's own and its tabs').
    int PendingPictures() const;

signals:
    void saveAsRequested();
    void printRequested();
    // A picture the dialog fetched reached its page.
    void pictureShown(const QString& caption);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct BillAnswer {
        int code = -1;
        QString billName;
        std::map<QString, QString> header;
        std::vector<QString> annexPaths;  // server names of the attachments, by position
        std::vector<QString> annexNames;  // the names the user added them under, where known
    };
    BillAnswer QueryBill();
    void ApplyLayout();
    void ShowBill(const BillAnswer& answer);
    void BuildAnnexTabs(const BillAnswer& answer);
    void SelectStartingTab(bool onFace);
    void SetViewButtons(bool enabled);
    void SetPagingButtons();
    void EnableButton(CGdipButton* button, bool enabled);
    void Rotate(bool left);
    void FetchInvoiceImage();
    // Whether a save-as or print takes the invoice's attachments (the lists that have them).
    bool TakesAttachments() const;
    bool IsFirstShown() const;
    bool IsLastShown() const;
    void Page(int step);
    QString SelectedTabText() const;
    void StyleColouredLines();
    // Shows the detail text with its dashed separators as long as one line of the box holds.
    void ShowFittedDetail();
    // Shows the bill's name whole in its room beside the picture's buttons, else cut short.
    void ShowFittedBillName();

    AcceleratorKeyFilter* m_keys = nullptr;
    QTabWidget* m_tab = nullptr;
    CPageBillManageShowVirtualImage* m_pageVirtual = nullptr;
    CPageBillManageShowImage* m_pageImage = nullptr;
    std::unique_ptr<InvoicePictureTabs> m_pictures;
    std::map<int, CGdipButton*> m_buttons;
    QGroupBox* m_groupCheck = nullptr;
    QLabel* m_staticReason = nullptr;
    QTextEdit* m_editDetail = nullptr;
    QString m_strDetail;  // the detail text with its separators whole
    QTextEdit* m_editBill = nullptr;
    QLabel* m_staticRecheck = nullptr;
    QLabel* m_staticBill = nullptr;
    QString m_strBillName;  // the bill's name, whole
    std::unique_ptr<CheckResultPanel> m_checkPanel;
    std::vector<CheckInfo> m_shownChecks;  // the strip's results, laid out again with the window
    InvoiceInfo m_invDraw;
    std::vector<std::vector<InvFieldInfo>> m_vecDrawRows;
    bool m_initialised = false;
    std::unique_ptr<CRawImage> m_pPrintImage;  // the picture of the page being printed
};
