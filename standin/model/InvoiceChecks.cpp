/*
 * Decides the check results and the resulting check state of an invoice from its own fields, the
 * other invoices and the rule lists. AdvancePendingCheck counts down the list reads of an invoice
 * under check and then calls RunChecks, which writes a result and a message for each check and
 * derives the state. Both live on the invoice in two maps with the same keys, which Set and
 * SetNotRun write together.
 */
#include "standin/model/InvoiceChecks.h"

#include <sstream>

namespace standin::model {

namespace {

// Items are compared whole and untrimmed, so a listed name does not match as part of a longer one
// or with a space beside the comma. An empty list has no items and gives false.
bool ContainsAny(const std::string& commaList, const std::set<std::string>& names)
{
    std::stringstream stream(commaList);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (names.count(item)) return true;
    }
    return false;
}

// Only an earlier entry of the same organisation counts, so of two equal invoices with ids 12 and
// 40 just 40 is a repeat. Invoices without a number are left out, or unread pictures would repeat
// each other.
bool IsRepeat(const Invoice& invoice, const InvoiceTable& invoices)
{
    if (invoice.invoiceNumber.empty()) return false;
    for (const Invoice* other : invoices.all()) {
        if (other->invId != invoice.invId && other->orgId == invoice.orgId &&
            other->invoiceType != invoicekind::kAttachment && other->invoiceCode == invoice.invoiceCode &&
            other->invoiceNumber == invoice.invoiceNumber && other->invId < invoice.invId)
            return true;
    }
    return false;
}

void Set(Invoice& invoice, const std::string& key, bool ok, const std::string& okText, const std::string& badText)
{
    // A warning the user chose to ignore stays ignored.
    auto it = invoice.checks.find(key);
    if (it != invoice.checks.end() && it->second == kCheckIgnored) return;
    invoice.checks[key] = ok ? kCheckOk : kCheckWarning;
    invoice.checkMessages[key] = ok ? okText : badText;
}

// Unlike Set, this also replaces a result the user ignored.
void SetNotRun(Invoice& invoice, const std::string& key, const std::string& text)
{
    invoice.checks[key] = kCheckNotRun;
    invoice.checkMessages[key] = text;
}

// Whether the invoice's fields came from reading its picture (scanner, picture files, the mobile
// apps), so recognition was a step of its capture. 0: not said, counted as read.
bool PictureRead(const Invoice& invoice)
{
    constexpr int kBarCodeGun = 2, kExcel = 3, kTyped = 4;
    return invoice.collectionType != kBarCodeGun && invoice.collectionType != kExcel && invoice.collectionType != kTyped;
}

}  // namespace

// Call it after RunChecks, which writes autoVer through Set and would replace this result. The
// check state stays as it was.
void MarkNotVerified(Invoice& invoice)
{
    SetNotRun(invoice, "autoVer", "该类发票无需查验");
}

void RunChecks(Invoice& invoice, const InvoiceTable& invoices, const CheckRules& rules, int currentYear)
{
    const bool read = PictureRead(invoice);
    // Typed fields need no reading; a picture read without an invoice number was not recognised.
    const bool recognised = !read || !invoice.invoiceNumber.empty();
    const bool sellerListed = rules.sellerBlacklist.count(invoice.salesName) > 0;
    const bool goodsListed = ContainsAny(invoice.commodityNames, rules.goodsBlacklist);
    const bool repeat = rules.repeatEntry && IsRepeat(invoice, invoices);
    // A date shorter than four characters counts as this year, and one that does not start with a
    // number gives 0; neither is cross-year. With 2024 as current year, 2023-12-30 is.
    const int year = invoice.billingDate.size() >= 4 ? std::atoi(invoice.billingDate.substr(0, 4).c_str()) : currentYear;
    const bool crossYear = rules.crossYear && year != 0 && year < currentYear;

    if (read)
        Set(invoice, "ocrRecog", recognised, "识别成功", "识别失败");
    else
        SetNotRun(invoice, "ocrRecog", "非图片录入，无需识别");
    Set(invoice, "redChapter", true, "检测到红章", "未检测到红章");
    Set(invoice, "autoVer", recognised, "查验成功", "查验失败");
    Set(invoice, "disHead", true, "购方名称一致", "购方名称不一致");
    Set(invoice, "orgBlacklist", !sellerListed, "未命中企业黑名单", "销方在企业黑名单中");
    Set(invoice, "goodsBlacklist", !goodsListed, "未命中货物黑名单", "货物在货物黑名单中");
    Set(invoice, "repeatEntry", !repeat, "未重复录入", "发票已录入过");
    Set(invoice, "checkCrossYear", !crossYear, "非跨年发票", "跨年发票");
    Set(invoice, "falsePrint", true, "未发现套打", "疑似套打");

    // Reads the stored results, not the flags above, so a warning the user ignored no longer holds
    // the invoice back. Set has filled these keys by now.
    auto warned = [&](const char* key) { return invoice.checks[key] == kCheckWarning; };
    // The gravest outcome is tested first: an unrecognised invoice is failed even if its seller is
    // listed, and a repeat from last year is suspect, not merely for manual review.
    if (!recognised) invoice.examineState = kCheckFailed;
    else if (warned("orgBlacklist") || warned("goodsBlacklist") || warned("repeatEntry")) invoice.examineState = kSuspectedWrong;
    else if (warned("checkCrossYear")) invoice.examineState = kManualReview;
    else invoice.examineState = kCheckPassed;
    invoice.pendingPolls = 0;
}

void AdvancePendingCheck(Invoice& invoice, const InvoiceTable& invoices, const CheckRules& rules, int currentYear)
{
    if (invoice.examineState != kChecking) return;
    // With 3 polls pending, two reads count down to 1 and the third runs the checks; 1 or less
    // runs them at once.
    if (invoice.pendingPolls > 1) {
        --invoice.pendingPolls;
        return;
    }
    // Must come before the re-check result below, which reads the check state set here.
    RunChecks(invoice, invoices, rules, currentYear);
    // A re-verification ends as the checks came out: a suspect invoice is marked 疑票.
    if (invoice.veragainState == kRecheckRunning)
        invoice.veragainState = invoice.examineState == kSuspectedWrong ? kRecheckSuspect : kRecheckNormal;
}

}  // namespace standin::model
