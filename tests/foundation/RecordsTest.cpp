/*
 * Checks how the plain record types behave as values: what a new one holds, and whether a copy or
 * a self-assignment keeps its content. The copy tests follow one path: build a filled record, copy
 * it, alter one side, then read the other side, so a list shared between the two would show. A
 * ReimbBillInfo holds whole InvoiceInfo records, so its test reuses the same filled invoice one
 * level deeper. The ThreadData test turns the direction round and clears the source, while the
 * copy must keep its lists.
 */
#include "foundation/CompanyInfo.h"
#include "foundation/InvoiceInfo.h"
#include "foundation/ReimbBillInfo.h"
#include "foundation/ScanCheckInfo.h"
#include "foundation/ThreadData.h"
#include "foundation/UserInfo.h"

#include <gtest/gtest.h>

namespace {

// Gives one entry to each list that the tests index with [0], down to the words inside a row
// entry. The tests compare against these literals, so a value changed here must be changed there
// too.
InvoiceInfo FilledInvoice()
{
    InvoiceInfo inv;
    inv.invId = 42;
    inv.bid = -1;
    InvFieldInfo goods;
    goods.CloudName = "goodsData";
    goods.vecDetail.push_back(InvFieldDetail{"3", "数量", "num", 1, 0, "goodsData"});
    inv.val.push_back(goods);
    inv.linkInfo.push_back(CheckInfo{5, "套打发票检测[已忽略]", "falsePrint", "疑似套打"});
    TravelAllopatry leg;
    leg.from = "北京";
    leg.rowEntries.push_back(FourWordEntry{{1, 2, 3, 4}});
    inv.allopatry.push_back(leg);
    inv.invoiceTexts[InvoiceText::invoiceNumber] = "12345678";
    inv.annexTexts[AnnexText::origFileName] = "票.jpg";
    return inv;
}

TEST(InvoiceInfoTest, DefaultHasEmptySlotsListsAndZeroNumbers)
{
    const InvoiceInfo inv;
    ASSERT_EQ(inv.invoiceTexts.size(), 10u);
    ASSERT_EQ(inv.annexTexts.size(), 7u);
    for (const QString &text : inv.invoiceTexts)
        EXPECT_TRUE(text.isEmpty());
    for (const QString &text : inv.annexTexts)
        EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(inv.val.empty());
    EXPECT_TRUE(inv.linkInfo.empty());
    EXPECT_TRUE(inv.allopatry.empty());
    EXPECT_EQ(inv.bid, 0);
    EXPECT_EQ(inv.invoiceTypeCode, 0);
    EXPECT_EQ(inv.annexTypeCode, 0);
}

TEST(InvoiceInfoTest, CopyIsIndependentOfItsSource)
{
    const InvoiceInfo original = FilledInvoice();
    InvoiceInfo copy = original;
    // The writes reach different depths, from a name in a list entry down to allopatry, rowEntries
    // and words. A copy that was deep at the first level but shared a lower one would change the
    // original from 1 to 7.
    copy.linkInfo[0].name = "changed";
    copy.val[0].vecDetail[0].strValue = "9";
    copy.allopatry[0].rowEntries[0].words[0] = 7;
    copy.invoiceTexts[InvoiceText::invoiceNumber] = "0";

    EXPECT_EQ(original.linkInfo[0].name, QString("套打发票检测[已忽略]"));
    EXPECT_EQ(original.val[0].vecDetail[0].strValue, QString("3"));
    EXPECT_EQ(original.allopatry[0].rowEntries[0].words[0], 1);
    EXPECT_EQ(original.invoiceTexts[InvoiceText::invoiceNumber], QString("12345678"));
}

TEST(InvoiceInfoTest, SelfAssignmentKeepsTheRecord)
{
    InvoiceInfo inv = FilledInvoice();
    // Through the reference, source and target are the same object. An assignment that emptied its
    // lists before copying would lose the entries counted below.
    const InvoiceInfo &alias = inv;
    inv = alias;
    EXPECT_EQ(inv.invId, 42);
    ASSERT_EQ(inv.linkInfo.size(), 1u);
    EXPECT_EQ(inv.linkInfo[0].key, QString("falsePrint"));
    ASSERT_EQ(inv.val.size(), 1u);
    EXPECT_EQ(inv.val[0].vecDetail.size(), 1u);
}

TEST(ReimbBillInfoTest, CopyCarriesBillInfoAndInvoicesDeeply)
{
    ReimbBillInfo bill;
    bill.billInfo.fee.push_back(TravelFee{"1,2", "交通费", 2, "30.000000", {}});
    bill.billInfo.allopatry.push_back(TravelAllopatry{});
    bill.invoices.push_back(FilledInvoice());

    ReimbBillInfo copy = bill;
    // Longer text, a new value and a cleared list: the source must be untouched by changes of
    // content as well as of size.
    copy.billInfo.fee[0].invIds += ",3";
    copy.billInfo.allopatry[0].to = "上海";
    copy.invoices[0].linkInfo.clear();

    EXPECT_EQ(bill.billInfo.fee[0].invIds, QString("1,2"));
    EXPECT_TRUE(bill.billInfo.allopatry[0].to.isEmpty());
    EXPECT_EQ(bill.invoices[0].linkInfo.size(), 1u);

    BillInfo info = bill.billInfo;
    const BillInfo &alias = info;
    info = alias;
    EXPECT_EQ(info.fee.size(), 1u);
    EXPECT_EQ(info.allopatry.size(), 1u);
}

TEST(RecordDefaultsTest, FlagsAndListsStartCleared)
{
    const CompanyInfo company;
    EXPECT_TRUE(company.operators.empty());
    EXPECT_TRUE(company.orgName.isEmpty());
    EXPECT_EQ(company.orgId, 0);

    const BillInfo info;
    EXPECT_FALSE(info.hasSubsidy);
    EXPECT_EQ(info.subsidyDays, 0.0f);

    const ReimbBillInfo bill;
    EXPECT_FALSE(bill.payeeSwitch);

    const ScanCheckInfo page;
    EXPECT_FALSE(page.manual);
    EXPECT_EQ(page.repetitive, 0);
}

TEST(ThreadDataTest, WorkerCopySurvivesThePageClearingItsLists)
{
    QObject page;
    ThreadData pageData;
    pageData.nCollectionType = 2;
    // The pointer is copied as an address, so both records name the same page; the copy makes no
    // second one.
    pageData.pOwner = &page;
    pageData.vecPaths = {"/tmp/a.jpg"};
    pageData.vecFileName = {"a.jpg"};
    pageData.vecBillBase = {InvoiceRowInfo{"011001", "1234", "2024-01-02", "10.00", {}, "123456", {}, {}}};
    pageData.vecIndx = {3};

    const ThreadData workerCopy = pageData;
    pageData.vecPaths.clear();
    pageData.vecFileName.clear();
    pageData.vecBillBase.clear();
    pageData.vecIndx.clear();

    ASSERT_EQ(workerCopy.vecPaths.size(), 1u);
    ASSERT_EQ(workerCopy.vecFileName.size(), 1u);
    ASSERT_EQ(workerCopy.vecBillBase.size(), 1u);
    EXPECT_EQ(workerCopy.vecBillBase[0].checkCode, QString("123456"));
    ASSERT_EQ(workerCopy.vecIndx.size(), 1u);
    EXPECT_EQ(workerCopy.pOwner, &page);
}

TEST(ScanCheckInfoTest, CopyKeepsManualAndRepetitive)
{
    ScanCheckInfo page;
    // Both values differ from the defaults checked above, false and 0, so a copy that skipped
    // these fields would fail.
    page.manual = true;
    page.repetitive = 1;
    page.totalInvoice = -1;
    const ScanCheckInfo copy = page;
    EXPECT_TRUE(copy.manual);
    EXPECT_EQ(copy.repetitive, 1);
    EXPECT_EQ(copy.totalInvoice, -1);
}

} // namespace
