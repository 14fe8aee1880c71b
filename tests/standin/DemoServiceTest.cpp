// The demo service behind the invoice, bill, purchase, management and scan paths: its demo set,
// access and bad input, the check of uploads, the bill workflow, deletion by SMS code, paging,
// the update offer and the data folder.
#include "DemoClient.h"
#include "DemoStartWait.h"
#include "standin/DataFolder.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/UpdateOffer.h"
#include "shell/AccountInputRules.h"
#include "standin/model/BillFigures.h"
#include "standin/model/BillingJson.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/DemoBilling.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/Invoices.h"
#include "standin/model/ModelSnapshot.h"
#include "support/PdfPrintout.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using standin::StandinServer;
using standintest::Code;
using standintest::DemoClient;
using standintest::Fields;

namespace {

constexpr const char* kAdmin = "13900000001";
constexpr const char* kFinance = "13900000002";
constexpr const char* kStaff = "13900000003";

std::string PasswordOf(const std::string& mobile)
{
    for (const auto& account : standin::model::DemoAccounts()) {
        if (account.mobile == mobile) return account.password;
    }
    return {};
}

standin::StandinConfig DemoConfig(const std::string& dataDir = {})
{
    standin::StandinConfig config;
    config.demo = true;
    config.dataDir = dataDir;
    return config;
}

class DemoServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(standin::LoadDemoData(server.context(), &error)) << error;
        ASSERT_TRUE(server.start(&error)) << error;
    }

    DemoClient signedIn(const std::string& mobile)
    {
        DemoClient client(server);
        EXPECT_TRUE(client.signIn(mobile, PasswordOf(mobile))) << mobile;
        return client;
    }

    std::vector<standin::model::Invoice> invoices()
    {
        return server.context().model.read([](const standin::model::ModelData& data) {
            std::vector<standin::model::Invoice> list;
            for (const auto* invoice : data.invoices.all()) list.push_back(*invoice);
            return list;
        });
    }

    // A bill of the staff user in company 101 that is still being filled.
    int openBillOfStaff()
    {
        return server.context().model.read([](const standin::model::ModelData& data) {
            for (const auto* bill : data.bills.all()) {
                if (bill->uid == 1003 && bill->state == standin::model::kNotSubmitted) return bill->bid;
            }
            return 0;
        });
    }

    StandinServer server{DemoConfig()};
};

QJsonArray DataArray(const QJsonObject& answer)
{
    return answer.value("data").toArray();
}

QJsonObject InvoiceById(const QJsonArray& list, int invId)
{
    for (const QJsonValue& value : list) {
        if (value.toObject().value("invId").toInt() == invId) return value.toObject();
    }
    return {};
}

}  // namespace

