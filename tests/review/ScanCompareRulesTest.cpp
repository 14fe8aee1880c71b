// The scan-and-compare dialog's counters, batch numbers and bill cards.

#include "review/CDlgExpenseManageScanCheck.h"
#include "review/ScanBillCard.h"
#include "review/ScanSideCount.h"

#include <gtest/gtest.h>
#include <set>

namespace {

ScanCardInfo Card(int id, const char* amount, bool matched)
{
    ScanCardInfo card;
    card.nId = id;
    card.strAmount = QString::fromUtf8(amount);
    card.bMatched = matched;
    return card;
}

// Each card becomes a merge row of its own with an empty rectangle, since counting needs no
// geometry. The vector is a copy, so its cards can be moved from.
ScanCardGroup Group(const QString& name, std::vector<ScanCardInfo> cards)
{
    ScanCardGroup group;
    group.strGroupName = name;
    for (ScanCardInfo& card : cards)
        group.vecMerge.push_back({QRect(), true, {std::move(card)}});
    return group;
}

// A fee group with a matched row (page 501 beside invoice 1), an empty slot (invoice 2) and a
// stray page 502; in the bill layout the same rows carry the invoice ids.
std::vector<ScanCardGroup> PaperLayout()
{
    // The stray page carries bMatched = true although it sits in the unmatched group. A count that
    // went by the flag alone would therefore take it for a matched page.
    return {Group(QStringLiteral("交通费"), {Card(501, "100.50", true), Card(2, "20", false)}),
            Group(ScanCardGroup::kUnmatchedName, {Card(502, "7.25", true)})};
}
std::vector<ScanCardGroup> BillLayout()
{
    return {Group(QStringLiteral("交通费"), {Card(1, "100.50", true), Card(2, "20", false)}),
            Group(ScanCardGroup::kUnmatchedName, {Card(502, "7.25", true)})};
}

TEST(ScanSideCount, TheBillSideCountsEveryInvoiceAndThePaperSideOnlyPages)
{
    // The bill side adds invoices 1 and 2, 100.50 + 20 = 120.50, and leaves out the 7.25 of the
    // stray page, which is no invoice. The amount "20" also comes out with two decimals.
    const ScanSideCount bill = CountScanSide(true, BillLayout());
    EXPECT_EQ(bill.TotalText(), QStringLiteral("共2张,120.50元"));
    EXPECT_EQ(bill.MatchedText(), QStringLiteral("1张,100.50元"));
    EXPECT_EQ(bill.UnmatchedText(), QStringLiteral("1张,20.00元"));
    EXPECT_EQ(bill.matchedIds, std::vector<int>{1});
    EXPECT_EQ(bill.unmatchedIds, std::vector<int>{2});

    // The empty slot of invoice 2 is no page; the stray page is an unmatched one.
    const ScanSideCount paper = CountScanSide(false, PaperLayout());
    // Here 100.50 + 7.25 = 107.75: the stray page counts and the empty slot's 20 does not.
    EXPECT_EQ(paper.TotalText(), QStringLiteral("共2张,107.75元"));
    EXPECT_EQ(paper.MatchedText(), QStringLiteral("1张,100.50元"));
    EXPECT_EQ(paper.UnmatchedText(), QStringLiteral("1张,7.25元"));
    // Only the bill side lists ids; the paper side leaves both lists empty even though it counted
    // a page in each class.
    EXPECT_TRUE(paper.matchedIds.empty());
    EXPECT_TRUE(paper.unmatchedIds.empty());
}

TEST(ScanSideCount, SumsKeepTheCentsOfLargeAmountsAndReadNoNumberAsZero)
{
    // A null second amount marks a case with a single card. Text that is no number still counts as
    // a card: "abc" and "5" give two cards but a sum of 5.00.
    const struct {
        const char* amounts[2];
        const char* total;
    } cases[] = {
        {{"1234567.89", nullptr}, "共1张,1234567.89元"},  // single precision showed …88
        {{"0.1", "0.2"}, "共2张,0.30元"},
        {{"abc", "5"}, "共2张,5.00元"},
    };
    for (const auto& c : cases) {
        std::vector<ScanCardInfo> cards;
        for (const char* amount : c.amounts)
            if (amount)
                cards.push_back(Card(int(cards.size()) + 1, amount, false));
        // Counted as the bill side on purpose: these cards are unmatched in a named fee group,
        // which the paper side would treat as empty slots.
        const ScanSideCount count = CountScanSide(true, {Group(QStringLiteral("办公费"), cards)});
        EXPECT_EQ(count.TotalText(), QString::fromUtf8(c.total)) << c.amounts[0];
    }
}

TEST(ScanBatchNumbers, DrawsDistinctFreeNumbersAndEndsWhenNoneIsLeft)
{
    // Asks for 50 numbers from 0 to 10000, both ends included, with 5 already taken.
    const auto drawn = CDlgExpenseManageScanCheck::GenerateBatchNumbers(0, 10000, 50, {QStringLiteral("5")});
    ASSERT_EQ(drawn.size(), 50u);
    const std::set<QString> distinct(drawn.begin(), drawn.end());
    EXPECT_EQ(distinct.size(), 50u);
    for (const QString& number : drawn) {
        // The flag is needed because toInt gives 0 for unreadable text, and 0 lies inside the
        // allowed range.
        bool ok = false;
        const int value = number.toInt(&ok);
        EXPECT_TRUE(ok && value >= 0 && value <= 10000) << number.toStdString();
        EXPECT_NE(number, QStringLiteral("5"));
    }

    // Only 3 is free: it is drawn at once; with nothing free the draw ends empty.
    const std::vector<QString> inUse{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")};
    // Two numbers are asked for and one is free, so the result is shorter than the request. A
    // caller cannot count on getting as many as it wanted.
    EXPECT_EQ(CDlgExpenseManageScanCheck::GenerateBatchNumbers(0, 4, 2, inUse), std::vector<QString>{QStringLiteral("3")});
    EXPECT_TRUE(CDlgExpenseManageScanCheck::GenerateBatchNumbers(0, 2, 1, {QStringLiteral("0"), QStringLiteral("1"),
                                                                           QStringLiteral("2")})
                    .empty());
}

TEST(ScanBillCard, TakesTheInvoiceFieldsAndTheTypeNameOfTheDictionary)
{
    InvoiceInfo invoice;
    invoice.invId = 42;
    invoice.invoiceTypeCode = invoicekind::kAirItinerary;
    invoice.invoiceTexts[InvoiceText::invoiceCode] = QStringLiteral("0330");
    invoice.invoiceTexts[InvoiceText::invoiceNumber] = QStringLiteral("0001");
    // The three amounts differ, 128.50, 120.00 and 100, so that a card which mixed them up would
    // fail. The one counted as strAmount is the amount with tax.
    invoice.invoiceTexts[InvoiceText::amountTax] = QStringLiteral("128.50");
    invoice.invoiceTexts[InvoiceText::totalAmount] = QStringLiteral("120.00");
    invoice.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2024-03-01");
    invoice.trueAmount = QStringLiteral("100");
    invoice.costType = QStringLiteral("差旅费");
    invoice.examineStateCode = 2;
    invoice.examineStateText = QStringLiteral("查验成功");
    // The print number is found by its CloudName among the val entries, not among the invoice
    // texts.
    InvFieldInfo printNumber;
    printNumber.CloudName = QStringLiteral("printNumber");
    printNumber.strValue = QStringLiteral("P-77");
    invoice.val.push_back(printNumber);
    InvTypeInfo air;
    air.InvoiceTypeIndex = invoicekind::kAirItinerary;
    air.InvoiceTypeName = QStringLiteral("航空运输电子客票行程单");

    const ScanCardInfo card = BillCardFromInvoice(invoice, {air}, {});
    EXPECT_EQ(card.nId, 42);
    EXPECT_EQ(card.strInvType, air.InvoiceTypeName);
    EXPECT_EQ(card.nInvType, 27);
    EXPECT_EQ(card.strInvCode, QStringLiteral("0330"));
    EXPECT_EQ(card.strInvNumber, QStringLiteral("0001"));
    EXPECT_EQ(card.strAmount, QStringLiteral("128.50"));
    EXPECT_EQ(card.strTotalAmount, QStringLiteral("120.00"));
    EXPECT_EQ(card.strTrueAmount, QStringLiteral("100"));
    EXPECT_EQ(card.strBillingDate, QStringLiteral("2024-03-01"));
    EXPECT_EQ(card.strFeeType, QStringLiteral("差旅费"));
    EXPECT_EQ(card.nCheckState, 2);
    EXPECT_EQ(card.strPrintNumber, QStringLiteral("P-77"));
    // No entry for a seller was added to the invoice, so the field stays empty.
    EXPECT_TRUE(card.strSalesName.isEmpty());
    EXPECT_FALSE(card.bMatched);
    // The type name comes from the dictionary alone: with an empty one the card has no name, and
    // no substitute is made from the type code.
    EXPECT_TRUE(BillCardFromInvoice(invoice, {}, {}).strInvType.isEmpty());

    EXPECT_TRUE(HasBillCard(invoice));
    // Only the type changes between the two checks, so it is the type that denies an attachment
    // its card.
    invoice.invoiceTypeCode = invoicekind::kAttachment;
    EXPECT_FALSE(HasBillCard(invoice));
}

}  // namespace
