/*
 * Checks what the form page works out from a bill: fee rows, cost summary, trips, subsidy, totals
 * and payee data. A test first sets the shared settings, the signed-in user or the scripted server
 * answers, then gives the bill to show, which returns once the figures are in, and reads them
 * through one reference into the page. Changes made after show have no effect until the bill is
 * shown again. General bills are checked mainly by their fee rows and JSON summary, travel bills
 * by the billInfo of the page's own copy. Several tests show bills in succession to prove that
 * nothing stale remains.
 */
#include "ReimburseTestBills.h"

#include "foundation/AmountToChMoney.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/ReimbFormFigures.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace reimbtest;

namespace {

class FiguresTest : public ReimburseFixture
{
protected:
    // The bill given to the form page as the program gives it: the service's data are read on the
    // page's worker, the figures worked out once they are in.
    void show(const ReimbBillInfo& bill)
    {
        page.SetBill(bill);
        // A failed ASSERT leaves only this helper; the calling test runs on and compares whatever
        // figures the page then holds.
        ASSERT_TRUE(FiguresIn(page));
    }

    CPageBillinputReimMain page;
    // Bound once to the page's figures, so it shows the state after the latest show. It has to be
    // declared after page, since members are initialised in the order of their declaration.
    const ReimbFormFigures& figures = page.Figures();
};

// One set of fee types in settings order, the invoices filed under them and the rows expected,
// with amount and count joined in one text so that a mismatch shows both.
struct FeeRowCase
{
    const char* name;
    std::vector<const char*> feeTypes;
    std::vector<InvoiceInfo> invoices;
    std::vector<std::pair<QString, QString>> rows;  // fee type -> "amount,count"
};

}  // namespace

TEST_F(FiguresTest, GeneralFeeRowsFollowTheSettingsOrderAndDropEmptyRows)
{
    const QString lodging = QStringLiteral("住宿费"), transport = QStringLiteral("交通费");
    // In the first case 办公费 has no invoice and gets no row, 未知费 is not in the settings and is
    // dropped, and the invoice without a type goes to 其他费. Lodging adds 100 and 1,000.50,
    // thousands separator included, to 1100.50 from two invoices. Transport stays at 20.50 because
    // the invoice over 1000 has type code 101.
    const std::vector<FeeRowCase> cases = {
        {"settings order, missing rows added, unknown and attachment left out",
         {"交通费", "住宿费", "办公费"},
         {Invoice(lodging, "100", 1), Invoice(transport, "20.5", 2), Invoice("", "10", 3), Invoice("差旅补贴", "30", 4),
          Invoice("未知费", "99", 5), Invoice(transport, "1000", 6, 101), Invoice(lodging, "1,000.50", 7)},
         {{transport, "20.50,1"}, {lodging, "1100.50,2"}, {"其他费", "10.00,1"}, {"差旅补贴", "30.00,1"}}},
        {"listed 其他费 keeps its place",
         {"其他费", "交通费"},
         {Invoice("差旅补贴", "5", 1), Invoice("其他费", "7", 2)},
         {{"其他费", "7.00,1"}, {"差旅补贴", "5.00,1"}}},
        {"only attachments: no rows", {"交通费"}, {Invoice(transport, "10", 1, 101)}, {}},
        {"only unlisted fee types: no rows", {"交通费"}, {Invoice("礼品费", "10", 1)}, {}},
    };
    for (const FeeRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetFeeTypes(std::initializer_list<const char*>());
        // The settings are shared by the cases, so each starts from an empty list and adds its
        // names in its own order.
        theConfig.m_vecFeeType.clear();
        for (const char* name : c.feeTypes)
            theConfig.m_vecFeeType.push_back(FeeTypeInfo{QString::fromUtf8(name), {}});
        ReimbBillInfo bill = Bill(2);
        bill.invoices = c.invoices;
        show(bill);

        std::vector<std::pair<QString, QString>> rows;
        for (const ReimAmountItem& row : figures.FeeRows())
            rows.emplace_back(row.feeType, QString::asprintf("%.2f,%d", row.amount, row.invCount));
        EXPECT_EQ(rows, c.rows);
        // Invoices of type 101 are not just skipped in the sums, they are gone from the page's
        // copy of the bill.
        for (const InvoiceInfo& invoice : figures.Bill().invoices)
            EXPECT_NE(invoice.invoiceTypeCode, 101);
    }
    // A general bill asks for the companies only.
    EXPECT_EQ(server.requestsFor("/users/getUserInfo").size(), 0u);
    // One request per bill shown: the companies are asked for anew each time.
    EXPECT_EQ(server.requestsFor("/agent/org/getOrgs").size(), cases.size());
}

