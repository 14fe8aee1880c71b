// How the review navigator follows a decision taken in the bill layout's panes.
#include "review/CViewExpenseManageTree.h"

#include "foundation/UserInfo.h"
#include "webservice/CWebServiceClient.h"

#include <QTreeWidget>

void CViewExpenseManageTree::RefreshAfterDecision(int bid, bool passed)
{
    const bool companySelected = m_treeCompany->currentItem() != nullptr;
    const int orgId = SelectedOrgId();
    // The bill's own record first: its state changed, and its month read below under a filter
    // that no longer admits the new state keeps it listed, marked, and shows it as it is now.
    QTreeWidgetItem* decided = RereadChosenBill();
    // The company stays chosen while its bill is shown, also where the filter no longer lists it.
    ReloadCompanies(orgId, true);
    QTreeWidgetItem* month = decided ? decided->parent() : nullptr;
    if (!month && m_treeBill->currentItem())
        month = m_treeBill->currentItem()->parent();
    if (month)
        m_treeBill->setCurrentItem(month);
    m_nSelectBillId = bid;
    // The panes keep the decided bill until its month's load chooses it again with its new state.
    m_bLoadQueryList = false;
    QMetaObject::invokeMethod(this, [this] { OnRefreshBillTree(0, 0); }, Qt::QueuedConnection);
    if (passed || companySelected) {
        // The months stay as they are; only their marks follow.
        LoadTimeNodes(StateFilterCode());
        UpdateTreeIcons();
    }
}

void CViewExpenseManageTree::RefreshAfterInvoiceReview(int bid)
{
    m_nSelectBillId = bid;
    // The grandparent of a bill node is no node: the tree is left without selection.
    QTreeWidgetItem* selected = m_treeBill->currentItem();
    m_treeBill->setCurrentItem(selected && selected->parent() ? selected->parent()->parent() : nullptr);
    const int orgId = theCurrentUser.orgId;
    QString timeNodes;
    // A failed request leaves the states it did not fill as they were.
    std::map<QString, int> monthStates = m_mapMonthState;
    CallService([&] {
        QString message;
        theWebClient.GetManageBillTimeNode(orgId, timeNodes, monthStates, message);
    });
    m_mapMonthState = std::move(monthStates);
    UpdateTreeIcons();
}
