#pragma once
// The bill navigator, left pane of "我的报销单": the state filter, the company and bill-name
// searches, the client companies (reversed, red dots for rejected bills) and the months of the
// chosen company with the user's bills under them, and the buttons 新建, 修改 and 删除. Choosing a
// node loads what the right-hand panes show (LoadSelection); a month's bills are read by a worker
// of their own and inserted when it returns. The requests of the reloads are made while the
// navigator waits without freezing.
//
// The review page's navigator derives from it: the virtual functions below are where the two
// differ (what the state filter offers, which bills mark a company and a month, what the
// requests send, and which panes show a month or a bill).

#include "foundation/BillStates.h"
#include "foundation/CompanyInfo.h"
#include "foundation/ReimbBillInfo.h"

#include "export/ExportJob.h"
#include "shell/PageReadFailureNote.h"
#include "webservice/ChangeOutcome.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class AcceleratorKeyFilter;
class CDlgExpenseWorkArea;
class ChangeOutcomeFollowUp;
class CParvaneSysAgentDoc;
class InvoiceSortRules;
class NavigatorInvoiceExport;
class CGdipButton;
class QComboBox;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;
class SlowReadSign;

class CViewExpenseTree : public QWidget
{
    Q_OBJECT
public:
    // Icons of the trees, by their place in the image list.
    enum TreeImage : int
    {
        ImageMonth = 0,          // 1 to 4: the bill states
        ImageMonthOpen = 5,
        ImageMonthRejected = 6,
        ImageMonthRejectedOpen = 7,
        ImageCompany = 8,
        ImageCompanySelected = 9,
        ImageCompanyRejected = 10,
        ImageCompanyRejectedSelected = 11,
        ImageCount = 12,
    };
    // Item roles of the trees: the item data (orgId, bid, 0) and the two image indexes.
    static constexpr int kItemDataRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kSelectedImageRole = Qt::UserRole + 2;

    // workArea: the page the navigator fills; null for a navigator that fills panes of its own.
    explicit CViewExpenseTree(CDlgExpenseWorkArea* workArea, QWidget* parent = nullptr);
    ~CViewExpenseTree() override;

    // Sets the controls up and runs the first full reload.
    void OnInitialUpdate();
    // The full reload: rejected-bill counts, companies (top one selected), months of the
    // selected company with the combo's state, the current month, the loader.
    void RefreshNavigator();
    // The full reload of a page shown again: the company, the month and the bill that were chosen
    // stay chosen while they are still listed (the bill once its month's bills are in); whatever
    // is no longer listed is chosen as RefreshNavigator chooses it.
    void RefreshKeepingChoice();
    // The code the state filter sends (its chosen item's data).
    int StateFilterCode() const;

    // Steps 1 to 4 of the full reload: mark counts, companies, the company tree, keeping the
    // company keepOrgId selected when it is listed. keepListed: it stays listed also where the
    // filter no longer lists it (the panes show its bill, which a command of the page changed).
    void ReloadCompanies(int keepOrgId = -1, bool keepListed = false);
    // Rebuilds the company tree from the companies whose name contains the search text; selects
    // the one with nSelectOrgId, else the top one.
    void FillCompanyTree(std::vector<CompanyInfo> vecOrgs, int nSelectOrgId);
    // Rebuilds the month tree from the "#"-joined months; selects strCurMonth, else the first.
    void FillMonthTree(QString strTimeNodes, QString strCurMonth);
    // The images of a month item by its expansion and its month state, and of its children.
    void RefreshMonthIcons(QTreeWidgetItem* item);
    // 修改 and 删除 are usable only for a bill not yet submitted (state 1).
    void EnableBillButtons(int nState);
    // 1 for a month, 2 for anything under a month; 0 for none.
    static int GetItemLevel(const QTreeWidgetItem* item);
    void DeleteChildItems(QTreeWidgetItem* item);

