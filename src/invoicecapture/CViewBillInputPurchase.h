#pragma once
// Page 1: the signed-in user's purchase invoices that are not yet put in. Across the top the five
// capture buttons; on the left the check-state and entry-mode filters, one page of invoices in
// the report list with a check box per row, the paging and the action buttons; on the right the
// check results of the selected invoice and its picture, scanned or drawn from its fields.
//
// The ticked invoices form a selection that spans pages. After a capture or a page change the
// page re-reads the shown page every few seconds, off the GUI thread, until no invoice on it is
// still being checked, then once more a little later.

#include "foundation/InvoiceInfo.h"
#include "imaging/ImageFetcher.h"
#include "invoicecapture/CaptureHost.h"
#include "invoicecapture/PurchasePageRead.h"
#include "shell/InvoiceListPageBase.h"
#include "shell/PageRequestWait.h"
#include "shell/PageReadFailureNote.h"
#include "shell/WorkPage.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/NumberedControls.h"
#include "uikit/SlowReadSign.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class AcceleratorKeyFilter;
class BarCodeEdit;
class CaptureController;
class CDlgProgress;
class CGdipButton;
class CheckResultPanel;
class CListCtrlCl;
class CPageBillInputShowImage;
class CPageBillInputShowVirtualImage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTimer;
class RequestPoller;

class CViewBillInputPurchase : public QWidget, public WorkPage, public CaptureHost, public InvoiceListPageBase
{
    Q_OBJECT
public:
    // The page's controls, by their historic numbers.
    enum Control : int
    {
        ButtonScanner = 1152,
        ButtonBarCode = 1153,
        ButtonExcel = 1154,
        ButtonManual = 1155,
        ButtonImages = 1156,
        ListInvoices = 1157,
        ComboExamineState = 1158,
        ComboCollectionType = 1159,
        ButtonDelete = 1160,
        ButtonPutIn = 1162,
        TabPictures = 1164,
        GroupResults = 1165,
        StaticExamineState = 1185,
        StaticCollectionType = 1186,
        EditBarCode = 1201,
        ButtonFirstPage = 1202,
        ButtonPrevPage = 1203,
        ButtonNextPage = 1204,
        ButtonLastPage = 1205,
        EditPage = 1206,
        StaticPageText = 1207,
        CheckAllPages = 1208,
        ButtonReverify = 1466,
        StaticResultText = 1505,
        ButtonAutoBind = 1675,
        ButtonIgnoreWarning = 1679,
    };
    // Timer 2: the later look once nothing on the page was pending any more.
    static constexpr int kSecondLookTimer = 2;
    static constexpr int kDefaultPollInterval = 3000;
    static constexpr int kSecondLookInterval = 5000;
    // The check-state codes the page tells apart.
    enum ExamineState : int { CheckFailed = 1, CheckPassed = 2, ManualReview = 3, InCheck = 4, SuspectedWrong = 5 };

    CParvaneSysAgentDoc* const m_document;

    CViewBillInputPurchase(CParvaneSysAgentDoc* document, QWidget* parent);
    ~CViewBillInputPurchase() override;

    // Once, at the page's first showing: controls, columns, pictures, page size, the first page,
    // the picture tabs and the keys.
    void OnInitialUpdate();
    void LayoutControls();

    // ---- list and paging ----
    // Empties the selection and reads the first page with the current filters.
    void ReloadFirstPage();
    // Writes the invoice into a row: appended with insert set (the index is then ignored), else
    // over the row at index. Returns the row written.
    int FillInvoiceRow(InvoiceInfo invoice, bool insert, int index);
    void UpdatePageText();
    // The selection follows the rows' ticks; the header box and 所有页全选 follow the selection.
    void SyncCheckedInvoices() override;
    // Enter in the page edit.
    void OnPageEditEnter();
    void OnCbnSelchangeFilter();
    void OnNMClickList(int row, int column) override;
    void OnHdnItemclickList(int column) override;
    // The filter values of a combo item; empty for "全部" and unknown items.
    static QString ExamineStateFilter(int index);
    static QString CollectionTypeFilter(int index);

    // ---- columns ----
    void InitListColumns();
    void AutoSizeColumns();
    void OnColumnsChosen() override;

