/*
 * Pins the table lookups, text parsing, sorting and pickers of the shared theCommonTool, and the
 * cleaning of file names by SafeBaseName. The sorting tests build invoices with Invoice, order
 * them by the rules ByFields wraps, and read the order back through Numbers. Because theConfig and
 * theCommonTool outlive a single test, the dictionary test puts back what it replaced, and the
 * picker test scripts its answers through a scoped picker.
 */
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceInfo.h"
#include "foundation/InvoiceOrdering.h"
#include "foundation/SafeBaseName.h"

#include "support/ScopedResponders.h"

#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

// An ordering by these fields alone, with no fee-type rules.
InvoiceOrdering ByFields(std::map<QString, int> fields)
{
    // The number beside each field is its direction: 1 sorts ascending and 0 descending.
    return {std::move(fields), {}};
}

TEST(CCommonToolTables, ErrorMessagesAndCaptureWays)
{
    EXPECT_EQ(theCommonTool.GetErrorMessage(-1), QStringLiteral("连接失败:请检查您的网络连接！"));
    EXPECT_EQ(theCommonTool.GetErrorMessage(-10013), QStringLiteral("模板下载失败"));
    EXPECT_EQ(theCommonTool.GetErrorMessage(-20009), QStringLiteral("删除公司信息失败"));
    EXPECT_EQ(theCommonTool.GetErrorMessage(-90001), QStringLiteral("base64解析错误"));
    // -10014 directly follows the known -10013, so a code next to a listed one must still fall
    // through to the unknown text.
    for (int code : {-10014, -15000, 0, 5})
        EXPECT_EQ(theCommonTool.GetErrorMessage(code), QStringLiteral("未知错误")) << code;

    EXPECT_EQ(theCommonTool.GetCollectionTypeName(0), QStringLiteral("未知"));
    EXPECT_EQ(theCommonTool.GetCollectionTypeName(3), QStringLiteral("Excel录入"));
    EXPECT_EQ(theCommonTool.GetCollectionTypeName(6), QStringLiteral("移动端录入"));
    // The two lookups are not inverses: code 7 has no name here, although 小程序录入 maps to 7.
    EXPECT_EQ(theCommonTool.GetCollectionTypeName(7), QString());
    EXPECT_EQ(theCommonTool.GetCollectionTypeCode(QStringLiteral("小程序录入")), 7);
    EXPECT_EQ(theCommonTool.GetCollectionTypeCode(QStringLiteral("扫码枪录入")), 2);
    EXPECT_EQ(theCommonTool.GetCollectionTypeCode(QStringLiteral("全部")), 0);
    // An unlisted name gives 0, the same code as 全部, so callers cannot tell the two apart by the
    // result.
    EXPECT_EQ(theCommonTool.GetCollectionTypeCode(QStringLiteral("传真录入")), 0);
}

TEST(CCommonToolTables, InvoiceTypeNamesFromTheDictionary)
{
    // The dictionary belongs to the whole program, so a copy is kept and written back at the end.
    // Checks in between must be EXPECT, since a failing ASSERT would return before the restore.
    const auto saved = theConfig.m_vecInvType;
    InvTypeInfo vat;
    vat.InvoiceTypeName = QStringLiteral("增值税普通发票");
    vat.InvoiceTypeIndex = invoicekind::kVatOrdinary;
    InvTypeInfo train;
    train.InvoiceTypeName = QStringLiteral("火车票");
    train.InvoiceTypeIndex = invoicekind::kRailwayTicket;
    theConfig.m_vecInvType = {vat, train};
    // The literals 20 and 4 also pin the values of kRailwayTicket and kVatOrdinary, which a
    // comparison with the constants would not.
    EXPECT_EQ(theCommonTool.GetInvoiceTypeName(20), QStringLiteral("火车票"));
    EXPECT_EQ(theCommonTool.GetInvoiceTypeName(99), QStringLiteral("未知发票"));
    // Spaces are ignored inside the name as well as around it; a name not in the dictionary gives
    // 0.
    EXPECT_EQ(theCommonTool.GetInvoiceTypeCode(QStringLiteral(" 增值税 普通发票 ")), 4);
    EXPECT_EQ(theCommonTool.GetInvoiceTypeCode(QStringLiteral("机票")), 0);
    theConfig.m_vecInvType = saved;
}

