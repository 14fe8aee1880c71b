/*
 * Pairs scanned pages with invoice cards across two layouts addressed by the same group, stack and
 * card indexes. Opening and refreshing both copy the bill layout to the paper layout, run
 * MatchScans over it, and then put the leftover pages as one group into both. A card is taken by
 * at most one page, so the order of pages and cards decides who gets it.
 */
#include "review/ScanPageMatching.h"

#include "foundation/InvoiceKindCodes.h"
#include "invoiceface/LeadingNumber.h"

#include <algorithm>

namespace {

bool SameAmount(const QString& a, const QString& b)
{
    // Two texts that are no numbers both read 0 and so count as equal.
    return LeadingNumber(a) == LeadingNumber(b);
}

bool AnyOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Whether the page may take this card. `reimbId` pairs name the card by its id.
bool PageTakesCard(const ScanCheckInfo& scan, const ScanCardInfo& card, ScanMatchVariant variant)
{
    // A page paired by hand goes by id alone, never by its fields. At a refresh an id of 0 or less
    // pairs with nothing.
    if (scan.manual)
        return (variant == ScanMatchVariant::Opening || scan.reimbId > 0) && card.nId == scan.reimbId;
    if (variant == ScanMatchVariant::Refresh && scan.reimbId > 0)
        return card.nId == scan.reimbId;
    // Reached at opening for each page not paired by hand, but at a refresh only when the page has
    // no positive reimbId.
    return card.nId == scan.reimbId || ScanFitsCard(scan, card);
}

// Pairs one page with the first free card it takes; false when it takes none.
bool PairPage(const ScanCheckInfo& scan, std::vector<ScanCardGroup>& paper, std::vector<ScanCardGroup>& bill,
              ScanMatchVariant variant)
{
    for (size_t g = 0; g < paper.size(); ++g) {
        ScanCardGroup& group = paper[g];
        // The old leftover group came along in the copy, and its cards were made from these same
        // pages; without the skip a page could pair with its own old card.
        if (variant == ScanMatchVariant::Refresh && group.IsUnmatched())
            continue;
        for (size_t s = 0; s < group.vecMerge.size(); ++s) {
            std::vector<ScanCardInfo>& cards = group.vecMerge[s].vecCards;
            for (size_t c = 0; c < cards.size(); ++c) {
                ScanCardInfo& card = cards[c];
                // Pages paired by hand may take a card of another invoice type.
                if (!scan.manual && card.nInvType != scan.invoiceTypeCode)
                    continue;
                // The matched test also keeps ids apart: a taken paper card holds a scan id, which
                // must not be compared with a reimbId.
                if (card.bMatched || !PageTakesCard(scan, card, variant))
                    continue;
                card.bMatched = true;
                // Only the paper card takes the scan id. The bill card keeps its invoice id, which
                // the next refresh needs to pair again.
                card.nId = scan.scanId;
                if (g < bill.size() && s < bill[g].vecMerge.size() && c < bill[g].vecMerge[s].vecCards.size())
                    bill[g].vecMerge[s].vecCards[c].bMatched = true;
                return true;
            }
        }
    }
    return false;
}

int UnmatchedGroupIndex(const std::vector<ScanCardGroup>& layout)
{
    const auto found = std::find_if(layout.begin(), layout.end(), [](const ScanCardGroup& g) { return g.IsUnmatched(); });
    return found == layout.end() ? -1 : static_cast<int>(found - layout.begin());
}

void PutUnmatchedGroup(std::vector<ScanCardGroup>& layout, int index, const ScanCardGroup& group)
{
    if (index >= 0 && index < static_cast<int>(layout.size()))
        layout[static_cast<size_t>(index)] = group;
    else
        layout.push_back(group);
}

}  // namespace

