// The purchase page's list: its columns from the column dictionary (view 1), its rows from the
// shown page, the ticks that make up the selection, the filters, the paging and the polling of
// the shown page while the service still checks one of its invoices.
#include "invoicecapture/CViewBillInputPurchase.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "invoicecapture/CaptureController.h"
#include "shell/CMainFrame.h"
#include "shell/RequestPoller.h"
#include "shell/PageRequestWait.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/InvoiceListColumns.h"
#include "uikit/ReportListSizing.h"
#include "uikit/SlowReadSign.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

const QColor kAttachmentColour(255, 100, 0);
const QColor kFailedColour(255, 0, 0);
const QColor kSuspectedColour(237, 175, 31);
constexpr int kFirstDataColumn = 2;

struct FilterItem
{
    const char16_t* text;
    const char16_t* value;
};
constexpr std::array<FilterItem, 5> kExamineStateItems{{
    {u"全部", u""}, {u"查验成功", u"2"}, {u"查验失败", u"1"}, {u"人工审核", u"3"}, {u"疑似错票", u"5"}}};
constexpr std::array<FilterItem, 5> kCollectionTypeItems{{
    {u"全部", u""}, {u"扫描仪录入", u"1"}, {u"EXCEL录入", u"3"}, {u"手动录入", u"4"}, {u"图片录入", u"5"}}};

template <size_t N>
QString FilterValue(const std::array<FilterItem, N>& items, int index)
{
    return index >= 0 && index < int(N) ? QString::fromUtf16(items[size_t(index)].value) : QString();
}

template <size_t N>
void FillCombo(QComboBox& combo, const std::array<FilterItem, N>& items)
{
    combo.clear();
    for (const FilterItem& item : items)
        combo.addItem(QString::fromUtf16(item.text));
    combo.setCurrentIndex(0);
}

// The record's text of a key the list shows from the record itself; nullptr for other keys.
const QString* RecordText(const InvoiceInfo& invoice, const QString& key)
{
    static const std::pair<const char*, int> kTextSlots[] = {
        {"invoiceCode", InvoiceText::invoiceCode}, {"invoiceNumber", InvoiceText::invoiceNumber},
        {"billingDate", InvoiceText::billingDate}, {"totalAmount", InvoiceText::totalAmount},
        {"checkCode", InvoiceText::checkCode}};
    for (const auto& [name, slot] : kTextSlots)
        if (key == QLatin1String(name)) return &invoice.invoiceTexts[size_t(slot)];
    return nullptr;
}

}  // namespace

// ---- filters ----

QString CViewBillInputPurchase::ExamineStateFilter(int index)
{
    return FilterValue(kExamineStateItems, index);
}

QString CViewBillInputPurchase::CollectionTypeFilter(int index)
{
    return FilterValue(kCollectionTypeItems, index);
}

void CViewBillInputPurchase::InitFilterCombos()
{
    FillCombo(*m_comboExamineState, kExamineStateItems);
    FillCombo(*m_comboCollectionType, kCollectionTypeItems);
}

void CViewBillInputPurchase::OnCbnSelchangeFilter()
{
    m_strExamineState = ExamineStateFilter(m_comboExamineState->currentIndex());
    m_strCollectionType = CollectionTypeFilter(m_comboCollectionType->currentIndex());
    ReloadFirstPage();
}

// ---- page reads ----

PurchasePageRead::Query CViewBillInputPurchase::CurrentQuery() const
{
    return PurchasePageRead::ForCurrentUser(m_strExamineState, m_strCollectionType, CurrentPage(), m_nPageSize);
}

PurchasePageRead::Answer CViewBillInputPurchase::ReadCurrentPage()
{
    PurchasePageRead::Answer answer;
    ++m_nForegroundReads;
    {
        const SlowReadSign::Scope busy(*m_readSign);
        RunWhilePageWaits(*this, [&answer, query = CurrentQuery()] { answer = PurchasePageRead::Read(query); });
    }
    --m_nForegroundReads;
    return answer;
}

bool CViewBillInputPurchase::ShowPageRows(PurchasePageRead::Answer answer)
{
    // A failed read, refused or never answered, says nothing of the invoices: the rows shown stay
    // with their records, and the status line says why they were not read again.
    if (answer.code != 0) {
        TellReadFailure(answer.code, answer.message);
        return false;
    }
    ForgetReadFailure();
    m_listInvoice->DeleteAllItems();
    StorePage(std::move(answer.invoices), answer.total, answer.pageCount);
    for (const InvoiceInfo& invoice : PageInvoices())
        FillInvoiceRow(invoice, true, 0);
    if (m_capture)
        m_capture->TellWhatChecksChanged(PageInvoices());
    return true;
}

void CViewBillInputPurchase::TellReadFailure(int code, const QString& message)
{
    m_readFailureNote.Tell(*this, QStringLiteral("发票列表"), AnswerFailureText(code, message),
                           m_listInvoice->GetItemCount() > 0);
}

void CViewBillInputPurchase::ForgetReadFailure()
{
    m_readFailureNote.Forget(*this);
}