    // Loads the selected node of the bill tree into the right-hand panes: the query layout for
    // no node or a month (whose bills a worker then inserts), the bill layout for a bill.
    virtual void LoadSelection(bool bLoadQueryList);
    // Whether the right-hand panes show what the node stands for (its company, month and bill).
    bool IsShown(const QTreeWidgetItem* item) const;
    // Reads the shown bill's month again and takes the bill's new fields (after a form edit).
    void RefreshSelectedBill();
    // Reads the chosen bill's month again in every state and takes the bill's record from it (a
    // command of the page changed its state), so that its month read again under a filter that
    // no longer admits the bill keeps it listed. Returns the chosen node as it is after the wait
    // (null once the months were rebuilt).
    QTreeWidgetItem* RereadChosenBill();
    // Selects the bill lParam under the selected month when wParam is non-zero (the navigator
    // then takes the keyboard: the bill was chosen in the query list, which goes), then loads the
    // selection (with m_bLoadQueryList, which is true again afterwards).
    void OnRefreshBillTree(int wParam, int lParam);

    // Tells the outcome of a change of the bill bid that a pane of this page sent
    // (ChangeOutcomeFollowUp; subject names the bill, "报销单“…”"): a refusal in refusedText
    // (empty: the bill, the step and why); an unknown outcome as unknown, after which the page
    // follows it: once the service answers a read of the bill, `show` runs while the panes still
    // show that bill, reading it again as after a done change. Done says nothing.
    webservice::ChangeOutcome TellBillChange(int bid, const QString& subject, int code, const QString& message,
                                             const QString& step, std::function<void()> show,
                                             const QString& refusedText = QString());
    // Whether the page still waits for the service to answer after a change of the bill whose
    // outcome is unknown.
    bool FollowsBillChange(int bid) const;
    ChangeOutcomeFollowUp& ChangeFollowUp() const { return *m_changeFollowUp; }

    // Control handlers.
    void OnNMClickBillTree(QTreeWidgetItem* hit);
    void OnNMClickCompanyTree(QTreeWidgetItem* hit);
    virtual void OnCbnSelchangeStateFilter();
    void OnEnChangeCompanySearch(const QString& text);
    // How long the searches wait after the last typed key before they reload the navigator.
    static constexpr int kSearchPauseMs = 300;
    // Down (next) or Up (previous) among the siblings of the selected item; the key is taken.
    void MoveInCompanyTree(bool next);
    void MoveInBillTree(bool next);

    // The bill commands. 新建 and 修改 run the base-information dialog and reload the months with
    // the bill's month chosen; 删除 asks first and reloads the month.
    void OnBnClickedNewBill();
    void OnBnClickedModifyBill();
    void OnBnClickedDeleteBill();
    // What the deletion question says of the bill: its name and the invoices that go with it, named
    // once the bill's list was read (bill null: its name alone).
    static QString DeletedBillText(const QString& billName, const ReimbBillInfo* bill);
    // A right click at a point of the bill tree's viewport: the menu of the selected bill when the
    // click hits it; the selection never changes.
    virtual void OnNMRClickBillTree(const QPoint& point);
    // Menu command 32807 导出发票: the selected bill's invoices, read again from the service (the
    // page may have captured some since the record was read, others decided on them), go to
    // ExportInvoices with the bill's id; a failed read is told and exports nothing.
    void OnExportInvoices();
    // The context menu of a bill; its one command is kExportInvoicesCommand.
    QMenu* BillMenu() const { return m_menuBill; }
    static constexpr int kExportInvoicesCommand = 32807;

