#pragma once
// "发票管理", page 2: the invoices of the agency's client companies. On the left the client
// companies (with a search box) and the periods of the chosen company; across the top the
// filters with 查询 and 重置; the report list of one page of invoices with a check box per row
// fills the rest; the bottom band holds the commands and the paging. The ticked invoices form
// the selection, which spans pages and is what printing, export, deletion and re-verification
// act on. Requests run off the GUI thread while the page waits without freezing.

#include "foundation/CompanyInfo.h"
#include "foundation/InvoiceInfo.h"
#include "invoicemanage/InvoiceQueryFields.h"
#include "invoicemanage/TimeNodePeriod.h"
#include "shell/InvoiceListPageBase.h"
#include "shell/PageReadFailureNote.h"
#include "shell/WorkPage.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/NumberedControls.h"
#include "uikit/ProgressJobRunner.h"

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class AcceleratorKeyFilter;
class CCheckCombox;
class CDateTimeCtrlEX;
class CDlgProgress;
class CGdipButton;
class CListCtrlCl;
class CParvaneSysAgentDoc;
class ExportQuestions;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QLineEdit;
class QTreeWidget;
class QTimer;
class SlowReadSign;
class QTreeWidgetItem;
class RequestPoller;
class Restrict_Edit;

class CViewBillManage : public QWidget, public WorkPage, public InvoiceListPageBase
{
    Q_OBJECT
public:
    // The page's controls, by their historic numbers.
    enum Control : int
    {
        EditCommodityName = 1225,
        ButtonQuery = 1226,
        ComboInvoiceType = 1227,
        EditInputer = 1228,
        ListInvoices = 1229,
        EditUserName = 1231,
        EditInvoiceCode = 1232,
        EditInvoiceNumber = 1233,
        EditAmountFrom = 1234,
        EditSalesName = 1235,
        DateBillingFrom = 1236,
        TreeTime = 1237,
        ComboCollectionType = 1238,
        StaticPageSummary = 1239,
        ButtonFirstPage = 1240,
        ButtonLastPage = 1241,
        ButtonPrevPage = 1242,
        ButtonNextPage = 1243,
        EditPage = 1244,
        ButtonReset = 1245,
        CheckAllPages = 1250,
        ButtonPrint = 1252,
        ButtonExport = 1263,
        DateBillingTo = 1299,
        EditAmountTo = 1307,
        StaticBandText = 1329,
        ButtonReverify = 1337,
        ComboRecheck = 1351,
        ButtonDelete = 1596,
        EditPurchaserName = 1627,
        TreeCompany = 1744,
        EditCompanySearch = 1745,
    };
    // The menu command of the time tree's context menu.
    static constexpr int kExportTimeNodeCommand = 32780;
    // How often the shown page is read again while the service re-verifies.
    static constexpr std::chrono::milliseconds kReloadInterval{3000};

    CViewBillManage(CParvaneSysAgentDoc* document, QWidget* parent);
    ~CViewBillManage() override;

    // Once after construction: controls, columns, pictures, page size, the company tree and the
    // periods of the selected company (whose root selection runs the first query).
    void OnInitialUpdate();

    // ---- frame ----
    void LayoutControls();
    // Places the filter labels and boxes in the block from (left, top) to right; rh: a row's height,
    // labelWidth: the first label's own width.
    void LayoutFilterBlock(int left, int top, int right, int rh, int labelWidth);
    void LoadButtonImages();
    void AutoSizeColumns();

    // ---- trees ----
    void InitTreeImageList();
    void FillCompanyTree(std::vector<CompanyInfo> companies);
    // Reads the companies and the chosen company's periods again and queries its whole time. The
    // company keepOrgId stays chosen while the service still lists it; else the tree's first.
    void RefreshCompanyTree(int keepOrgId = 0);
    void BuildTimeTree();
    void OnEnChangeCompanySearch(const QString& text);
    void OnCompanySearchEnter();
    void OnNMClickCompanyTree(QTreeWidgetItem* item);
    // Up (-1) or Down (+1) in the company tree.
    void MoveCompanySelection(int step);
    void OnTvnSelchangedTimeTree();
    void OnNMRClickTimeTree(const QPoint& position);

