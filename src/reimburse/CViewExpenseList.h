#pragma once
// The invoice list of a bill in "我的报销单" (left of the bill form view in the bill layout): one
// row per invoice or attachment record of the bill, check boxes that choose the invoices the
// commands act on, a check-state filter, in-place editors of 事由, 实报金额 and 费用类型 while
// the bill is not submitted, the capture buttons, the picture of the selected invoice on the
// form view's image page, and the polling of the check results after a capture.
//
// Polling: timer 1 re-reads the bill every 2 s while an invoice is in check (examineState 4) or
// the bill's invoice count moves, then hands over to timer 2, which asks the service to bind the
// uploaded invoices (again 100 ms after each answer 0, for at most 30 s). The requests of both
// run off the GUI thread; the next tick is armed once an answer was applied, and an answer older
// than a re-read made on the GUI thread is dropped. A failed re-read keeps what the list shows
// and says why in red in the status bar. The chosen row and the ticks belong to their invoices:
// whatever order a re-read brings, they stay on them, and go with an invoice that left the bill.
//
// Columns: a right click on the header offers the dictionary's columns for this view (view 3) to
// show or hide, a header drag stores the new order, and a click on a column's header sorts the
// bill's invoices by it (theInvoiceSortRules) from the next reading tick on.
//
// Commands of an unsubmitted bill: 重新审核 and 删除 act on the checked rows, an edited 事由,
// 实报金额 or 费用类型 is sent once its editor closes, and a double click opens the invoice in
// the correction dialog (or, once the bill is submitted, in the detail dialog).

#include "foundation/ReimbBillInfo.h"
#include "foundation/TitleFieldInfo.h"
#include "imaging/ImageFetcher.h"
#include "invoicecapture/CaptureHost.h"
#include "uikit/CheckedListClicks.h"
#include "uikit/ColumnChooser.h"
#include "webservice/AutoBindPolling.h"
#include "webservice/ChangeOutcome.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class BackgroundRequests;
class BarCodeEdit;
class CaptureController;
class ChangeOutcomeFollowUp;
class CDlgProgress;
class CGdipButton;
class CListCtrlCl;
class CParvaneSysAgentDoc;
class CViewExpenseShowTable;
class QCheckBox;
class QComboBox;
class QLabel;
class RequestPoller;
class Restrict_Edit;
class SlowReadSign;

class CViewExpenseList : public QWidget, public CaptureHost
{
    Q_OBJECT
public:
    // Timer ids of the view (1 and 4 are the capture host's).
    static constexpr int kReadTimer = kPollTimer;
    static constexpr int kBindTimer = 2;
    static constexpr int kStatusResetTimer = 3;
    static constexpr int kReadIntervalMs = 2000;
    static constexpr int kFirstBindIntervalMs = 500;
    static constexpr int kStatusResetMs = 3000;
    // Check-state code of an invoice the service is still checking.
    static constexpr int kInCheck = 4;

    // The document serves the scanner and image roads; without one those buttons do nothing.
    explicit CViewExpenseList(CParvaneSysAgentDoc* document = nullptr, QWidget* parent = nullptr);
    ~CViewExpenseList() override;

    // The bill form view beside the list, which shows the bill, its picture and review texts.
    void SetFormView(CViewExpenseShowTable* formView);

    // Selects the check-state filter (0 all) without reading anything again.
    void SetStateFilter(int nIndex);
    // Shows the bill; its invoice vector holds the invoices to show, and m_vecAllInvoices was
    // already filled by the caller. A bill without userName hides the list and its commands.
    void SetBill(ReimbBillInfo bill);
    // Takes the bill's new fields and totals but keeps the invoices it shows.
    void UpdateBillKeepInvoices(ReimbBillInfo bill);