bool CViewBillInputPurchase::RefillList()
{
    const bool read = ShowPageRows(ReadCurrentPage());
    SyncCheckedInvoices();
    UpdatePageText();
    m_editPage->setText(QString::number(CurrentPage()));
    return read;
}

void CViewBillInputPurchase::ReloadFirstPage()
{
    ClearSelection();
    SetCurrentPage(1);
    RefillList();
}

void CViewBillInputPurchase::UpdatePageText()
{
    m_staticPageText->setText(QStringLiteral("共%1页  %2条").arg(PageCount()).arg(Total()));
    m_staticPageText->adjustSize();
}

// ---- rows ----

int CViewBillInputPurchase::FillInvoiceRow(InvoiceInfo invoice, bool insert, int index)
{
    int row = index;
    if (insert) {
        row = m_listInvoice->InsertItem(m_listInvoice->GetItemCount(), QString());
        if (row == 0) {
            m_curInvoice = invoice;
            m_listInvoice->SetSelectedItem(0);
        }
    } else {
        // A row written over starts as a new one would: black, without the attachment mark, and
        // ticked only when its own invoice is chosen (the tick belongs to the invoice, which a
        // fresh page may have put on another row).
        m_listInvoice->SetCheck(row, false);
        m_listInvoice->SetRowTextColor(row, Qt::black);
        m_listInvoice->SetItemTextColor(row, 1, Qt::black);
        m_listInvoice->SetItemImage(row, 1, 0, 0);
    }
    if (row < 0 || row >= m_listInvoice->GetItemCount())
        return row;

    if (!invoice.annexid.isEmpty() && invoice.invoiceTypeCode != invoicekind::kAttachment) {
        uikit::MarkAttachment(*m_listInvoice, row, 1);
        m_listInvoice->SetItemTextColor(row, 1, kAttachmentColour);
    }
    if (InSelection(invoice.invId))
        m_listInvoice->SetCheck(row, true);

    const std::vector<TitleFieldInfo>& columns = Columns();
    for (size_t j = 0; j < columns.size(); ++j) {
        const int column = int(j) + kFirstDataColumn;
        const QString& key = columns[j].FieldNameEN;
        if (key == QStringLiteral("collectionType")) {
            m_listInvoice->SetItemText(row, column, theCommonTool.GetCollectionTypeName(unsigned(invoice.collectionTypeCode)));
        } else if (key == QStringLiteral("examineState")) {
            m_listInvoice->SetItemText(row, column, invoice.examineStateText);
            QString tip;
            QColor colour(Qt::black);
            if (invoice.examineStateCode == CheckFailed) {
                for (const CheckInfo& check : invoice.linkInfo) {
                    if (check.code == 2) {
                        tip = check.msg;
                        colour = kFailedColour;
                    }
                }
            } else if (invoice.examineStateCode == SuspectedWrong) {
                for (const CheckInfo& check : invoice.linkInfo)
                    if (check.code == 4) tip = check.msg;
                colour = kSuspectedColour;
            }
            m_listInvoice->SetItemTextColor(row, column, colour);
            m_listInvoice->SetRowTextColor(row, colour);
            m_listInvoice->SetItemToolTip(row, column, tip);
        } else if (const QString* text = RecordText(invoice, key)) {
            m_listInvoice->SetItemText(row, column, *text);
        } else if (key == QStringLiteral("invoiceType")) {
            m_listInvoice->SetItemText(row, column, theCommonTool.GetInvoiceTypeName(invoice.invoiceTypeCode));
        } else if (key == QStringLiteral("index")) {
            m_listInvoice->SetItemText(row, column, QString::number(row + 1));
        } else {
            const auto field = std::find_if(invoice.val.begin(), invoice.val.end(),
                                            [&key](const InvFieldInfo& candidate) { return candidate.CloudName == key; });
            if (field != invoice.val.end())
                m_listInvoice->SetItemText(row, column, field->strValue);
        }
    }
    return row;
}

// ---- the selection ----

void CViewBillInputPurchase::SyncCheckedInvoices()
{
    TakeTicksIntoSelection();
    m_listInvoice->SetHeaderCheckFromRows();
    SetAllPagesBoxFromSelection();
}

void CViewBillInputPurchase::SetAllPagesBoxFromSelection()
{
    m_checkAllPages->setChecked(Total() != 0 && !Selection().empty() && int(Selection().size()) >= Total());
}

void CViewBillInputPurchase::OnNMClickList(int row, int column)
{
    // The list flips a row's box itself when its box was hit; a click anywhere else in the
    // first column flips it here, so one click flips it exactly once.
    if (FlipOnFirstColumnClick(row, column, std::numeric_limits<int>::max()))
        SyncCheckedInvoices();
}

void CViewBillInputPurchase::OnHdnItemclickList(int column)
{
    if (column != 0 || !(m_listInvoice->GetExtendedStyle() & CListCtrlCl::kCheckBoxes))
        return;
    m_listInvoice->FlipAllChecks();
    SyncCheckedInvoices();
}

