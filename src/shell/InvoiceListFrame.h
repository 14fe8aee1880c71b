#pragma once
// What the two invoice-list pages (the purchase page and the management page) are built on: one
// page of invoices in a report list with a check box per row, the ticked invoices that form a
// selection spanning pages, the list's columns with their chooser, the paging strip with its page
// box, 所有页全选, and the dialogs the page's long runs wait under. Each page keeps its own rules
// for paging, ticking and clicking; the frame wires the shared controls to them.

#include "foundation/InvoiceInfo.h"
#include "foundation/TitleFieldInfo.h"
#include "uikit/CheckedListClicks.h"
#include "uikit/ColumnChooser.h"
#include "uikit/NumberedControls.h"
#include "uikit/PagingStrip.h"

#include <memory>
#include <vector>

class AcceleratorKeyFilter;
class CDlgProgress;
class CDlgWaitingImg;
class CGdipButton;
class CListCtrlCl;
class QCheckBox;
class QLineEdit;
class QPoint;
class QWidget;
class WaitingDialogRun;

class InvoiceListFrame
{
public:
    InvoiceListFrame(const InvoiceListFrame&) = delete;
    InvoiceListFrame& operator=(const InvoiceListFrame&) = delete;

    // ---- for the tests that look inside ----
    CListCtrlCl* list() const { return m_listInvoice; }
    ColumnChooser& columnChooser() { return m_columnChooser; }
    const std::vector<InvoiceInfo>& pageInvoices() const { return m_vecPageInvoices; }
    const std::vector<InvoiceInfo>& checkedInvoices() const { return m_vecChecked; }
    const std::vector<TitleFieldInfo>& columns() const { return m_vecColumns; }
    int currentPage() const { return m_nCurPage; }
    int pageCount() const { return m_nPageCount; }
    int total() const { return m_nTotal; }
    CDlgWaitingImg* waitingDialog() const { return m_dlgWaiting; }

protected:
    // page is the page widget that owns the controls and the dialogs.
    InvoiceListFrame(QWidget& page, ColumnChooser::Options columns);
    virtual ~InvoiceListFrame();

    // The page's own steps of the paging strip and its keys.
    virtual void OnBnClickedFirstPage() = 0;
    virtual void OnBnClickedPrevPage() = 0;
    virtual void OnBnClickedNextPage() = 0;
    virtual void OnBnClickedLastPage() = 0;
    // The page's own handling of the list's ticks and clicks.
    virtual void SyncCheckedInvoices() = 0;
    virtual void OnNMClickList(int row, int column) = 0;
    virtual void OnNMDblclkList(int row) = 0;
    virtual void OnHdnItemclickList(int column) = 0;
    virtual void OnHeaderRightClick(const QPoint& position) = 0;
    virtual void OnColumnsReordered() = 0;

    // The progress and waiting dialogs, and the select-all run under the latter.
    void CreateWaitDialogs();
    // Clicks on the paging buttons and the list's ticks, clicks and header go to the page's
    // handlers. The controls must exist.
    void ConnectListControls();
    // The paging keys and Ctrl+A for 所有页全选 on m_keys.
    void InstallListKeys();
    PagingStrip Paging() const;

    QWidget& m_page;

    // ---- the list's state ----
    std::vector<InvoiceInfo> m_vecChecked;
    std::vector<TitleFieldInfo> m_vecColumns;
    std::vector<InvoiceInfo> m_vecPageInvoices;
    int m_nCurPage = 1;
    int m_nTotal = 0;
    int m_nPageCount = 0;
    int m_nMaxColumnOrder = 0;
    ColumnChooser m_columnChooser;
    CheckedListClicks m_listClicks;

    // ---- the shared controls, created by the page ----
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

    // ---- long runs ----
    CDlgProgress* m_dlgProgress = nullptr;
    CDlgWaitingImg* m_dlgWaiting = nullptr;
    std::unique_ptr<WaitingDialogRun> m_selectAllRun;

private:
    PagingStrip::Steps PagingSteps();
};