    // Writes one invoice into the list: appended as a new row, or into row nRow again. Returns
    // the row written.
    int FillInvoiceRow(InvoiceInfo inv, bool bAppend, int nRow);
    // Builds the columns again from the dictionary's choice for this view; removes all rows.
    void SetupColumns();
    // Places the controls by the view's height; the buttons keep captions at least as large as the
    // program's text, and the check-state filter goes under the capture buttons where the row
    // beside them has no room for it.
    void LayoutControls();
    // The width the rows of buttons (as wide as the pane's height makes them) and the filter
    // need, and the height of those rows over a list with room for its header and a row.
    QSize minimumSizeHint() const override;
    // The narrowest the list is still of use at, once paneHeight high, beside the form and as far
    // as a user may drag it there: its rows of buttons whole, and beside the check box and the
    // clip the chosen columns from the left as far as those that tell its invoices apart (发票类型,
    // 发票号码 and 金额) in view, as wide as the list made them for its rows.
    int LeastUsefulWidth(int paneHeight) const;
    // The least height at which the list, paneWidth wide, shows its header and that many rows under
    // its rows of buttons, over its sideways bar unless told otherwise.
    int LeastHeightForRows(int rows, int paneWidth, bool overSidewaysBar = true) const;
    void AutoSizeColumns();
    // Puts the header's sort arrow on the column the list's sort rule orders by.
    void ShowSortArrow();
    // The header's box is checked exactly when there are rows and all of them are checked.
    void SyncHeaderCheck();
    // Disables (true) or enables the six command buttons.
    void LockCommandButtons(bool bLock);
    void LoadVisibleColumns();
    void LoadButtonImages();

    // One reading tick's fresh invoices: rows follow them (changed rows written again, new ones
    // appended, surplus ones deleted), then the vectors and the form view. Returns whether the
    // reading goes on: an invoice is in check or the bill's invoice count moved.
    bool ApplyCheckResults(std::vector<InvoiceInfo> shown, std::vector<InvoiceInfo> all);
    // The filter combo changed: the bill is read again with the chosen filter.
    void OnStateFilterChange();
    // The view stops working before it goes: the capture stops and its dialog ends, the polling
    // and the preview stop. The view may still be on the stack (a capture road, a re-read);
    // closingDone() comes once it is not, and only then may it be deleted.
    void PrepareToClose();
    bool IsBusy() const { return m_nBusyDepth > 0; }

    // The value of the cell editor is taken: Enter, or the editor lost the focus. A changed 事由
    // or 实报金额 is sent (the amount capped at what the invoice allows, a travel bill's trips of
    // an 异地交通费 invoice first) and the status bar says what happened.
    virtual void CommitCellEdit();
    // The fee-type editor lost the focus: a changed value is sent; a refusal shows its box.
    virtual void CommitFeeType();
    // Escape in the fee-type editor: the box closes on the fee type it opened on, nothing is sent.
    void DropFeeTypeEdit();
    // The fee-type editor offers the settings set's fee types, on a travel bill the built-in ones
    // of travel, and the fee type its cell shows.
    void FillFeeTypeChoices(const QString& shown);

    // The first set-up: laid out, columns built, commands locked, editors hidden, the list's
    // pictures, and the fee types of the company's settings set fetched for the fee-type editor.
    void OnInitialUpdate();
    // 重新审核: the checked invoices of the kinds the service verifies are sent for checking
    // again, the bill read again and the polling started.
    void RecheckInvoices();
    // 删除: the checked invoices leave the bill once the user confirmed.
    void DeleteInvoices();
    // A double click on a row (-1: beside the rows, nothing happens).
    void OpenInvoiceDialog(int row);

    // A click on a column's header: the check column flips the check of every row; every
    // column sorts by its key, descending first, reversed by a further click, and carries the
    // arrow of the order.
    void OnColumnClick(int column);
    // Puts the rows in the order of the sort rules now in force, without asking the service.
    void ShowInNewOrder();
    // A right click on the header at a point of the header: the column menu.
    void OnHeaderRightClick(const QPoint& position);
    // A command of the column menu shows or hides its column; the list is built again.
    void OnColumnCommand(int commandId);
    // After a header drag: the displayed order goes into the dictionary for the next build.
    void OnColumnsReordered();
    ColumnChooser& columnChooser() { return m_columnChooser; }
    // The fee types of the settings set, as the first set-up fetched them.
    const std::vector<QString>& FeeTypes() const { return m_vecFeeType; }

