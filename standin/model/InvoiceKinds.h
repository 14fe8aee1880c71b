#pragma once
// The invoice kinds the stand-in issues, by the type codes of the field dictionaries, and the
// face fields ("val") an invoice of each kind carries.

#include "standin/model/Invoices.h"

#include <string>
#include <vector>

namespace standin::model {

struct GoodsLine {
    std::string name;
    std::string unit;
    std::string quantity;
    std::string unitPrice;
    std::string amount;
    std::string taxRate;
    std::string tax;
};

// Every invoice type code the demo data uses.
const std::vector<int>& InvoiceKindCodes();
std::string InvoiceKindName(int code);
// Attachment kinds (the "annexType" of type-101 records).
std::string AnnexKindName(int code);
bool IsVatKind(int code);

// The JSON object text of the face fields of the invoice (keys as the field dictionaries name them).
std::string FaceFields(const Invoice& invoice, const std::vector<GoodsLine>& goods);
// The fields of an attachment record (keys of the attachment dictionary's entry of its kind),
// taken from the invoice it belongs to.
std::string AttachmentFields(const Invoice& attachment, const Invoice& owner);

}  // namespace standin::model
