#pragma once
// "修改发票信息": one captured invoice looked at and corrected. The left part shows it on tabs
// (the uploaded picture, the face drawn from its fields, the verification voucher, each bound
// attachment and "添加附件", which opens the attachment dialog); the right part shows the
// results of the service's checks and the field editor. Buttons save and verify, save the
// invoice's files to a folder, turn the picture, and walk the opener's list.
//
// Two openers: the purchase invoice page (mode 1) and a bill's invoice list (mode 2). Both set
// the members below before exec(). The dialog ends with Accepted after a successful save and
// with Rejected on "取消", Esc or the close box. Pictures arrive from workers and every request
// runs without freezing the window.

#include "foundation/InvoiceInfo.h"
#include "foundation/ReimbBillInfo.h"

#include <QDialog>
#include <QKeyCombination>
#include <QRect>

#include <map>
#include <memory>
#include <set>
#include <vector>

class AcceleratorKeyFilter;
class QAbstractButton;
class CDlgBillInputModifyEdit;
class CGdipButton;
class CPageBillInputShowImage;
class CPageBillInputShowVirtualImage;
class CParvaneSysAgentDoc;
class CheckResultPanel;
class InvoicePictureTabs;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

class CDlgBillInputModify : public QDialog {
    Q_OBJECT
public:
    enum Mode { PurchasePage = 1, BillInvoiceList = 2 };
    // Numbers of the controls, as the tests and the layout name them.
    enum Control {
        TabControl = 1171,
        CheckGroup = 1172,
        SaveAndVerify = 1173,
        Cancel = 1174,
        ZoomIn = 1339,
        ZoomOut = 1340,
        Rotate180 = 1341,
        RotateRight = 1342,
        RotateLeft = 1344,
        PrevPage = 1382,
        NextPage = 1383,
        ReasonLine = 1509,
        SaveAs = 1573,
        Reset = 1617,
        IgnoreWarning = 1682,
    };

    explicit CDlgBillInputModify(QWidget* parent = nullptr);
    ~CDlgBillInputModify() override;

    // ---- set by the opener before exec() ------------------------------------------------------
    InvoiceInfo m_invoice;
    int m_nMode = PurchasePage;
    // Mode 1: the page's records (walked by previous/next, re-read after attachment editing);
    // mode 2: every record of the bill, attachments included.
    std::vector<InvoiceInfo> m_vecInvoices;
    // Mode 2: the records of the bill's list as shown (walked by previous/next).
    std::vector<InvoiceInfo> m_vecListInvoices;
    BillInfo m_billInfo;  // mode 2: the bill's figures; not read
    int m_nBillId = 0;
    int m_nReimbType = 2;  // 1: a travel bill
    int m_nStateFilter = 0;
    // Mode 1: the page's filter texts and paging, for re-reading the page.
    QString m_strExamineState;
    QString m_strCollectionType;
    int m_nPage = 1;
    int m_nPageSize = 20;
    // The document that scales the attachment pictures; the main window's when not set.
    CParvaneSysAgentDoc* m_pDocument = nullptr;

    // Non-zero when the type may be changed and the invoice verified again.
    int m_bCanModify = 0;

    // ---- the window's parts ---------------------------------------------------------------------
    // Where the dialog goes within a screen's available area.
    static QRect Placement(const QRect& available);
    // The controls inside a client area of that size at the display scale, by control number
    // (the field editor under 0); a check strip higher than its planned share (checkGroupHeight)
    // moves the field editor down.
    static std::map<int, QRect> ComputeLayout(const QSize& client, double scale, int checkGroupHeight = 0);
    // The correction rule: the type may change and the invoice be verified again.
    static bool CanModify(const InvoiceInfo& invoice);

    // ---- what the dialog does -------------------------------------------------------------------
    // Places the window and shows the invoice; runs once, when first shown.
    void OnInitDialog();
    void ShowCheckResults(const std::vector<CheckInfo>& checks);
    void OnBnClickedSaveAndVerify();
    // Saves the invoice's file, voucher and attachments the user ticks into a folder.
    void OnBnClickedSaveAs();
    void OnBnClickedPrev();
    void OnBnClickedNext();
    void OnBnClickedRotateRight();
    void OnBnClickedRotateLeft();
    void OnBnClickedZoomIn();
    void OnBnClickedZoomOut();
    void OnBnClickedReset();
    void OnBnClickedIgnoreWarning();
    void OnBnClickedCancel();
    void OnTcnSelchangeTab();
    // The attachment dialog, then the records and the tabs read again.
    void OnAddAttachment();
    // A key the field editor hands on: Ctrl+S, Ctrl+Enter, Esc, PgUp, PgDn.
    void OnHotKeyRelay(QKeyCombination key);
    // Drops the voucher and attachment tabs and builds them again for m_invoice.
    void ReloadAttachmentTabs();

    // ---- for the screens and tests that look inside -------------------------------------------
    QTabWidget* Tabs() const { return m_tab; }
    CPageBillInputShowImage* ImagePage() const { return m_pageImage; }
    CPageBillInputShowVirtualImage* FacePage() const { return m_pageVirtual; }
    CPageBillInputShowImage* AnnexPage(const QString& caption) const;
    CDlgBillInputModifyEdit* Editor() const { return m_dlgEdit; }
    QAbstractButton* Button(int controlId) const;
    QString ReasonShown() const;
    const CheckResultPanel& CheckPanel() const { return *m_checkPanel; }
    // Picture fetches still under way (the invoice's own and its tabs').
    int PendingPictures() const;

signals:
    // A picture the dialog fetched reached its page (or failed).
    void pictureShown(const QString& caption);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void ApplyLayout();
    void ApplyCorrectionRules();
    void ShowInvoice(bool loadPicture);
    void FetchInvoiceImage();
    void BuildAttachmentTabs();
    // An attachment as its tab fetches it: the service's name and the name the user added it under.
    struct AttachmentFile {
        QString serverPath;
        QString addedAs;
    };
    std::vector<AttachmentFile> AttachmentFiles(const std::vector<QString>& ids) const;
    void AppendAddAttachmentTab();
    void SelectStartingTab();
    void ShowFace(bool face);
    void SetViewButtons(bool enabled);
    void SetPagingButtons();
    void EnableButton(QAbstractButton* button, bool enabled);
    const std::vector<InvoiceInfo>& WalkedList() const;
    bool IsFirstShown() const;
    bool IsLastShown() const;
    void Step(int step);
    void Rotate(bool left);
    QString SelectedTabText() const;
    CParvaneSysAgentDoc* Document() const;
    void ReadRecordsAgain();

    AcceleratorKeyFilter* m_keys = nullptr;
    QTabWidget* m_tab = nullptr;
    CPageBillInputShowVirtualImage* m_pageVirtual = nullptr;
    CPageBillInputShowImage* m_pageImage = nullptr;
    QWidget* m_pageAddAttachment = nullptr;  // the empty page of the "添加附件" tab
    std::unique_ptr<InvoicePictureTabs> m_pictures;
    std::map<int, QAbstractButton*> m_buttons;
    QGroupBox* m_groupCheck = nullptr;
    QLabel* m_staticReason = nullptr;
    CDlgBillInputModifyEdit* m_dlgEdit = nullptr;
    std::unique_ptr<CheckResultPanel> m_checkPanel;
    bool m_initialised = false;
    bool m_addingAttachment = false;
};
