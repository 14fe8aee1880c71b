// How the review navigator follows a decision taken in the bill layout's panes.
#include "review/CViewExpenseManageTree.h"

#include "foundation/UserInfo.h"
#include "webservice/CWebServiceClient.h"

#include <QTreeWidget>

void CViewExpenseManageTree::RefreshAfterDecision(int bid, bool passed)
{
    const bool companySelected = m_treeCompany->currentItem() != nullptr;
    ReloadCompanies(SelectedOrgId());
    if (QTreeWidgetItem* selected = m_treeBill->currentItem(); selected && selected->parent())
        m_treeBill->setCurrentItem(selected->parent());
    m_nSelectBillId = bid;
    // The panes keep the decided bill until its month's load chooses it again with its new state.
    m_bLoadQueryList = false;
    QMetaObject::invokeMethod(this, [this] { OnRefreshBillTree(0, 0); }, Qt::QueuedConnection);
    if (passed || companySelected)
        LoadTimeNodes(StateFilterCode());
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
