#pragma once
// One export as the window that starts it fills it on the GUI thread: the invoices, the template
// and the options the user chose, with copies of the configuration lists and, for a bill of a
// reimbursement navigator, of that bill's records. The worker gets the job at its start and
// reads nothing else of its window or of theConfig, so a window that reloads meanwhile cannot
// change an export under way.

#include "foundation/ExportModInfo.h"
#include "foundation/FeeTypeInfo.h"
#include "foundation/InvFieldInfo.h"
#include "foundation/InvoiceInfo.h"
#include "foundation/ReimbBillInfo.h"
#include "foundation/TaxRateItem.h"

#include <QString>
#include <vector>

// Who started the export. The Excel workers take some column values from the invoice on the
// management page and from the exported bill in the navigators, where the two navigators also
// break ties between bill and company records differently.
enum class ExportSource { ManagementPage, EmployeeNavigator, ReviewNavigator };

struct ExportJob
{
    ExportSource source = ExportSource::ManagementPage;

    std::vector<InvoiceInfo> m_vecExportInvoices;  // in export order
    ExportModInfo m_ExportModInfo;                 // the template chosen in the save dialog
    bool m_bOpenAfterExport = false;               // 打开导出文件

    // Copies of theConfig's lists (CopyConfig).
    std::vector<InvFieldInfo> m_vecExportField;  // the template's columns, in column order
    std::vector<TaxRateItem> m_vecTaxRate;
    std::vector<InvTypeInfo> m_vecInvType;       // the invoice field dictionary
    std::vector<FeeTypeInfo> m_vecFeeType;       // the fee-type rules (FeeTypeOf)

    // Image and PDF exports.
    QString m_strImageExportPath;  // the chosen path, no ending added
    QString m_strImageExportExt;   // ".jpg"
    QString m_strPdfExportPath;    // per-invoice PDF files: the chosen path, no ending added
    QString m_strPdfExportExt;     // ".pdf"
    QString m_strExportPdfPath;    // the one-file PDF: its full path
    bool m_bExportInvoice = false;  // 发票
    bool m_bExportAnnex = false;    // 附件
    bool m_bExportVoucher = false;  // 凭证

    // Navigators only (CopyBill).
    std::vector<ReimbBillInfo> m_vecReimbBills;  // the records of the exported bill
    int m_nCurBillId = 0;                         // its bid
    int m_nUserId = 0;                            // the signed-in user, for the company list

    // Copies the export columns, tax rates, invoice types and fee types of theConfig. GUI thread.
    void CopyConfig();
    // Makes this a navigator's export of the bill billId: copies the navigator's records with
    // that bid (in their order, duplicates kept) and the signed-in user's id. GUI thread.
    void CopyBill(ExportSource navigator, const std::vector<ReimbBillInfo>& bills, int billId);
};
