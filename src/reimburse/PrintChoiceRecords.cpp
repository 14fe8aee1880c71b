/*
 * Expands a bill's records into the print list and renders their cells as text. WithVoucherRecords
 * adds the voucher rows, which carry no type code and are known again by their type text alone,
 * through IsVoucher. CellText then picks the text by column key, after first ruling out the keys
 * an attachment leaves empty.
 */
#include "reimburse/PrintChoiceRecords.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceFeeType.h"
#include "invoiceface/GoodsSummaryText.h"
#include "invoiceface/InvoiceListedText.h"

#include <algorithm>

namespace printchoice {

namespace {

// Keys whose cell an attachment leaves empty.
bool IsInvoiceOnlyKey(const QString& key)
{
    static const char* const kKeys[] = {"index", "examineState", "costType", "totalAmount", "trueAmount",
                                        "collectionType"};
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&key](const char* own) { return key == QLatin1String(own); });
}

}  // namespace

QString VoucherTypeText()
{
    return QStringLiteral("查验凭证");
}

bool IsElectronicInvoice(const InvoiceInfo& record)
{
    return record.invoiceTypeCode == invoicekind::kVatElectronicOrdinary &&
           (record.imgPath.contains(QStringLiteral(".pdf")) || record.imgPath.contains(QStringLiteral(".ofd")));
}

bool IsVoucher(const InvoiceInfo& record)
{
    return record.invoiceTypeText == VoucherTypeText();
}

InvoiceInfo VoucherRecordOf(const InvoiceInfo& invoice)
{
    InvoiceInfo voucher;
    voucher.invoiceTypeText = VoucherTypeText();
    voucher.invoiceTexts[InvoiceText::invoiceNumber] = invoice.invoiceTexts[InvoiceText::invoiceNumber];
    voucher.invoiceTexts[InvoiceText::invoiceCode] = invoice.invoiceTexts[InvoiceText::invoiceCode];
    voucher.imgPath = invoice.voucherPath;
    voucher.val = invoice.val;
    return voucher;
}

std::vector<InvoiceInfo> WithVoucherRecords(std::vector<InvoiceInfo> records)
{
    std::vector<InvoiceInfo> listed;
    listed.reserve(records.size());
    for (InvoiceInfo& record : records) {
        // Read before the move below, which may leave the record without its path.
        const bool hasVoucher = !record.voucherPath.isEmpty();
        listed.push_back(std::move(record));
        // The voucher is built from the invoice's new place in the list, as the source record has
        // been moved from. It is a finished object before push_back runs, so growing past the
        // reserved size cannot upset the reference to back().
        if (hasVoucher)
            listed.push_back(VoucherRecordOf(listed.back()));
    }
    return listed;
}

QString CellText(const InvoiceInfo& record, const QString& key, int row)
{
    const bool attachment = !CountsInBill(record);
    if (attachment && IsInvoiceOnlyKey(key))
        return QString();
    // A voucher record is given no type code, so its stored text is shown instead of a name looked
    // up by code.
    if (key == QStringLiteral("invoiceType"))
        return IsVoucher(record) ? record.invoiceTypeText : theCommonTool.GetInvoiceTypeName(record.invoiceTypeCode);
    if (key == QStringLiteral("index"))
        return QString::number(row + 1);
    if (key == QStringLiteral("rejectInfo"))
        return record.rejectInfo;
    if (key == QStringLiteral("examineState"))
        return record.examineStateText;
    if (key == QStringLiteral("costType"))
        return FeeTypeOf(record);
    // For an attachment, totalAmount has already returned empty above, so the test here matters
    // for billingDate alone.
    if (key == QStringLiteral("billingDate") || key == QStringLiteral("totalAmount"))
        return attachment ? QString() : *InvoiceListedText(record, key);
    if (key == QStringLiteral("trueAmount"))
        return record.trueAmount;
    if (key == QStringLiteral("cause"))
        return record.cause;
    if (key == QStringLiteral("reimbursementState"))
        return record.reimbursementStateText;
    if (key == QStringLiteral("collectionType"))
        return record.collectionTypeText;

    // Keys not matched above are looked up as invoice fields; one the lookup does not know gives
    // an empty cell.
    const std::optional<QString> text = InvoiceFieldCellText(record, key, theConfig.m_vecInvType);
    if (!text)
        return QString();
    // Of these looked-up fields, an attachment keeps the goods summaries only.
    return attachment && !IsGoodsListKey(key) ? QString() : *text;
}

}  // namespace printchoice