TEST_F(DemoServiceTest, DemoSetCoversEveryKindStateAndTwoYears)
{
    const auto all = invoices();
    std::set<int> kinds;
    std::set<int> orgs;
    std::set<std::string> years;
    int own = 0, pdf = 0, ofd = 0, attachments = 0, purchase = 0, inBills = 0;
    for (const auto& invoice : all) {
        if (invoice.invoiceType == standin::model::kAttachmentType) {
            ++attachments;
            continue;
        }
        ++own;
        kinds.insert(invoice.invoiceType);
        orgs.insert(invoice.orgId);
        years.insert(invoice.billingDate.substr(0, 4));
        pdf += invoice.origFileName.ends_with(".pdf");
        ofd += invoice.imgPath.find(".ofd,") != std::string::npos;
        purchase += invoice.purchase;
        inBills += invoice.bid != 0;
        EXPECT_FALSE(invoice.imgPath.empty());
        EXPECT_NE(invoice.examineState, standin::model::kChecking) << invoice.invId;
    }
    EXPECT_EQ(own, 303);  // 300 and the three of the bill waiting for its paper
    EXPECT_EQ(orgs.size(), 5u);
    EXPECT_EQ(years.size(), 2u);
    // Every kind of the field dictionary, and only those.
    std::set<int> dictionaryKinds;
    server.context().model.read([&](const standin::model::ModelData& data) {
        for (const QJsonValue& type : data.reference.invoiceTypes) dictionaryKinds.insert(type.toObject().value("invoiceType").toInt());
    });
    // The attachment entry only lends attachment records their dictionary; no invoice is of it.
    EXPECT_EQ(dictionaryKinds.erase(standin::model::kAttachmentType), 1u);
    EXPECT_EQ(kinds, dictionaryKinds);
    EXPECT_GT(pdf, 0);
    EXPECT_GT(ofd, 0);
    EXPECT_GT(attachments, 0);
    EXPECT_GT(purchase, 0);
    EXPECT_GT(inBills, 0);

    std::set<std::pair<int, int>> billKinds;
    server.context().model.read([&](const standin::model::ModelData& data) {
        for (const auto* bill : data.bills.all()) billKinds.insert({bill->type, bill->state});
    });
    for (int type : {standin::model::kTravelBill, standin::model::kGeneralBill})
        for (int state = 1; state <= 4; ++state) EXPECT_TRUE(billKinds.count({type, state})) << type << "/" << state;

    // Every picture is there to download, as a JPEG once unscrambled.
    DemoClient admin = signedIn(kAdmin);
    const std::string picture = admin.download(all.front().imgPath.substr(all.front().imgPath.rfind(',') + 1));
    ASSERT_GT(picture.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(picture[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(picture[1]), 0xD8);
}

TEST_F(DemoServiceTest, TheCashierOwnsBillsOfEveryKindWithTwoDraftsThisMonthAndARejectedOne)
{
    const QDate today = QDate::currentDate();
    std::set<std::pair<int, int>> kinds;
    std::set<int> draftsThisMonth;
    int rejected = 0;
    server.context().model.read([&](const standin::model::ModelData& data) {
        int cashier = 0;
        for (const auto* user : data.users.all()) {
            if (user->mobile == "13900000005") cashier = user->uid;
        }
        for (const auto* bill : data.bills.all()) {
            if (bill->uid != cashier) continue;
            kinds.insert({bill->type, bill->state});
            if (bill->state == standin::model::kNotSubmitted && bill->year == today.year() && bill->month == today.month())
                draftsThisMonth.insert(bill->type);
            rejected += bill->state == standin::model::kRejected;
        }
    });
    for (int type : {standin::model::kTravelBill, standin::model::kGeneralBill})
        for (int state = 1; state <= 4; ++state) EXPECT_TRUE(kinds.count({type, state})) << type << "/" << state;
    EXPECT_EQ(draftsThisMonth, (std::set<int>{standin::model::kTravelBill, standin::model::kGeneralBill}));
    EXPECT_GT(rejected, 0);
}

// Every bill waiting for review has its invoices' paper scanned but one: this month's bill of
// three invoices in the finance user's first company, where a scan review starts from nothing.
TEST_F(DemoServiceTest, OneBillWaitsForReviewWithoutScannedPaper)
{
    const QDate today = QDate::currentDate();
    std::vector<standin::model::Bill> withoutPaper;
    std::vector<int> invoicesOfIt;
    server.context().model.read([&](const standin::model::ModelData& data) {
        const auto pages = data.scans.all();
        for (const auto* bill : data.bills.all()) {
            std::vector<int> states;
            for (const auto* invoice : data.invoices.all())
                if (invoice->bid == bill->bid) states.push_back(invoice->examineState);
            if (bill->state != standin::model::kWaiting || states.empty()) continue;
            if (std::any_of(pages.begin(), pages.end(), [&](const auto* page) { return page->bid == bill->bid; })) continue;
            withoutPaper.push_back(*bill);
            invoicesOfIt = states;
        }
    });
    ASSERT_EQ(withoutPaper.size(), 1u);
    EXPECT_EQ(withoutPaper.front().orgId, 104);
    EXPECT_EQ(std::make_pair(withoutPaper.front().year, withoutPaper.front().month), std::make_pair(today.year(), today.month()));
    EXPECT_EQ(invoicesOfIt, std::vector<int>(3, standin::model::kCheckPassed));
}

TEST_F(DemoServiceTest, SomeInvoicesAreStoredAsPdfAndSomeCarryAServedVoucher)
{
    int storedAsPdf = 0, vouchers = 0;
    for (const auto& invoice : invoices()) {
        if (invoice.imgPath.ends_with(".pdf")) {
            ++storedAsPdf;
            const auto pdf = server.context().files.find(invoice.imgPath);
            ASSERT_TRUE(pdf.has_value()) << invoice.imgPath;
            EXPECT_EQ(pdf->bytes.substr(0, 5), "%PDF-");
        }
        if (!invoice.voucherPath.empty()) {
            ++vouchers;
            EXPECT_TRUE(server.context().files.find(invoice.voucherPath).has_value()) << invoice.voucherPath;
        }
    }
    EXPECT_GT(storedAsPdf, 0);
    EXPECT_GT(vouchers, 0);

    // Bills hold invoices with vouchers and an electronic invoice stored as its PDF.
    int billVouchers = 0, billPdfElectronic = 0;
    for (const auto& invoice : invoices()) {
        if (!invoice.bid) continue;
        billVouchers += !invoice.voucherPath.empty();
        billPdfElectronic += invoice.invoiceType == 10 && invoice.imgPath.ends_with(".pdf");
    }
    EXPECT_GT(billVouchers, 1);
    EXPECT_GT(billPdfElectronic, 0);
}

TEST_F(DemoServiceTest, AWaitingBillHoldsEveryKindOfInvoiceTheReviewDialogShows)
{
    using namespace standin::model;
    const int bid = server.context().model.read([](const ModelData& data) {
        const Bill* newest = nullptr;
        for (const Bill* bill : data.bills.all())
            if (bill->orgId == 102 && bill->state == kWaiting &&
                (!newest || std::pair(bill->year, bill->month) > std::pair(newest->year, newest->month)))
                newest = bill;
        return newest ? newest->bid : 0;
    });
    ASSERT_NE(bid, 0);
    std::map<int, Invoice> byId;
    for (const Invoice& invoice : invoices()) byId[invoice.invId] = invoice;
    bool annexed = false, suspected = false, pdf = false;
    for (const auto& [id, invoice] : byId) {
        if (invoice.bid != bid || invoice.invoiceType == kAttachmentType) continue;
        int served = 0;
        for (const QString& annex : QString::fromStdString(invoice.annexid).split(',', Qt::SkipEmptyParts)) {
            const auto found = byId.find(annex.toInt());
            served += found != byId.end() && server.context().files.find(found->second.imgPath).has_value();
        }
        annexed = annexed || served >= 2;
        if (invoice.examineState == kSuspectedWrong) {
            const QString message = QString::fromStdString(invoice.checkMessages.at("falsePrint"));
            suspected = invoice.checks.at("falsePrint") == 6 && message.contains(QStringLiteral("，")) &&
                        message.count(QStringLiteral("元")) == 2;
        }
        pdf = pdf || (invoice.imgPath.ends_with(".pdf") && server.context().files.find(invoice.imgPath).has_value());
    }
    EXPECT_TRUE(annexed);
    EXPECT_TRUE(suspected);
    EXPECT_TRUE(pdf);
}

TEST_F(DemoServiceTest, ExportableFilesOfEveryKind)
{
    int pdfRenditions = 0, pdfVouchers = 0, jpgVouchers = 0;
    std::map<std::string, int> attachmentKinds;
    for (const auto& invoice : invoices()) {
        const std::string rendition = invoice.imgPath.substr(invoice.imgPath.rfind(',') + 1);
        const auto file = server.context().files.find(rendition);
        ASSERT_TRUE(file.has_value()) << rendition;
        if (invoice.invoiceType == standin::model::kAttachmentType) {
            ++attachmentKinds[rendition.substr(rendition.rfind('.'))];
            if (rendition.ends_with(".png")) {
                EXPECT_EQ(file->bytes.substr(1, 3), "PNG");
            }
            continue;
        }
        if (rendition.ends_with(".pdf")) {
            EXPECT_EQ(file->bytes.substr(0, 5), "%PDF-");
            EXPECT_NE(file->bytes.find("/Count 2"), std::string::npos) << "a PDF invoice of two pages";
            pdfRenditions += invoice.imgPath.find(".ofd,") != std::string::npos;
        }
        if (invoice.voucherPath.ends_with(".pdf")) {
            ++pdfVouchers;
            EXPECT_EQ(server.context().files.find(invoice.voucherPath)->bytes.substr(0, 5), "%PDF-");
        }
        jpgVouchers += invoice.voucherPath.ends_with(".jpg");
    }
    EXPECT_GT(pdfRenditions, 0);
    EXPECT_GT(pdfVouchers, 0);
    EXPECT_EQ(jpgVouchers, 1);
    for (const char* kind : {".jpg", ".pdf", ".png", ".jpeg", ".ofd"}) {
        EXPECT_GT(attachmentKinds[kind], 0) << kind;
    }
}

TEST_F(DemoServiceTest, DemoBillsGiveTheReimbursementFormsFiguresToShow)
{
    server.context().model.read([&](const standin::model::ModelData& data) {
        bool cashierRate = false;
        for (const auto* user : data.users.all())
            cashierRate |= user->mobile == "13900000005" && user->quota.find(R"("差旅补贴/天":"80")") != std::string::npos;
        EXPECT_TRUE(cashierRate);

        int travelWithFees = 0, travelWithSubsidyInvoice = 0, openTravelWithoutSubsidy = 0, mixedGeneral = 0;
        int openWithoutBank = 0, openWithBank = 0, reasonsWithPathAndSum = 0;
        for (const auto* bill : data.bills.all()) {
            if (bill->state == standin::model::kNotSubmitted)
                (bill->openingBank.empty() && bill->accountNo.empty() && bill->payee.empty() ? openWithoutBank : openWithBank)++;
            if (bill->state == standin::model::kRejected) {
                const QJsonObject reasons = QJsonDocument::fromJson(QByteArray::fromStdString(bill->errorInfo)).object();
                EXPECT_FALSE(reasons.value("bill").toString().isEmpty()) << bill->errorInfo;
                reasonsWithPathAndSum += reasons.value("bill").toString().contains('/') &&
                                         reasons.value("bill").toString().contains('+');
            }
            std::set<std::string> costTypes;
            int invoices = 0;
            for (const auto* invoice : data.invoices.all()) {
                // A bound attachment is no row of the bill's invoice list.
                const bool bound = invoice->invoiceType == standin::model::kAttachmentType && !invoice->annexid.empty();
                invoices += invoice->bid == bill->bid && !bound;
                if (invoice->bid == bill->bid && invoice->invoiceType != standin::model::kAttachmentType)
                    costTypes.insert(invoice->costType);
            }
            EXPECT_EQ(bill->invSum, invoices) << "bill " << bill->bid;  // the query list's 发票张数
            if (bill->type == standin::model::kGeneralBill) {
                mixedGeneral += costTypes.size() > 1;
                continue;
            }
            const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(bill->billInfo)).object();
            travelWithFees += !info.value("fee").toArray().isEmpty() && !info.value("allopatry").toArray().isEmpty();
            travelWithSubsidyInvoice += costTypes.count("差旅补贴");
            openTravelWithoutSubsidy += bill->state == standin::model::kNotSubmitted && !info.contains("subsidy");
        }
        EXPECT_GT(travelWithFees, 0);
        EXPECT_GT(travelWithSubsidyInvoice, 0);
        EXPECT_GT(openTravelWithoutSubsidy, 0);
        EXPECT_GT(mixedGeneral, 0);
        EXPECT_GT(openWithoutBank, 0);
        EXPECT_GT(openWithBank, 0);
        EXPECT_EQ(reasonsWithPathAndSum, 1);
    });
}

TEST_F(DemoServiceTest, SameSeedGivesTheSameDemoSet)
{
    auto seeded = [] {
        standin::model::ModelData data;
        standin::model::SeedDemoAccounts(data);
        standin::model::SeedDemoBilling(data, standin::model::kDemoSeed, QDate(2026, 3, 15));
        return QJsonDocument(standin::model::Snapshot(data)).toJson();
    };
    EXPECT_EQ(seeded(), seeded());
}

TEST_F(DemoServiceTest, EveryPathButSignInNeedsAKnownToken)
{
    DemoClient anonymous(server);
    DemoClient stranger(server);
    stranger.setToken("not-a-token");
    for (const char* path : {"/agent/invoice/getInvoices", "/agent/bill/getBill", "/agent/bill/createdBill",
                             "/agent/bill/invoice/getReim", "/invoicepur/getPur", "/agent/invoice/getCompany",
                             "/invoices/deleteInvoices", "/agent/invoiceScan/getInvoiceScan", "/agent/bill/hasWait"}) {
        EXPECT_EQ(Code(anonymous.call(path, {{"bid", "3001"}, {"orgId", "101"}})), -90017) << path;
        EXPECT_EQ(Code(stranger.call(path, {{"bid", "3001"}, {"orgId", "101"}})), -90017) << path;
    }
    EXPECT_EQ(Code(anonymous.upload("/invoicepur/inputInvoicePur", "a.jpg", "x", {{"uid", "1001"}})), -90017);
}

TEST_F(DemoServiceTest, BadInputGetsACodeAndAMessageNeverACrash)
{
    DemoClient admin = signedIn(kAdmin);
    const std::vector<std::pair<std::string, Fields>> cases{
        {"/agent/bill/invoice/getReim", {{"bid", "999999"}}},
        {"/agent/bill/invoice/getReim", {{"bid", "abc"}}},
        {"/agent/invoice/getInvoices", {{"orgId", "-5"}, {"page", "x"}}},
        {"/invoicepur/getInvoicePurById", {{"ids", "1,,x"}}},
        {"/agent/bill/createdBill", {{"uid", "1001"}, {"billName", ""}, {"orgId", "101"}, {"year", "2026"}, {"month", "1"}}},
        {"/agent/bill/createdBill", {{"uid", "1001"}, {"billName", "x"}, {"orgId", "101"}, {"year", "2026"}, {"month", "13"}}},
        {"/agent/bill/submitBill", {{"bid", "0"}}},
        {"/agent/bill/invoice/changeAngle", {{"invId", "20001"}, {"angle", "45"}}},
        {"/agent/bill/invoice/updAnnex", {{"invId", "20001"}, {"annexid", "1,2,3,4,5,6,7,8,9"}}},
        {"/agent/bill/invoice/updateSubsidy", {{"bid", "3001"}, {"invId", "424242"}}},
        {"/agent/bill/invoice/verInvoiceReimb", {{"invId", "0"}, {"billingDate", "2026-02-30"}, {"invoiceType", "4"}, {"bid", "3001"}}},
        {"/agent/bill/invoice/otherInvoiceReimb", {{"bid", "3001"}, {"invoiceType", "4"}, {"val", "[not json"}}},
        {"/invoices/deleteInvoices", {{"uid", "1001"}, {"invIds", "20001"}, {"mobileCode", "012345"}, {"session", "forged"}}},
        {"/invoices/delInvByTimenode", {{"uid", "1001"}, {"year", "20x6"}}},
        {"/agent/invoiceScan/deleteScan", {{"invIds", ""}, {"bid", "3001"}}},
        {"/invoicepur/putIn", {{"invIds", "20001"}, {"orgId", "424242"}}},
    };
    for (const auto& [path, fields] : cases) {
        const QJsonObject answer = admin.call(path, fields);
        EXPECT_NE(Code(answer), 0) << path;
        EXPECT_NE(Code(answer), -999) << path << ": no coded answer";
        EXPECT_FALSE(answer.value("msg").toString().isEmpty()) << path;
    }
    EXPECT_EQ(Code(admin.call("/agent/bill/hasWait")), 0);
}

TEST_F(DemoServiceTest, UploadIsCheckingForAFewReadsThenGetsTheCheckOutcome)
{
    DemoClient staff = signedIn(kStaff);
    const int bid = openBillOfStaff();
    ASSERT_NE(bid, 0);
    const std::string picture = "demo-upload-picture-bytes";
    const Fields texts{{"uid", std::to_string(staff.uid())}, {"collectionType", "5"}, {"bid", std::to_string(bid)},
                       {"origFileName", "票据.jpg"}, {"inputTime", "2026-03-05 14:07:09"}};
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "scan_Mi.jpg", picture, texts)), 0);
    const int invId = invoices().back().invId;

    std::vector<int> states;
    for (int read = 0; read < 4; ++read) {
        const QJsonObject invoice = InvoiceById(DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}})), invId);
        states.push_back(invoice.value("examineState").toObject().value("val").toInt());
    }
    EXPECT_EQ(states, (std::vector<int>{4, 4, 2, 2}));

    // The same file again is a repeat entry: a suspected wrong invoice with the warning in its checks.
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "scan_Mi.jpg", picture, texts)), 0);
    const int second = invoices().back().invId;
    QJsonObject repeated;
    for (int read = 0; read < 3; ++read)
        repeated = InvoiceById(DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}})), second);
    EXPECT_EQ(repeated.value("examineState").toObject().value("val").toInt(), 5);
    const QJsonObject checks = QJsonDocument::fromJson(repeated.value("linkInfo").toString().toUtf8()).object();
    EXPECT_EQ(checks.value("repeatEntry").toObject().value("code").toInt(), 2);

    // Ignoring the warning marks it with code 5 and clears the suspicion.
    const QJsonObject ignored = staff.call("/agent/bill/invoice/IgnoreWarning", {{"uid", std::to_string(staff.uid())}, {"invId", std::to_string(second)}});
    ASSERT_EQ(Code(ignored), 0);
    EXPECT_NE(ignored.value("data").toObject().value("linkInfo").toString().indexOf("\"repeatEntry\":{\"code\":5"), -1);

    // The stored picture is served back as uploaded; the original under its input-time name.
    const std::string imgPath = repeated.value("imgPath").toString().toStdString();
    EXPECT_EQ(staff.download(imgPath), picture);
    QString stamp = repeated.value("inputTime").toString();
    stamp.remove(QRegularExpression(QStringLiteral("[- :]")));
    QString original = repeated.value("imgPath").toString().replace(QStringLiteral("invoiceimg"), QStringLiteral("originalImgs"));
    original = original.left(original.lastIndexOf('/') + 1) + stamp + QStringLiteral("_票据.jpg");
    EXPECT_EQ(staff.download(original.toStdString()), picture);
}