    // ---- query, list and paging ----
    // The request with the page's filters and that page text.
    InvoiceQueryFields CurrentQueryFields(const QString& page) const;
    // Asks for one page of invoices. Figures a refused answer leaves alone stay those of the
    // shown page.
    InvoicePageAnswer QueryInvoices(const InvoiceQueryFields& fields);
    void FillInvoiceList();
    void InsertInvoiceRow(InvoiceInfo invoice, int row);
    void UpdatePageText();
    void SyncCheckedInvoices() override;
    void InitFilterCombos();
    void OnBnClickedQuery();
    void OnBnClickedReset();
    void OnPageBoxEnter();
    void OnFilterEditEnter();
    void OnCbnSelchangeInputMethod();
    void OnCbnSelchangeInvoiceType();
    void OnCbnSelchangeRecheck();
    void OnNMClickList(int row, int column) override;
    void OnNMDblclkList(int row) override;
    void OnHdnItemclickList(int column) override;

    // ---- columns ----
    void InitListColumns();
    void OnColumnsChosen() override;

    // ---- commands of the bottom band and the time tree's menu ----
    // Exports the chosen invoices (button 1263, Ctrl+E); the end text goes into line 1329.
    void ExportInvoices();
    void PrintInvoices();
    // Exports every invoice of the selected time-tree node (menu command 32780): fetched page by
    // page under the progress dialog, then exported as the chosen invoices are.
    void ExportTreeNode();
    // The fetch of a node export: pages of 300 from page 1 into nodeInvoices while the dialog
    // shows how far it got, as far as the first answer's page count goes. Completed once every
    // page arrived (none when the service found nothing; an empty or repeated page ends the
    // node), Stopped on a cancel, Failed with the text to show in failureText (a refused answer,
    // an absurd page count); an incomplete node is never handed on.
    static JobOutcome ExportTreeNodeThreadProc(InvoiceQueryFields fields, std::vector<InvoiceInfo>& nodeInvoices,
                                               QString& failureText, std::stop_token stop, CDlgProgress& progress);
    // Replaces the dialogs an export asks with (tests).
    void SetExportQuestions(std::unique_ptr<ExportQuestions> questions);

    // ---- re-verification and selection of all pages ----
    // Sends the eligible invoices of the selection in batches under the progress dialog; once
    // the worker returned, reads the shown page again and reads it every kReloadInterval while
    // the service still re-verifies one of its invoices.
    void OnBnClickedReverify();
    // The invoices of the selection the service verifies again: types 1, 2, 3, 4, 10, 11, 14 and
    // 15 whose re-check state is neither 2 nor 3, in selection order.
    static std::vector<InvoiceInfo> EligibleForReverify(const std::vector<InvoiceInfo>& selection);
    // The worker: batches of 100 ids to the service with a pause after each full batch; stops
    // between invoices when the dialog is cancelled.
    static JobOutcome ReverifyThreadProc(const std::vector<InvoiceInfo>& eligible, int orgId, std::stop_token stop,
                                         CDlgProgress& progress);
    // 所有页全选 (and Ctrl+A): ticked, gathers every page of the current query into the
    // selection; cleared, empties the selection.
    void OnBnClickedSelectAllPages();
    // The worker: pages of 200 from page 1 while the waiting dialog waits; returns what it got,
    // or nothing with the page count the first answer named when that count is beyond reason.
    static uikit::AllPagesFetch SelectAllPagesThreadProc(InvoiceQueryFields fields, const std::stop_token& stop);

    // ---- deletion ----
    // Shift+Delete: deletes the selection on the service under the deletion right.
    void OnBnClickedDelete();

    // WorkPage
    void pageShownAgain() override;
    void stopJobs() override;