    // ---- check results, selection and preview ----
    void ShowCheckResults(std::vector<CheckInfo> checks);
    void OnLvnItemchangedList(int row);
    void OnPreviewReady(const ImageFetcher::Result& result);
    void OnTcnSelchangeTab(int index);

    // ---- actions on the ticked and the selected invoices ----
    // 忽略本警告: the selected invoice's warning accepted, the invoice selected again.
    void OnBnClickedIgnoreWarning();
    // 自动关联: the service links the user's uploads; its message is shown.
    void OnBnClickedAutoBind();
    // 重审: the ticked invoices of the verified types sent for verification again.
    void OnBnClickedReverify();
    // 入库 (Ctrl+Enter): the ticked invoices that passed their check stored.
    void OnBnClickedPutIn();
    // 删除 (Delete): the ticked invoices deleted after a question.
    void OnBnClickedDelete();
    // 所有页全选 (Ctrl+A): every invoice of every page ticked, or none.
    void OnBnClickedAllPages();
    // A double click on a row: the correction dialog over the page's invoices.
    void OnNMDblclkList(int row) override;
    // The worker of 所有页全选: every page of the query read in pages of 150, the dialog's wait
    // result looked at between pages and between records; a page count the first answer named
    // beyond reason is handed back refused, with nothing gathered.
    static uikit::AllPagesFetch SelectAllPagesThreadProc(PurchasePageRead::Query query, const std::stop_token& stop);
    // The invoice types 重审 sends for verification.
    static bool IsReverifiedType(int invoiceTypeCode);
    // The ids the service takes: each invoice's id, joined by ",".
    static QString IdList(const std::vector<InvoiceInfo>& invoices);

    // ---- timers ----
    void KillTimer(int timerId);
    bool IsTimerRunning(int timerId) const;

    // CaptureHost
    CaptureFamily Family() const override { return CaptureFamily::PurchasePage; }
    std::optional<int> BillId() const override { return std::nullopt; }
    QWidget* HostWidget() override { return this; }
    CParvaneSysAgentDoc* Document() override { return m_document; }
    void SetTimer(int timerId, int intervalMs) override;
    CDlgProgress& ProgressDialog() override { return InvoiceListPageBase::ProgressDialog(); }
    int PollInterval() const override { return m_nPollInterval; }
    void RefreshList(ListRefreshSteps steps) override;
    void RelayHotKey(int key) override;
    void EnterPressed() override;

    // WorkPage
    void stopJobs() override;

    // ---- for the tests that look inside ----
    QWidget* control(Control id) const;
    CaptureController& capture() const { return *m_capture; }
    CheckResultPanel& checkPanel() const { return *m_checkPanel; }
    CPageBillInputShowImage* imagePage() const { return m_pageImage; }
    CPageBillInputShowVirtualImage* facePage() const { return m_pageVirtual; }
    const InvoiceInfo& currentInvoice() const { return m_curInvoice; }
    const QString& shownImagePath() const { return m_strImagePath; }
    int pageSize() const { return m_nPageSize; }
    bool virtualTabChosen() const { return m_bVirtualTab; }
    const SlowReadSign& readSign() const { return *m_readSign; }
    // Tests shorten the intervals; they apply from the next start of a timer.
    void SetPollIntervals(int pollMs, int secondLookMs);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void ConnectControls();
    void InstallKeys();
    void LoadButtonImages();
    void InitFilterCombos();
    void CreatePicturePages();
    CGdipButton* addButton(Control id, const QString& caption);
    QLabel* addLabel(Control id, const QString& text);