TEST_F(DemoServiceTest, BillsMoveThroughTheirWorkflowAndRefuseWrongSteps)
{
    DemoClient staff = signedIn(kStaff);
    DemoClient finance = signedIn(kFinance);
    const QJsonObject created = staff.call("/agent/bill/createdBill",
        {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "三月费用"}, {"orgId", "101"},
         {"orgName", ""}, {"reimbursementType", "2"}, {"department", "财务部"}, {"subject", "s"}, {"business", "b"},
         {"year", "2026"}, {"month", "3"}});
    ASSERT_EQ(Code(created), 0);
    const std::string bid = std::to_string(created.value("data").toObject().value("bid").toInt());
    const Fields submit{{"bid", bid}, {"invSum", "2"}, {"billInfo", "{}"}, {"totalAcount", "0.00"}};
    const Fields decide{{"bid", bid}, {"operatorId", std::to_string(finance.uid())}, {"operator", "李娜"}, {"examineType", "0"}};

    EXPECT_NE(Code(finance.call("/agent/bill/doPass", decide)), 0);  // not submitted yet
    EXPECT_EQ(Code(staff.call("/agent/bill/submitBill", submit)), 0);
    EXPECT_NE(Code(staff.call("/agent/bill/deleteBill", {{"bid", bid}})), 0);  // waiting for review
    EXPECT_EQ(Code(staff.call("/agent/bill/doPass", decide)), 403);           // an employee does not review
    EXPECT_EQ(Code(finance.call("/agent/bill/doPass", decide)), 0);
    EXPECT_EQ(Code(finance.call("/agent/bill/deApprove", decide)), 0);
    Fields reject = decide;
    reject.insert(reject.begin() + 1, {{"invoInfo", "[]"}, {"errorInfo", "缺少发票"}});
    EXPECT_EQ(Code(finance.call("/agent/bill/doReject", reject)), 0);

    const QJsonArray bills = DataArray(staff.call("/invoicereim/getMyBill", {{"uid", std::to_string(staff.uid())}, {"year", "2026"}, {"month", "3"}}));
    QJsonObject mine;
    for (const QJsonValue& value : bills) {
        if (value.toObject().value("bid").toInt() == std::stoi(bid)) mine = value.toObject();
    }
    EXPECT_EQ(mine.value("reimbursementState").toObject().value("val").toInt(), 3);
    EXPECT_EQ(mine.value("errorInfo").toString(), QStringLiteral("缺少发票"));
    EXPECT_EQ(mine.value("examineCount").toInt(), 3);
    EXPECT_EQ(mine.value("invSum").toInt(), 2);  // the count it was submitted with
    EXPECT_TRUE(mine.value("payeeSwitch").toBool()) << "company 101's bills carry the payee's bank data";

    // A change must name a known reimburser; a rejected bill goes back to its author.
    const Fields change{{"bid", bid}, {"uid", "-1"}, {"userName", "外人"}, {"billName", "三月费用"}, {"reimbursementType", "2"}};
    const QJsonObject refused = staff.call("/agent/bill/jumpBill", change);
    EXPECT_NE(Code(refused), 0);
    EXPECT_FALSE(refused.value("msg").toString().isEmpty());
    EXPECT_EQ(Code(staff.call("/agent/bill/rollbackReimb", {{"bid", bid}})), 0);
    EXPECT_NE(Code(staff.call("/agent/bill/rollbackReimb", {{"bid", bid}})), 0);  // already with its author
    EXPECT_EQ(Code(staff.call("/agent/bill/deleteBill", {{"bid", bid}})), 0);
}

