// The management page's query: filters into one request, the answer one page at a time, paging
// and sorting. The shown page's invoices and the selection live in the page only.
#include "invoicemanage/CViewBillManage.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CGlobalConfig.h"
#include "invoicemanage/CCDlgBillManageModify.h"
#include "invoicemanage/InvoiceTypeFilter.h"
#include "shell/CMainFrame.h"
#include "uikit/CCheckCombox.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/KeyboardReturn.h"
#include "uikit/Restrict_Edit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace {

// OnHdnItemclickList compares this with a column's shown title, so the column sorts only while its
// title matches this text exactly.
const QString kSortedTitle = QStringLiteral("录入日期");

QString DateText(const CDateTimeCtrlEX& picker)
{
    // A picker that shows nothing gives an empty string, which ReadFiltersFromControls takes as an
    // open end of the date range.
    return picker.IsShownEmpty() ? QString() : picker.GetTime().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// Entry 0 must stay "全部" and the types must follow from entry 1: OnCbnSelchangeInvoiceType tells
// the two apart by index alone.
void CViewBillManage::InitFilterCombos()
{
    m_comboCollectionType->clear();
    // CollectionTypeCode is handed the chosen wording, not its index, so a changed wording here
    // has to be matched there.
    m_comboCollectionType->addItems({QStringLiteral("全部"), QStringLiteral("扫描仪录入"), QStringLiteral("手动录入"),
                                     QStringLiteral("图片录入")});
    m_comboCollectionType->setCurrentIndex(0);
    m_comboInvoiceType->ResetContent();
    m_comboInvoiceType->AddString(QStringLiteral("全部"));
    for (const InvTypeInfo& type : theConfig.m_vecInvType)
        m_comboInvoiceType->AddString(type.InvoiceTypeName);
    // Every type checked reads "全部", the unfiltered start.
    m_comboInvoiceType->CheckAll(true);
    m_comboRecheck->clear();
    m_comboRecheck->addItems({QStringLiteral("全部"), QStringLiteral("疑票")});
    m_comboRecheck->setCurrentIndex(0);
}

// The request is built from the members, not from the controls, so paging and sorting repeat the
// filters last read even if the user has typed something since. A handler that wants the controls'
// present state must call ReadFiltersFromControls first.
InvoiceQueryFields CViewBillManage::CurrentQueryFields(const QString& page) const
{
    InvoiceQueryFields fields;
    fields.orgId = m_nOrgId;
    fields.year = m_strYear;
    fields.month = m_strMonth;
    fields.day = m_strDay;
    fields.name = m_strInputer;
    fields.userName = m_strUserName;
    fields.billingDate = m_strBillingDate;
    fields.invoiceType = m_strInvoiceType;
    fields.collectionType = m_strCollectionType;
    fields.invoiceCode = m_strInvoiceCode;
    fields.invoiceNumber = m_strInvoiceNumber;
    // The amount range travels as two fields: amountTax carries its lower end and endamountTax its
    // upper end.
    fields.amountTax = m_strAmountFrom;
    fields.endamountTax = m_strAmountTo;
    fields.salesName = m_strSalesName;
    fields.purchaserName = m_strPurchaserName;
    fields.commodityName = m_strCommodityName;
    fields.page = page;
    fields.length = m_strPageSize;
    fields.veragainState = m_strVeragainState;
    fields.inputTime = m_strInputTime;
    fields.orderBy = m_strOrderBy;
    fields.sortType = m_strSortType;
    return fields;
}

InvoicePageAnswer CViewBillManage::QueryInvoices(const InvoiceQueryFields& fields)
{
    InvoicePageAnswer answer;
    // The callable refers to this function's own answer and fields, so it must have finished when
    // CallService returns. The kept figures are taken by value before the call begins.
    CallService([&answer, &fields, kept = ShownPageFigures()] { answer = RequestInvoicePage(fields, kept); });
    return answer;
}

InvoicePageAnswer CViewBillManage::ShownPageFigures() const
{
    InvoicePageAnswer figures;
    figures.total = Total();
    figures.pageCount = PageCount();
    figures.page = CurrentPage();
    return figures;
}

// The bits of how are tested separately, so KeepCurrentPage and DropSelection can be combined. A
// failed read returns before anything is cleared, which leaves rows, page number and selection as
// they were.
int CViewBillManage::RequeryPage(const QString& page, int how)
{
    InvoicePageAnswer answer = QueryInvoices(CurrentQueryFields(page));
    const int code = answer.code;
    // A failed read says nothing of the invoices: the list keeps the page it shows, and says why.
    if (ReadFailed(code)) {
        TellReadFailure(code);
        return code;
    }
    ForgetReadFailure();
    ClearPageInvoices();
    StorePage(std::move(answer.invoices), answer.total, answer.pageCount);
    // The page number must be set before the list is filled, because CellText numbers the rows
    // from it: on page 3 with 20 rows a page, row 0 shows 0 + 2 * 20 + 1 = 41.
    if (!(how & KeepCurrentPage))
        SetCurrentPage(answer.page);
    // This has to come before FillInvoiceList, which ticks each row whose invoice is still in the
    // selection.
    if (how & DropSelection)
        ClearSelection();
    FillInvoiceList();
    UpdatePageText();
    SyncCheckedInvoices();
    return code;
}

bool CViewBillManage::ReadFailed(int code)
{
    // The service answers a query that finds nothing with its own code, and the web object
    // gives an empty page for it: that is a read, not a failure.
    constexpr int kNothingFound = -90003;
    return code != 0 && code != kNothingFound;
}

void CViewBillManage::TellReadFailure(int code)
{
    // The list has not been touched at this point, so its row count tells whether an earlier page
    // is still on view beside the message.
    TellReadFailure(QStringLiteral("发票列表"), code, QString(), m_listInvoice->GetItemCount() > 0);
}

void CViewBillManage::TellReadFailure(const QString& what, int code, const QString& message, bool somethingShown)
{
    m_readFailureNote.Tell(*this, what, AnswerFailureText(code, message), somethingShown);
}

void CViewBillManage::ForgetReadFailure()
{
    m_readFailureNote.Forget(*this);
}

void CViewBillManage::ReadFiltersFromControls()
{
    m_strInvoiceNumber = m_editInvoiceNumber->text();
    m_strInvoiceCode = m_editInvoiceCode->text();
    m_strUserName = m_editUserName->text();
    m_strAmountFrom = m_editAmountFrom->text();
    m_strAmountTo = m_editAmountTo->text();
    m_strSalesName = m_editSalesName->text();
    m_strPurchaserName = m_editPurchaserName->text();
    m_strCommodityName = m_editCommodityName->text();
    m_strInputer = m_editInputer->text();
    m_strVeragainState = VeragainStateCode(m_comboRecheck->currentText());
    m_strCollectionType = CollectionTypeCode(m_comboCollectionType->currentText());
    // The codes come from the text the combo shows, which follows its checks, so the checks must
    // be settled before this runs.
    m_strInvoiceType = InvoiceTypeCodes(m_comboInvoiceType->GetWindowText());
    const QString from = DateText(*m_dateFrom);
    const QString to = DateText(*m_dateTo);
    // With only a start date the value ends in '#', with only an end date it begins with '#'. With
    // neither it is left empty, without a lone '#'.
    m_strBillingDate = from.isEmpty() && to.isEmpty() ? QString() : from + QLatin1Char('#') + to;
}

// Unlike RequeryPage, this reads the controls first. It clears the page and the selection only
// once the answer is known to be a read.
void CViewBillManage::OnBnClickedQuery()
{
    ReadFiltersFromControls();
    InvoicePageAnswer answer = QueryInvoices(CurrentQueryFields(QString()));
    if (ReadFailed(answer.code)) {
        TellReadFailure(answer.code);
        return;
    }
    ForgetReadFailure();
    ClearPageInvoices();
    ClearSelection();
    StorePage(std::move(answer.invoices), answer.total, answer.pageCount);
    SetCurrentPage(answer.page);
    FillInvoiceList();
    UpdatePageText();
    SyncCheckedInvoices();
}

void CViewBillManage::OnFilterEditEnter()
{
    ClearSelection();
    OnBnClickedQuery();
}

void CViewBillManage::OnBnClickedReset()
{
    ClearFilterControls();
    m_editAmountTo->clear();
    m_comboRecheck->setCurrentIndex(0);
    // RequeryPage sends the members without looking at the controls, so a filter cleared on screen
    // must be cleared in its member too.
    m_strAmountTo.clear();
    m_strBillingDate.clear();
    m_dateFrom->SetFormat(QStringLiteral(" "));
    m_dateTo->SetFormat(QStringLiteral(" "));
    m_strVeragainState = VeragainStateCode(m_comboRecheck->currentText());
    RequeryPage(QString(), DropSelection);
}

void CViewBillManage::OnCbnSelchangeInputMethod()
{
    ClearSelection();
    m_strCollectionType = m_comboCollectionType->currentText();
    OnBnClickedQuery();
}

void CViewBillManage::OnCbnSelchangeRecheck()
{
    ClearSelection();
    OnBnClickedQuery();
}

void CViewBillManage::OnCbnSelchangeInvoiceType()
{
    m_nTypeClicked = m_comboInvoiceType->GetClickedIndex();
    m_strInvoiceType = m_comboInvoiceType->GetWindowText();
    ClearSelection();
    const int count = m_comboInvoiceType->GetCount();
    // A click on "全部" copies its new state to every type, so one click checks or unchecks them
    // all.
    if (m_nTypeClicked == 0) {
        const bool all = m_comboInvoiceType->GetCheck(0) != 0;
        for (int index = 1; index < count; ++index)
            m_comboInvoiceType->SetCheck(index, all);
    } else {
        // After a click on a single type, "全部" is checked only if all types are. With five types,
        // unchecking one clears it and checking that one again restores it.
        bool everyType = true;
        for (int index = 1; index < count; ++index)
            everyType = everyType && m_comboInvoiceType->GetCheck(index) != 0;
        m_comboInvoiceType->SetCheck(0, everyType);
    }
    ClearSelection();
    OnBnClickedQuery();
}

void CViewBillManage::GoToPage(int page)
{
    SetCurrentPage(page);
    RequeryPage(QString::number(page));
}

void CViewBillManage::OnPageBoxEnter()
{
    m_nCheckedOnPage = 0;
    // The typed text goes out as it stands; the service answers for whatever it names.
    RequeryPage(m_editPage->text());
}

void CViewBillManage::OnHdnItemclickList(int column)
{
    // Redrawing is switched back on only at the end, so an early return added between would leave
    // the list not repainting.
    m_listInvoice->SetRedraw(false);
    if (column == 0) {
        m_listInvoice->FlipAllChecks();
        SyncCheckedInvoices();
    } else if (m_listInvoice->GetColumnTitle(column) == kSortedTitle) {
        m_strOrderBy = QStringLiteral("inputTime");
        // Clicks alternate the direction, and any value other than "asc" turns into "asc" first.
        // The order stays in the members, so later pages are requested with it too.
        m_strSortType = m_strSortType == QStringLiteral("asc") ? QStringLiteral("desc") : QStringLiteral("asc");
        RequeryPage(QString::number(CurrentPage()));
    }
    m_listInvoice->SetRedraw(true);
}

void CViewBillManage::OnNMDblclkList(int row)
{
    const std::vector<InvoiceInfo>& shown = PageInvoices();
    // Rows are inserted in the order of PageInvoices, so the row serves as the index into it once
    // it is within range.
    if (row < 0 || row >= static_cast<int>(shown.size()))
        return;
    // The list keeps the keyboard, its cursor on the invoice (FillInvoiceList) after the re-read.
    const KeyboardReturn keyboardBack;
    {
        // The inner block ends the dialog before the page is read again, while keyboardBack
        // outside it lasts until the re-read is done.
        CCDlgBillManageModify dialog;
        dialog.m_invoice = shown[static_cast<size_t>(row)];
        dialog.m_vecAllInvoices = shown;
        dialog.m_vecNavInvoices = shown;
        dialog.m_nMode = CCDlgBillManageModify::InvoiceManagementList;
        dialog.exec();
    }
    // The dialog may have turned pictures or changed invoices: the page is read again, staying
    // on the page it shows whatever page the answer names.
    RequeryPage(QString::number(CurrentPage()), KeepCurrentPage);
}

void CViewBillManage::UpdatePageText()
{
    // LayoutControls reserves the label's width for this wording with five digits of pages and
    // seven of invoices, so the two should change together.
    m_staticPageSummary->setText(QStringLiteral("共%1页  %2条").arg(PageCount()).arg(Total()));
    // This replaces whatever was typed in the page box with the current page, so it must run after
    // SetCurrentPage.
    m_editPage->setText(QString::number(CurrentPage()));
}