    // The request of the shown page with the current filters.
    PurchasePageRead::Query CurrentQuery() const;
    // Runs a request off the GUI thread while the page waits disabled but painting, its busy sign
    // shown once the request outlasts a moment.
    template <class Result>
    Result RunRequest(const std::function<Result()>& request)
    {
        Result result{};
        const SlowReadSign::Scope busy(*m_readSign);
        RunWhilePageWaits(*this, [&result, &request] { result = request(); });
        return result;
    }
    PurchasePageRead::Answer ReadCurrentPage();
    // Deletes the rows and writes the answer's invoices into new ones; row 0 is selected. A failed
    // answer leaves the rows as they are and the status line says why; returns whether rows came.
    bool ShowPageRows(PurchasePageRead::Answer answer);
    void TellReadFailure(int code, const QString& message);
    // Takes the failure's words off the status line once a read succeeds.
    void ForgetReadFailure();
    // Reads the shown page and writes its rows, the selection and the texts; returns whether the
    // page was read.
    bool RefillList();
    // After an action: the rows, the paging texts and the selection rebuilt from the page read.
    void ShowPageAfterAction(PurchasePageRead::Answer answer, bool dropSelection);
    // Selects the row of the invoice with that id, if the page shows it.
    void SelectInvoiceRow(int purId);
    // After a paging step: the polling restarts and the pictures and results are emptied.
    void AfterPageChange(bool fromPageEdit);
    // A paging step's page: read, then as after any page change.
    void GoToPage(int page) override;
    void ShowPage(int page, bool fromPageEdit);
    void ClearPictures(bool withResultText);
    void SetAllPagesBoxFromSelection();

    void OnPollAnswer(int timerId, const PurchasePageRead::Query& asked, PurchasePageRead::Answer answer);
    void StartPreview();

    // ---- the page's state ----
    int m_nLastFocusRow = -1;
    int m_nPageSize = 35;
    QString m_strExamineState;
    QString m_strCollectionType;
    QString m_strImagePath;
    InvoiceInfo m_curInvoice;
    int m_nDownloadResult = 0;
    bool m_bVirtualTab = false;
    double m_dScale = 1.0;
    int m_nPollInterval = kDefaultPollInterval;
    int m_nSecondLookInterval = kSecondLookInterval;
    // The check results the panel shows now, shown again when the page is laid out anew.
    std::vector<CheckInfo> m_shownChecks;
    // Page reads started by the user and not yet answered: poll answers wait for them.
    int m_nForegroundReads = 0;
    PageReadFailureNote m_readFailureNote;
    bool m_initialised = false;

    // ---- controls ----
    NumberedControls m_controls;
    AcceleratorKeyFilter* m_keys = nullptr;
    CListCtrlCl* m_listInvoice = nullptr;
    QCheckBox* m_checkAllPages = nullptr;
    CGdipButton* m_btnFirst = nullptr;
    CGdipButton* m_btnPrev = nullptr;
    CGdipButton* m_btnNext = nullptr;
    CGdipButton* m_btnLast = nullptr;
    QLineEdit* m_editPage = nullptr;
    CGdipButton* m_btnReverify = nullptr;
    CGdipButton* m_btnDelete = nullptr;
    CGdipButton* m_btnScanner = nullptr;
    CGdipButton* m_btnBarCode = nullptr;
    CGdipButton* m_btnExcel = nullptr;
    CGdipButton* m_btnManual = nullptr;
    CGdipButton* m_btnImages = nullptr;
    CGdipButton* m_btnPutIn = nullptr;
    CGdipButton* m_btnIgnoreWarning = nullptr;
    CGdipButton* m_btnAutoBind = nullptr;
    BarCodeEdit* m_editBarCode = nullptr;
    QLabel* m_staticExamineState = nullptr;
    QLabel* m_staticCollectionType = nullptr;
    QComboBox* m_comboExamineState = nullptr;
    QComboBox* m_comboCollectionType = nullptr;
    QLabel* m_staticPageText = nullptr;
    QGroupBox* m_groupResults = nullptr;
    QLabel* m_staticResultText = nullptr;
    QTabWidget* m_tab = nullptr;
    CPageBillInputShowImage* m_pageImage = nullptr;
    CPageBillInputShowVirtualImage* m_pageVirtual = nullptr;

    // ---- helpers and long runs ----
    std::unique_ptr<CheckResultPanel> m_checkPanel;
    CaptureController* m_capture = nullptr;
    RequestPoller* m_pollTimer = nullptr;        // timer 1
    RequestPoller* m_secondLookTimer = nullptr;  // timer 2
    QTimer* m_progressTimer = nullptr;           // timer 4 of the image road
    SlowReadSign* m_readSign = nullptr;  // the busy sign of the page's requests
    ImageFetcher* m_previewFetcher = nullptr;
    quint64 m_previewRequest = 0;
    // A preview still on its way when it fires shows the picture page's busy sign.
    QTimer* m_previewBusyDelay = nullptr;
    static constexpr int kPreviewBusyAfterMs = 500;
};
