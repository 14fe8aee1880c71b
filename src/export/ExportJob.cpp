/*
 * Fills the job's own copies of the configuration lists and of one bill's records, so the export
 * need not read their sources again.
 */
#include "export/ExportJob.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"

void ExportJob::CopyConfig()
{
    m_vecExportField = theConfig.m_vecExportField;
    m_vecTaxRate = theConfig.m_vecTaxRate;
    m_vecInvType = theConfig.m_vecInvType;
    m_vecFeeType = theConfig.m_vecFeeType;
}

void ExportJob::CopyBill(ExportSource navigator, const std::vector<ReimbBillInfo>& bills, int billId)
{
    source = navigator;
    m_nCurBillId = billId;
    // Emptied first, so a second call replaces the earlier bill's records.
    m_vecReimbBills.clear();
    for (const ReimbBillInfo& bill : bills)
        if (bill.bid == billId)
            m_vecReimbBills.push_back(bill);
    m_nUserId = theCurrentUser.uid;
}