TEST_F(FiguresTest, CostSummaryKeepsRowOrderAndRawUtf8)
{
    ReimbBillInfo bill = Bill(2);
    bill.invoices = {Invoice("其他费", "100.5", 1), Invoice("差旅补贴", "30", 2), Invoice("其他费", "20", 3)};
    show(bill);
    const QString summary = figures.BuildCostJson();
    // Compared as text, because a parsed QJsonObject sorts its keys and would hide the order of
    // the rows. 其他费 adds 100.5 and 20 to 120.50 from two invoices; 合计 closes with 150.50 from
    // three.
    EXPECT_EQ(summary, QStringLiteral(R"({"其他费":"120.50,2","差旅补贴":"30.00,1","合计":"150.50,3"})"));
    EXPECT_TRUE(summary.toUtf8().contains("\xE5\x85\xB6\xE4\xBB\x96\xE8\xB4\xB9"));  // 其他费 as UTF-8 bytes
    EXPECT_FALSE(summary.contains(QStringLiteral("\\u")));

    // Starts at a value no bill here has, so a total left unwritten would be noticed.
    double total = -1;
    QString capitals;
    figures.GetTotalAmount(total, capitals);
    EXPECT_DOUBLE_EQ(total, 150.5);
    EXPECT_EQ(capitals, AmountToChMoney(150.5));

    show(Bill(2));
    EXPECT_EQ(figures.BuildCostJson(), QStringLiteral(R"({"合计":"0.00,0"})"));
    // Both variables still hold the result of the first bill, so the call has to overwrite them
    // even for a zero total, the capitals with an empty text.
    figures.GetTotalAmount(total, capitals);
    EXPECT_EQ(total, 0.0);
    EXPECT_TRUE(capitals.isEmpty());
}