    void LayoutControls();
    // The least width the splitter gives the navigator: 新建, 修改 and 删除 read and each company's
    // and bill's name whole or cut to kLeastNameCharacters around "…".
    QSize minimumSizeHint() const override;
    static constexpr int kLeastNameCharacters = 6;
    // The width that shows each company's and bill's name whole or cut to kLeastNameCharacters.
    int LeastNamesWidth() const;
    // The shares of the inner width LayoutControls gives the company tree and the bill tree.
    static constexpr double kCompanyTreeShare = 0.48;
    static constexpr double kBillTreeShare = 0.49;
    // The navigator's width that gives a tree of that share treeWidth.
    static int WidthForTree(int treeWidth, double share);
    // The width the navigator's splitter leaves beside its other panes at their least widths.
    int RoomBesidePanes() const;
    // The quarter of the window the page opens the navigator at; the bill page's names never widen
    // it. A name longer than the tree is cut with "…" and shows whole in a tip; the user may drag
    // the navigator wider, and back down to its least width.
    int NamesWidthCap() const;
    // The navigator's width that shows its companies' names whole (0 without companies).
    int CompanyNamesWidth() const;
    // The narrowest the navigator gives way to beside a bill on a page that wide: the bill tree
    // shows a month's name whole and kFloorNameCharacters characters of a bill's own part (its
    // first and last around "…"), and the usual own part of the program's bill names whole
    // (kUsualOwnPart) as far as the page's floor share allows. Worked out from the fonts alone,
    // never from the names the trees hold, so the navigator's edge stays in one place between
    // companies and bills.
    int NamesFloorWidth(int pageWidth) const;
    // The navigator's width on a page that wide that shows the usual own part of the program's
    // bill names whole (kUsualOwnPart) and each company's own part (its name without the end all
    // share, up to kLeastNameCharacters), where that fits the page's names share; else
    // NamesFloorWidth. Worked out from the fonts and the companies, never from the bills.
    int OwnPartsWidth(int pageWidth) const;
    static constexpr int kFloorNameCharacters = 3;
    // What a bill's name has of its own after the month it begins with, at its widest as the
    // program names bills: the kind and a number.
    static const QString kUsualOwnPart;
    // How many characters at the start of a bill's name its month tells ("2026年4月" under
    // "2026-4"); 0 for a month's own name and for a bill named otherwise.
    static qsizetype StartToldByMonth(const QModelIndex& index);
    void InitImageList();
    // The icon of an image-list pair: the first image normally, the second while selected.
    QIcon IconOf(int image, int selectedImage) const;
    // Sets both image indexes of an item and its icon.
    void SetItemImage(QTreeWidgetItem* item, int image, int selectedImage) const;

    // Exports the invoices of the bill billId (the 导出发票 command hands a copy of its list): an
    // empty list is refused, else the export asks kind, path and options and runs under the
    // navigator's progress dialog; its end text goes into the status bar.
    void ExportInvoices(std::vector<InvoiceInfo> invoices, int billId);
    // The export reads the navigator's own bill records.
    const std::vector<ReimbBillInfo>& Bills() const { return m_vecReimbBills; }
    // The navigator's export, made at its first use.
    NavigatorInvoiceExport& InvoiceExport();
    // Stops a running export and waits for its worker (the page is going).
    void StopExport();
    // Takes an export's end text off the status bar once the navigator shows another bill or
    // company than the exported bill's.
    void ForgetExportTextOnMove();
    // Takes an export's end text off the status bar whatever is shown: the filter changed.
    void ForgetExportText();
    // Takes the word on a bill kept outside the state filter off the status bar once another
    // bill, company or filter is chosen, or the bill is no longer in view.
    void ForgetFilterTipOnMove(bool filterChanged);
    void ForgetGoneBillWord();

    // Stops every month worker and waits for it (the page is going).
    void StopMonthLoads();
    // Month workers still running (tests).
    int RunningMonthLoads() const;
    // The busy sign of the navigator's reads (months, companies and bills).
    const SlowReadSign& ReadSign() const { return *m_readSign; }

    QLineEdit* CompanySearchEdit() const { return m_editCompanySearch; }
    QLineEdit* BillSearchEdit() const { return m_editBillSearch; }
    CGdipButton* NewButton() const { return m_btnNew; }
    CGdipButton* ModifyButton() const { return m_btnModify; }
    CGdipButton* DeleteButton() const { return m_btnDelete; }

    // Read and written by the bill form view and the bill commands.
    QTreeWidget* m_treeCompany = nullptr;
    QTreeWidget* m_treeBill = nullptr;
    QComboBox* m_comboState = nullptr;
    std::vector<CompanyInfo> m_vecCompanies;
    std::map<int, int> m_mapNoPass;  // orgId -> rejected bills
    int m_nSelectBillId = -1;
    bool m_bLoadQueryList = true;

