#pragma once
// The window that captures invoices: the invoice list of a bill or the purchase-invoice page.
// A CaptureController does the capture work for it and reaches the window only through this
// interface, always on the GUI thread.

#include <QFlags>
#include <QString>
#include <optional>

class CDlgProgress;
class CParvaneSysAgentDoc;
class QWidget;

// The family of service paths a host captures into; the value is also the caller mode the
// shared capture dialogs take (1 purchase page, 2 bill).
enum class CaptureFamily : int {
    PurchasePage = 1,     // /invoicepur
    BillInvoiceList = 2,  // /agent/bill/invoice, every request carries the bill's id
};

// What a host does to its list and filters after a capture road started (applied in this order).
enum class ListRefreshStep : unsigned {
    ClearFilterTexts = 0x1,     // the purchase page's examine-state and collection-type filter values
    ResetCheckFilter = 0x2,     // a filtered bill list: combo to "全部", filter 0, bill read again
    ReloadFirstPage = 0x4,      // the purchase page's first list page with its current filters
    ReloadCurrentPage = 0x8,    // the purchase page's current list page, paging text and page number
    SelectFirstFilters = 0x10,  // the purchase page's examine-state and collection-type combos to item 0
};
Q_DECLARE_FLAGS(ListRefreshSteps, ListRefreshStep)
Q_DECLARE_OPERATORS_FOR_FLAGS(ListRefreshSteps)

class CaptureHost {
public:
    // The polling timer of the check results, and the timer that lets the progress dialog close.
    static constexpr int kPollTimer = 1;
    static constexpr int kProgressTimer = 4;

    virtual ~CaptureHost() = default;

    virtual CaptureFamily Family() const = 0;
    // The bill being made; none on the purchase page.
    virtual std::optional<int> BillId() const = 0;
    // The bill's date as its form shows it (yyyy-MM-dd); empty on the purchase page.
    virtual QString BillDate() const { return {}; }
    // The window that owns the host's boxes and dialogs.
    virtual QWidget* HostWidget() = 0;
    // The document whose scanner and image services the scanner and image roads use; it outlives
    // the host.
    virtual CParvaneSysAgentDoc* Document() = 0;
    // (Re)starts one of the host's timers with the interval.
    virtual void SetTimer(int timerId, int intervalMs) = 0;
    // The host's progress dialog (the image road feeds it).
    virtual CDlgProgress& ProgressDialog() = 0;
    // The purchase page's polling interval after a bar-code capture.
    virtual int PollInterval() const { return 2000; }
    // A capture worker is about to start (an upload batch or a scan): what the host lists now was
    // there before the capture.
    virtual void CaptureStarting() {}
    // Carries out the steps that concern the host; the others are ignored.
    virtual void RefreshList(ListRefreshSteps steps) = 0;
    // Ctrl+Enter (Qt::Key_Return) and Ctrl+P (Qt::Key_P) for the bill form view beside the list.
    virtual void RelayHotKey(int key) { (void)key; }
    // Enter while no bar-code text is being read (the bill list commits its amount editor).
    virtual void EnterPressed() {}
    // The host is going away (its window is being replaced); a road stops at its next step.
    virtual bool IsClosing() const { return false; }
};