TEST_F(FiguresTest, FeeTypeNamesWithJsonSyntaxAreEscaped)
{
    // Holds a quote, a backslash and a line break, each of which would break the JSON if written
    // as it stands.
    const QString name = QStringLiteral("餐\"饮\\费\n");
    SetFeeTypes({});
    theConfig.m_vecFeeType.push_back(FeeTypeInfo{name, {}});
    ReimbBillInfo bill = Bill(2);
    bill.invoices = {Invoice(name, "8", 1)};
    show(bill);
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(figures.BuildCostJson().toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << figures.BuildCostJson().toStdString();
    // Reading the summary back and finding the unchanged name proves the escaping, whichever
    // escape form is used.
    EXPECT_EQ(parsed.object().value(name).toString(), QStringLiteral("8.00,1"));
}

TEST_F(FiguresTest, AnotherBillTypeDoesNotInheritFeeRows)
{
    ReimbBillInfo general = Bill(2);
    general.invoices = {Invoice("其他费", "5", 1)};
    show(general);
    ASSERT_EQ(figures.FeeRows().size(), 1u);
    // A default-constructed bill on the same page: the row of the general bill before it must not
    // survive.
    show(ReimbBillInfo());
    EXPECT_TRUE(figures.FeeRows().empty());
}

TEST_F(FiguresTest, SubsidyDaysSpanTheTrips)
{
    struct Case
    {
        const char* name;
        std::vector<TravelAllopatry> trips;
        float days;
        const char* subsidy;
    };
    // Days run from the earliest departure to the latest arrival, both counted, whatever the order
    // of the trips: 1 to 4 March is 4 days, at 50 a day 200.00. 2024 is a leap year, so 28
    // February to 1 March is 3 days. A trip with one unreadable date adds no days, even if the
    // other is good.
    const std::vector<Case> cases = {
        {"same day", {Trip("2020-3-1", "2020-3-1", "10")}, 1, "50.00"},
        {"four days over two trips",
         {Trip("2020-3-3", "2020-3-4", "10"), Trip("2020-3-1", "2020-3-2", "10")},
         4,
         "200.00"},
        // A trip-fee invoice without trips is the one trip its face names, here without a day.
        {"no trips", {}, 0, "0.00"},
        {"dates without three parts are ignored", {Trip("2020/3/1", "2020-3-4", "10")}, 0, "0.00"},
        {"over a month end", {Trip("2024-02-28", "2024-03-01", "10")}, 3, "150.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReimbBillInfo bill = Bill(1);
        bill.invoices = {TripInvoice(c.trips)};
        show(bill);
        const BillInfo& info = figures.Bill().billInfo;
        EXPECT_FLOAT_EQ(info.subsidyDays, c.days);
        EXPECT_EQ(info.subsidyAmount, QString::fromUtf8(c.subsidy));
        // The invoice without trips still yields one entry, hence the minimum of 1.
        EXPECT_EQ(info.allopatry.size(), std::max<size_t>(c.trips.size(), 1));
    }
}

TEST_F(FiguresTest, TravelGroupsTripsSubsidyInvoicesAndFees)
{
    ReimbBillInfo bill = Bill(1);
    // The last argument of each trip is its count: 2 and 1 make the 3 tickets expected. The amount
    // abc is no number and adds nothing, which leaves 120.50.
    bill.invoices = {TripInvoice({Trip("2020-3-1", "2020-3-1", "120.5", 2), Trip("2020-3-2", "2020-3-2", "abc", 1)}, 10),
                     Invoice("住宿费", "100", 11),
                     Invoice("差旅补贴", "30", 12),
                     Invoice("住宿费", "50.5", 13),
                     Invoice("", "10", 14),
                     Invoice("住宿费", "999", 15, 101)};
    show(bill);
    const BillInfo& info = figures.Bill().billInfo;
    EXPECT_EQ(info.allopatryCount, 3);
    EXPECT_EQ(info.allopatryAmount, QStringLiteral("120.50"));
    // The 差旅补贴 invoice is kept apart from the fees, with its own count and sum, and does not show
    // up in info.fee.
    EXPECT_EQ(info.subsidyInvCount, 1);
    EXPECT_FLOAT_EQ(info.subsidyInvAmount, 30);
    ASSERT_EQ(info.fee.size(), 2u);
    EXPECT_EQ(info.fee[0].feeType, QStringLiteral("住宿费"));
    // The ids of the grouped invoices in list order, joined by commas. Invoice 15 is missing
    // although its fee type matches, because its type code is 101.
    EXPECT_EQ(info.fee[0].invIds, QStringLiteral("11,13"));
    EXPECT_EQ(info.fee[0].invCount, 2);
    EXPECT_EQ(info.fee[0].amount, QStringLiteral("150.50"));
    // Without a fee type of its own an invoice is filed where its list row shows it: no fee type's
    // rule takes it, so under 其他费.
    EXPECT_EQ(info.fee[1].feeType, QStringLiteral("其他费"));
    EXPECT_EQ(info.fee[1].invIds, QStringLiteral("14"));
    EXPECT_EQ(info.feeCount, 3);
    // 150.50 for lodging and 10 for 其他费. The trips and the subsidy invoice are not part of it.
    EXPECT_EQ(info.feeAmount, QStringLiteral("160.50"));
    EXPECT_FLOAT_EQ(info.subsidyDays, 2);
    // Two days, 1 and 2 March, at 50 a day.
    EXPECT_EQ(info.subsidyAmount, QStringLiteral("100.00"));
}

namespace {

// A train ticket as 手动 leaves it: its stations, day and departure on its face, its fare as its
// amount, no trip of its own.
InvoiceInfo HandTypedTicket(int invId, const char* day, const char* time, const char* from, const char* to,
                            const char* fare)
{
    InvoiceInfo ticket = Invoice(QStringLiteral("异地交通费"), QString::fromUtf8(fare), invId, 20);
    // Adds one field to the ticket's face, a key with its text, which is where the trip has to be
    // read from.
    const auto field = [&](const char* key, const char* value) {
        InvFieldInfo f;
        f.CloudName = QString::fromUtf8(key);
        f.strValue = QString::fromUtf8(value);
        ticket.val.push_back(f);
    };
    field("billingDate", day);
    field("billingTime", time);
    field("from", from);
    field("to", to);
    // The fare stands on the face as well as in the invoice's amount; the total expected in the
    // test below counts it once.
    field("amountTax", fare);
    return ticket;
}

}  // namespace

// The trips read in the order travelled, by day and then by the time of departure, however the
// invoice list was sorted; a ticket filed as 异地交通费 without a trip of its own is the trip its
// face names, and its fare counts among the trips' money.
TEST_F(FiguresTest, TripsInTheOrderTravelledAndATicketWithoutTripsIsItsFacesTrip)
{
    ReimbBillInfo bill = Bill(1);
    // Deliberately out of order: the latest journey comes first, and three of the four trips fall
    // on 1 December, so the day alone cannot sort them.
    bill.invoices = {HandTypedTicket(21, "2026-12-03", "09:10", "深圳北", "南京南", "600.00"),
                     HandTypedTicket(22, "2026-12-01", "18:40", "广州南", "深圳北", "74.60"),
                     TripInvoice({Trip("2026-12-01", "2026-12-01", "127.23")}, 23),
                     HandTypedTicket(24, "2026-12-01", "07:05", "南京南", "广州南", "0.40")};
    bill.invoices[2].allopatry[0].from = QStringLiteral("上海虹桥");
    // Noon puts this trip between the tickets leaving at 07:05 and 18:40. Its time is part of
    // leaveDate, while the tickets have theirs in a field of its own, and the two have to compare
    // correctly.
    bill.invoices[2].allopatry[0].leaveDate = QStringLiteral("2026-12-01 12:00");
    show(bill);
    const BillInfo& info = figures.Bill().billInfo;
    QStringList order;
    for (const TravelAllopatry& trip : info.allopatry)
        order << trip.leaveDate.left(10) + QLatin1Char(' ') + trip.from + QStringLiteral("→") + trip.to + QLatin1Char(' ') +
                     trip.amount;
    EXPECT_EQ(order, (QStringList{"2026-12-01 南京南→广州南 0.40", "2026-12-01 上海虹桥→北京 127.23",
                                  "2026-12-01 广州南→深圳北 74.60", "2026-12-03 深圳北→南京南 600.00"}));
    EXPECT_EQ(info.allopatryCount, 4);
    // 0.40 + 127.23 + 74.60 + 600.00: the fares of the tickets and the trip invoice's amount
    // together.
    EXPECT_EQ(info.allopatryAmount, QStringLiteral("802.23"));
    EXPECT_EQ(info.allopatry[0].vehicle, QStringLiteral("火车"));
    // The trip made from a ticket keeps the id of its invoice.
    EXPECT_EQ(info.allopatry[0].invId, 24);
    EXPECT_FLOAT_EQ(info.subsidyDays, 3);
}

TEST_F(FiguresTest, SubsidyTicketsCapThePaidSubsidy)
{
    struct Case
    {
        int subsidyTicket;
        bool subsidyInvoice;
        const char* subsidy;
    };
    // Four days at 50 make 200. With subsidyTicket at 1 no more is paid than the 差旅补贴 invoices
    // cover: nothing without one, 30.00 with one over 30. At 0 the invoice makes no difference.
    for (const Case& c : {Case{1, false, "0.00"}, Case{1, true, "30.00"}, Case{0, false, "200.00"},
                          Case{0, true, "200.00"}}) {
        SCOPED_TRACE(testing::Message() << "subsidyTicket " << c.subsidyTicket << ", invoice " << c.subsidyInvoice);
        theConfig.m_InvoiceSetups.subsidyTicket = c.subsidyTicket;
        ReimbBillInfo bill = Bill(1);
        bill.invoices = {TripInvoice({Trip("2020-3-1", "2020-3-4", "10")})};
        if (c.subsidyInvoice)
            bill.invoices.push_back(Invoice("差旅补贴", "30", 2));
        show(bill);
        EXPECT_EQ(figures.Bill().billInfo.subsidyAmount, QString::fromUtf8(c.subsidy));
        EXPECT_FLOAT_EQ(figures.Bill().billInfo.subsidyMoney, 200);  // the figure itself is not capped
    }
}

TEST_F(FiguresTest, PerDayRateComesFromEachReimburser)
{
    ReimbBillInfo bill = Bill(1);
    bill.invoices = {TripInvoice({Trip("2020-3-1", "2020-3-4", "10")})};

    // The answer has to be set before show, since the rate is looked up while the bill is taken
    // in.
    server.setAnswer("/users/getUserInfo", standin::ScriptedAnswer::Json(UserAnswer(kQuota80)));
    show(bill);
    EXPECT_EQ(figures.SubsidyPerDay(), 80.0);
    // Four days at the reimburser's own rate of 80.
    EXPECT_EQ(figures.Bill().billInfo.subsidyAmount, QStringLiteral("320.00"));
    const auto asked = server.requestsFor("/users/getUserInfo");
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_FALSE(asked[0].fields.empty());
    EXPECT_EQ(asked[0].fields[0].decoded.value_or(""), "1005");  // the reimburser, not the signed-in user

    // Three ways of getting no rate: an answer with other quotas only, a refusal and an unreadable
    // reply. The backslashes in the raw string are meant literally, because the quota is JSON
    // inside a JSON string.
    const std::vector<std::pair<const char*, standin::ScriptedAnswer>> withoutRate = {
        {"user without the quota", standin::ScriptedAnswer::Json(UserAnswer(R"({\"交通费\":\"500\"})"))},
        {"refused look-up", standin::ScriptedAnswer::Json(R"({"code":1004,"msg":"用户不存在"})")},
        {"broken answer", standin::ScriptedAnswer::Raw("not coded", 500)},
    };
    for (const auto& [name, answer] : withoutRate) {
        SCOPED_TRACE(name);
        // The rate of 80 is put in place again before each case, so a page that kept the previous
        // rate would show 320.00 instead of falling back to 50 a day.
        server.setAnswer("/users/getUserInfo", standin::ScriptedAnswer::Json(UserAnswer(kQuota80)));
        show(bill);
        server.setAnswer("/users/getUserInfo", answer);
        show(bill);
        EXPECT_EQ(figures.SubsidyPerDay(), 50.0);
        EXPECT_EQ(figures.Bill().billInfo.subsidyAmount, QStringLiteral("200.00"));
    }
}

TEST_F(FiguresTest, StoredAndSubmittedFiguresStay)
{
    ReimbBillInfo stored = Bill(1);
    stored.invoices = {TripInvoice({Trip("2020-3-1", "2020-3-4", "10")})};
    // With this flag set, the stored days and money take precedence. Worked out from the trip they
    // would be 4 days and 200.
    stored.billInfo.hasSubsidy = true;
    stored.billInfo.subsidyDays = 2.5f;
    stored.billInfo.subsidyMoney = 99;
    show(stored);
    EXPECT_FLOAT_EQ(figures.Bill().billInfo.subsidyDays, 2.5f);
    // The stored money is used as it is, not as 2.5 days times the rate.
    EXPECT_EQ(figures.Bill().billInfo.subsidyAmount, QStringLiteral("99.00"));
    // Taking the page's own copy in again keeps the stored figures.
    show(figures.Bill());
    EXPECT_FLOAT_EQ(figures.Bill().billInfo.subsidyDays, 2.5f);
    EXPECT_FLOAT_EQ(figures.Bill().billInfo.subsidyMoney, 99);

    // In state 2 nothing is worked out from the invoices: the trip list stays empty although an
    // invoice has a trip, and the 60 is not even reformatted to 60.00. The rate is still looked
    // up, but changes no figure.
    ReimbBillInfo submitted = Bill(1, 2);
    submitted.invoices = stored.invoices;
    submitted.billInfo.allopatryAmount = QStringLiteral("123.40");
    submitted.billInfo.subsidyAmount = QStringLiteral("60");
    submitted.billInfo.subsidyDays = 3;
    server.setAnswer("/users/getUserInfo", standin::ScriptedAnswer::Json(UserAnswer(kQuota80)));
    show(submitted);
    EXPECT_EQ(figures.SubsidyPerDay(), 80.0);
    EXPECT_TRUE(figures.Bill().billInfo.allopatry.empty());
    EXPECT_EQ(figures.Bill().billInfo.allopatryAmount, QStringLiteral("123.40"));
    EXPECT_EQ(figures.Bill().billInfo.subsidyAmount, QStringLiteral("60"));
    EXPECT_FLOAT_EQ(figures.Bill().billInfo.subsidyDays, 3);
    // The total alone is formed anew, from the stored amounts: 123.40 + 60.
    EXPECT_EQ(figures.Bill().totalAcount, QStringLiteral("183.40"));
}

TEST_F(FiguresTest, TravelTotalIsInTheCopyWithoutDrawing)
{
    ReimbBillInfo bill = Bill(1);
    // Trip 1234367.50, lodging 150 and one subsidy day at 50 add up to the 1234567.50 expected.
    bill.invoices = {TripInvoice({Trip("2020-3-1", "2020-3-1", "1234367.5")}), Invoice("住宿费", "150", 2)};
    show(bill);
    EXPECT_EQ(figures.Bill().totalAcount, QStringLiteral("1234567.50"));
    EXPECT_EQ(figures.Bill().totalAcountCn, AmountToChMoney(1234567.5));
    EXPECT_FALSE(figures.Bill().totalAcountCn.isEmpty());
    EXPECT_EQ(figures.CompanyName(), QStringLiteral("杭州青禾贸易有限公司"));

    // A failed company request keeps the companies read before.
    server.setAnswer("/agent/org/getOrgs", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":"x"})"));
    show(bill);
    EXPECT_EQ(figures.CompanyName(), QStringLiteral("杭州青禾贸易有限公司"));
}

TEST_F(FiguresTest, PayeeDataComeFromTheSignedInUserOnlyWithTheSwitchOn)
{
    // The blanks inside bank and account are intended: the figures have to pass them on unchanged.
    theCurrentUser.openingBank = QStringLiteral("招商 银行");
    theCurrentUser.accountNo = QStringLiteral("6225 0001");
    theCurrentUser.payee = QStringLiteral("赵磊");
    struct Case
    {
        const char* name;
        int type;
        int state;
        int settingsSwitch;
        // The bill's own flag. The first cases set it to the opposite of the settings, which shows
        // that the settings decide.
        bool billSwitch;
        QString bank, account, payee;
        QString expectBank, expectAccount, expectPayee;
        bool othersBill = false;
    };
    const QString userBank = theCurrentUser.openingBank, userAccount = theCurrentUser.accountNo;
    // Bank and account are filled in as a pair, and only if both are blank: a bill with just the
    // account 123 keeps an empty bank. The payee is decided separately, so 钱七 stays beside the
    // user's bank data. A payee of blanks is replaced on a general bill but kept on a travel bill.
    // A submitted bill or someone else's gets nothing from the signed-in user.
    const std::vector<Case> cases = {
        {"general, switch on", 2, 1, 1, false, "", "", "", userBank, userAccount, "赵磊"},
        {"travel, switch on", 1, 1, 1, false, "", "", "", userBank, userAccount, "赵磊"},
        {"general, switch off", 2, 1, 0, true, "", "", "", "", "", ""},
        {"travel, switch off", 1, 1, 0, true, "", "", "", "", "", ""},
        {"only an account of its own", 2, 1, 1, false, "", "123", "钱七", "", "123", "钱七"},
        {"blank bank data count as empty", 1, 1, 1, false, "  ", " ", "钱七", userBank, userAccount, "钱七"},
        {"general: a payee of blanks is empty", 2, 1, 1, false, "", "", "  ", userBank, userAccount, "赵磊"},
        {"travel: a payee of blanks is a payee", 1, 1, 1, false, "", "", "  ", userBank, userAccount, "  "},
        {"submitted bill keeps its own", 2, 2, 1, true, "", "", "", "", "", ""},
        {"someone else's general bill stays unpaid", 2, 1, 1, false, "", "", "", "", "", "", true},
        {"someone else's travel bill keeps its own payee", 1, 1, 1, false, "", "", "钱七", "", "", "钱七", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before show, as the settings are read while the figures are worked out.
        theConfig.m_InvoiceSetups.payeeSwitch = c.settingsSwitch;
        ReimbBillInfo bill = Bill(c.type, c.state);
        bill.payeeSwitch = c.billSwitch;
        bill.openingBank = c.bank;
        bill.accountNo = c.account;
        bill.payee = c.payee;
        // The signed-in user's own bill unless the case says otherwise.
        theCurrentUser.uid = c.othersBill ? bill.uid + 1 : bill.uid;
        show(bill);
        EXPECT_EQ(figures.Bill().openingBank, c.expectBank);
        EXPECT_EQ(figures.Bill().accountNo, c.expectAccount);
        EXPECT_EQ(figures.Bill().payee, c.expectPayee);
    }
}