    const ReimbBillInfo& Bill() const { return m_bill; }
    // The busy sign of the list's waits for the service (its reads and commands).
    const SlowReadSign& ReadSign() const { return *m_readSign; }
    int StateFilter() const { return m_nStateFilter; }
    bool IsReading() const;
    bool IsBinding() const;
    int ReadInterval() const;
    int BindInterval() const;
    bool IsProgressTimerActive() const { return m_progressTimer.isActive(); }
    CaptureController& Capture() { return *m_capture; }

    // CaptureHost
    CaptureFamily Family() const override { return CaptureFamily::BillInvoiceList; }
    std::optional<int> BillId() const override { return m_bill.bid; }
    QString BillDate() const override { return m_bill.createTime.left(10); }
    QWidget* HostWidget() override { return this; }
    CParvaneSysAgentDoc* Document() override { return m_document; }
    void SetTimer(int timerId, int intervalMs) override;
    CDlgProgress& ProgressDialog() override { return *m_dlgProgress; }
    void CaptureStarting() override;
    void RefreshList(ListRefreshSteps steps) override;
    void RelayHotKey(int key) override;
    void EnterPressed() override;
    bool IsClosing() const override { return m_bClosing; }

    // All invoices of the bill, unfiltered, in the order of the sort rules.
    std::vector<InvoiceInfo> m_vecAllInvoices;
    // The columns offered in this view, in this view's order.
    std::vector<TitleFieldInfo> m_vecColumns;
    int m_nMaxColumnOrder = 0;
    int m_nEditRow = -1;
    int m_nEditCol = -1;
    // The invoice whose row was selected last; its picture is the preview.
    InvoiceInfo m_invSelected;

    CListCtrlCl* m_listInvoice = nullptr;
    Restrict_Edit* m_editCell = nullptr;
    QComboBox* m_comboFeeType = nullptr;
    int m_nFeeTypeOpenedAt = -1;  // the entry the fee-type box opened on
    QComboBox* m_comboStateFilter = nullptr;
    QLabel* m_labelStateFilter = nullptr;
    QCheckBox* m_checkSelectAll = nullptr;
    CGdipButton* m_btnScanner = nullptr;
    CGdipButton* m_btnBarcode = nullptr;
    CGdipButton* m_btnManual = nullptr;
    CGdipButton* m_btnImage = nullptr;
    CGdipButton* m_btnDelete = nullptr;
    CGdipButton* m_btnRecheck = nullptr;
    BarCodeEdit* m_editBarCode = nullptr;

signals:
    // A text for the status bar's pane 0 (also shown there when the view is in a main window).
    void statusTextShown(const QString& text, const QColor& colour);
    // The preview was put on the form view's image page.
    void previewShown(const QString& path);
    // PrepareToClose ran and no code of the view is on the stack any more.
    void closingDone();
    // The columns were fitted to their rows: the list's least useful width may have changed.
    void columnsFitted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The list's column of the first chosen field, after the check box and the clip.
    static constexpr int kFirstDataColumn = 2;
    // What a background re-read of the bill brought back.
    struct Reread {
        quint64 generation = 0;
        int code = 0;
        QString message;  // the service's reason for a failure
        std::vector<InvoiceInfo> shown;
        std::vector<InvoiceInfo> all;
        bool bindAsked = false;
        int bindCode = 0;
    };