    // ---- for the tests that look inside ----
    QWidget* control(Control id) const;
    QTreeWidget* companyTree() const { return m_treeCompany; }
    QTreeWidget* timeTree() const { return m_treeTime; }
    int orgId() const { return m_nOrgId; }
    const QString& pageSize() const { return m_strPageSize; }
    CDlgProgress* progressDialog() const { return &ProgressDialog(); }
    const RequestPoller* reloadPoller() const { return m_reloadPoller; }
    const SlowReadSign& readSign() const { return *m_readSign; }
    // Tests shorten the re-reading interval; it applies from the next start.
    void SetReloadInterval(std::chrono::milliseconds interval) { m_reloadInterval = interval; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateControls();
    void ConnectControls();
    void InstallKeys();
    // Runs a blocking request on a worker while the page waits disabled but painting; the
    // request writes its results into the caller's variables.
    void CallService(const std::function<void()>& request);
    // Whether a query's code says the page could not be read (nothing found is no failure).
    static bool ReadFailed(int code);
    // The status line says the invoice list could not be read and why; the list keeps its page.
    void TellReadFailure(int code);
    // The status line says what could not be read and why, and that what was shown before stays
    // where something was shown.
    void TellReadFailure(const QString& what, int code, const QString& message, bool somethingShown);
    // Takes that word off the status line once a read succeeded.
    void ForgetReadFailure();
    QLabel* addLabel(int id, const QString& text);
    Restrict_Edit* addEdit(Control id);
    CGdipButton* addButton(Control id, const QString& caption);
    // Loads the periods of the company and rebuilds the time tree; a failed read keeps the tree
    // of the company it lists, and says why.
    void LoadTimeNodes(int orgId);
    // Chooses a company and shows its periods. Where they cannot be read, the company shown before
    // stays chosen with its periods and invoices, and the status line says which company could
    // not be read and why.
    void ChooseCompany(QTreeWidgetItem* company);
    // The client companies; none where the read failed, which the status line then names.
    std::optional<std::vector<CompanyInfo>> LoadCompanies();
    // Empties the time tree and fills it with the root and m_vecTimeNodes, none chosen, without a
    // selection change; returns the root.
    QTreeWidgetItem* FillTimeTree();
    // After the list of the chosen company could not be read: the company and period whose
    // invoices the list still shows are chosen again in both trees, and the status line says
    // why. Where that company is no longer listed the list is emptied instead: it never shows the
    // invoices of a company the tree does not choose.
    void ChooseListedCompanyAgain(const QString& unreadCompany, int code);
    // How a page re-query treats the page number and the selection.
    enum RequeryFlag : int
    {
        Plain = 0,
        KeepCurrentPage = 1,  // the answer's page number is not taken
        DropSelection = 2,    // a successful answer starts a new selection
    };
    // Empties the page list, asks for the page and refills the list on success (on failure the
    // list is emptied); returns the answer code.
    int RequeryPage(const QString& page, int how = Plain);
    void ClearListRows();
    void ReadFiltersFromControls();
    // Empties the ten filters a new period starts without, in their controls too.
    void ClearFilterControls();
    void SetCheckedHeaderAndAllPagesBox();
    void SetRowCheck(int row, bool checked);
    QString CellText(const InvoiceInfo& invoice, const TitleFieldInfo& column, int row) const;
    // The invoice of the row the list's cursor stands on (rows carry their invoice's id).
    std::optional<int> CursorInvoiceId() const;
    // The cursor and the row selection go to that invoice's row when the shown page lists it.
    void PutCursorOnInvoice(int invId);
    // A paging step's page, asked for with the filters as they stand; the selection stays.
    void GoToPage(int page) override;
    // Timer 1: one read of the shown page while the service re-verifies.
    void StartReloadTimer();
    // The shown page's figures, kept by an answer that does not name them; no invoices.
    InvoicePageAnswer ShownPageFigures() const;
    void OnReloadTimer(InvoicePageAnswer answer);
    // Timer 2: counts the deletion right down.
    void OnDeleteRightTimer();
    void ShowStatusText(const QString& text, const QColor& colour);
    // The export of these invoices, refused while a re-verification runs.
    void RunExport(std::vector<InvoiceInfo> invoices);
    // The export's end text belongs to the company and the invoices listed when it was shown: it
    // goes once the list shows others (another company, page or query, invoices deleted).
    void ShowExportEndText(const QString& text);
    void DropExportEndTextOfAnotherList();
    std::vector<int> ListedInvoiceIds() const;

    CParvaneSysAgentDoc* m_document = nullptr;

    // ---- the page's state ----
    std::vector<QString> m_vecTimeNodes;
    int m_nTimeNodesOrgId = 0;  // the company whose periods m_vecTimeNodes holds
    QString m_strPageSize = QStringLiteral("35");
    QString m_strYear;
    QString m_strMonth;
    QString m_strDay;
    // The period whose invoices the list shows; null until one was read on the present time tree.
    QTreeWidgetItem* m_shownTimeItem = nullptr;
    // The company and period whose invoices the list shows, from the last list that was read: the
    // trees choose them again when another company's list cannot be read.
    struct ListedInvoices {
        int orgId = 0;  // none before a list was read
        std::vector<QString> timeNodes;
        QString timeText;  // the period's text in the time tree
        bool wholeTime = true;
        TimeNodePeriod period;
    };
    ListedInvoices m_listed;
    int m_nTimeTreeGeneration = 0;  // grows whenever the time tree is rebuilt
    QString m_strInvoiceType;
    QString m_strInputer;
    QString m_strUserName;
    QString m_strCollectionType;
    QString m_strAmountFrom;
    QString m_strAmountTo;
    QString m_strInvoiceCode;
    QString m_strInvoiceNumber;
    QString m_strSalesName;
    QString m_strPurchaserName;
    QString m_strCommodityName;
    QString m_strBillingDate;
    QString m_strInputTime;  // never set: the service is always asked without it
    QString m_strOrderBy;
    QString m_strSortType;
    QString m_strVeragainState;
    QString m_strCompanyFilter;
    int m_nCheckedOnPage = 0;
    int m_nTypeClicked = 0;
    int m_nOrgId = 0;
    int m_exportTextOrgId = 0;
    std::vector<int> m_exportTextInvoiceIds;
    QIcon m_folderIcon;   // time tree: closed, open while selected
    QIcon m_companyIcon;  // company tree: office building, lighter while selected

    // ---- controls ----
    NumberedControls m_controls;
    AcceleratorKeyFilter* m_keys = nullptr;
    // The filter labels and boxes sit on m_filterBody, which scrolls sideways inside
    // m_filterBlock where the page is narrower than they need.
    QScrollArea* m_filterBlock = nullptr;
    QWidget* m_filterBody = nullptr;
    std::map<int, QLabel*> m_labels;
    Restrict_Edit* m_editInvoiceCode = nullptr;
    Restrict_Edit* m_editInvoiceNumber = nullptr;
    QComboBox* m_comboCollectionType = nullptr;
    Restrict_Edit* m_editInputer = nullptr;
    CCheckCombox* m_comboInvoiceType = nullptr;
    Restrict_Edit* m_editUserName = nullptr;
    Restrict_Edit* m_editSalesName = nullptr;
    Restrict_Edit* m_editPurchaserName = nullptr;
    Restrict_Edit* m_editCommodityName = nullptr;
    QComboBox* m_comboRecheck = nullptr;
    Restrict_Edit* m_editAmountFrom = nullptr;
    Restrict_Edit* m_editAmountTo = nullptr;
    CDateTimeCtrlEX* m_dateFrom = nullptr;
    CDateTimeCtrlEX* m_dateTo = nullptr;
    CGdipButton* m_btnQuery = nullptr;
    CGdipButton* m_btnReset = nullptr;
    QLineEdit* m_editCompanySearch = nullptr;
    QTreeWidget* m_treeCompany = nullptr;
    QTreeWidget* m_treeTime = nullptr;
    CGdipButton* m_btnExport = nullptr;
    CGdipButton* m_btnPrint = nullptr;
    QLabel* m_staticBandText = nullptr;
    QLabel* m_staticPageSummary = nullptr;
    CListCtrlCl* m_listInvoice = nullptr;
    QCheckBox* m_checkAllPages = nullptr;
    CGdipButton* m_btnReverify = nullptr;
    CGdipButton* m_btnDelete = nullptr;
    CGdipButton* m_btnFirst = nullptr;
    CGdipButton* m_btnPrev = nullptr;
    CGdipButton* m_btnNext = nullptr;
    CGdipButton* m_btnLast = nullptr;
    QLineEdit* m_editPage = nullptr;

    // ---- the page's long runs ----
    // Runs the page's jobs under the progress dialog, one at a time.
    ProgressJobRunner* m_progressJobs = nullptr;
    RequestPoller* m_reloadPoller = nullptr;
    std::chrono::milliseconds m_reloadInterval = kReloadInterval;
    QTimer* m_deleteRightTimer = nullptr;
    PageReadFailureNote m_readFailureNote;
    SlowReadSign* m_readSign = nullptr;  // the busy sign of the page's reads
    std::unique_ptr<ExportQuestions> m_exportQuestions;
};
