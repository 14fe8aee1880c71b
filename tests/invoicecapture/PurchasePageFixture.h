#pragma once
// The purchase invoice page against the demo stand-in, signed in as a demo user whose purchase
// invoices a test lays out itself: the page is built, sized, shown and set up as the switcher
// does it.

#include "admin/SignedInFixture.h"
#include "foundation/CGlobalConfig.h"
#include "invoicecapture/CViewBillInputPurchase.h"
#include "support/InvoiceListPagePeer.h"
#include "standin/model/BillingJson.h"
#include "standin/model/ServiceModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "uikit/CListCtrlCl.h"

#include <QLabel>

#include <QTest>

#include <map>
#include <memory>
#include <string>

using testsupport::Peek;

namespace purchasetest {

inline TitleFieldInfo Column(const char* key, const char* title, int bShow, const char* order, int category = 0)
{
    TitleFieldInfo entry;
    entry.FieldNameEN = QString::fromUtf8(key);
    entry.FieldNameCN = QString::fromUtf8(title);
    entry.CategoryID = category;
    entry.CategoryCN = category ? QStringLiteral("发票信息") : QString();
    entry.bShow = bShow;
    entry.bVisible = 3;
    entry.strVisible = QStringLiteral("11");
    entry.OrderIndex = QString::fromUtf8(order);
    return entry;
}

// One purchase invoice as the test wants it on the page.
struct Purchase
{
    int examineState = 2;
    std::map<std::string, int> checks;  // key -> code
    std::map<std::string, std::string> messages;
    int invoiceType = invoicekind::kVatElectronicOrdinary;
    int collectionType = 1;
    std::string imgPath;
    std::string annexid;
    int pendingPolls = 0;  // list reads while it stays in check (state 4)

    static Purchase InState(int state) { Purchase p; p.examineState = state; return p; }
    Purchase& check(const char* key, int code, const char* message = "")
    {
        checks[key] = code;
        messages[key] = message;
        return *this;
    }
};

class PurchasePageTest : public admintest::SignedInFixture
{
protected:
    void SetUp() override
    {
        admintest::SignedInFixture::SetUp();
        signIn(admintest::kAdmin);
        savedColumns = theConfig.m_vecTitleField;
        // View 1 orders in the first three digits, view 2's in the next three.
        theConfig.m_vecTitleField = {
            Column("index", "序号", 3, "002009"),
            Column("examineState", "审核状态", 3, "003008"),
            Column("invoiceNumber", "发票号码", 3, "004007"),
            Column("invoiceType", "发票类型", 3, "005006"),
            Column("collectionType", "录入方式", 3, "006005"),
            Column("totalAmount", "金额", 3, "007004", 2),
            Column("salesName", "销方名称", 2, "999003", 2),
        };
        // The user's purchase list starts empty: the tests lay out their own invoices.
        server.context().model.write([&](standin::model::ModelData& data) {
            for (standin::model::Invoice* invoice : data.invoices.all())
                if (invoice->purchase && invoice->uid == theCurrentUser.uid) invoice->putIn = true;
            return 0;
        });
    }
    void TearDown() override
    {
        page.reset();
        theConfig.m_vecTitleField = savedColumns;
        admintest::SignedInFixture::TearDown();
    }

    int add(const Purchase& wanted)
    {
        return server.context().model.write([&](standin::model::ModelData& data) {
            standin::model::Invoice invoice;
            invoice.orgId = theCurrentUser.orgId;
            invoice.uid = theCurrentUser.uid;
            invoice.purchase = true;
            invoice.invoiceType = wanted.invoiceType;
            invoice.collectionType = wanted.collectionType;
            invoice.examineState = wanted.examineState;
            invoice.pendingPolls = wanted.pendingPolls;
            invoice.checks = wanted.checks;
            invoice.checkMessages = wanted.messages;
            invoice.imgPath = wanted.imgPath;
            invoice.annexid = wanted.annexid;
            invoice.invoiceCode = "044001900111";
            invoice.totalAmount = "100.00";
            invoice.amountTax = "113.00";
            invoice.billingDate = "2026-03-01";
            invoice.inputTime = "2026-03-02 09:00:00";
            invoice.createTime = "2026-03-02 09:00:00.0";
            const int id = data.invoices.add(invoice);
            data.invoices.find(id)->invoiceNumber = std::to_string(10000000 + id);
            return id;
        });
    }
    // Adds n invoices that passed their checks.
    void addPassed(int n)
    {
        for (int i = 0; i < n; ++i) add(Purchase{});
    }
    void removeInvoice(int id)
    {
        server.context().model.write([&](standin::model::ModelData& data) { return data.invoices.remove(id); });
    }

    // A page read's answer listing these invoices of the model, as the service lists them, under
    // the page count given.
    std::string listAnswer(const std::vector<int>& ids, int totalPage = 1)
    {
        const QJsonArray list = server.context().model.read([&](const standin::model::ModelData& data) {
            QJsonArray purs;
            for (int id : ids) purs.append(standin::model::InvoiceObject(*data.invoices.find(id)));
            return purs;
        });
        const QJsonObject answer{{"code", 0}, {"msg", "成功"},
                                 {"data", QJsonObject{{"total", int(ids.size())}, {"totalPage", totalPage}, {"purs", list}}}};
        return QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
    }
    // The next page read is answered with these invoices of the model, as the service lists them.
    void answerNextReadWith(const std::vector<int>& ids)
    {
        server.queueAnswer("/invoicepur/getPur", standin::ScriptedAnswer::Json(listAnswer(ids)));
    }

    // Builds and starts the page as the switcher does: sized, shown, set up.
    void open()
    {
        page = std::make_unique<CViewBillInputPurchase>(nullptr, nullptr);
        page->resize(1400, 900);
        page->show();
        page->OnInitialUpdate();
        server.clearRequests();
    }

    size_t reads() const { return server.requestsFor("/invoicepur/getPur").size(); }
    std::string lastSent(const char* field) const
    {
        const auto values = sent("/invoicepur/getPur", field);
        return values.empty() ? "<no request>" : values.back();
    }
    QStringList listColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < Peek(*page).list()->GetItemCount(); ++row) texts << Peek(*page).list()->GetItemText(row, column);
        return texts;
    }
    QString pageText() const
    {
        return static_cast<QLabel*>(page->control(CViewBillInputPurchase::StaticPageText))->text();
    }
    template <class Widget>
    Widget* controlAs(CViewBillInputPurchase::Control id) const
    {
        return static_cast<Widget*>(page->control(id));
    }

    std::unique_ptr<CViewBillInputPurchase> page;
    std::vector<TitleFieldInfo> savedColumns;
};

}  // namespace purchasetest
