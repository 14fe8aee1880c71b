// Arbitrary bill cards and scanned pages through the opening and the refresh pairing: every card
// takes at most one page, every page lands exactly once (on a card or in "未匹配发票"), both
// layouts keep the same shape and the bill cards keep their invoice ids.
#include "review/ScanPageMatching.h"

#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

// Hands out the input one byte at a time. Past the end Next gives 0 and does not move, so the
// builders below need no length checks, and a count read from spent input is 0. The bytes are not
// copied and must outlive the object.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    bool Empty() const { return m_pos >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

const int kTypes[] = {1, 2, 3, 4, 10, 11, 14, 15, 20, 21, 22, 23, 24, 25, 26, 27, 28, 99, 101, 5, 0, -1};
// Holds equal amounts in different spellings, such as "10" and "10.00", beside texts that are no
// plain number.
const char* const kAmounts[] = {"10", "10.00", "128.5", "128.50", "abc", "", "0", "-3", "1e2", "100", " 7", "nan"};
// So few texts that the codes, numbers and names of cards and pages often coincide; "A" and "a"
// differ only in case.
const char* const kTexts[] = {"A", "a", "B", "", "张三", "C1"};

// The remainder keeps the index inside the table: with 22 types, byte 24 gives index 2, type 3.
int Type(Bytes& in) { return kTypes[in.Next() % std::size(kTypes)]; }
QString Amount(Bytes& in) { return QString::fromUtf8(kAmounts[in.Next() % std::size(kAmounts)]); }
QString Text(Bytes& in) { return QString::fromUtf8(kTexts[in.Next() % std::size(kTexts)]); }