TEST_F(DemoServiceTest, DeletionNeedsTheCodeSentToTheDeletionNumber)
{
    DemoClient admin = signedIn(kAdmin);
    const std::string uid = std::to_string(admin.uid());
    const std::string mobile = admin.call("/invoices/getMobile", {{"orgId", "101"}}).value("data").toObject().value("mobile").toString().toStdString();
    ASSERT_FALSE(mobile.empty());
    const std::string session = admin.call("/invoices/getMobileCode", {{"uid", uid}, {"mobile", mobile}}).value("data").toObject().value("session").toString().toStdString();
    ASSERT_FALSE(session.empty());
    const int victim = [&] {
        for (const auto& invoice : invoices()) {
            if (invoice.orgId == 101 && invoice.putIn) return invoice.invId;
        }
        return 0;
    }();
    const Fields deletion{{"uid", uid}, {"invIds", std::to_string(victim)}, {"mobileCode", "012345"}, {"session", session}};

    EXPECT_NE(Code(admin.call("/invoices/deleteInvoices", deletion)), 0);  // not confirmed yet
    EXPECT_EQ(Code(admin.call("/invoices/checkMobileCode", {{"session", session}, {"mobileCode", "112345"}})), -10001);
    EXPECT_EQ(Code(admin.call("/invoices/checkMobileCode", {{"session", session}, {"mobileCode", "012345"}})), 0);
    EXPECT_EQ(Code(admin.call("/invoices/deleteInvoices", deletion)), 0);
    EXPECT_FALSE(server.context().model.read([&](const auto& data) { return data.invoices.find(victim) != nullptr; }));

    // Another user cannot spend the admin's confirmed session.
    DemoClient finance = signedIn(kFinance);
    Fields stolen = deletion;
    stolen[0].second = std::to_string(finance.uid());
    EXPECT_NE(Code(finance.call("/invoices/deleteInvoices", stolen)), 0);
}