TEST(CCommonToolTables, NumberTexts)
{
    // Only the last point counts, so "1.2.3" reads as 12.3. A minus counts only ahead of the
    // digits: "12-5" gives 125, while "￥-1,000" stays negative because the currency sign is
    // dropped first.
    const std::pair<QString, double> cases[] = {
        {"1,234.50", 1234.5}, {"-12.5", -12.5}, {"1.2.3", 12.3}, {"", 0.0},   {"¥ 12.30 元", 12.3},
        {"-0", 0.0},          {"12-5", 125.0},  {".5", 0.5},     {"abc", 0.0}, {"￥-1,000", -1000.0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(theCommonTool.TextToDouble(text), value) << text.toStdString();
    // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(theCommonTool.TextToDouble("-0")));
    EXPECT_EQ(theCommonTool.FilterNumberText(QStringLiteral("￥ 12.30 元")), QStringLiteral("12.30"));
    // 2024 is a leap year: 27 February to 1 March passes the 28th and 29th, which makes three
    // days. Reversed dates give a negative span.
    EXPECT_EQ(theCommonTool.GetDaySpan(QDate(2024, 2, 27), QDate(2024, 3, 1)), 3);
    EXPECT_EQ(theCommonTool.GetDaySpan(QDate(2024, 3, 1), QDate(2024, 2, 27)), -3);
}

TEST(CCommonToolTables, SplitString)
{
    using Pieces = std::vector<QString>;
    // Leading and inner empty pieces are kept, but the one after a final separator is dropped.
    EXPECT_EQ(theCommonTool.SplitString(",", "a,,b,"), (Pieces{"a", "", "b"}));
    EXPECT_EQ(theCommonTool.SplitString(",", ",a"), (Pieces{"", "a"}));
    EXPECT_EQ(theCommonTool.SplitString(",", ""), Pieces{});
    EXPECT_EQ(theCommonTool.SplitString(",", "abc"), Pieces{"abc"});
    // The separator is matched as a whole string, not as a set of characters; an empty one leaves
    // the text in one piece.
    EXPECT_EQ(theCommonTool.SplitString("&0_0&", "a:1&0_0&b:2"), (Pieces{"a:1", "b:2"}));
    EXPECT_EQ(theCommonTool.SplitString("", "abc"), Pieces{"abc"});
}

TEST(CCommonToolTables, MobileNumbers)
{
    QString message;
    for (const char* good : {"13000000000", "19912345678", "15800001111"}) {
        EXPECT_EQ(theCommonTool.CheckMobileNumber(good, message), 1) << good;
        EXPECT_TRUE(message.isEmpty());
    }
    // Besides wrong lengths and a wrong second digit, the full-width digits must fail: they are
    // Unicode digits, so a Unicode-aware digit test would accept them.
    for (const char* bad : {"12000000000", "1380000000", "138000000000", "1380000000a", " 13800000000", "", "１３８００００００００"}) {
        // Cleared so that each rejected number has to set the message itself.
        message.clear();
        EXPECT_EQ(theCommonTool.CheckMobileNumber(QString::fromUtf8(bad), message), 0) << bad;
        EXPECT_EQ(message, QStringLiteral("手机号格式不正确"));
    }
}

InvoiceInfo Invoice(const QString& number, const QString& amount, int type = 1)
{
    InvoiceInfo invoice;
    invoice.invoiceTexts[InvoiceText::invoiceNumber] = number;
    invoice.invoiceTexts[InvoiceText::totalAmount] = amount;
    invoice.invoiceTypeCode = type;
    // The amount is stored a second time as a "val" entry, so sorting by "tax" exercises the
    // lookup there instead of in invoiceTexts.
    InvFieldInfo tax;
    tax.CloudName = "tax";
    tax.strValue = amount;
    invoice.val.push_back(tax);
    return invoice;
}

std::vector<QString> Numbers(const std::vector<InvoiceInfo>& invoices)
{
    std::vector<QString> numbers;
    for (const auto& invoice : invoices)
        numbers.push_back(invoice.invoiceTexts[InvoiceText::invoiceNumber]);
    return numbers;
}

TEST(CCommonToolTables, SortingByRulesWithAttachmentsLast)
{
    using Numbers_ = std::vector<QString>;
    // Type 101 marks an attachment. The amounts 10, 9.5 and -3 would come out in another order if
    // compared as text.
    std::vector<InvoiceInfo> invoices = {Invoice("a1", "1", 101), Invoice("10", "10"), Invoice("9.5", "9.5"),
                                         Invoice("a2", "0", 101), Invoice("2", "-3")};
    // Amounts compare as numbers; attachments are sorted too, then moved to the end in that order.
    theCommonTool.SortInvoicesByRules(invoices, ByFields({{"totalAmount", 1}}));
    EXPECT_EQ(Numbers(invoices), (Numbers_{"2", "9.5", "10", "a2", "a1"}));

    // Invoice numbers compare as text, which puts "10" before "2".
    theCommonTool.SortInvoicesByRules(invoices, ByFields({{"invoiceNumber", 1}}));
    EXPECT_EQ(Numbers(invoices), (Numbers_{"10", "2", "9.5", "a1", "a2"}));

    theCommonTool.SortInvoicesByRules(invoices, ByFields({{"tax", 0}}));  // a "val" entry, as a number
    EXPECT_EQ(Numbers(invoices), (Numbers_{"10", "9.5", "2", "a1", "a2"}));

    // The rule whose name sorts last ("totalAmount") decides.
    theCommonTool.SortInvoicesByRules(invoices, ByFields({{"totalAmount", 1}, {"invoiceNumber", 0}}));
    EXPECT_EQ(Numbers(invoices), (Numbers_{"2", "9.5", "10", "a2", "a1"}));

    // This overload takes its field and direction from members of the shared tool, so both must be
    // set before the call.
    theCommonTool.m_strSortField = "totalAmount";
    theCommonTool.m_nSortOrder = 1;
    EXPECT_TRUE(theCommonTool.CompareInvoices(Invoice("x", "9.5"), Invoice("y", "10")));
    // Equal amounts must not count as less; std::sort requires a strict ordering.
    EXPECT_FALSE(theCommonTool.CompareInvoices(Invoice("x", "10"), Invoice("y", "10")));
}

TEST(CCommonToolTables, TwoThreadsSortingAtOnceKeepTheirOwnRules)
{
    std::vector<InvoiceInfo> base;
    for (int i = 0; i < 400; ++i)
        base.push_back(Invoice(QString::number(i), QString::number(400 - i)));
    // Amounts fall as numbers rise, so the two sorts want different orders and a rule leaking
    // between threads would show.
    auto byNumber = base, byAmount = base;
    {
        // Both threads join when the block closes, before the results are read.
        std::jthread one([&] { for (int k = 0; k < 20; ++k) theCommonTool.SortInvoicesByRules(byNumber, ByFields({{"invoiceNumber", 1}})); });
        std::jthread two([&] { for (int k = 0; k < 20; ++k) theCommonTool.SortInvoicesByRules(byAmount, ByFields({{"totalAmount", 1}})); });
    }
    // Number order is text order here, so the check uses the comparison itself, in the overload
    // that gets its rule as arguments.
    EXPECT_TRUE(std::is_sorted(byNumber.begin(), byNumber.end(), [](const auto& a, const auto& b) {
        return CCommonTool::CompareInvoices(a, b, "invoiceNumber", 1, {});
    }));
    EXPECT_EQ(byAmount.front().invoiceTexts[InvoiceText::totalAmount], "1");
    EXPECT_EQ(byAmount.back().invoiceTexts[InvoiceText::totalAmount], "400");
}

TEST(CCommonToolTables, PickersGoThroughThePickerSeam)
{
    testsupport::ScopedFilePicker picker;
    picker.queueSave("/tmp/x/员工录入模板.xlsx");
    EXPECT_EQ(theCommonTool.SelectExcelFile(QStringLiteral("员工录入模板"), "xlsx"), "/tmp/x/员工录入模板.xlsx");
    // ASSERT, because the next lines index the first request.
    ASSERT_EQ(picker.saveRequests().size(), 1u);
    EXPECT_EQ(picker.saveRequests()[0].proposedName, QStringLiteral("员工录入模板.xlsx"));
    EXPECT_EQ(picker.saveRequests()[0].filter, "Excel Files (*.xlsx)");

    picker.queueFolder("/home/u/scans");
    // A chosen folder comes back with a closing slash; the root already has one and is not given a
    // second.
    EXPECT_EQ(theCommonTool.SelectFolder(), "/home/u/scans/");
    EXPECT_EQ(picker.folderRequests()[0].caption, QStringLiteral("选择路径"));
    picker.queueFolder("/");
    EXPECT_EQ(theCommonTool.SelectFolder(), "/");
    EXPECT_EQ(theCommonTool.SelectFolder(), "");  // cancelled
}

TEST(SafeBaseName, NamesFromTheServiceBecomeHarmless)
{
    // For "../../etc/passwd", slashes become underscores, runs of dots shrink to one and the
    // leading dot goes, leaving "_._etc_passwd". A name with nothing left, such as "..", becomes
    // "file". U+202E reverses how the text after it is displayed, so it is removed.
    const std::pair<QString, QString> cases[] = {
        {"发票.pdf", "发票.pdf"},
        {"../../etc/passwd", "_._etc_passwd"},
        {"..", "file"},
        {"a/b\\c.ofd", "a_b_c.ofd"},
        {".hidden", "hidden"},
        {"bad\x01name\n.jpg", "badname.jpg"},
        {QString::fromUtf8("report\u202Egpj.exe"), "reportgpj.exe"},
        {"a..b...c", "a.b.c"},
        {"  trailing. ", "trailing"},
        {"", "file"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(SafeBaseName(name), safe) << name.toStdString();

    // Each 发 takes three bytes in UTF-8, so the name has 904 bytes. The limit counts bytes, and
    // the cut falls on the stem: beside ".pdf" at most 65 such characters fit into 200.
    const QString longName = QString(300, QChar(0x53D1)) + ".pdf";  // 发 × 300
    const QString capped = SafeBaseName(longName);
    EXPECT_LE(capped.toUtf8().size(), 200);
    EXPECT_TRUE(capped.endsWith(".pdf"));
    EXPECT_EQ(SafeBaseName(QString(300, 'x'), "file", 50), QString(50, 'x'));
}

}  // namespace