    // The navigator's own state, open for the loader's tests.
    QString m_strTimeNodes;
    std::vector<ReimbBillInfo> m_vecReimbBills;
    QTreeWidgetItem* m_hCurMonth = nullptr;
    std::map<QString, int> m_mapLoadingMonth;  // month text -> 1 while its bills load
    // (company, month text) -> the bids its last read of every bill listed, in the tree's order.
    std::map<std::pair<int, QString>, std::vector<int>> m_mapShownBillOrder;
    int m_nLineHeight = 0;
    std::map<QString, int> m_mapMonthState;
    QString m_strCompanyFilter;
    // The invoices handed to the latest export.
    std::vector<InvoiceInfo> m_vecExportInvoices;

    static const QString kLoadingText;
    // What the query list says while the month's bills are read.
    static const QString kReadingBillsText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Where the two navigators differ.
    // The state filter's items, each with the code it sends (its item data).
    virtual void FillStateFilter();
    // The value of the requests' field `review`.
    virtual QString ReviewField() const { return QString(); }
    // The month state whose months carry the mark.
    virtual int MarkedMonthState() const { return billstate::kRejectedState; }
    // Per company, the bills that mark it (worker thread: reads nothing of the navigator).
    // Returns the answer's code (0: read).
    virtual int ReadCompanyMarks(std::map<int, int>& counts);
    // The month chosen after the months were read again; empty: the first.
    virtual QString MonthToSelect() const { return CurrentMonthText(); }
    // The state a month worker asks its bills in.
    virtual int LoaderStateFilter() const;
    // Switches the page to its query layout; false when the page has no panes to fill.
    virtual bool ShowQueryLayout();
    // The title of the query layout (the chosen company, or what a search did not find).
    virtual void SetQueryTitle(const QString& title);
    // The bills of the chosen month (none to empty it) for the query list.
    virtual void ShowQueryBills(std::vector<ReimbBillInfo> bills);
    // What the query list says while it lists no bill (empty: its own words).
    virtual void ShowQueryWord(const QString& word);
    // Shows the bill of a bill item in the bill layout; false when its invoices could not be
    // read (the user was told), and the panes keep what they showed.
    virtual bool LoadBill(QTreeWidgetItem* item);
    // Passes a command key of the navigator on (Ctrl+Enter, Ctrl+P).
    virtual void RelayHotKey(int key);
    virtual InvoiceSortRules& SortRules() const;
    virtual ExportSource ExportSourceKind() const { return ExportSource::EmployeeNavigator; }
    virtual CParvaneSysAgentDoc* Document() const;