TEST_F(DemoServiceTest, EverySmsCodeGoesToTheLogAndTheInactiveUserCanBeActivated)
{
    const std::string inactive = standin::model::InactiveDemoAccount().mobile;
    DemoClient visitor(server);
    const std::string activation = visitor.call("/users/getMobileCode", {{"mobile", inactive}, {"tmpl", "1"}, {"platform", "5"}})
                                       .value("data").toObject().value("flag").toString().toStdString();
    ASSERT_FALSE(activation.empty());
    EXPECT_EQ(Code(visitor.call("/users/getMobileCode", {{"mobile", kFinance}, {"tmpl", "2"}, {"platform", "5"}})), 0);
    EXPECT_EQ(Code(visitor.call("/adminRegiste/getMobileCode", {{"userPhone", "13700000099"}})), 0);
    DemoClient admin = signedIn(kAdmin);
    const std::string deletionMobile =
        admin.call("/invoices/getMobile", {{"orgId", "101"}}).value("data").toObject().value("mobile").toString().toStdString();
    EXPECT_EQ(Code(admin.call("/invoices/getMobileCode", {{"uid", std::to_string(admin.uid())}, {"mobile", deletionMobile}})), 0);
    // Refused requests send nothing.
    EXPECT_NE(Code(visitor.call("/users/getMobileCode", {{"mobile", "13700000098"}, {"tmpl", "1"}, {"platform", "5"}})), 0);

    std::vector<std::pair<std::string, std::string>> sent;
    for (const standin::SmsMessage& message : server.context().sms.sent()) {
        EXPECT_EQ(message.code, standin::model::Sessions::kDemoSmsCode);
        sent.emplace_back(message.mobile, message.purpose);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {{inactive, "员工账号激活"},
                                                                       {kFinance, "忘记密码"},
                                                                       {"13700000099", "企业账号注册"},
                                                                       {deletionMobile, "删除发票或更换删除手机号"}};
    EXPECT_EQ(sent, expected);

    // The inactive user cannot sign in until activated; then the service admits the number.
    EXPECT_FALSE(DemoClient(server).signIn(inactive, ""));
    const QJsonObject checked = visitor.call(
        "/users/checkCode", {{"mobile", inactive}, {"code", "012345"}, {"sid", activation}, {"platform", "5"}});
    ASSERT_EQ(Code(checked), 0);
    EXPECT_EQ(checked.value("data").toObject().value("orgName").toString(), QStringLiteral("苏州明远科技有限公司"));
    EXPECT_EQ(Code(visitor.call("/users/register", {{"mobile", inactive}, {"password", "activated-1"},
                                                   {"email", "sun.xiaomei@mingyuantech.com.cn"}, {"platform", "5"}})),
              0);
    EXPECT_TRUE(DemoClient(server).signIn(inactive, "activated-1"));
}

TEST_F(DemoServiceTest, ManagementListPagesAndFilters)
{
    DemoClient admin = signedIn(kAdmin);
    auto query = [&](const std::string& page, const std::string& length, const std::string& invoiceType) {
        Fields fields{{"orgId", "102"}};
        for (const char* name : {"year", "month", "day", "name", "userName", "billingDate"}) fields.push_back({name, ""});
        fields.push_back({"invoiceType", invoiceType});
        for (const char* name : {"collectionType", "invoiceCode", "invoiceNumber", "amountTax", "endamountTax",
                                 "salesName", "purchaserName", "commodityName"}) fields.push_back({name, ""});
        fields.insert(fields.end(), {{"page", page}, {"length", length}, {"veragainState", ""}, {"inputTime", ""},
                                     {"orderBy", "inputTime"}, {"sortType", "desc"}});
        return admin.call("/agent/invoice/getInvoices", fields);
    };
    const QJsonObject first = query("1", "7", "");
    ASSERT_EQ(Code(first), 0);
    const QJsonObject data = first.value("data").toObject();
    const int total = data.value("total").toInt();
    EXPECT_GT(total, 7);
    EXPECT_EQ(data.value("totalPage").toInt(), (total + 6) / 7);
    EXPECT_EQ(data.value("invoices").toArray().size(), 7);
    const int lastPage = data.value("totalPage").toInt();
    EXPECT_EQ(query(std::to_string(lastPage), "7", "").value("data").toObject().value("invoices").toArray().size(),
              total - (lastPage - 1) * 7);

    for (const QJsonValue& value : query("1", "500", "20").value("data").toObject().value("invoices").toArray())
        EXPECT_EQ(value.toObject().value("invoiceType").toObject().value("value").toInt(), 20);
    EXPECT_EQ(Code(query("1", "7", "9999")), -90003);  // nothing of that kind
}

TEST_F(DemoServiceTest, EveryDemoAttachmentAndItsInvoiceNameEachOther)
{
    using namespace standin::model;
    std::map<int, Invoice> byId;
    for (const Invoice& invoice : invoices()) byId[invoice.invId] = invoice;
    int bound = 0;
    for (const auto& [id, invoice] : byId) {
        if (invoice.invoiceType == kAttachmentType) {
            ASSERT_FALSE(invoice.annexid.empty()) << id << ": every demo attachment is built bound";
            const Invoice& owner = byId.at(std::stoi(invoice.annexid));
            EXPECT_TRUE(QString::fromStdString(owner.annexid).split(',').contains(QString::number(id))) << id;
            ++bound;
            continue;
        }
        for (const QString& annex : QString::fromStdString(invoice.annexid).split(',', Qt::SkipEmptyParts))
            EXPECT_EQ(byId.at(annex.toInt()).annexid, std::to_string(id)) << annex.toStdString();
    }
    EXPECT_GT(bound, 2);
}

// Binding gives each attachment its invoice's id, moves one bound elsewhere, and unbinding or
// deleting the invoice leaves it unbound, so the bill's list shows it again.
TEST_F(DemoServiceTest, BindingNamesTheOwnerInTheAttachmentAndUnbindingClearsIt)
{
    using namespace standin::model;
    DemoClient staff = signedIn(kStaff);
    const int bid = openBillOfStaff();
    std::vector<int> owners;
    for (const Invoice& invoice : invoices())
        if (invoice.bid == bid && invoice.invoiceType != kAttachmentType) owners.push_back(invoice.invId);
    ASSERT_GE(owners.size(), 2u);
    const std::string a = std::to_string(owners[0]), b = std::to_string(owners[1]);
    const Fields intoBill{{"uid", std::to_string(staff.uid())}, {"bid", std::to_string(bid)}};
    std::vector<std::string> uploaded;
    for (const char* name : {"x.jpg", "y.jpg", "z.jpg"}) {
        ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/uploadAnnex", name, "picture", intoBill)), 0);
        uploaded.push_back(std::to_string(invoices().back().invId));
    }
    const std::string x = uploaded[0], y = uploaded[1], z = uploaded[2];
    // The annexid of each record as the bill's list answers it.
    auto annexid = [&](const std::string& id) {
        const QJsonArray list = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}}));
        const QJsonObject record = InvoiceById(list, std::stoi(id));
        return record.isEmpty() ? std::string("<gone>") : record.value("annexid").toString().toStdString();
    };
    auto bind = [&](const std::string& owner, const std::string& ids) {
        return Code(staff.call("/agent/bill/invoice/updAnnex", {{"invId", owner}, {"annexid", ids}}));
    };
    using Expected = std::vector<std::pair<std::string, std::string>>;
    auto expect = [&](const char* step, const Expected& wanted) {
        for (const auto& [id, text] : wanted) EXPECT_EQ(annexid(id), text) << step << ": record " << id;
    };

    expect("uploaded to the bill", {{x, ""}, {y, ""}, {z, ""}});
    ASSERT_EQ(bind(a, x + "," + y), 0);
    expect("bound to a", {{a, x + "," + y}, {x, a}, {y, a}, {z, ""}});
    ASSERT_EQ(bind(b, y + "," + z), 0);
    expect("y moved to b", {{a, x}, {b, y + "," + z}, {x, a}, {y, b}, {z, b}});
    ASSERT_EQ(bind(a, ""), 0);
    expect("a unbinds x", {{a, ""}, {x, ""}, {y, b}});
    ASSERT_EQ(Code(staff.call("/agent/bill/invoice/deleteAnnex", {{"invId", z}})), 0);
    expect("z deleted", {{b, y}, {z, "<gone>"}});
    ASSERT_EQ(Code(staff.call("/agent/bill/invoice/deleteReim", {{"invIds", b}})), 0);
    expect("b deleted", {{b, "<gone>"}, {y, ""}});

    // An attachment uploaded for a purchase invoice is bound to it, and the attachment dialog's
    // list still offers it.
    int purchase = 0;
    for (const Invoice& invoice : invoices())
        if (invoice.purchase && !invoice.putIn && invoice.uid == staff.uid() && invoice.invoiceType != kAttachmentType)
            purchase = invoice.invId;
    ASSERT_NE(purchase, 0);
    const Fields forPurchase{{"uid", std::to_string(staff.uid())}, {"invId", std::to_string(purchase)}};
    ASSERT_EQ(Code(staff.upload("/invoicepur/uploadAnnex", "p.jpg", "picture", forPurchase)), 0);
    const int attachment = invoices().back().invId;
    const QJsonObject offered = InvoiceById(DataArray(staff.call("/invoicepur/getAnnex", {{"uid", std::to_string(staff.uid())}})), attachment);
    EXPECT_EQ(offered.value("annexid").toString(), QString::number(purchase));
}

// The demo set holds together: every bill that went to review holds invoices billed within or
// before its month, counts and sums them and keeps its company's payee setting with the payee
// data it was submitted with, billTime is the bill's month, every invoice carries
// the fields its kind requires, deletion SMS go to mobile numbers and the users' addresses pass
// the program's own check.
TEST_F(DemoServiceTest, TheDemoSetHoldsTogether)
{
    using namespace standin::model;
    server.context().model.read([&](const ModelData& data) {
        for (const Bill* bill : data.bills.all()) {
            SCOPED_TRACE("bill " + std::to_string(bill->bid));
            int invoices = 0;
            for (const Invoice* invoice : data.invoices.all()) {
                if (invoice->bid != bill->bid || invoice->invoiceType == kAttachmentType) continue;
                ++invoices;
                const QDate billed = QDate::fromString(QString::fromStdString(invoice->billingDate), "yyyy-MM-dd");
                ASSERT_TRUE(billed.isValid()) << invoice->billingDate;
                EXPECT_LE(billed.year() * 100 + billed.month(), bill->year * 100 + bill->month)
                    << "invoice " << invoice->invId << " of " << invoice->billingDate << " in a bill of " << bill->timeNode();
            }
            if (bill->state != kNotSubmitted) {
                EXPECT_GT(invoices, 0);
                // Its forms show the payee data it was submitted with.
                EXPECT_EQ(bill->payeeSwitch, CarriesPayeeData(data, bill->orgId));
                if (bill->payeeSwitch) {
                    EXPECT_FALSE(bill->payee.empty() || bill->accountNo.empty());
                }
            }
            const BillFigures figures = FiguresOfBill(data.invoices, bill->bid);
            EXPECT_EQ(bill->invSum, figures.count);
            EXPECT_EQ(bill->totalAcount, figures.total);
            EXPECT_EQ(bill->billTime, bill->timeNode());
        }

        // Fields a kind requires are those its dictionary entry gives a position.
        std::map<int, std::vector<std::string>> required;
        for (const QJsonValue& type : data.reference.invoiceTypes) {
            for (const QJsonValue& field : type.toObject().value("invoiceFields").toArray()) {
                const QJsonObject entry = field.toObject();
                if (entry.value("imperSort").toInt() > 0 && entry.value("parentField").toString().isEmpty())
                    required[type.toObject().value("invoiceType").toInt()].push_back(entry.value("field").toString().toStdString());
            }
        }
        EXPECT_FALSE(required[kAttachmentType].empty()) << "the attachment lists have columns";
        for (const Invoice* invoice : data.invoices.all()) {
            const QJsonObject val = QJsonDocument::fromJson(QByteArray::fromStdString(invoice->val)).object();
            for (const std::string& field : required[invoice->invoiceType]) {
                if (invoice->invoiceType == kAttachmentType && field == "annexType") continue;  // a record field, not a face field
                const QJsonValue value = val.value(QString::fromStdString(field));
                EXPECT_TRUE(value.isArray() ? !value.toArray().isEmpty() : !value.toVariant().toString().isEmpty())
                    << "invoice " << invoice->invId << " of kind " << invoice->invoiceType << " lacks " << field;
            }
        }

        // An agency's number is where the deletion SMS goes.
        for (const Company* company : data.companies.all()) {
            if (company->parentId != 0) continue;
            EXPECT_TRUE(QRegularExpression("^1[3-9][0-9]{9}$").match(QString::fromStdString(company->mobile)).hasMatch())
                << company->orgName << ": " << company->mobile;
        }
        for (const User* user : data.users.all())
            EXPECT_TRUE(AccountInputRules::IsValidEmail(QString::fromStdString(user->email))) << user->email;
    });
}

