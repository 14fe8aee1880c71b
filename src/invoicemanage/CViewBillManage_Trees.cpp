// The client companies and the periods of the chosen company on the left of the management page.
#include "invoicemanage/CViewBillManage.h"

#include "invoicemanage/TimeNodePeriod.h"
#include "uikit/CCheckCombox.h"
#include "uikit/ProgramResource.h"
#include "uikit/Restrict_Edit.h"
#include "webservice/CWebServiceClient.h"
#include "foundation/AnswerFailureText.h"

#include <QComboBox>
#include <QMenu>
#include <QTreeWidget>

namespace {

const QString kRootText = QStringLiteral("全部数据");

enum TreeIcon { ClosedFolder, OpenFolder, Company, SelectedCompany, IconCount };

QIcon TreeIconOf(unsigned normal, unsigned selected)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(uikit::LoadResourceImage(normal, QStringLiteral("PNG"))), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(uikit::LoadResourceImage(selected, QStringLiteral("PNG"))), QIcon::Selected, QIcon::Off);
    return icon;
}

}  // namespace

void CViewBillManage::InitTreeImageList()
{
    // A tree item shows its second picture while selected.
    m_folderIcon = TreeIconOf(355, 354);
    m_companyIcon = TreeIconOf(551, 552);
}

std::optional<std::vector<CompanyInfo>> CViewBillManage::LoadCompanies()
{
    std::vector<CompanyInfo> companies;
    int code = 0;
    QString message;
    CallService([&companies, &code, &message] { code = theWebClient.GetInvoiceCompany(companies, message); });
    if (ReadFailed(code)) {
        TellReadFailure(QStringLiteral("客户公司列表"), code, message, m_treeCompany->topLevelItemCount() > 0);
        return std::nullopt;
    }
    return companies;
}

void CViewBillManage::FillCompanyTree(std::vector<CompanyInfo> companies)
{
    const QSignalBlocker quiet(m_treeCompany);
    m_treeCompany->clear();
    QTreeWidgetItem* top = nullptr;
    for (const CompanyInfo& company : companies) {
        if (!company.orgName.contains(m_strCompanyFilter))
            continue;
        // Each matching company goes to the top, so the tree lists them in reverse order.
        auto* item = new QTreeWidgetItem(QStringList{company.orgName});
        item->setData(0, Qt::UserRole, company.orgId);
        item->setIcon(0, m_companyIcon);
        m_treeCompany->insertTopLevelItem(0, item);
        top = item;
    }
    if (top) {
        m_treeCompany->setCurrentItem(top);
        m_nOrgId = top->data(0, Qt::UserRole).toInt();
    }
}

void CViewBillManage::LoadTimeNodes(int orgId)
{
    std::vector<QString> nodes;
    int code = 0;
    QString message;
    CallService([&nodes, &code, &message, orgId] { code = theWebClient.GetTimeNode(orgId, nodes, message); });
    if (ReadFailed(code)) {
        // The periods of another company would lead its queries astray: they go.
        const bool kept = orgId == m_nTimeNodesOrgId && !m_vecTimeNodes.empty();
        TellReadFailure(QStringLiteral("时间列表"), code, message, kept);
        if (kept)
            return;
        nodes.clear();
    }
    m_vecTimeNodes = std::move(nodes);
    m_nTimeNodesOrgId = orgId;
    BuildTimeTree();
}

void CViewBillManage::RefreshCompanyTree(int keepOrgId)
{
    // Companies that could not be read keep the trees as they are: their periods are not read.
    std::optional<std::vector<CompanyInfo>> companies = LoadCompanies();
    if (!companies)
        return;
    FillCompanyTree(std::move(*companies));
    if (keepOrgId != 0) {
        for (int i = 0; i < m_treeCompany->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_treeCompany->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toInt() != keepOrgId)
                continue;
            const QSignalBlocker quiet(m_treeCompany);
            m_treeCompany->setCurrentItem(item);
            break;
        }
    }
    if (QTreeWidgetItem* company = m_treeCompany->currentItem()) {
        // Another company than the one whose invoices the list shows is chosen as a click chooses
        // it: where its periods cannot be read, the company shown stays chosen.
        if (company->data(0, Qt::UserRole).toInt() != m_nTimeNodesOrgId) {
            ChooseCompany(company);
            return;
        }
        m_nOrgId = company->data(0, Qt::UserRole).toInt();
        LoadTimeNodes(m_nOrgId);
        return;
    }
    m_vecTimeNodes.clear();
    BuildTimeTree();
}