    // The months of the selected company for a state, the month to select, the loader.
    void ReloadMonths(int reimbursementState, const QString& monthToSelect);
    // The months of the selected company (orgId -1 without one) into m_strTimeNodes; false when
    // they could not be read (the user is told), the months read before staying where they are
    // the same company's.
    bool LoadTimeNodes(int reimbursementState);
    // What one read of a company's months brought.
    struct TimeNodesRead
    {
        int code = 0;
        QString message;
        QString timeNodes;
        std::map<QString, int> monthStates;
    };
    TimeNodesRead ReadTimeNodes(int orgId, int reimbursementState);
    // Chooses a company in the company tree and shows its months. Where its months cannot be
    // read, the company shown before stays chosen and shown, months and panes, and the status
    // line says which company could not be read and why.
    void ChooseCompany(QTreeWidgetItem* company);
    // The status line says what could not be read and why, and where something stays shown that the
    // page shows what it read before; the query list says it while it lists no bill. The next good
    // read takes it away.
    void TellReadFailure(const QString& what, int code, const QString& message, bool somethingShown);
    void ForgetReadFailure();
    static QString CurrentMonthText();
    int SelectedOrgId() const;
    // Takes the bill m_nSelectBillId names for the next month load (-1 none) and forgets it.
    int TakeBillToSelect();
    // Neither the next month load nor a running one chooses a bill when its bills arrive.
    void ForgetBillToSelect();
    // What reading a bill's month again found, and the bill's item as it is after the wait (null
    // once the months were rebuilt or the bill left the tree).
    struct Reread
    {
        enum Outcome { Read, Failed, Gone, MonthsRebuilt };
        Outcome outcome = Read;
        QTreeWidgetItem* item = nullptr;
    };
    // Reads the month of a bill item again, in every state whatever the filter, and takes the
    // bill's record from it (its state after a decision made elsewhere); the item's name and
    // state icon follow. A failed read says so and changes nothing; a read that no longer holds
    // the bill reports it Gone.
    Reread RereadBillRecord(QTreeWidgetItem* item);
    // The bill a successful read no longer holds: its item and record go, the panes show its
    // month, and the user is told why the bill went.
    void LeaveGoneBill(QTreeWidgetItem* billItem);
    // The words for a bill that is no longer there for this navigator.
    virtual QString GoneBillText(const QString& billName) const;
    QString SelectedCompanyText() const;
    // The bill of the selected bill item; null with a month, no selection or an unknown bid.
    ReimbBillInfo* SelectedBillRecord();
    // The stored record of a bill; null when none.
    ReimbBillInfo* BillRecord(int bid);
    // A bill's invoices as the service holds them now: `shown` without the attachments that
    // belong to an invoice, `all` with them, in the page's order.
    struct BillInvoices
    {
        std::vector<InvoiceInfo> shown;
        std::vector<InvoiceInfo> all;
    };
    // The one read of a bill's invoices every command and the bill layout rely on: on success
    // the bill's stored record takes the listed ones (looked up again after the wait); a failed
    // read tells the user, naming the bill, and gives nothing, the record and the panes keeping
    // what they held. Nothing is built on a failed read.
    std::optional<BillInvoices> ReadBillInvoices(int bid);
    // Whether the state filter lists bills of that state.
    bool FilterAdmits(int reimbursementState) const;
    void FocusNavigator();
    // Loads the selection as a load that ends does: the keyboard stays on the control of the page
    // that has it, and goes to the bill tree only when that control went with its layout.
    void LoadKeepingKeyboard(bool bLoadQueryList);
    // Runs a request on a worker while the navigator waits without freezing. What arrives for
    // the navigator meanwhile (a month's bills, a chosen bill) runs once the wait is over.
    void CallService(const std::function<void()>& request);

private:
    // The narrowest the buttons get: their words still read.
    int MinimumButtonWidth() const;
    // What a node of the bill tree stands for: its company, its month and its bill (0 for a
    // month); the nodes themselves are rebuilt with every load, so the panes remember this.
    struct NodeMeaning
    {
        int orgId = -1;
        QString month;
        int bid = -1;
        bool operator==(const NodeMeaning&) const = default;
    };
    NodeMeaning MeaningOf(const QTreeWidgetItem* item) const;
    // What the panes still show of `shown` after a failed read of the bill `bid`: the words for
    // the status or the message; empty where they show nothing read.
    QString StillShownText(const NodeMeaning& shown, int bid) const;
    // The panes show a bill the navigator lists.
    bool ShowsReadBill() const;
    // Whether a month chosen while a bill is shown leaves the bill shown until the month's bills
    // were read (the review page, where a decision is under way on the bill), rather than
    // showing the month at once.
    virtual bool KeepsBillWhileMonthReads() const { return false; }