// Invoices captured into a new bill by picture and typed by hand come back from the check with
// their faces filled and their total as the amount to reimburse (the program sends none), so the
// bill can be submitted with its sum; the draft counts them as they come; its printed tables are
// Chinese.
TEST_F(DemoServiceTest, ANewBillOfCapturedAndTypedInvoicesIsCompleteCountedAndPrinted)
{
    DemoClient staff = signedIn(kStaff);
    const QDate today = QDate::currentDate();
    const QJsonObject created = staff.call("/agent/bill/createdBill",
        {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "本月费用"}, {"orgId", "101"},
         {"orgName", ""}, {"reimbursementType", "2"}, {"department", "财务部"}, {"subject", "s"}, {"business", "b"},
         {"year", std::to_string(today.year())}, {"month", std::to_string(today.month())}});
    ASSERT_EQ(Code(created), 0);
    const std::string bid = std::to_string(created.value("data").toObject().value("bid").toInt());
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "scan_Mi.jpg", "a new picture",
                                {{"uid", std::to_string(staff.uid())}, {"collectionType", "5"}, {"bid", bid},
                                 {"origFileName", "票据.jpg"}, {"inputTime", ""}})), 0);
    ASSERT_EQ(Code(staff.call("/agent/bill/invoice/verInvoiceReimb",
                              {{"invId", "0"}, {"invoiceCode", "033001900111"}, {"invoiceNumber", "12345678"},
                               {"billingDate", today.toString("yyyy-MM-dd").toStdString()}, {"totalAmount", "100.00"},
                               {"checkCode", "123456"}, {"uid", std::to_string(staff.uid())}, {"invoiceType", "4"},
                               {"collectionType", "3"}, {"trueAmount", ""}, {"cause", ""}, {"bid", bid}})), 0);

    QJsonArray listed;
    for (int read = 0; read < 4; ++read) listed = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", bid}}));
    ASSERT_EQ(listed.size(), 2);
    for (const QJsonValue& value : listed) {
        const QJsonObject invoice = value.toObject();
        EXPECT_EQ(invoice.value("examineState").toObject().value("val").toInt(), 2);
        const QJsonObject face = invoice.value("val").toObject();
        for (const char* field : {"invoiceCode", "invoiceNumber", "purchaserName", "salesName", "remarks", "amountTax", "totalTax"})
            EXPECT_FALSE(face.value(field).toString().isEmpty()) << field << " of " << invoice.value("invId").toInt();
        EXPECT_EQ(face.value("purchaserName").toString(), QStringLiteral("杭州青禾贸易有限公司"));
        EXPECT_EQ(invoice.value("trueAmount").toString(), invoice.value("amountTax").toString());
        EXPECT_NE(invoice.value("trueAmount").toString(), QString());
    }
    EXPECT_EQ(InvoiceById(listed, invoices().back().invId).value("val").toObject().value("invoiceNumber").toString(),
              QStringLiteral("12345678"));

    const QJsonArray bills = DataArray(staff.call("/invoicereim/getMyBill", {{"uid", std::to_string(staff.uid())},
                                                                            {"year", std::to_string(today.year())},
                                                                            {"month", std::to_string(today.month())}}));
    QJsonObject draft;
    for (const QJsonValue& bill : bills)
        if (std::to_string(bill.toObject().value("bid").toInt()) == bid) draft = bill.toObject();
    EXPECT_EQ(draft.value("invSum").toInt(), 2);
    EXPECT_NE(draft.value("totalAcount").toString(), QStringLiteral("0.00"));
    EXPECT_EQ(draft.value("billTime").toString(), QStringLiteral("%1-%2").arg(today.year()).arg(today.month()));

    const QJsonObject pdf = staff.call("/agent/bill/creatpdf", {{"bid", bid}});
    ASSERT_EQ(Code(pdf), 0);
    // The rendered bill travels plain, unlike the stored pictures the client unscrambles.
    const auto stored = server.context().files.find(pdf.value("data").toObject().value("pdfpath").toString().toStdString());
    ASSERT_TRUE(stored.has_value());
    const std::string bytes = stored->bytes;
    const QString file = testsupport::IsolatedRoot() + "/bill.pdf";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.data(), qint64(bytes.size()));
    out.close();
    const QStringList pages = testsupport::PdfPagesText(file);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("费用报销单")) && pages[0].contains(QStringLiteral("报销金额"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("报销明细表")) && pages[1].contains(QStringLiteral("增值税普通发票")))
        << pages[1].toStdString();
    // Both tables sort the VAT invoices into the company's fee type for them, as the program's form.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("办公费")) && !pages[0].contains(QStringLiteral("其他费"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("办公费"))) << pages[1].toStdString();
}

// An invoice counts under the fee type it was given, else under the first fee type of its
// company's settings set whose rule it meets, else under 其他费.
TEST_F(DemoServiceTest, AnInvoiceCountsUnderItsOwnFeeTypeOrTheFirstRuleItMeets)
{
    struct Case {
        const char* costType;
        int kind;
        const char* goods;
        const char* expected;
    };
    const Case cases[] = {
        {"差旅补贴", 4, "", "差旅补贴"},  // given by the user
        {"", 4, "办公用品", "办公费"},    // 发票类型 1#4#10
        {"", 92, "", "交通费"},           // 发票类型 92
        {"", 2, "住宿服务*房费", "住宿费"}, // goods name holding 房费
        {"", 25, "出租车", "其他费"},     // no rule met
    };
    server.context().model.read([&](const standin::model::ModelData& data) {
        for (const Case& c : cases) {
            standin::model::Invoice invoice;
            invoice.orgId = 101;
            invoice.invoiceType = c.kind;
            invoice.costType = c.costType;
            invoice.commodityNames = c.goods;
            EXPECT_EQ(standin::model::FeeTypeOf(data, invoice), c.expected) << "kind " << c.kind << " " << c.goods;
        }
    });
}

// An attachment keeps the name the user's file had, not that of the copy the program uploads.
TEST_F(DemoServiceTest, AnUploadedAttachmentKeepsItsOwnNameAndShowsItsFields)
{
    DemoClient staff = signedIn(kStaff);
    const int bid = openBillOfStaff();
    ASSERT_NE(bid, 0);
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/uploadAnnex", "附件_20261213150318232_Mi.jpg", "picture",
                                {{"uid", std::to_string(staff.uid())}, {"bid", std::to_string(bid)},
                                 {"origFileName", "../差旅合同.jpg"}})), 0);
    const standin::model::Invoice attachment = invoices().back();
    EXPECT_EQ(attachment.origFileName, "差旅合同.jpg");
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(attachment.val)).object().value("annexName").toString(),
              QStringLiteral("差旅合同"));
}

