// Deleting the chosen invoices on the service (Shift+Delete). The first deletion of a program run
// needs an SMS code the service accepts; for the 600 seconds after that every deletion only asks
// for a confirmation and sends the same code and session again.
#include "invoicemanage/CViewBillManage.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/UserInfo.h"
#include "invoicemanage/CDlgBillManageGetLevelDelete.h"
#include "invoicemanage/DeleteRight.h"
#include "platform/MessageBox.h"
#include "webservice/CWebServiceClient.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace {

const QString kBillInvoiceWarning =
    QStringLiteral("存在报销发票,删除将关联报销单中所有发票一并删除,请谨慎操作！");
const QString kInvoiceWarning = QStringLiteral("请谨慎执行删除操作,发票删除后,难以恢复！");
// inputType 2: the invoice belongs to a reimbursement bill.
constexpr int kBillInputType = 2;

}  // namespace

void CViewBillManage::OnBnClickedDelete()
{
    if (Selection().empty()) {
        platform::ShowMessage(QStringLiteral("请选择删除数据!"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    const std::vector<InvoiceInfo>& selection = Selection();
    const bool inBill = std::any_of(selection.begin(), selection.end(),
                                    [](const InvoiceInfo& invoice) { return invoice.inputType == kBillInputType; });
    const QString warning = inBill ? kBillInvoiceWarning : kInvoiceWarning;
    QStringList idList;
    for (const InvoiceInfo& invoice : selection)
        idList << QString::number(invoice.invId);
    const QString ids = idList.join(QLatin1Char(','));

    if (CountDeleteRight() > 0) {
        if (platform::ShowMessage(warning, platform::MsgOkCancel | platform::MsgIconInformation) != platform::AnswerOk)
            return;
    } else {
        // The number goes empty into the dialog when the service gives none.
        const int orgId = theCurrentUser.orgId;
        QString mobile;
        CallService([orgId, &mobile] {
            QString message;
            theWebClient.GetMobile(orgId, mobile, message);
        });
        CDlgBillManageGetLevelDelete dialog(this);
        dialog.SetWarningText(warning);
        dialog.SetAdminMobile(mobile);
        dialog.SetModeAndTitle(0, QStringLiteral("获得删除权限界面"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_deleteRightTimer->start(1000);
    }

    const int uid = theCurrentUser.uid;
    const QString code = theDeleteMobileCode;
    const QString session = theDeleteSession;
    int result = -1;
    QString message;
    CallService([&] { result = theWebClient.DeleteInvoices(uid, ids, code, session, message); });
    if (result != 0) {
        // The selection stays for another try; an open right stays open.
        platform::ShowMessage(AnswerFailureText(result, message), platform::MsgOk | platform::MsgIconError);
        return;
    }
    // The user goes on with the company whose invoices he just deleted.
    RefreshCompanyTree(m_nOrgId);
    ClearSelection();
    platform::ShowMessage(QStringLiteral("删除完毕!"), platform::MsgOk | platform::MsgIconInformation);
}

void CViewBillManage::OnDeleteRightTimer()
{
    if (CountDeleteRight() <= 0)
        m_deleteRightTimer->stop();
}
