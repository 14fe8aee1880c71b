// 保存并审核 of 修改发票信息 against the stand-in's own handlers: the request carries the values the
// user typed (the key fields of a verified kind, every typed value of another kind in "val"), and
// the invoice read back afterwards is what the service answered.
#include "invoicecapture/CDlgBillInputModify.h"

#include "CorrectionFixture.h"
#include "invoicecapture/CDlgBillInputModifyEdit.h"
#include "standin/model/ReferenceData.h"
#include "uikit/CGdipButton.h"

#include <QLineEdit>

#include <algorithm>

using namespace correctiontest;

namespace {

QLineEdit* Box(const CDlgBillInputModifyEdit::KeyedControls& controls, const char* key)
{
    for (const auto& [controlKey, control] : controls)
        if (controlKey == QLatin1String(key)) return qobject_cast<QLineEdit*>(control);
    return nullptr;
}

QString FieldValue(const InvoiceInfo& invoice, const char* key)
{
    for (const InvFieldInfo& field : invoice.val)
        if (field.CloudName == QLatin1String(key)) return field.strValue;
    return QStringLiteral("<none>");
}

InvFieldInfo Field(const char* key, const char* caption, std::vector<std::pair<const char*, const char*>> cells = {})
{
    InvFieldInfo field;
    field.CloudName = QString::fromUtf8(key);
    field.FieldName = QString::fromUtf8(caption);
    field.bEditShow = 1;
    for (const auto& [cellKey, cellCaption] : cells) {
        InvFieldDetail cell;
        cell.CloudName = QString::fromUtf8(cellKey);
        cell.FieldName = QString::fromUtf8(cellCaption);
        field.vecDetail.push_back(cell);
    }
    return field;
}

}  // namespace

class CorrectionTypedValues : public CorrectionFixture {
protected:
    // A purchase invoice of that kind, waiting for manual review (so every field may be
    // corrected), with one goods line and a seller, its face completed as the service does.
    int waitingInvoice(int type)
    {
        const int id = add([&](Invoice& i) {
            i.invoiceType = type;
            i.examineState = standin::model::kManualReview;
            i.invoiceCode = "044001900111";
            i.invoiceNumber = "11111111";
            i.billingDate = "2026-10-16";
            i.totalAmount = "100.00";
            i.amountTax = "113.00";
            i.checkCode = "12345678901234567890";
            i.salesName = "识别的销方有限公司";
            i.val = R"({"invoiceCode":"044001900111","invoiceNumber":"11111111","billingDate":"2026-10-16",)"
                    R"("totalAmount":"100.00","amountTax":"113.00","checkCode":"12345678901234567890",)"
                    R"("salesName":"识别的销方有限公司","invoiceLists":[{"commodityName":"纸","specificationModel":"",)"
                    R"("unit":"包","quantity":"1","unitPrice":"100.00","amount":"100.00","taxRate":"13%","tax":"13.00"}]})";
        });
        server.context().model.write(
            [&](standin::model::ModelData& data) { standin::model::CompleteFaceFields(data.reference, *data.invoices.find(id)); });
        return id;
    }
};

TEST_F(CorrectionTypedValues, SaveAndVerifySendsTheTypedValuesAndTheInvoiceShowsTheServicesAnswer)
{
    QString version;
    ASSERT_EQ(theWebClient.GetInvoiceField(QString(), theConfig.m_vecInvType, version), 0);
    // A kind the service does not verify, with a seller and goods lines in the program's dictionary.
    InvTypeInfo general{QStringLiteral("通用机打发票"), 26, {}};
    general.vecField = {Field("invoiceType", "发票类型"), Field("billingDate", "开票日期"), Field("salesName", "销售方名称"),
                        Field("amountTax", "价税合计"),
                        Field("invoiceLists", "货物明细", {{"commodityName", "名称"}, {"specificationModel", "规格型号"}})};
    std::replace_if(theConfig.m_vecInvType.begin(), theConfig.m_vecInvType.end(),
                    [](const InvTypeInfo& type) { return type.InvoiceTypeIndex == 26; }, general);

    const QString seller = QStringLiteral("手填销方\"贸易\"有限公司");
    const QString model = QStringLiteral("XH-200 \\A/B+1");
    struct Case {
        int type;
        const char* path;
        bool verified;  // the check answers the face from the key fields
    };
    for (const Case& c : {Case{10, "/invoicepur/verInvoicePur", true}, Case{26, "/invoicepur/otherInvoicePur", false}}) {
        SCOPED_TRACE(c.type);
        const int id = waitingInvoice(c.type);
        CDlgBillInputModify dialog;
        dialog.m_invoice = record(id);
        dialog.m_nMode = CDlgBillInputModify::PurchasePage;
        dialog.m_vecInvoices = records({id});
        dialog.show();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.PendingPictures() == 0; }));
        CDlgBillInputModifyEdit& editor = *dialog.Editor();
        ASSERT_FALSE(editor.m_vecDetailEdit.empty());
        QLineEdit* sellerBox = Box(editor.m_vecEdit, "salesName");
        QLineEdit* modelBox = Box(editor.m_vecDetailEdit.front(), "specificationModel");
        ASSERT_TRUE(sellerBox && modelBox);
        ASSERT_TRUE(sellerBox->isEnabled() && modelBox->isEnabled());
        sellerBox->setText(seller);
        modelBox->setText(model);
        if (c.verified) Box(editor.m_vecEdit, "invoiceNumber")->setText(QStringLiteral("22222222"));

        server.clearRequests();
        dialog.Button(CDlgBillInputModify::SaveAndVerify)->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << boxes.texts().join(' ').toStdString();
        const auto sent = server.requestsFor(c.path);
        ASSERT_EQ(sent.size(), 1u);
        const InvoiceInfo after = record(id);
        if (c.verified) {
            // A verified kind is checked again from its key fields: the typed ones go out, and the
            // check answers the face, seller and goods included.
            EXPECT_EQ(sent.front().text("invoiceNumber").value_or("<none>"), "22222222");
            EXPECT_EQ(sent.front().text("invoiceCode").value_or("<none>"), "044001900111");
            EXPECT_EQ(sent.front().text("totalAmount").value_or("<none>"), "100.00");
            EXPECT_FALSE(sent.front().text("val"));
            EXPECT_EQ(after.invoiceTexts[InvoiceText::invoiceNumber], QStringLiteral("22222222"));
            EXPECT_EQ(FieldValue(after, "salesName"), QStringLiteral("识别的销方有限公司"));
            EXPECT_FALSE(FieldValue(after, "invoiceLists").contains(model));
        } else {
            // Every typed value goes out in "val", as typed, and stays.
            const QString val = QString::fromStdString(sent.front().text("val").value_or(""));
            EXPECT_TRUE(val.contains(QStringLiteral(R"("salesName":"手填销方\"贸易\"有限公司")"))) << val.toStdString();
            EXPECT_TRUE(val.contains(QStringLiteral(R"("specificationModel":"XH-200 \\A/B+1")"))) << val.toStdString();
            EXPECT_EQ(FieldValue(after, "salesName"), seller);
            EXPECT_TRUE(FieldValue(after, "invoiceLists").contains(model)) << FieldValue(after, "invoiceLists").toStdString();
        }
    }
}