QTreeWidgetItem* CViewBillManage::FillTimeTree()
{
    const QSignalBlocker quiet(m_treeTime);
    m_treeTime->clear();
    m_shownTimeItem = nullptr;
    ++m_nTimeTreeGeneration;
    auto* root = new QTreeWidgetItem(QStringList{kRootText});
    root->setIcon(0, m_folderIcon);
    m_treeTime->addTopLevelItem(root);
    for (const QString& node : m_vecTimeNodes) {
        auto* item = new QTreeWidgetItem(root, QStringList{node});
        item->setIcon(0, m_folderIcon);
    }
    root->setExpanded(true);
    return root;
}

void CViewBillManage::BuildTimeTree()
{
    // Selecting the root queries every period of the company; the tree may be built anew while
    // that query runs, so nothing of this one is touched after it.
    m_treeTime->setCurrentItem(FillTimeTree());
}

void CViewBillManage::ChooseListedCompanyAgain(const QString& unreadCompany, int code)
{
    QTreeWidgetItem* listedCompany = nullptr;
    for (int i = 0; i < m_treeCompany->topLevelItemCount() && !listedCompany; ++i) {
        if (m_treeCompany->topLevelItem(i)->data(0, Qt::UserRole).toInt() == m_listed.orgId)
            listedCompany = m_treeCompany->topLevelItem(i);
    }
    const QString what = QStringLiteral("“%1”的发票列表").arg(unreadCompany);
    if (!listedCompany) {
        ClearListRows();
        ClearPageInvoices();
        FillInvoiceList();
        UpdatePageText();
        SyncCheckedInvoices();
        m_listed = ListedInvoices{};
        TellReadFailure(what, code, QString(), false);
        return;
    }
    {
        const QSignalBlocker quiet(m_treeCompany);
        m_treeCompany->setCurrentItem(listedCompany);
    }
    m_nOrgId = m_listed.orgId;
    m_vecTimeNodes = m_listed.timeNodes;
    m_nTimeNodesOrgId = m_listed.orgId;
    QTreeWidgetItem* root = FillTimeTree();
    QTreeWidgetItem* period = root;
    for (int i = 0; i < root->childCount() && !m_listed.wholeTime; ++i) {
        if (root->child(i)->text(0) == m_listed.timeText)
            period = root->child(i);
    }
    {
        const QSignalBlocker quiet(m_treeTime);
        m_treeTime->setCurrentItem(period);
    }
    m_shownTimeItem = period;
    m_strYear = m_listed.period.year;
    m_strMonth = m_listed.period.month;
    m_strDay = m_listed.period.day;
    m_readFailureNote.TellShowing(*this, what, AnswerFailureText(code, QString()),
                                  QStringLiteral("仍显示“%1”的发票。").arg(listedCompany->text(0)));
}

void CViewBillManage::OnEnChangeCompanySearch(const QString& text)
{
    m_strCompanyFilter = text;
}

void CViewBillManage::OnCompanySearchEnter()
{
    std::optional<std::vector<CompanyInfo>> companies = LoadCompanies();
    if (!companies)
        return;
    FillCompanyTree(std::move(*companies));
    if (QTreeWidgetItem* company = m_treeCompany->currentItem()) {
        m_nOrgId = company->data(0, Qt::UserRole).toInt();
        LoadTimeNodes(m_nOrgId);
    }
}

void CViewBillManage::OnNMClickCompanyTree(QTreeWidgetItem* item)
{
    if (!item)
        return;
    ChooseCompany(item);
}

void CViewBillManage::ChooseCompany(QTreeWidgetItem* company)
{
    // The click may have made the company current already: the company shown is the one whose
    // periods the time tree lists.
    const int shownOrgId = m_nTimeNodesOrgId;
    QString shownName;
    for (int i = 0; i < m_treeCompany->topLevelItemCount(); ++i) {
        if (m_treeCompany->topLevelItem(i)->data(0, Qt::UserRole).toInt() == shownOrgId)
            shownName = m_treeCompany->topLevelItem(i)->text(0);
    }
    const int wantedOrgId = company->data(0, Qt::UserRole).toInt();
    const QString wantedName = company->text(0);
    m_treeCompany->setCurrentItem(company);
    if (shownName.isEmpty() || shownOrgId == wantedOrgId) {
        m_nOrgId = wantedOrgId;
        LoadTimeNodes(m_nOrgId);
        return;
    }
    std::vector<QString> nodes;
    int code = 0;
    QString message;
    CallService([&nodes, &code, &message, wantedOrgId] { code = theWebClient.GetTimeNode(wantedOrgId, nodes, message); });
    // Another choice made while the read ran holds.
    const QTreeWidgetItem* current = m_treeCompany->currentItem();
    if (!current || current->data(0, Qt::UserRole).toInt() != wantedOrgId)
        return;
    if (ReadFailed(code)) {
        // The tree never names a company whose periods and invoices it does not show.
        for (int i = 0; i < m_treeCompany->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_treeCompany->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toInt() == shownOrgId) {
                m_treeCompany->setCurrentItem(item);
                break;
            }
        }
        m_nOrgId = shownOrgId;
        m_readFailureNote.TellShowing(*this, QStringLiteral("“%1”的时间列表").arg(wantedName),
                                      AnswerFailureText(code, message),
                                      QStringLiteral("仍显示“%1”的发票。").arg(shownName));
        return;
    }
    m_nOrgId = wantedOrgId;
    m_vecTimeNodes = std::move(nodes);
    m_nTimeNodesOrgId = wantedOrgId;
    BuildTimeTree();
}