// Unlike assert, this still aborts in a build with NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Walks both layouts in step, collecting the page ids found in paper and the invoice ids found in
// bill, then compares them with what went in. A multiset holds the page ids so that a page landing
// twice is noticed.
void CheckLayouts(const std::vector<ScanCheckInfo>& pages, const std::vector<ScanCardGroup>& paper,
                  const std::vector<ScanCardGroup>& bill, const std::vector<int>& invoiceIds)
{
    Check(paper.size() == bill.size());
    std::multiset<int> landed;
    std::vector<int> billIds;
    int unmatchedGroups = 0;
    for (size_t g = 0; g < paper.size(); ++g) {
        // Must hold before the loop below indexes the bill's stacks by the paper's positions.
        Check(paper[g].vecMerge.size() == bill[g].vecMerge.size());
        // In this group each stack holds a single page. Its cards carry page ids, so they are kept
        // out of billIds.
        if (paper[g].IsUnmatched()) {
            ++unmatchedGroups;
            for (const ScanCardMergeNode& stack : paper[g].vecMerge) {
                Check(stack.vecCards.size() == 1 && stack.vecCards[0].bMatched);
                landed.insert(stack.vecCards[0].nId);
            }
            continue;
        }
        for (size_t s = 0; s < paper[g].vecMerge.size(); ++s) {
            const auto& paperCards = paper[g].vecMerge[s].vecCards;
            const auto& billCards = bill[g].vecMerge[s].vecCards;
            Check(paperCards.size() == billCards.size());
            for (size_t c = 0; c < paperCards.size(); ++c) {
                Check(paperCards[c].bMatched == billCards[c].bMatched);
                billIds.push_back(billCards[c].nId);
                // A matched paper card carries the id of its page, an unmatched one the invoice id
                // of its bill card. If card 7 takes page 1003, paper shows 1003 and bill still
                // shows 7.
                if (paperCards[c].bMatched)
                    landed.insert(paperCards[c].nId);
                else
                    Check(paperCards[c].nId == billCards[c].nId);
            }
        }
    }
    // The group is required even when no page is left over.
    Check(unmatchedGroups == 1);
    // Compared as sequences, so a changed order of the bill cards fails as well as a changed id.
    Check(billIds == invoiceIds);
    std::multiset<int> pageIds;
    for (const ScanCheckInfo& page : pages)
        pageIds.insert(page.scanId);
    Check(landed == pageIds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    const int cardCount = in.Next() % 24;
    std::vector<ScanCardGroup> bill;
    std::vector<int> invoiceIds;
    for (int i = 0; i < cardCount; ++i) {
        // One byte shapes the layout: 10 is divisible by 5 and opens a group, 7 starts a new stack
        // in the current group, 6 is divisible by 3 and joins the last stack.
        const uint8_t shape = in.Next();
        if (bill.empty() || shape % 5 == 0) {
            ScanCardGroup group;
            group.strGroupName = QStringLiteral("费用%1").arg(bill.size());
            bill.push_back(group);
        }
        auto& stacks = bill.back().vecMerge;
        if (stacks.empty() || shape % 3 != 0)
            stacks.emplace_back();
        ScanCardInfo card;
        card.nId = 1 + in.Next() % 32;  // ids may repeat
        card.nInvType = Type(in);
        card.strInvCode = Text(in);
        card.strInvNumber = Text(in);
        card.strAmount = Amount(in);
        card.strName = Text(in);
        card.strPrintNumber = Text(in);
        card.bMatched = (shape & 0x80) != 0;  // left over from an earlier pairing
        stacks.back().vecCards.push_back(card);
    }
    for (ScanCardGroup& group : bill)
        for (ScanCardMergeNode& stack : group.vecMerge)
            for (ScanCardInfo& card : stack.vecCards) {
                // Collected before OpenScanLayouts, in the same group, stack and card order that
                // CheckLayouts walks.
                invoiceIds.push_back(card.nId);
                card.bMatched = false;
            }

    auto readPages = [&](int first) {
        std::vector<ScanCheckInfo> pages;
        const int count = in.Next() % 24;
        for (int i = 0; i < count; ++i) {
            ScanCheckInfo page;
            // Page ids start at 1000 or 2000, far above the card ids of 1 to 32, so the two cannot
            // be confused in a layout.
            page.scanId = first + i;
            page.invoiceTypeCode = Type(in);
            page.invoiceCode = Text(in);
            page.invoiceNumber = Text(in);
            page.amountTax = Amount(in);
            page.name = Text(in);
            page.printNumber = Text(in);
            const uint8_t flags = in.Next();
            page.manual = (flags & 1) != 0;
            // Gives -4 to 35: zero and below, the whole range of card ids, and 33 to 35, which no
            // card has. Flags 11 means manual with reimbId 1.
            page.reimbId = static_cast<int>(flags >> 1) % 40 - 4;
            pages.push_back(page);
        }
        return pages;
    };

    const std::vector<ScanCheckInfo> opening = readPages(1000);
    std::vector<ScanCardGroup> paper;
    OpenScanLayouts(opening, paper, bill);
    CheckLayouts(opening, paper, bill, invoiceIds);
    // The place at the end is checked only after the opening; CheckLayouts accepts the unmatched
    // group at any position.
    Check(paper.back().IsUnmatched() && bill.back().IsUnmatched());

    // Each round reads at least the page count, so the loop ends with the input. The layouts carry
    // over from round to round, yet only the pages of the current refresh may be found in them.
    while (!in.Empty()) {
        const std::vector<ScanCheckInfo> refresh = readPages(2000);
        RefreshScanLayouts(refresh, paper, bill);
        CheckLayouts(refresh, paper, bill, invoiceIds);
        // A page released by hand never pairs at a refresh.
        for (const ScanCheckInfo& page : refresh)
            if (page.manual && page.reimbId <= 0)
                for (const ScanCardGroup& group : paper)
                    if (!group.IsUnmatched())
                        for (const ScanCardMergeNode& stack : group.vecMerge)
                            for (const ScanCardInfo& card : stack.vecCards)
                                Check(!(card.bMatched && card.nId == page.scanId));
    }
    return 0;
}
