// Arbitrary bytes as a dictionary file ("InvoiceField.xml") and as a JSON answer whose invoice
// objects go through the invoice answer reader with that dictionary and a fixed one.
#include "foundation/CJsonParsing.h"
#include "foundation/FieldDictionaryFile.h"
#include "webservice/InvoiceAnswerReader.h"

#include <cstdint>
#include <string>

namespace {

// Type 1 has two plain fields and a list field with two details; type 101 has no fields at all.
// Being fixed, it offers known names even when the input's own bytes yield no dictionary.
std::vector<InvTypeInfo> FixedDictionary()
{
    InvFieldDetail name;
    name.CloudName = "commodityName";
    InvFieldDetail unit;
    unit.CloudName = "unit";
    InvFieldInfo number;
    number.CloudName = "invoiceNumber";
    InvFieldInfo state;
    state.CloudName = "state";
    InvFieldInfo goods;
    goods.CloudName = "invoiceLists";
    goods.vecDetail = {name, unit};
    InvTypeInfo vat;
    vat.InvoiceTypeIndex = 1;
    vat.vecField = {number, state, goods};
    InvTypeInfo annex;
    annex.InvoiceTypeIndex = 101;
    return {vat, annex};
}

// Fills one record through each reader in turn. Nothing read is compared with an expected value,
// so a run fails only by a crash or a sanitizer report.
void ReadInvoice(const Json::Value& invoice, const std::vector<InvTypeInfo>& types, const std::vector<InvTypeInfo>& annexes)
{
    InvoiceInfo record;
    for (const char* key : {"invId", "purId", "bid", "invoiceType", "collectionType", "examineState", "veragainState",
                            "inputType", "reimbursementState", "annexType", "imgPath", "invoiceNumber", "billingDate",
                            "createTime", "operator", "annexid", "inputTime"})
        InvoiceAnswerReader::ReadKey(invoice, key, record);
    // Works on what the loop left in createTime, so it has to follow the ReadKey calls.
    record.invoiceTexts[InvoiceText::createTime] = InvoiceAnswerReader::TrimCreateTime(record.invoiceTexts[InvoiceText::createTime]);
    InvoiceAnswerReader::ReadLinkInfo(invoice, InvoiceAnswerReader::CheckSet::All, record.linkInfo);
    InvoiceAnswerReader::ReadAllopatry(invoice, record.allopatry);
    if (InvoiceAnswerReader::HasFaceFields(invoice))
        record.val = InvoiceAnswerReader::ParseInvoiceVal(invoice, types, annexes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<InvTypeInfo> fixed = FixedDictionary();
    const std::string text(reinterpret_cast<const char*>(data), size);

    QString version;
    std::vector<InvTypeInfo> fromFile;
    FieldDictionaryFile::Parse(QByteArray::fromStdString(text), version, fromFile);
    // The written text is dropped; only the writing of a non-empty dictionary is exercised.
    if (!fromFile.empty())
        FieldDictionaryFile::Serialize(version, fromFile);

    CJsonParsing json;
    if (!json.Parse(text))
        return 0;
    const Json::Value list = json.GetNestedValue("data", "list");
    // An array under data.list wins; otherwise the root stands in, be it an array of invoices or a
    // single one. The reference may be bound to the local list, which must outlive it.
    const Json::Value& invoices = list.isArray() ? list : json.Root();
    if (invoices.isArray()) {
        // The cap of 16 bounds the work per input, as each invoice is read twice here.
        for (Json::ArrayIndex i = 0; i < invoices.size() && i < 16; ++i) {
            ReadInvoice(invoices[i], fixed, fixed);
            ReadInvoice(invoices[i], fromFile, fromFile);
        }
    } else {
        ReadInvoice(invoices, fixed, fixed);
    }
    return 0;
}