// 发票管理's 开票日期 and 录入时间 filters are ranges, either end open.
TEST_F(DemoServiceTest, TheManagementListFiltersDatesAsRanges)
{
    DemoClient admin = signedIn(kAdmin);
    const QDate today = QDate::currentDate();
    const std::string monthStart = QDate(today.year(), today.month(), 1).toString("yyyy-MM-dd").toStdString();
    const std::string monthEnd = QDate(today.year(), today.month(), today.daysInMonth()).toString("yyyy-MM-dd").toStdString();
    const auto listed = [&](const char* field, const std::string& range) {
        const QJsonObject answer = admin.call("/agent/invoice/getInvoices",
                                              {{"orgId", "102"}, {field, range}, {"page", "1"}, {"length", "1000"}});
        std::vector<std::string> dates;
        for (const QJsonValue& value : answer.value("data").toObject().value("invoices").toArray())
            dates.push_back(value.toObject().value(field).toString().left(10).toStdString());
        return dates;
    };
    const auto expected = [&](bool byBillingDate, const std::string& from, const std::string& to) {
        size_t count = 0;
        for (const standin::model::Invoice& invoice : invoices()) {
            if (invoice.orgId != 102 || invoice.invoiceType == standin::model::kAttachmentType || (invoice.purchase && !invoice.putIn))
                continue;
            const std::string date = byBillingDate ? invoice.billingDate : invoice.inputDate();
            count += (from.empty() || date >= from) && (to.empty() || date <= to);
        }
        return count;
    };
    const std::vector<std::string> month = listed("billingDate", monthStart + "#" + monthEnd);
    EXPECT_FALSE(month.empty());
    EXPECT_EQ(month.size(), expected(true, monthStart, monthEnd));
    for (const std::string& date : month) EXPECT_TRUE(date >= monthStart && date <= monthEnd) << date;
    EXPECT_EQ(listed("billingDate", monthStart + "#").size(), expected(true, monthStart, ""));
    EXPECT_EQ(listed("billingDate", "#" + monthStart).size(), expected(true, "", monthStart));
    EXPECT_EQ(listed("inputTime", monthStart + "#" + monthEnd).size(), expected(false, monthStart, monthEnd));
}

TEST(UpdateOfferTest, OffersTheVersionAndASetupOfTheAnnouncedSize)
{
    struct Case { const char* spec; bool accepted; const char* answer; };
    const Case cases[] = {{"2.0.5.0", true, "V2.0.5.0_0#1"},
                          {"2.0.5.0,forced", true, "V2.0.5.0_1#1"},
                          {"2.0.5.0,now", false, ""},
                          {"../../evil", false, ""},
                          {"", false, ""}};
    for (const Case& c : cases) {
        standin::UpdateServiceState update;
        const std::string before = update.versionAnswer();
        std::string error;
        EXPECT_EQ(standin::OfferUpdate(update, c.spec, &error), c.accepted) << c.spec;
        if (c.accepted) {
            EXPECT_EQ(update.versionAnswer(), c.answer);
            EXPECT_EQ(update.setup().size(), 1024u * 1024u);
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(update.versionAnswer(), before);  // the default: no newer version
        }
    }
}

TEST(DataFolderTest, StateAndUploadedFilesSurviveARestart)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-data"));
    const std::string dir = folder.toStdString();
    std::string error;
    int bid = 0;
    const std::string picture = "uploaded picture bytes";
    const std::string longName = std::string(296, 'p') + ".png";   // too long for a file name on disk
    std::string imgPath;
    std::string originalPath;
    {
        // Accounts alone keep the folder small; the invoice comes from an upload.
        standin::StandinConfig config;
        config.dataDir = dir;
        StandinServer server(config);
        standin::DataFolder data(server.context(), dir);
        server.context().model.write([](auto& model) { standin::model::SeedDemoAccounts(model); });
        ASSERT_TRUE(server.start(&error)) << error;
        data.startAutosave(std::chrono::milliseconds(50));
        DemoClient staff(server);
        ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
        const QJsonObject created = staff.call("/agent/bill/createdBill",
            {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "留存"}, {"orgId", "101"},
             {"orgName", ""}, {"reimbursementType", "2"}, {"department", ""}, {"subject", ""}, {"business", ""},
             {"year", "2026"}, {"month", "4"}});
        bid = created.value("data").toObject().value("bid").toInt();
        ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "p_Mi.png", picture,
                                    {{"uid", std::to_string(staff.uid())}, {"collectionType", "5"}, {"bid", std::to_string(bid)},
                                     {"origFileName", longName}, {"inputTime", "2026-04-01 10:00:00"}})), 0);
        imgPath = server.context().model.read([](const auto& d) { return d.invoices.all().back()->imgPath; });
        originalPath = server.context().model.read([](const auto& d) { return standin::model::OriginalFilePath(*d.invoices.all().back()); });
        ASSERT_NE(originalPath.find(longName), std::string::npos);
        server.stop();
        data.stop();
    }
    EXPECT_TRUE(QFile::exists(folder + "/state.json"));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("*~")}, QDir::Files).isEmpty());

    StandinServer restarted(DemoConfig(dir));
    standin::DataFolder data(restarted.context(), dir);
    ASSERT_TRUE(data.hasState());
    ASSERT_TRUE(standin::LoadDemoData(restarted.context(), &error, &data)) << error;
    ASSERT_TRUE(restarted.start(&error)) << error;
    DemoClient staff(restarted);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));  // tokens do not survive; accounts do
    const QJsonArray list = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}}));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value("imgPath").toString().toStdString(), imgPath);
    EXPECT_EQ(staff.download(imgPath), picture);
    const auto original = restarted.context().files.find(originalPath);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->bytes, picture);
    EXPECT_EQ(restarted.context().model.read([](const auto& d) { return d.settingsSets.find(d.companies.find(101)->setId)->orgBlacklist; }),
              "示例失信企业有限公司");
}

TEST(DataFolderTest, ABrokenStateFileIsRefusedWithAMessage)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-broken"));
    QFile file(folder + "/state.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": 99}");
    file.close();
    StandinServer server(DemoConfig(folder.toStdString()));
    standin::DataFolder data(server.context(), folder.toStdString());
    std::string error;
    EXPECT_FALSE(standin::LoadDemoData(server.context(), &error, &data));
    EXPECT_NE(error.find("state.json"), std::string::npos);
}

TEST(DataFolderTest, AFileThatCannotBeWrittenNeverStopsTheOthers)
{
    const std::string blocked = "invoiceimg/101/1/blocked.png";
    // The name the folder gives the blocked file, learnt from a folder that stores it alone.
    QString blockedDiskName;
    {
        const QString probe = testsupport::FreshFolder(QStringLiteral("standin-probe"));
        StandinServer server(DemoConfig(probe.toStdString()));
        standin::DataFolder data(server.context(), probe.toStdString());
        server.context().files.put(blocked, "x");
        std::string error;
        ASSERT_TRUE(data.save(&error)) << error;
        const QStringList names = QDir(probe + "/files").entryList(QDir::Files);
        ASSERT_EQ(names.size(), 1);
        blockedDiskName = names.front();
    }
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-blocked"));
    ASSERT_TRUE(QDir().mkpath(folder + "/files/" + blockedDiskName));   // a folder where the file should go
    const std::map<std::string, std::string> kept = {
        {"invoiceimg/101/1/a.png", "first"}, {"invoiceimg/101/2/" + std::string(300, 'n') + ".png", "long name"},
        {"invoiceimg/101/3/c.png", "last"}};
    {
        StandinServer server(DemoConfig(folder.toStdString()));
        standin::DataFolder data(server.context(), folder.toStdString());
        server.context().files.put(blocked, "never stored", true);
        for (const auto& [path, bytes] : kept) server.context().files.put(path, bytes, true);
        for (int save = 0; save < 2; ++save) {
            std::string error;
            EXPECT_FALSE(data.save(&error));
            EXPECT_NE(error.find(blockedDiskName.toStdString()), std::string::npos) << error;
        }
    }
    StandinServer restarted(DemoConfig(folder.toStdString()));
    standin::DataFolder data(restarted.context(), folder.toStdString());
    std::string error;
    ASSERT_TRUE(data.load(&error)) << error;
    EXPECT_FALSE(restarted.context().files.find(blocked));
    for (const auto& [path, bytes] : kept) {
        const auto file = restarted.context().files.find(path);
        ASSERT_TRUE(file) << path;
        EXPECT_EQ(file->bytes, bytes);
        EXPECT_TRUE(file->scrambledOnWire);
    }
}