    void CreateControls();
    void ConnectControls();
    // The capture buttons over the list and the command buttons under it, each a row written alike.
    std::vector<CGdipButton*> CaptureRow() const;
    std::vector<CGdipButton*> CommandRow() const;
    // The sizes of the two rows of buttons, their words on the lists' text scale.
    struct ButtonRows
    {
        QSize planned;         // a capture button writing as large as the list
        QSize capture;         // each of 扫描仪, 手动 and 图片
        QSize command;         // each of 重新审核 and 删除
        int commandPairWidth;  // from the left edge of 重新审核 to the right one of 删除, less a gap
    };
    ButtonRows ButtonRowsFor(int paneHeight) const;
    // Where LayoutControls puts the controls in a pane of that size.
    struct Placement
    {
        QRect scanner, manual, image, recheck, remove, table;
        QPoint label, filter;
    };
    Placement PlaceFor(QSize pane) const;
    // The width the rows of buttons and the filter need in a pane paneHeight high.
    int ButtonRowsWidth(int paneHeight) const;
    void ShowBillControls(bool show);
    // Row by hit in the check column, then the cell editors.
    void OnListClick(int row, int column);
    void OnSelectAll();
    void OpenCellEditor(int row, int column);
    std::optional<QString> CellText(const InvoiceInfo& inv, const QString& key, int row) const;
    void ColourRowByKey(const InvoiceInfo& inv, const QString& key, int row, int column);
    void SelectFirstRowOrClearImage();
    void ClearPreviewImage();
    // The rows show these invoices, which become the shown ones.
    void RefillRows(std::vector<InvoiceInfo> shown);
    // The bill read again after a command: rows refilled, checks cleared, polling started. A
    // failed read keeps the rows and says why.
    void RereadAndPoll();
    // A command on the checked rows is refused with a box: nothing checked (noneText), or a
    // capture still running (runningText).
    bool RefusedForCheckedRows(bool noneChecked, const QString& noneText, const QString& runningText) const;
    // The invoices of the checked rows, in row order.
    std::vector<InvoiceInfo> CheckedInvoices() const;
    // After a change the dialogs made: the bill read again and shown, the invoice the dialog
    // opened chosen wherever the order put it, the ticks on their invoices.
    void ShowBillAgainAfterDialog(int openedInvId);
    // After a saved cell: the bill read again, the rows following it and the edited invoice's row
    // written again wherever the order put it.
    void RereadAfterCellSave(int editedInvId);
    // Tells the outcome of a change of the bill's invoices (ChangeOutcomeFollowUp): subject names
    // them, step the change; refusedText, when given, is a refusal's words. An unknown outcome is
    // followed: once the service answers, the bill is read again as after a done change.
    webservice::ChangeOutcome TellInvoiceChange(int code, const QString& message, const QString& subject,
                                                const QString& step, const QString& refusedText = QString());
    // An invoice of the bill as a change's words name it: the bill, its place and number.
    QString SavedInvoiceSubject(const InvoiceInfo& invoice) const;
    // Row 0 selected (its preview starts); without rows the picture goes. The bill's reviewer
    // and rejection reason stay either way: they are the bill's, not its rows'.
    void SelectFirstRowOrShowReview();
    // The form's review area from the bill's own review texts.
    void ShowBillReview();
    // The values a cell commit sends; none when the edit row names no invoice (the editor given
    // is hidden then).
    struct CellValues;
    std::optional<CellValues> EditedValues(QWidget& editor) const;

    // Reads the bill again on a worker while the list waits without freezing; false when the
    // service failed, which keeps what the list shows and says why.
    bool RereadWhileWaiting(int filter, std::vector<InvoiceInfo>& shown, std::vector<InvoiceInfo>& all);
    void RefreshFormView();
    void ShowStatus(const QString& text, const QColor& colour);
    // The status line says the bill's invoices were not read again, and why; the rows stay.
    void ShowRereadFailure(int code, const QString& message);
    void StopPolling();

