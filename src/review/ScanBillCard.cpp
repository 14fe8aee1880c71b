/*
 * Turns one invoice of a bill into the card that the scan comparison shows and pairs with pages.
 * Texts come from three places: the invoice's indexed texts, its field list searched by service
 * key, and the type and fee-type tables passed in.
 */
#include "review/ScanBillCard.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/InvoiceFeeType.h"

namespace {

QString FieldValue(const InvoiceInfo& invoice, const char* serviceKey)
{
    // The first field with the key wins, even when its value is empty.
    for (const InvFieldInfo& field : invoice.val)
        if (field.CloudName == QLatin1String(serviceKey))
            return field.strValue;
    return {};
}

QString TypeName(int code, const std::vector<InvTypeInfo>& invoiceTypes)
{
    for (const InvTypeInfo& type : invoiceTypes)
        if (type.InvoiceTypeIndex == code)
            return type.InvoiceTypeName;
    return {};
}

}  // namespace

bool HasBillCard(const InvoiceInfo& invoice)
{
    return CountsInBill(invoice);
}

ScanCardInfo BillCardFromInvoice(const InvoiceInfo& invoice, const std::vector<InvTypeInfo>& invoiceTypes,
                                 const std::vector<FeeTypeInfo>& feeTypes)
{
    ScanCardInfo card;
    // The invoice id is what a scanned page's reimbId is compared with during pairing.
    card.nId = invoice.invId;
    card.strInvType = TypeName(invoice.invoiceTypeCode, invoiceTypes);
    card.nInvType = invoice.invoiceTypeCode;
    card.strInvCode = invoice.invoiceTexts[InvoiceText::invoiceCode];
    card.strInvNumber = invoice.invoiceTexts[InvoiceText::invoiceNumber];
    card.strSalesName = FieldValue(invoice, "salesName");
    card.strName = FieldValue(invoice, "name");
    card.strPrintNumber = FieldValue(invoice, "printNumber");
    card.strAmount = invoice.invoiceTexts[InvoiceText::amountTax];
    card.strTotalAmount = invoice.invoiceTexts[InvoiceText::totalAmount];
    card.strTrueAmount = invoice.trueAmount;
    card.strBillingDate = invoice.invoiceTexts[InvoiceText::billingDate];
    // Decides the group the card is filed in, so it goes by the rules and not by a field alone.
    card.strFeeType = FeeTypeOf(invoice, feeTypes);
    card.nCheckState = invoice.examineStateCode;
    card.strCheckState = invoice.examineStateText;
    // Cards start free; pairing skips a card already marked as matched.
    card.bMatched = false;
    return card;
}