TEST(CheckRulesTest, TheCompanySettingsSetDecidesTheOutcome)
{
    using namespace standin::model;
    struct Case {
        const char* name;
        int openOrgBlacklist;
        std::string salesName;
        std::string billingDate;
        QDate today;
        int state;
    };
    const Case cases[] = {
        {"listed seller", 1, "乙公司", "2026-01-10", QDate(2026, 3, 1), kSuspectedWrong},
        {"list switched off", 0, "乙公司", "2026-01-10", QDate(2026, 3, 1), kCheckPassed},
        {"last year before the cut-off", 1, "丙公司", "2025-12-20", QDate(2026, 1, 15), kCheckPassed},
        {"last year after the cut-off", 1, "丙公司", "2025-12-20", QDate(2026, 2, 15), kManualReview},
    };
    for (const Case& c : cases) {
        ModelData data;
        Company company;
        company.orgId = 101;
        company.setId = 301;
        data.companies.add(company);
        SettingsSet set;
        set.setId = 301;
        set.orgId = 101;
        set.switches = {{"openOrgBlacklist", c.openOrgBlacklist}, {"repeatEntry", 1}};
        set.orgBlacklist = "甲公司, 乙公司";
        set.checkCrossYear = "01-31";
        data.settingsSets.add(set);
        Invoice invoice;
        invoice.orgId = 101;
        invoice.invoiceNumber = "12345678";
        invoice.salesName = c.salesName;
        invoice.billingDate = c.billingDate;
        RunChecks(invoice, data.invoices, RulesFor(data, 101, c.today), c.today.year());
        EXPECT_EQ(invoice.examineState, c.state) << c.name;
    }
}

// Starts the stand-in executable on a free port with its state in folder; gives its base address,
// or an empty text when it did not come up.
static std::string StartStandin(QProcess& process, const QString& folder, const QStringList& extra)
{
    process.start(testpaths::BinDir() + QStringLiteral("/talvorium-standin"), QStringList{"--port", "0", "--data", folder} + extra);
    if (!process.waitForStarted(5000) || !process.waitForReadyRead(standintest::kDemoSetMs)) return std::string();
    return "http://127.0.0.1:" + QString::fromUtf8(process.readLine()).trimmed().toStdString() + "/";
}

TEST(DemoExecutable, ServesTheDemoSetAndKeepsItsStateAcrossARestart)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-exe"));
    auto start = [&](QProcess& process, const QStringList& extra) { return StartStandin(process, folder, extra); };
    int bid = 0;
    {
        QProcess process;
        const std::string base = start(process, {"--demo", "--offer-update", "2.0.5.0"});
        ASSERT_FALSE(base.empty());
        DemoClient staff(base);
        ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
        const QJsonObject created = staff.call("/agent/bill/createdBill",
            {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "进程"}, {"orgId", "101"},
             {"orgName", ""}, {"reimbursementType", "2"}, {"department", ""}, {"subject", ""}, {"business", ""},
             {"year", "2026"}, {"month", "6"}});
        ASSERT_EQ(Code(created), 0);
        bid = created.value("data").toObject().value("bid").toInt();
        process.terminate();  // the last save happens on the way out
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0);
    }
    QProcess process;
    const std::string base = start(process, {});
    ASSERT_FALSE(base.empty());
    DemoClient staff(base);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
    const QJsonArray bills = DataArray(staff.call("/invoicereim/getMyBill", {{"uid", std::to_string(staff.uid())}, {"year", "2026"}, {"month", "6"}}));
    EXPECT_TRUE(std::any_of(bills.begin(), bills.end(), [&](const QJsonValue& b) { return b.toObject().value("bid").toInt() == bid; }));
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(20000));
}

TEST(DemoExecutable, EveryAcknowledgedBillAndUploadSurvivesAKill)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-kill"));
    auto start = [&](QProcess& process, const QStringList& extra) { return StartStandin(process, folder, extra); };
    std::mutex ackedMutex;
    std::map<int, std::vector<int>> acked;  // bill -> uploads acknowledged into it
    {
        // Straight after the first start of a fresh demo folder, bills and uploads from two
        // threads, then a kill at an arbitrary moment of the load.
        QProcess process;
        const std::string base = start(process, {"--demo"});
        ASSERT_FALSE(base.empty());
        DemoClient staff(base);
        ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
        std::atomic<bool> killed{false};
        auto load = [&](int thread) {
            for (int round = 0; !killed; ++round) {
                const QJsonObject created = staff.call("/agent/bill/createdBill",
                    {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "负载" + std::to_string(thread)},
                     {"orgId", "101"}, {"orgName", ""}, {"reimbursementType", "2"}, {"department", ""}, {"subject", ""},
                     {"business", ""}, {"year", "2026"}, {"month", "7"}});
                if (Code(created) != 0) continue;
                const int bid = created.value("data").toObject().value("bid").toInt();
                {
                    const std::lock_guard lock(ackedMutex);
                    acked[bid];
                }
                const Fields intoBill{{"uid", std::to_string(staff.uid())}, {"bid", std::to_string(bid)}};
                const QJsonObject uploaded = staff.upload("/agent/bill/invoice/uploadAnnex", "k.jpg", "picture", intoBill);
                if (Code(uploaded) != 0) continue;
                const std::lock_guard lock(ackedMutex);
                acked[bid].push_back(round);
            }
        };
        {
            std::vector<std::jthread> threads;
            for (int thread = 0; thread < 2; ++thread) threads.emplace_back(load, thread);
            // Some work is acknowledged first (a loaded or sanitizer build takes its time over the
            // first save); after that the moment of the kill is the subject: any moment must do.
            const auto patience = std::chrono::steady_clock::now() + std::chrono::minutes(3);
            auto anythingAcked = [&] {
                const std::lock_guard lock(ackedMutex);
                return !acked.empty();
            };
            while (!anythingAcked() && std::chrono::steady_clock::now() < patience)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            process.kill();
            ASSERT_TRUE(process.waitForFinished(20000));
            killed = true;
        }
    }
    ASSERT_FALSE(acked.empty());
    QProcess process;
    const std::string base = start(process, {});
    ASSERT_FALSE(base.empty());
    DemoClient staff(base);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
    const QJsonArray bills = DataArray(staff.call("/invoicereim/getMyBill", {{"uid", std::to_string(staff.uid())}, {"year", "2026"}, {"month", "7"}}));
    std::set<int> kept;
    for (const QJsonValue& bill : bills) kept.insert(bill.toObject().value("bid").toInt());
    int uploads = 0, uploadsKept = 0;
    for (const auto& [bid, rounds] : acked) {
        EXPECT_TRUE(kept.count(bid)) << "bill " << bid << " was acknowledged and is gone";
        const QJsonArray list = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}}));
        uploads += int(rounds.size());
        uploadsKept += std::min(int(list.size()), int(rounds.size()));
        // An upload stored but killed before its answer reached the client may be there too:
        // at most the one each bill had in flight.
        EXPECT_GE(list.size(), qsizetype(rounds.size())) << "bill " << bid;
        EXPECT_LE(list.size(), qsizetype(rounds.size()) + 1) << "bill " << bid;
    }
    std::cout << acked.size() << " bills and " << uploads << " uploads acknowledged before the kill; "
              << kept.size() << " bills and " << uploadsKept << " uploads there after the restart\n";
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(20000));
}