void CViewBillManage::MoveCompanySelection(int step)
{
    QTreeWidgetItem* current = m_treeCompany->currentItem();
    if (!current)
        return;
    const int index = m_treeCompany->indexOfTopLevelItem(current) + step;
    QTreeWidgetItem* next = m_treeCompany->topLevelItem(index);
    if (index < 0 || !next)
        return;
    ChooseCompany(next);
}

void CViewBillManage::OnTvnSelchangedTimeTree()
{
    const QList<QTreeWidgetItem*> selectedTimes = m_treeTime->selectedItems();
    QTreeWidgetItem* company = m_treeCompany->currentItem();
    if (selectedTimes.isEmpty() || !company) {
        ClearListRows();
        ClearPageInvoices();
        FillInvoiceList();
        UpdatePageText();
        SyncCheckedInvoices();
        return;
    }
    QTreeWidgetItem* time = selectedTimes.front();
    m_nOrgId = company->data(0, Qt::UserRole).toInt();
    ClearSelection();
    // A new period starts from unfiltered values: the ten filters are emptied, in their controls
    // too, so the page never shows a filter it does not apply.
    ClearFilterControls();

    const TimeNodePeriod period = PeriodOfTimeNode(time->text(0), time->parent() == nullptr);
    const TimeNodePeriod shown{m_strYear, m_strMonth, m_strDay};
    m_strYear = period.year;
    m_strMonth = period.month;
    m_strDay = period.day;
    const int generation = m_nTimeTreeGeneration;
    const QString companyName = company->text(0);
    const int code = RequeryPage(QString());
    if (generation != m_nTimeTreeGeneration) {
        // The tree was rebuilt while the read ran: its own choice holds.
    } else if (ReadFailed(code) && m_listed.orgId != 0 && m_listed.orgId != m_nOrgId) {
        // The list still shows another company's invoices: the trees go back to it.
        ChooseListedCompanyAgain(companyName, code);
        return;
    } else if (ReadFailed(code) && m_shownTimeItem) {
        // The list keeps the period it shows, and the tree chooses that period again.
        m_strYear = shown.year;
        m_strMonth = shown.month;
        m_strDay = shown.day;
        const QSignalBlocker quiet(m_treeTime);
        m_treeTime->setCurrentItem(m_shownTimeItem);
    } else if (!ReadFailed(code)) {
        m_shownTimeItem = time;
        m_listed = ListedInvoices{m_nOrgId, m_vecTimeNodes, time->text(0), time->parent() == nullptr, period};
    }
    if (code != 0) {
        UpdatePageText();
        SyncCheckedInvoices();
    }
}

void CViewBillManage::ClearFilterControls()
{
    for (Restrict_Edit* edit : {m_editInputer, m_editUserName, m_editAmountFrom, m_editInvoiceCode, m_editInvoiceNumber,
                                m_editSalesName, m_editPurchaserName, m_editCommodityName})
        edit->clear();
    m_comboCollectionType->setCurrentIndex(0);
    m_comboInvoiceType->CheckAll(true);
    m_comboInvoiceType->SetCheck(0, true);
    for (QString* filter : {&m_strInvoiceType, &m_strInputer, &m_strUserName, &m_strCollectionType, &m_strAmountFrom,
                            &m_strInvoiceCode, &m_strInvoiceNumber, &m_strSalesName, &m_strPurchaserName,
                            &m_strCommodityName})
        filter->clear();
}

void CViewBillManage::OnNMRClickTimeTree(const QPoint& position)
{
    QTreeWidgetItem* item = m_treeTime->itemAt(position);
    if (!item)
        return;
    m_treeTime->setCurrentItem(item);
    if (!item->parent())
        return;
    QMenu menu(this);
    QAction* exportNode = menu.addAction(QStringLiteral("导出"));
    exportNode->setData(kExportTimeNodeCommand);
    if (menu.exec(m_treeTime->viewport()->mapToGlobal(position)) == exportNode)
        ExportTreeNode();
}
