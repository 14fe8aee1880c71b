#pragma once
// The management page against a stand-in whose company, period and invoice answers a test
// writes: the page is built, laid out and started as the switcher starts it.

#include "foundation/CGlobalConfig.h"
#include "invoicemanage/CViewBillManage.h"
#include "standin/Reply.h"
#include "support/InvoiceListPagePeer.h"
#include "uikit/CListCtrlCl.h"
#include "webservice/WebServiceFixture.h"

#include <QApplication>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using testsupport::Peek;

namespace managetest {

// One invoice of an answer: its id, number and the JSON members given.
inline std::string InvoiceJson(int invId, const std::string& more = std::string())
{
    return "{\"invId\":" + std::to_string(invId) + ",\"invoiceNumber\":\"N" + std::to_string(invId) + "\"" +
           (more.empty() ? std::string() : "," + more) + "}";
}

// getInvoices answering `total` invoices in pages of `length` (invIds from 1), or a failure code.
struct InvoiceService
{
    int total = 0;
    int failCode = 0;
    // The answer's page number when set (the service may name another page than asked).
    int answeredPage = 0;
    // The page count the answer names when set (a broken service may name any).
    int claimedPages = 0;
    // Further JSON members of an invoice, by its id.
    std::function<std::string(int)> members;
    // The ids in the service's order when set (else 1, 2, … total).
    std::vector<int> order;

    std::string answer(int page, int length) const
    {
        if (failCode != 0) return "{\"code\":" + std::to_string(failCode) + ",\"msg\":\"暂无数据\"}";
        length = length > 0 ? length : 20;
        const int pages = (total + length - 1) / length;
        std::string list;
        for (int at = (page - 1) * length + 1; at <= std::min(total, page * length); ++at) {
            const int id = order.empty() ? at : order.at(static_cast<size_t>(at - 1));
            list += (list.empty() ? "" : ",") + InvoiceJson(id, members ? members(id) : std::string());
        }
        return "{\"code\":0,\"msg\":\"成功\",\"data\":{\"total\":" + std::to_string(total) +
               ",\"totalPage\":" + std::to_string(claimedPages ? claimedPages : pages) + ",\"page\":" +
               std::to_string(answeredPage ? answeredPage : page) + ",\"invoices\":[" + list + "]}}";
    }
};

inline TitleFieldInfo Column(const char* key, const char* title, int bShow = 2, const char* order = "000000")
{
    TitleFieldInfo entry;
    entry.FieldNameEN = QString::fromUtf8(key);
    entry.FieldNameCN = QString::fromUtf8(title);
    entry.CategoryID = 1;
    entry.CategoryCN = QStringLiteral("发票信息");
    entry.bShow = bShow;
    entry.bVisible = 31;
    entry.strVisible = QStringLiteral("11111");
    entry.OrderIndex = QString::fromUtf8(order);
    return entry;
}

inline InvTypeInfo InvoiceType(int code, const char* name)
{
    InvTypeInfo type;
    type.InvoiceTypeIndex = code;
    type.InvoiceTypeName = QString::fromUtf8(name);
    return type;
}

class ManagementPageTest : public WebServiceFixture
{
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        savedColumns = theConfig.m_vecTitleField;
        savedTypes = theConfig.m_vecInvType;
        theConfig.m_vecTitleField = {
            Column("index", "序号", 2, "000001"),
            Column("invoiceNumber", "发票号码", 2, "000002"),
            Column("createTime", "录入日期", 2, "000003"),
            Column("examineState", "审核状态", 2, "000004"),
            Column("inputTime", "录入时间", 2, "000005"),
            Column("invoiceLists", "货物明细", 2, "000006"),
            Column("salesName", "销方名称", 0, "000999"),
        };
        theConfig.m_vecInvType = {InvoiceType(10, "电子普票"), InvoiceType(4, "专用发票"), InvoiceType(1, "普通发票")};
        setCompanies(R"([{"orgId":11,"orgName":"A公司"},{"orgId":12,"orgName":"B公司"},{"orgId":13,"orgName":"C公司"}])");
        setTimeNodes(R"(["2024年5月","2024年12月"])");
        server.addHandler("/agent/invoice/getInvoices", [this](const standin::RecordedRequest& request, standin::ServiceContext&) {
            const std::lock_guard<std::mutex> lock(serviceMutex);
            // An empty page asks for the first.
            return standin::Reply::Coded(invoices.answer(std::max(1, std::atoi(request.text("page").value_or("1").c_str())),
                                                         std::atoi(request.text("length").value_or("0").c_str())));
        });
    }
    void TearDown() override
    {
        page.reset();
        theConfig.m_vecTitleField = savedColumns;
        theConfig.m_vecInvType = savedTypes;
        WebServiceFixture::TearDown();
    }