// ---- paging ----

void CViewBillInputPurchase::GoToPage(int page)
{
    ShowPage(page, false);
}

void CViewBillInputPurchase::ShowPage(int page, bool fromPageEdit)
{
    // A page that could not be read leaves the page shown, and its number, as they were.
    const int shownPage = CurrentPage();
    SetCurrentPage(page);
    if (!RefillList()) {
        SetCurrentPage(shownPage);
        m_editPage->setText(QString::number(shownPage));
        return;
    }
    AfterPageChange(fromPageEdit);
}

void CViewBillInputPurchase::AfterPageChange(bool fromPageEdit)
{
    SetTimer(kPollTimer, m_nPollInterval);
    ShowCheckResults(fromPageEdit ? std::vector<CheckInfo>() : m_curInvoice.linkInfo);
    ClearPictures(fromPageEdit);
}

void CViewBillInputPurchase::OnPageEditEnter()
{
    // The leading number of the text, as the edit's own reading takes it: 0 for letters.
    const QString text = m_editPage->text().trimmed();
    qsizetype digits = (text.startsWith(u'-') || text.startsWith(u'+')) ? 1 : 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    bool ok = false;
    const long long typed = text.left(digits).toLongLong(&ok);
    const int n = !ok ? 0 : int(std::clamp<long long>(typed, -1, std::numeric_limits<int>::max()));
    if (n == CurrentPage())
        return;
    ShowPage(n > 0 ? std::min(n, std::max(PageCount(), 1)) : 1, true);
}

// ---- polling ----

void CViewBillInputPurchase::OnPollAnswer(int timerId, const PurchasePageRead::Query& asked,
                                          PurchasePageRead::Answer answer)
{
    // A failed read changes nothing; an answer for another page, or one that came while the
    // user's own read of the page was out, is stale.
    if (answer.code != 0 || m_nForegroundReads > 0 || !(asked == CurrentQuery()))
        return;
    bool pending = false;
    const std::vector<InvoiceInfo>& shownInvoices = PageInvoices();
    const size_t shown = shownInvoices.size();
    const int selectedBefore = m_listInvoice->GetSelectedItem();
    const std::optional<int> selectedInvoiceBefore =
        selectedBefore >= 0 && size_t(selectedBefore) < shown ? std::optional<int>(shownInvoices[size_t(selectedBefore)].invId)
                                                              : std::nullopt;
    for (size_t j = 0; j < answer.invoices.size(); ++j) {
        const InvoiceInfo& fresh = answer.invoices[j];
        if (j < shown) {
            const InvoiceInfo& old = shownInvoices[j];
            if (fresh.invId != old.invId || fresh.examineStateCode != old.examineStateCode ||
                (timerId == kPollTimer && fresh.examineStateText != old.examineStateText))
                FillInvoiceRow(fresh, false, int(j));
            if (fresh.examineStateCode == InCheck)
                pending = true;
        } else {
            FillInvoiceRow(fresh, true, 0);
            pending = true;
        }
    }
    for (int row = m_listInvoice->GetItemCount() - 1; row >= int(answer.invoices.size()); --row)
        m_listInvoice->DeleteItem(row);
    StorePage(std::move(answer.invoices), answer.total, answer.pageCount);
    RefreshSelectionFromPage();
    // Rows and counts may have come or gone: the header box and 所有页全选 say so.
    m_listInvoice->SetHeaderCheckFromRows();
    SetAllPagesBoxFromSelection();
    UpdatePageText();
    // The fresh page may put another invoice under the highlighted row (a capture listed first,
    // rows of another filter written over) or highlight the first row of a list that was empty:
    // the check results and the preview follow the row, or they would show an invoice the list
    // no longer highlights.
    const int selected = m_listInvoice->GetSelectedItem();
    if (selected >= 0 && size_t(selected) < PageInvoices().size() &&
        PageInvoices()[size_t(selected)].invId != selectedInvoiceBefore)
        OnLvnItemchangedList(selected);

    if (pending)
        return;
    KillTimer(timerId);
    if (timerId == kPollTimer)
        SetTimer(kSecondLookTimer, m_nSecondLookInterval);
}

// ---- columns ----

void CViewBillInputPurchase::InitListColumns()
{
    m_dScale = theCommonTool.GetDpiScale();
    uikit::ResetCheckedInvoiceList(*m_listInvoice, m_dScale);
    m_listInvoice->SetHeaderCheck(false);
    LoadColumnSet();
    uikit::InsertCheckedInvoiceColumns(*m_listInvoice, Columns(), int(24 * m_dScale), int(24 * m_dScale));
    AutoSizeColumns();
}

void CViewBillInputPurchase::AutoSizeColumns()
{
    uikit::FitColumnsToTextAndTitle(*m_listInvoice, 1);
}

void CViewBillInputPurchase::OnColumnsChosen()
{
    InitListColumns();
    for (const InvoiceInfo& invoice : PageInvoices())
        FillInvoiceRow(invoice, true, 0);
    AutoSizeColumns();
}
