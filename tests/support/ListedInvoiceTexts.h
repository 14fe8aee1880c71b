#pragma once
// Invoices of a bill as the service lists them, with the texts their list's columns show: the
// dictionary's invoice kinds of an electronic VAT invoice, a toll one and an air itinerary, in place for as
// long as the object lives, and an invoice's face fields in its answer.

#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceKindCodes.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ListedInvoiceKinds
{
public:
    ListedInvoiceKinds() : m_saved(theConfig.m_vecInvType)
    {
        theConfig.m_vecInvType = {Kind(invoicekind::kVatElectronicOrdinary, "增值税电子普通发票",
                                       {"invoiceCode", "invoiceNumber", "billingDate", "salesName", "sellerName"}),
                                  Kind(invoicekind::kVatElectronicToll, "增值税电子普通发票(通行费)",
                                       {"invoiceCode", "invoiceNumber", "billingDate", "salesName", "sellerName"}),
                                  Kind(invoicekind::kAirItinerary, "航空运输电子客票行程单", {"name", "eticketNumber", "printNumber"})};
    }
    ~ListedInvoiceKinds() { theConfig.m_vecInvType = m_saved; }
    ListedInvoiceKinds(const ListedInvoiceKinds&) = delete;
    ListedInvoiceKinds& operator=(const ListedInvoiceKinds&) = delete;

private:
    static InvTypeInfo Kind(int code, const char* name, std::initializer_list<const char*> keys)
    {
        InvTypeInfo kind;
        kind.InvoiceTypeIndex = code;
        kind.InvoiceTypeName = QString::fromUtf8(name);
        for (const char* key : keys) {
            InvFieldInfo field;
            field.CloudName = QString::fromUtf8(key);
            kind.vecField.push_back(field);
        }
        return kind;
    }

    std::vector<InvTypeInfo> m_saved;
};

// One invoice of a bill's list as getReim answers it: its kind, face fields and amount, then any
// further members (",\"costType\":\"办公费\"").
inline std::string ListedInvoiceJson(int id, int kind, std::initializer_list<std::pair<const char*, const char*>> face,
                                     const std::string& totalAmount, const std::string& more = "")
{
    std::string val;
    for (const auto& [key, value] : face)
        val += std::string(val.empty() ? "" : ",") + "\"" + key + "\":\"" + value + "\"";
    return R"({"invId":)" + std::to_string(id) + R"(,"invoiceType":{"value":)" + std::to_string(kind) +
           R"(,"description":""},"totalAmount":")" + totalAmount + R"(","val":{)" + val + "}" + more + "}";
}

// getReim's answer listing these invoices (ListedInvoiceJson).
inline std::string ListedInvoicesAnswer(std::initializer_list<std::string> invoices)
{
    std::string list;
    for (const std::string& invoice : invoices)
        list += (list.empty() ? "" : ",") + invoice;
    return R"({"code":0,"msg":"成功","data":[)" + list + "]}";
}

}  // namespace testsupport
