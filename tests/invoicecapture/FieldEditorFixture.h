/*
 * Puts a small, known set of globals and ready-made records under the tests of the invoice field
 * editor. SetUp keeps theConfig's type list and invoice setups, then overwrites both and scripts
 * the fee-type answer; TearDown puts the kept values back, so a test may change theConfig freely.
 * Dictionary entries and record values share one struct, InvFieldInfo: the dictionary says which
 * inputs exist, the record supplies their text. A test calls MakeEditor after any change of the
 * scripted answer, since the editor asks for its fee types while it is being made, and then hands
 * it an invoice.
 */
#pragma once
// The field editor against the stand-in, with a small invoice-type dictionary of its own:
//   1 "增值税专用发票": code, number (required), date (required), amounts, check code, an
//     over-wide seller caption and goods lines (commodityName, amount);
//   21 "区块链发票": identifying fields, a remark and goods lines (a, b);
//   25 "航空客票": passenger (required), date, fuel surcharge and flights (from, to, time);
//   101 "附件": a note.

#include "invoicecapture/CDlgBillInputModifyEdit.h"
#include "foundation/CGlobalConfig.h"
#include "webservice/WebServiceFixture.h"

#include <QComboBox>
#include <QCoreApplication>

// A `shown` of 0 keeps the entry in the dictionary while the editor gives it no row. A `required`
// of 0 means optional; the VAT type numbers its required fields 1, 2, 3. `details` become the
// cells of a list field, in the order given.
inline InvFieldInfo DictField(const char* key, const char* caption, int shown = 1, int required = 0,
                              std::vector<std::pair<const char*, const char*>> details = {})
{
    InvFieldInfo field;
    field.CloudName = QString::fromUtf8(key);
    field.FieldName = QString::fromUtf8(caption);
    field.bEditShow = shown;
    field.nImperSort = required;
    for (const auto& [detailKey, detailCaption] : details) {
        InvFieldDetail detail;
        detail.CloudName = QString::fromUtf8(detailKey);
        detail.FieldName = QString::fromUtf8(detailCaption);
        field.vecDetail.push_back(detail);
    }
    return field;
}

// Order matters here: tests expect the inputs in the order of these fields, and one test renames
// the goods list through front().vecField.back(), so the VAT type must stay first and its
// invoiceLists last.
inline std::vector<InvTypeInfo> EditorDictionary()
{
    InvTypeInfo vat{QStringLiteral("增值税专用发票"), 1, {}};
    vat.vecField = {DictField("invoiceType", "发票类型"),
                    DictField("invoiceCode", "发票代码", 1, 1),
                    DictField("invoiceNumber", "发票号码", 1, 2),
                    DictField("billingDate", "开票日期", 1, 3),
                    DictField("totalAmount", "金额"),
                    DictField("amountTax", "价税合计"),
                    DictField("checkCode", "校验码"),
                    DictField("salesName", "销售方名称销售方"),
                    DictField("remark", "备注", 0),
                    DictField("invoiceLists", "货物明细", 1, 0, {{"commodityName", "货物名称"}, {"amount", "金额"}})};
    InvTypeInfo chain{QStringLiteral("区块链发票"), 21, {}};
    chain.vecField = {DictField("invoiceCode", "发票代码"),     DictField("invoiceNumber", "发票号码"),
                      DictField("salesTaxNo", "销方税号"),      DictField("checkCode", "校验码"),
                      DictField("billingDate", "开票日期"),     DictField("amountTax", "价税合计"),
                      DictField("remark", "备注"),              DictField("trueAmount", "实报金额"),
                      DictField("invoiceLists", "明细", 1, 0, {{"a", "甲"}, {"b", "乙"}})};
    InvTypeInfo air{QStringLiteral("航空客票"), 25, {}};
    air.vecField = {DictField("passengerName", "旅客姓名", 1, 1), DictField("date", "乘机日期"),
                    DictField("fuelSurcharge", "燃油附加费"), DictField("amountTax", "价税合计"),
                    DictField("hidden", "内部", 0),
                    DictField("flights", "航班", 1, 0, {{"from", "出发"}, {"to", "到达"}, {"time", "时间"}})};
    InvTypeInfo annex{QStringLiteral("附件"), 101, {DictField("note", "说明")}};
    return {vat, chain, air, annex};
}

// Made through DictField so that key and caption are filled the same way on both sides; the editor
// matches a record's value to its input by key.
inline InvFieldInfo ValueField(const char* key, const char* caption, const QString& value)
{
    InvFieldInfo field = DictField(key, caption);
    field.strValue = value;
    return field;
}

class FieldEditorFixture : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        // Both copies are taken before the first assignment below; taken later, they would hold
        // the test values and TearDown would restore those.
        m_savedTypes = theConfig.m_vecInvType;
        m_savedSetups = theConfig.m_InvoiceSetups;
        theConfig.m_vecInvType = EditorDictionary();
        // The fee-type request is expected to carry this number as its setId text, "30".
        theConfig.m_InvoiceSetups.setId = 30;
        // The second name, 异地交通费, is the fee type that brings up travel legs; tests look for it at
        // index 1.
        server.setAnswer("/invoicereim/getFeeType",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":["办公费","异地交通费","餐费"]})"));
    }
    void TearDown() override
    {
        theConfig.m_vecInvType = m_savedTypes;
        theConfig.m_InvoiceSetups = m_savedSetups;
        WebServiceFixture::TearDown();
    }

    // An editor of a fixed size, shown, with its combos filled.
    std::unique_ptr<CDlgBillInputModifyEdit> MakeEditor()
    {
        auto editor = std::make_unique<CDlgBillInputModifyEdit>();
        editor->resize(600, 420);
        editor->show();
        // Called by hand because no dialog loop runs here; the fee-type request goes out in this
        // call.
        editor->OnInitDialog();
        return editor;
    }

    // Goods text has three separators: "&&" between rows, "&0_0&" between cells, and the first ":"
    // between a cell's key and its value. The default is therefore one row of two cells, 纸 and 10.
    // Tests reach into `val` by position: index 2 is the billing date, and pop_back removes the
    // goods list.
    static InvoiceInfo VatInvoice(const QString& goods = QStringLiteral("commodityName:纸&0_0&amount:10"))
    {
        InvoiceInfo invoice;
        invoice.invId = 77;
        invoice.invoiceTypeCode = invoicekind::kVatSpecial;
        invoice.costType = QStringLiteral("办公费");
        invoice.val = {ValueField("invoiceCode", "发票代码", "011001"),
                       ValueField("invoiceNumber", "发票号码", "12345678"),
                       ValueField("billingDate", "开票日期", "2021-05-09"),
                       ValueField("totalAmount", "金额", "100.50"),
                       ValueField("invoiceLists", "货物明细", goods)};
        return invoice;
    }

    // Returns the first control under the key, or null. The red stars among the captions have an
    // empty key, so a search by field key passes them by.
    static QWidget* Control(const CDlgBillInputModifyEdit::KeyedControls& controls, const QString& key)
    {
        for (const auto& [controlKey, control] : controls)
            if (controlKey == key)
                return control;
        return nullptr;
    }

    // Works through the combo's change signal, as a user's choice does. A name that is not in the
    // combo gives index -1 and clears the choice; the name already chosen triggers nothing.
    static void SelectType(CDlgBillInputModifyEdit& editor, const QString& name)
    {
        editor.TypeCombo()->setCurrentIndex(editor.TypeCombo()->findText(name));
    }

private:
    std::vector<InvTypeInfo> m_savedTypes;
    InvoiceSetups m_savedSetups;
};