ScanCardInfo PaperCardFromScan(const ScanCheckInfo& scan)
{
    ScanCardInfo card;
    card.nId = scan.scanId;
    card.nPairId = scan.reimbId;
    card.strInvType = scan.invoiceTypeText;
    card.nInvType = scan.invoiceTypeCode;
    card.strInvCode = scan.invoiceCode;
    card.strInvNumber = scan.invoiceNumber;
    card.strSalesName = scan.salesName;
    card.strAmount = scan.amountTax;
    card.strTotalAmount = scan.totalAmount;
    card.strBillingDate = scan.billingDate;
    card.strFeeType = scan.costType;
    card.nCheckState = scan.examineStateCode;
    card.strCheckState = scan.examineStateText;
    card.strName = scan.name;
    card.strPrintNumber = scan.printNumber;
    // Marked although no invoice was found; what tells such a card apart is the group it stands
    // in.
    card.bMatched = true;
    return card;
}

bool ScanFitsCard(const ScanCheckInfo& scan, const ScanCardInfo& card)
{
    // Amounts are read last: most cards already differ in a text.
    const int type = scan.invoiceTypeCode;
    using namespace invoicekind;
    // Code, number and amount must all agree: the same code and number with 128.50 against 128.5
    // fits, with 128.05 it does not.
    if (IsVerifiedFromKeyFields(type) || AnyOf(type, {kBlockchain, kQuota, kOtherCodedKind24, kTaxiReceipt, kOtherCodedKind28}))
        return card.strInvCode == scan.invoiceCode && card.strInvNumber == scan.invoiceNumber
               && SameAmount(card.strAmount, scan.amountTax);
    if (AnyOf(type, {kRailwayTicket, kOtherPassengerTicket, kCoachTicket}))
        return card.strName == scan.name && SameAmount(card.strAmount, scan.amountTax);
    if (type == kAirItinerary)
        return card.strPrintNumber == scan.printNumber && SameAmount(card.strAmount, scan.amountTax);
    if (AnyOf(type, {kAmountOnlyKind, kAttachment}))
        return SameAmount(card.strAmount, scan.amountTax);
    return false;
}

ScanMatchResult MatchScans(const std::vector<ScanCheckInfo>& scans, std::vector<ScanCardGroup>& paper,
                           std::vector<ScanCardGroup>& bill, ScanMatchVariant variant)
{
    ScanMatchResult result;
    result.unmatched.strGroupName = ScanCardGroup::kUnmatchedName;
    // Pairing adds and removes no groups, so this index still holds when the caller replaces the
    // old group.
    if (variant == ScanMatchVariant::Refresh)
        result.unmatchedGroupIndex = UnmatchedGroupIndex(paper);
    for (const ScanCheckInfo& scan : scans) {
        if (PairPage(scan, paper, bill, variant))
            continue;
        ScanCardMergeNode stack;
        stack.bExpand = true;
        stack.vecCards.push_back(PaperCardFromScan(scan));
        result.unmatched.vecMerge.push_back(std::move(stack));
    }
    return result;
}

void OpenScanLayouts(const std::vector<ScanCheckInfo>& scans, std::vector<ScanCardGroup>& paper,
                     std::vector<ScanCardGroup>& bill)
{
    // Copied before pairing, so that equal indexes name the same card in both layouts.
    paper = bill;
    ScanMatchResult result = MatchScans(scans, paper, bill, ScanMatchVariant::Opening);
    paper.push_back(result.unmatched);
    // Moved only here, after the paper layout has received its copy.
    bill.push_back(std::move(result.unmatched));
}

void RefreshScanLayouts(const std::vector<ScanCheckInfo>& scans, std::vector<ScanCardGroup>& paper,
                        std::vector<ScanCardGroup>& bill)
{
    // Marks are cleared before the copy, so the paper layout starts with free cards and gets back
    // the invoice ids that earlier pairing had overwritten there.
    for (ScanCardGroup& group : bill)
        for (ScanCardMergeNode& stack : group.vecMerge)
            for (ScanCardInfo& card : stack.vecCards)
                card.bMatched = false;
    paper = bill;
    const ScanMatchResult result = MatchScans(scans, paper, bill, ScanMatchVariant::Refresh);
    // One index serves both layouts, as the paper layout was copied from the bill layout.
    const int index = result.unmatchedGroupIndex;
    PutUnmatchedGroup(paper, index, result.unmatched);
    PutUnmatchedGroup(bill, index, result.unmatched);
}
