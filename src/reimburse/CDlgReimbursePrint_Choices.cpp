// The boxes of the print choice: a box per row, the select-all box in the list's header and the
// three category boxes, kept agreeing with each other after every click.
#include "reimburse/CDlgReimbursePrint.h"

#include "foundation/BillInvoiceRules.h"
#include "reimburse/PrintChoiceRecords.h"
#include "uikit/CListCtrlCl.h"

#include <QCheckBox>

bool CDlgReimbursePrint::InCategory(const InvoiceInfo& record, Category category) const
{
    switch (category) {
    case Annex:
        return !CountsInBill(record);
    case EInvoice:
        return printchoice::IsElectronicInvoice(record);
    case Voucher:
        return printchoice::IsVoucher(record);
    case CategoryCount:
        break;
    }
    return false;
}

int CDlgReimbursePrint::CheckedCount(Category category) const
{
    int checked = 0;
    const int rows = std::min(m_list->GetItemCount(), static_cast<int>(m_vecInvoices.size()));
    for (int row = 0; row < rows; ++row)
        checked += m_list->GetCheck(row) && InCategory(m_vecInvoices[static_cast<size_t>(row)], category) ? 1 : 0;
    return checked;
}

void CDlgReimbursePrint::SetRowCheck(int row, bool checked)
{
    if (m_list->GetCheck(row) == checked)
        return;
    m_list->SetCheck(row, checked);
    if (row == m_list->GetSelectedItem())
        StartPreview(row);
}

void CDlgReimbursePrint::OnRowCheckChanged(int row)
{
    UpdateCategoryBoxes();
    UpdateHeaderCheck();
    // A changed box of the selected row shows its picture again.
    if (row == m_list->GetSelectedItem())
        StartPreview(row);
}

void CDlgReimbursePrint::UpdateCategoryBoxes()
{
    for (const Category category : {Annex, EInvoice, Voucher}) {
        QCheckBox* box = m_categoryBoxes[category];
        const int total = m_nCategoryCount[category];
        const int checked = CheckedCount(category);
        if (checked > 0 && checked < total) {
            box->setCheckState(Qt::PartiallyChecked);
        } else {
            box->setTristate(false);
            box->setChecked(total > 0 && checked == total);
        }
    }
}

void CDlgReimbursePrint::OnCategoryBoxClicked(Category category)
{
    QCheckBox* box = m_categoryBoxes[category];
    // A partly filled category is filled by any click on its box; otherwise the box's new state
    // goes to every row of the category.
    const int total = m_nCategoryCount[category];
    const int checked = CheckedCount(category);
    const bool fill = (checked > 0 && checked < total) || box->checkState() != Qt::Unchecked;
    box->setTristate(false);
    box->setChecked(fill);
    const int rows = std::min(m_list->GetItemCount(), static_cast<int>(m_vecInvoices.size()));
    for (int row = 0; row < rows; ++row) {
        if (InCategory(m_vecInvoices[static_cast<size_t>(row)], category))
            SetRowCheck(row, fill);
    }
    UpdateHeaderCheck();
}

void CDlgReimbursePrint::OnSelectAll()
{
    const bool checked = !m_list->GetHeaderCheck();
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        SetRowCheck(row, checked);
    for (const Category category : {Annex, EInvoice, Voucher}) {
        if (m_nCategoryCount[category] == 0)
            continue;
        m_categoryBoxes[category]->setTristate(false);
        m_categoryBoxes[category]->setChecked(checked);
    }
    m_list->SetHeaderCheck(checked);
}

void CDlgReimbursePrint::UpdateHeaderCheck()
{
    m_list->SetHeaderCheckFromRows();
}