    // What a month worker needs, taken on the GUI thread, and how its result is recognised.
    struct MonthLoadTicket
    {
        int serial = 0;
        int monthGeneration = 0;
        QTreeWidgetItem* month = nullptr;
        QString monthText;
        int orgId = 0;
        int state = 0;
        QString review;
        QString year;
        QString monthNumber;
        QString billName;
        int keepBid = -1;
    };
    // The load running for a month: the one that set its flag, and the bill it chooses when
    // its bills arrive (-1 none).
    // The bill items a month had when its bills were asked for again: put back when the read
    // fails, so a failed read never looks like an empty month; deleted with the last holder.
    struct KeptBillItems
    {
        QList<QTreeWidgetItem*> items;
        KeptBillItems() = default;
        KeptBillItems(const KeptBillItems&) = delete;
        KeptBillItems& operator=(const KeptBillItems&) = delete;
        ~KeptBillItems();
    };
    struct RunningMonthLoad
    {
        int serial = 0;
        int billToSelect = -1;
        bool monthWithoutBill = false;  // the panes show the month when the bill is gone
        bool dropWhenEmpty = false;     // the month's last bill was deleted: an empty month goes
        std::shared_ptr<KeptBillItems> kept;
        bool showWhenRead = false;      // the panes keep the bill they show until the month is read
    };
    struct MonthLoad
    {
        std::shared_ptr<std::atomic_bool> done;
        std::jthread worker;
    };

    void CreateControls();
    void CreateBillMenu();
    // A new bill: its company and its month (billTime, "2024-6") chosen and read, the bill bid
    // chosen under it (none: -1).
    void ShowNewBill(int bid, int orgId, const QString& billTime);
    // A new bill whose creation was never answered whole: says its outcome is unknown, then shows
    // its month as the service holds it, with the bill chosen where the service created it.
    void FollowUnknownNewBill(const QString& billName, int orgId, const QString& billTime);

    // Every bill of a month of the selected company with the bill-name search in a state (0 every
    // state), as the service gives them; returns the answer's code (0: read).
    int ReadMonthBills(const QString& year, const QString& month, int state, std::vector<ReimbBillInfo>& bills);
    // keepBid: a bill of the month the panes showed, whose state the filter no longer admits; it
    // stays listed, marked, when the month's bills leave it out.
    // kept: the month's bill items as they were, put back when the read fails.
    void StartMonthLoad(QTreeWidgetItem* month, int keepBid, std::shared_ptr<KeptBillItems> kept);
    // Puts the month's bill items aside under a "加载中..." child; returns them for the load.
    std::shared_ptr<KeptBillItems> PutLoadingPlaceholder(QTreeWidgetItem* month);
    // A month whose bills were never read: its one child is the blank that gives it an expander.
    static bool IsUnreadMonth(const QTreeWidgetItem* month);
    // Reads the bills of a month opened while unread; the panes stay as they are.
    void ReadOpenedMonth(QTreeWidgetItem* month);
    // The bill of the month that the panes show and the month still lists while the filter no
    // longer admits its state (a decision taken elsewhere and read at a click); -1 when none.
    int ShownBillOutsideFilter(const QTreeWidgetItem* month) const;
    // Lists the bill under the month after the month's bills, greyed, saying that the filter no
    // longer admits it; the main window's status line says it too. Returns its item.
    QTreeWidgetItem* KeepOutsideFilter(QTreeWidgetItem* month, const ReimbBillInfo& bill);
    // The bill's item as its state now stands to the filter: greyed with the reason in its tip
    // (and the status line) while the filter no longer admits it, plain again once it does.
    void ShowFilterStanding(QTreeWidgetItem* item, const ReimbBillInfo& bill);
    // The status line's word on the bill kept outside the filter follows the bill's record: it
    // names its state as it is now, and goes once the filter admits the bill again.
    void FollowFilterTip();
    // Whether the bill the word speaks of is in view: the node chosen, or listed under the month
    // chosen. A word on a bill out of view speaks of nothing the user sees.
    bool FilterTipBillInView() const;
    // Chooses the node of the bill tree the panes show (after a bill that could not be shown).
    void ChooseShownNode();
    // The records of the bill items of a month, in their order.
    std::vector<ReimbBillInfo> ListedBills(const QTreeWidgetItem* month) const;
    // What a month's bill list is called in the words of its failed read.
    static QString MonthBillsText(const QString& month);
    // The query layout with a month's bills; the panes then show the month.
    void ShowMonth(QTreeWidgetItem* month, std::vector<ReimbBillInfo> bills);
    // Whether the month or anything under it is the chosen node.
    bool IsMonthChosen(const QTreeWidgetItem* month) const;
    // The worker's result on the GUI thread; stopped: it ended before it read anything; a failure
    // code other than 0: the service did not give the bills (the month keeps what it listed).
    void FinishMonthLoad(const MonthLoadTicket& ticket, std::vector<ReimbBillInfo> bills, bool stopped,
                         int failureCode = 0, const QString& failureMessage = QString());
    // A month's bills could not be read: its items are back, the panes showing the month list
    // them, and the status line says the read failed and why.
    void KeepMonthAfterFailedRead(QTreeWidgetItem* month, const RunningMonthLoad& load, int code, const QString& message);
    // The month is marked as it is on load once a bill under it is seen in the marked state, and
    // loses its mark where everyBill (the read listed every bill of the month) shows none marked.
    void FollowMonthMark(QTreeWidgetItem* month, const std::vector<ReimbBillInfo>& bills, bool everyBill);
    // Why a month lists no bill where the search or the state filter leaves out all of its bills;
    // empty without either.
    QString EmptyMonthText(const QString& month) const;
    // The month lost its last bill: its node goes, the month after it (else before it) is chosen.
    void DropEmptyMonth(QTreeWidgetItem* month);
    // Clears the month's flag when this load set it and returns what the load was to do (nothing
    // for a load that no longer owns the flag).
    RunningMonthLoad EndMonthLoading(const MonthLoadTicket& ticket);
    void MergeBills(const std::vector<ReimbBillInfo>& bills);
    void ShowNoBill(const QString& title);
    // The reload of a search once the typing paused.
    void SearchAsTyped();
    // What the query layout says when the searches or the state filter leave no month; empty
    // when none of them is in use.
    QString NothingFoundText() const;
    void WhenIdle(std::function<void()> work);