    void setCompanies(const std::string& list)
    {
        server.setAnswer("/agent/invoice/getCompany",
                         standin::ScriptedAnswer::Json("{\"code\":0,\"msg\":\"成功\",\"data\":" + list + "}"));
    }
    void setTimeNodes(const std::string& list)
    {
        server.setAnswer("/agent/invoice/getTimeNode",
                         standin::ScriptedAnswer::Json("{\"code\":0,\"msg\":\"成功\",\"data\":" + list + "}"));
    }
    void setInvoices(int total, int failCode = 0)
    {
        const std::lock_guard<std::mutex> lock(serviceMutex);
        invoices.total = total;
        invoices.failCode = failCode;
    }
    void setInvoiceMembers(std::function<std::string(int)> members)
    {
        const std::lock_guard<std::mutex> lock(serviceMutex);
        invoices.members = std::move(members);
    }
    // The service lists the invoices in this order from now on (as many as it names).
    void setInvoiceOrder(std::vector<int> ids)
    {
        const std::lock_guard<std::mutex> lock(serviceMutex);
        invoices.total = static_cast<int>(ids.size());
        invoices.order = std::move(ids);
    }
    void answerPage(int page)
    {
        const std::lock_guard<std::mutex> lock(serviceMutex);
        invoices.answeredPage = page;
    }

    // Builds and starts the page as the switcher does: sized, shown, set up.
    void open(int total, QSize size = QSize(1600, 900))
    {
        setInvoices(total);
        page = std::make_unique<CViewBillManage>(nullptr, nullptr);
        page->resize(size);
        page->show();
        page->OnInitialUpdate();
    }
    // Rows per page as the page sends them.
    int rowsPerPage() const { return page->pageSize().toInt(); }

    // The decoded values of a field over the recorded requests of a path, in order.
    std::vector<std::string> sent(const std::string& path, const std::string& field) const
    {
        std::vector<std::string> values;
        for (const auto& request : server.requestsFor(path)) values.push_back(request.text(field).value_or("<none>"));
        return values;
    }
    std::string lastSent(const std::string& field) const
    {
        const auto values = sent("/agent/invoice/getInvoices", field);
        return values.empty() ? "<no request>" : values.back();
    }
    size_t queries() const { return server.requestsFor("/agent/invoice/getInvoices").size(); }

    QStringList treeTexts(QTreeWidget* tree) const
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            texts << tree->topLevelItem(i)->text(0);
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                texts << QStringLiteral("  ") + tree->topLevelItem(i)->child(j)->text(0);
        }
        return texts;
    }
    QStringList listColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < Peek(*page).list()->GetItemCount(); ++row) texts << Peek(*page).list()->GetItemText(row, column);
        return texts;
    }
    QStringList checkedIds() const
    {
        QStringList ids;
        for (const InvoiceInfo& invoice : Peek(*page).checkedInvoices()) ids << QString::number(invoice.invId);
        return ids;
    }

    std::unique_ptr<CViewBillManage> page;
    std::mutex serviceMutex;
    InvoiceService invoices;
    std::vector<TitleFieldInfo> savedColumns;
    std::vector<InvTypeInfo> savedTypes;
};

}  // namespace managetest