    std::function<Reread()> RereadRequest(bool askBinding) const;
    void StartReading(int intervalMs);
    void StartBinding(int intervalMs);
    void OnReadAnswer(Reread answer);
    void OnBindAnswer(Reread answer);
    // Rows follow the fresh vector: changed rows are written again, new ones appended, surplus
    // ones deleted. Returns whether an invoice is in check.
    bool ApplyChangedRows(const std::vector<InvoiceInfo>& fresh);
    // The invoice of the chosen row before the rows follow a read (none when no row is chosen).
    std::optional<int> ChosenInvoiceId() const;
    // What the user marked on the rows, taken before they follow a read and put back on the same
    // invoices afterwards.
    struct RowMarks {
        std::optional<int> chosenInvId;
        std::vector<InvoiceInfo> ticked;
        bool hadRows = false;
    };
    RowMarks TakeRowMarks() const;
    // Once the rows and m_bill.invoices show the fresh read: the choice as KeepChoiceOnItsInvoice
    // keeps it, and the ticks as KeepTicksOnTheirInvoices does.
    void PutRowMarksBack(const RowMarks& marks);
    // A tick belongs to its invoice, not to a row number: each row is ticked exactly when its
    // invoice was, wherever the order put it; an invoice that left the list takes its tick along.
    // The header's box follows the rows.
    void KeepTicksOnTheirInvoices(const std::vector<InvoiceInfo>& ticked);
    // After the rows followed a read: the choice stays on its invoice wherever the order put it,
    // and the picture with it. Row 0 is chosen and shown when the bill had no rows before (its
    // first captured invoices) or the chosen invoice left it; without rows the picture goes.
    void KeepChoiceOnItsInvoice(std::optional<int> chosenInvId, bool hadRows);
    void OnProgressTimer();
    // A capture into the bill: the invoices the bill had when it began, so that the first invoice
    // it brings is chosen and previewed once a read lists it, whatever the list chose before.
    struct CaptureWatch {
        std::set<int> known;
        bool chosen = false;     // the capture's first invoice was chosen
        bool roadEnded = false;  // its workers ended: the next capture watches anew
    };
    // Starts watching a capture unless one is watched whose first invoice is still to come.
    void WatchCapture();
    // After the rows followed a read: the first invoice of a watched capture chosen, once.
    void ChooseCapturedInvoice();
    // Chooses the row and starts its preview, also when it was chosen already.
    void ChooseRow(int row);

    void OnSelectedItemChanged(int row);
    void OnPreviewFetched(quint64 request, const ImageFetcher::Result& result);

    // Counts code of the view on the stack that waits in a nested loop: the view must not be
    // deleted under it.
    class BusyScope {
    public:
        explicit BusyScope(CViewExpenseList& view) : m_view(view) { ++m_view.m_nBusyDepth; }
        ~BusyScope() { m_view.LeaveBusy(); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        CViewExpenseList& m_view;
    };
    void LeaveBusy();

    CParvaneSysAgentDoc* m_document = nullptr;
    ColumnChooser m_columnChooser;
    std::vector<QString> m_vecFeeType;
    std::unique_ptr<BackgroundRequests> m_setupRequests;
    // A commit waits for the service; a focus change meanwhile must not commit again.
    bool m_bCommitting = false;
    QPointer<CViewExpenseShowTable> m_formView;
    ReimbBillInfo m_bill;
    int m_nStateFilter = 0;
    CheckedListClicks m_listClicks;
    bool m_bClosing = false;
    int m_nBusyDepth = 0;

    std::unique_ptr<CDlgProgress> m_dlgProgress;
    std::unique_ptr<CaptureController> m_capture;
    RequestPoller* m_readPoller = nullptr;
    RequestPoller* m_bindPoller = nullptr;
    int m_nReadInterval = kReadIntervalMs;
    int m_nBindInterval = kFirstBindIntervalMs;
    std::optional<AutoBindPolling> m_autoBind;
    // Bumped by every waited re-read and every bill shown: older answers are dropped.
    quint64 m_nRereadGeneration = 0;
    std::optional<CaptureWatch> m_captureWatch;
    QTimer m_statusResetTimer;
    QTimer m_progressTimer;

    ImageFetcher* m_preview = nullptr;
    quint64 m_nPreviewRequest = 0;
    // A preview still on its way when it fires shows the picture page's busy sign.
    QTimer* m_previewBusyDelay = nullptr;
    SlowReadSign* m_readSign = nullptr;
    ChangeOutcomeFollowUp* m_changeFollowUp = nullptr;
    static constexpr int kPreviewBusyAfterMs = 500;
    void ShowPreviewBusy(bool busy);
};