    CDlgExpenseWorkArea* m_workArea = nullptr;
    CGdipButton* m_btnNew = nullptr;
    CGdipButton* m_btnModify = nullptr;
    CGdipButton* m_btnDelete = nullptr;
    QMenu* m_menuBill = nullptr;
    QLineEdit* m_editCompanySearch = nullptr;
    QLineEdit* m_editBillSearch = nullptr;
    AcceleratorKeyFilter* m_keys = nullptr;
    std::array<QImage, ImageCount> m_images;
    bool m_bInitialized = false;
    NodeMeaning m_shown;  // what the right-hand panes show
    // While a chosen bill loads: what the panes showed before it (they keep it if the read fails).
    std::optional<NodeMeaning> m_shownBeforeLoad;
    // Whether the next month load shows the month when the bill it chooses is no longer listed
    // (the page shown again); elsewhere the panes keep a bill that left the tree's filter.
    bool m_bMonthWithoutBill = false;
    // Whether the next month load drops its month when it reads no bill (its last was deleted).
    bool m_bDropMonthIfEmpty = false;
    int m_nMonthsOrgId = -2;  // the company whose months m_strTimeNodes holds
    SlowReadSign* m_readSign = nullptr;  // the busy sign of the navigator's reads
    PageReadFailureNote m_readFailureNote;  // the status line's word on a failed read

    int m_nMonthGeneration = 0;  // grows whenever the month items are rebuilt
    int m_nLoadSerial = 0;
    std::map<QString, RunningMonthLoad> m_mapRunningLoads;  // month text -> the load that set its flag
    std::list<MonthLoad> m_monthLoads;
    int m_nServiceDepth = 0;
    std::vector<std::function<void()>> m_afterService;
    std::unique_ptr<NavigatorInvoiceExport> m_export;
    int m_filterTipBill = -1;  // the bill kept outside the filter that the status bar speaks of
    bool m_goneBillWordShown = false;  // the status bar says a bill left the tree
    QTimer m_searchPause;
    ChangeOutcomeFollowUp* m_changeFollowUp = nullptr;
    int m_followedBid = -1;  // the bill whose change's outcome is followed
};
