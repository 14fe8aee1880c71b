// The demo set: invoices of every kind and state over two years, bills of both types in every
// state with the figures their forms show, attachments, scanned pages, and records that hold
// together.
#include "DemoServiceFixture.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/UpdateOffer.h"
#include "shell/AccountInputRules.h"
#include "standin/model/BillFigures.h"
#include "standin/model/BillingJson.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/DemoBilling.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/DemoPlaces.h"
#include "standin/model/Invoices.h"
#include "standin/model/ModelSnapshot.h"
#include "support/PdfPrintout.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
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
#include <tuple>

using standin::StandinServer;
using standintest::Code;
using standintest::DemoClient;
using standintest::Fields;
using namespace standintest;
using DemoDataTest = DemoServiceFixture;
TEST_F(DemoDataTest, DemoSetCoversEveryKindStateAndTwoYears)
{
    const auto all = invoices();
    std::set<int> kinds;
    std::set<int> orgs;
    std::set<std::string> years;
    int own = 0, pdf = 0, ofd = 0, attachments = 0, purchase = 0, inBills = 0;
    for (const auto& invoice : all) {
        if (invoice.invoiceType == invoicekind::kAttachment) {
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
    // 300, the three of the bill waiting for its paper and the ticket home of a trip that held
    // no other invoice.
    EXPECT_EQ(own, 304);
    EXPECT_EQ(orgs.size(), 5u);
    EXPECT_EQ(years.size(), 2u);
    // Every kind of the field dictionary, and only those.
    std::set<int> dictionaryKinds;
    server.context().model.read([&](const standin::model::ModelData& data) {
        for (const QJsonValue& type : data.reference.invoiceTypes) dictionaryKinds.insert(type.toObject().value("invoiceType").toInt());
    });
    // The attachment entry only lends attachment records their dictionary; no invoice is of it.
    EXPECT_EQ(dictionaryKinds.erase(invoicekind::kAttachment), 1u);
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

// The cashier enters the bills of his companies' people: bills of every kind and state, two
// drafts of this month among them, in "我的报销单" as the bills he entered.
TEST_F(DemoDataTest, TheCashierEntersBillsOfEveryKindWithTwoDraftsThisMonthAndARejectedOne)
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
            if (bill->subId != cashier) continue;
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
TEST_F(DemoDataTest, OneBillWaitsForReviewWithoutScannedPaper)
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

TEST_F(DemoDataTest, SomeInvoicesAreStoredAsPdfAndSomeCarryAServedVoucher)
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

TEST_F(DemoDataTest, AWaitingBillHoldsEveryKindOfInvoiceTheReviewDialogShows)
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
        if (invoice.bid != bid || invoice.invoiceType == invoicekind::kAttachment) continue;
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

TEST_F(DemoDataTest, ExportableFilesOfEveryKind)
{
    int pdfRenditions = 0, pdfVouchers = 0, jpgVouchers = 0;
    std::map<std::string, int> attachmentKinds;
    for (const auto& invoice : invoices()) {
        const std::string rendition = invoice.imgPath.substr(invoice.imgPath.rfind(',') + 1);
        const auto file = server.context().files.find(rendition);
        ASSERT_TRUE(file.has_value()) << rendition;
        if (invoice.invoiceType == invoicekind::kAttachment) {
            // An OFD is kept with the picture the service renders of it, which the screens show.
            const size_t ofd = invoice.imgPath.find(".ofd,");
            const std::string stored = ofd == std::string::npos ? invoice.imgPath : invoice.imgPath.substr(0, ofd + 4);
            ++attachmentKinds[stored.substr(stored.rfind('.'))];
            EXPECT_TRUE(server.context().files.find(stored).has_value()) << stored;
            if (rendition.ends_with(".png")) {
                EXPECT_EQ(file->bytes.substr(1, 3), "PNG");
            }
            if (stored.ends_with(".ofd")) {
                EXPECT_NE(ofd, std::string::npos) << invoice.imgPath;
                EXPECT_TRUE(QImage::fromData(QByteArray::fromStdString(file->bytes), "JPEG").width() > 0) << rendition;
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

TEST_F(DemoDataTest, DemoBillsGiveTheReimbursementFormsFiguresToShow)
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
                const bool bound = invoice->invoiceType == invoicekind::kAttachment && !invoice->annexid.empty();
                invoices += invoice->bid == bill->bid && !bound;
                if (invoice->bid == bill->bid && invoice->invoiceType != invoicekind::kAttachment)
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

TEST_F(DemoDataTest, SameSeedGivesTheSameDemoSet)
{
    auto seeded = [] {
        standin::model::ModelData data;
        standin::model::SeedDemoAccounts(data);
        standin::model::SeedDemoBilling(data, standin::model::kDemoSeed, QDate(2026, 3, 15));
        return QJsonDocument(standin::model::Snapshot(data)).toJson();
    };
    EXPECT_EQ(seeded(), seeded());
}

TEST_F(DemoDataTest, EveryDemoAttachmentAndItsInvoiceNameEachOther)
{
    using namespace standin::model;
    std::map<int, Invoice> byId;
    for (const Invoice& invoice : invoices()) byId[invoice.invId] = invoice;
    int bound = 0;
    for (const auto& [id, invoice] : byId) {
        if (invoice.invoiceType == invoicekind::kAttachment) {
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

// The demo set holds together: every bill that went to review holds invoices billed within or
// before its month, counts and sums them and keeps its company's payee setting with the payee
// data it was submitted with, billTime is the bill's month, every invoice carries
// the fields its kind requires, deletion SMS go to mobile numbers and the users' addresses pass
// the program's own check.
TEST_F(DemoDataTest, TheDemoSetHoldsTogether)
{
    using namespace standin::model;
    server.context().model.read([&](const ModelData& data) {
        for (const Bill* bill : data.bills.all()) {
            SCOPED_TRACE("bill " + std::to_string(bill->bid));
            int invoices = 0;
            for (const Invoice* invoice : data.invoices.all()) {
                if (invoice->bid != bill->bid || invoice->invoiceType == invoicekind::kAttachment) continue;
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
            if (bill->type == kTravelBill) {
                // The form of a travel bill shows the sum of its trips, subsidy and fees.
                const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(bill->billInfo)).object();
                const double shown = info.value("allopatryAmount").toDouble() + info.value("subsidyAmount").toDouble() +
                                     info.value("feeAmount").toDouble();
                EXPECT_EQ(bill->totalAcount, QString::number(shown, 'f', 2).toStdString());
                // A trip of a few days, not of months.
                const int days = info.value("subsidyCount").toInt();
                EXPECT_LE(days, 7);
                if (!info.value("allopatry").toArray().isEmpty()) {
                    EXPECT_GE(days, 1);
                }
            } else {
                EXPECT_EQ(bill->totalAcount, figures.total);
            }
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
        EXPECT_FALSE(required[invoicekind::kAttachment].empty()) << "the attachment lists have columns";
        for (const Invoice* invoice : data.invoices.all()) {
            const QJsonObject val = QJsonDocument::fromJson(QByteArray::fromStdString(invoice->val)).object();
            for (const std::string& field : required[invoice->invoiceType]) {
                if (invoice->invoiceType == invoicekind::kAttachment && field == "annexType") continue;  // a record field, not a face field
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

// Every demo bill is made of invoices a reviewer would believe: each invoice of a kind its fee
// type files (a trip a train or plane ticket, lodging a hotel's VAT invoice, an office fee
// goods …) and billed in the bill's month; a travel bill's trips are one leg each, by the
// ticket's vehicle between two places on the ticket's day, and its other invoices lie within
// the trip.
TEST_F(DemoDataTest, EveryBillsInvoicesFitItsKindAndTheirFeeTypes)
{
    using namespace standin::model;
    struct Fit { std::set<int> kinds; std::set<std::string> goods; };
    const std::map<std::string, Fit> fits{
        {"办公费", {{1, 4, 10}, {"办公用品", "打印纸", "电子元件"}}},
        {"住宿费", {{4, 10}, {"住宿服务"}}},
        {"业务招待费", {{4, 10}, {"餐饮服务"}}},
        {"交通费", {{25, 26, 14, 10}, {"运输服务", "经营租赁通行费"}}},
        {"市内交通费", {{25}, {}}},
        {"其他费", {{4, 10, 23}, {"咨询服务", "会议服务"}}},
        {"差旅补贴", {{23}, {}}},
        {"异地交通费", {{invoicekind::kRailwayTicket, 27}, {}}},
    };
    server.context().model.read([&](const ModelData& data) {
        for (const Bill* bill : data.bills.all()) {
            SCOPED_TRACE("bill " + std::to_string(bill->bid) + " " + bill->billName);
            QDate tripStart, tripEnd;
            std::vector<QDate> others;
            for (const Invoice* invoice : data.invoices.all()) {
                if (invoice->bid != bill->bid || invoice->invoiceType == invoicekind::kAttachment) continue;
                SCOPED_TRACE("invoice " + std::to_string(invoice->invId) + " of kind " + std::to_string(invoice->invoiceType) +
                             " filed as " + invoice->costType);
                const auto fit = fits.find(invoice->costType);
                ASSERT_NE(fit, fits.end());
                EXPECT_TRUE(fit->second.kinds.count(invoice->invoiceType));
                const QJsonObject val = QJsonDocument::fromJson(QByteArray::fromStdString(invoice->val)).object();
                for (const QJsonValue& line : val.value("invoiceLists").toArray())
                    EXPECT_TRUE(fit->second.goods.count(line.toObject().value("commodityName").toString().toStdString()))
                        << line.toObject().value("commodityName").toString().toStdString();
                const QDate billed = QDate::fromString(QString::fromStdString(invoice->billingDate), Qt::ISODate);
                EXPECT_EQ(std::make_pair(billed.year(), billed.month()), std::make_pair(bill->year, bill->month)) << invoice->billingDate;

                const QJsonArray legs = QJsonDocument::fromJson(QByteArray::fromStdString(invoice->allopatry)).array();
                if (invoice->costType != "异地交通费") {
                    EXPECT_TRUE(legs.isEmpty());
                    others.push_back(billed);
                    continue;
                }
                EXPECT_EQ(bill->type, kTravelBill);
                ASSERT_EQ(legs.size(), 1);
                const QJsonObject leg = legs.first().toObject();
                EXPECT_EQ(leg.value("vehicle").toString(), invoice->invoiceType == invoicekind::kRailwayTicket ? QStringLiteral("火车") : QStringLiteral("飞机"));
                EXPECT_NE(leg.value("from").toString(), leg.value("to").toString());
                EXPECT_EQ(leg.value("leaveDate").toString().toStdString(), invoice->billingDate);
                EXPECT_EQ(leg.value("arriveDate").toString().toStdString(), invoice->billingDate);
                // The ticket's face names the same places.
                const QJsonObject face = invoice->invoiceType == invoicekind::kRailwayTicket ? val : val.value("flights").toArray().first().toObject();
                EXPECT_EQ(face.value("from").toString(), leg.value("from").toString());
                EXPECT_EQ(face.value("to").toString(), leg.value("to").toString());
                if (!tripStart.isValid() || billed < tripStart) tripStart = billed;
                if (!tripEnd.isValid() || billed > tripEnd) tripEnd = billed;
            }
            if (bill->type != kTravelBill || !tripStart.isValid()) continue;
            for (const QDate& date : others) {
                EXPECT_GE(date, tripStart);
                EXPECT_LE(date, tripEnd.addDays(3));
            }
        }
    });
}

// A reviewer believes a bill whose sellers sell what its fee types file: lodging from a hotel,
// an office fee from an office supplier, a train ticket from the railway.
TEST_F(DemoDataTest, EveryBillsSellersFitTheFeeTypesOfTheirInvoices)
{
    using namespace standin::model;
    struct Fit { std::string feeType; int kind; std::vector<std::string> words; };  // kind 0: any kind of it
    const std::vector<Fit> fits{
        {"异地交通费", invoicekind::kRailwayTicket, {"铁路"}},
        {"异地交通费", invoicekind::kAirItinerary, {"航空"}},
        // A coach ticket is sold by a coach company and a toll invoice by the motorway, whatever
        // fee they are filed under.
        {"市内交通费", invoicekind::kCoachTicket, {"客运"}},
        {"市内交通费", invoicekind::kVatElectronicToll, {"高速公路"}},
        {"市内交通费", 0, {"出租汽车"}},
        {"交通费", 0, {"出租汽车", "客运", "高速公路"}},
        {"住宿费", 0, {"酒店", "宾馆"}},
        {"业务招待费", 0, {"餐饮", "酒楼"}},
        {"差旅补贴", 0, {"餐饮"}},
        {"办公费", 0, {"办公用品", "商贸", "印务", "信息技术"}},
        {"其他费", 0, {"文化传播", "信息技术", "咨询"}},
    };
    server.context().model.read([&](const ModelData& data) {
        std::set<std::string> feeTypesSeen;
        for (const Bill* bill : data.bills.all()) {
            for (const Invoice* invoice : data.invoices.all()) {
                if (invoice->bid != bill->bid || invoice->invoiceType == invoicekind::kAttachment) continue;
                SCOPED_TRACE("bill " + std::to_string(bill->bid) + ", invoice " + std::to_string(invoice->invId) + " of kind " +
                             std::to_string(invoice->invoiceType) + " filed as " + invoice->costType + ", sold by " +
                             invoice->salesName);
                const auto fit = std::find_if(fits.begin(), fits.end(), [&](const Fit& f) {
                    return f.feeType == invoice->costType && (f.kind == 0 || f.kind == invoice->invoiceType);
                });
                ASSERT_NE(fit, fits.end());
                EXPECT_TRUE(std::any_of(fit->words.begin(), fit->words.end(),
                                        [&](const std::string& word) { return invoice->salesName.find(word) != std::string::npos; }));
                // The face, where it names a seller, names the same one.
                const QJsonObject face = QJsonDocument::fromJson(QByteArray::fromStdString(invoice->val)).object();
                if (face.contains("salesName")) {
                    EXPECT_EQ(face.value("salesName").toString().toStdString(), invoice->salesName);
                }
                feeTypesSeen.insert(invoice->costType);
            }
        }
        EXPECT_GE(feeTypesSeen.size(), 6u) << "the table is walked by most fee types";
    });
}

// A reviewer believes a client company's bill that is for one of its own people: every bill names
// one of its company's staff as its reimburser and pays that person where it names a payee, and
// the reimbursers the service offers for a client company's bill are its own people only, never
// the agency's staff who work on the company.
TEST_F(DemoDataTest, EveryBillIsForOneOfItsCompanysOwnPeopleAndOnlyTheyAreOffered)
{
    using namespace standin::model;
    std::map<int, std::set<int>> ownPeople;
    std::vector<int> clients;
    server.context().model.read([&](const ModelData& data) {
        for (const User* user : data.users.all()) ownPeople[user->orgId].insert(user->uid);
        for (const Company* company : data.companies.all())
            if (company->parentId != 0) clients.push_back(company->orgId);
        for (const Bill* bill : data.bills.all()) {
            SCOPED_TRACE("bill " + std::to_string(bill->bid) + " of company " + std::to_string(bill->orgId));
            const User* reimburser = data.users.find(bill->uid);
            ASSERT_NE(reimburser, nullptr);
            EXPECT_EQ(reimburser->orgId, bill->orgId) << reimburser->name;
            EXPECT_EQ(bill->userName, reimburser->name);
            // A bill pays its reimburser; only a draft its reimburser entered may leave the payee to
            // the form, which fills in the signed-in user's.
            if (bill->subId != bill->uid || !bill->payee.empty()) {
                EXPECT_EQ(bill->payee, reimburser->payee);
                EXPECT_EQ(bill->accountNo, reimburser->accountNo);
            }
        }
    });
    ASSERT_EQ(clients.size(), 5u);

    // The super administrator works on every client, and each company's operator on his own.
    int listed = 0;
    for (const char* mobile : {kAdmin, kFinance, kCashier}) {
        DemoClient agent = signedIn(mobile);
        for (int orgId : clients) {
            SCOPED_TRACE(std::string(mobile) + " on company " + std::to_string(orgId));
            const QJsonObject answer = agent.call("/agent/users/getDepartAndUsers", {{"agentOrgId", std::to_string(orgId)}});
            if (Code(answer) != 0) continue;  // a company the user does not work on
            std::set<int> offered;
            for (const QJsonValue& user : answer.value("data").toObject().value("users").toArray())
                offered.insert(user.toObject().value("id").toInt());
            EXPECT_GE(offered.size(), 2u) << "a company's bill may be for one of several people";
            EXPECT_EQ(offered, ownPeople[orgId]);
            ++listed;
        }
    }
    EXPECT_GT(listed, int(clients.size())) << "the operators' lists were read as well";
}

// What a reviewer doubts in a bill: a trip's legs out of order or not from and back to the
// company's city, a hotel in a town the trip never reached or a stay priced like a meal, someone
// else on the tickets, a bill dated before its invoices, two bills of a month under one name, a
// seller far from where it was bought from, sellers sharing one tax number or address.
TEST_F(DemoDataTest, EveryDemoBillIsOneAReviewerBelieves)
{
    using namespace standin::model;
    const auto face = [](const Invoice& invoice) { return QJsonDocument::fromJson(QByteArray::fromStdString(invoice.val)).object(); };
    const auto cityOf = [](const std::string& seller) {
        const DemoCity* city = CityOfText(seller);
        return city ? std::string(city->name) : std::string("<no city>");
    };
    server.context().model.read([&](const ModelData& data) {
        std::set<std::tuple<int, int, int, std::string>> names;
        int trips = 0, hotels = 0, tickets = 0;
        for (const Bill* bill : data.bills.all()) {
            SCOPED_TRACE("bill " + std::to_string(bill->bid) + " " + bill->billName + " of company " + std::to_string(bill->orgId));
            EXPECT_TRUE(names.insert({bill->orgId, bill->year, bill->month, bill->billName}).second) << "a second bill of that name";
            const DemoCity& home = CityOfCompanyAddress(data.companies.find(bill->orgId)->address);
            const std::set<QString> homePlaces{QString::fromUtf8(home.station), QString::fromUtf8(home.airport)};
            std::vector<QJsonObject> legs;
            std::vector<const Invoice*> held;
            for (const Invoice* invoice : data.invoices.all()) {
                if (invoice->bid != bill->bid || invoice->invoiceType == invoicekind::kAttachment) continue;
                held.push_back(invoice);
                EXPECT_GE(bill->createTime.substr(0, 10), invoice->billingDate) << "invoice " << invoice->invId;
                for (const QJsonValue& leg : QJsonDocument::fromJson(QByteArray::fromStdString(invoice->allopatry)).array())
                    legs.push_back(leg.toObject());
                if (invoice->invoiceType == invoicekind::kRailwayTicket || invoice->invoiceType == 27) {
                    ++tickets;
                    EXPECT_EQ(face(*invoice).value("name").toString().toStdString(), bill->userName) << "invoice " << invoice->invId;
                }
            }
            if (bill->type != kTravelBill || legs.empty()) {
                // Bought near the company.
                for (const Invoice* invoice : held)
                    EXPECT_EQ(cityOf(invoice->salesName), home.name) << "invoice " << invoice->invId << " from " << invoice->salesName;
                continue;
            }
            ++trips;
            // From the company's city and back, leg after leg in date order.
            std::stable_sort(legs.begin(), legs.end(), [](const QJsonObject& a, const QJsonObject& b) {
                return a.value("leaveDate").toString() < b.value("leaveDate").toString();
            });
            ASSERT_GE(legs.size(), 2u);
            EXPECT_TRUE(homePlaces.count(legs.front().value("from").toString())) << legs.front().value("from").toString().toStdString();
            EXPECT_TRUE(homePlaces.count(legs.back().value("to").toString())) << legs.back().value("to").toString().toStdString();
            std::set<std::string> visited;
            for (size_t i = 0; i + 1 < legs.size(); ++i) {
                EXPECT_EQ(legs[i].value("to").toString(), legs[i + 1].value("from").toString());
                EXPECT_LE(legs[i].value("arriveDate").toString(), legs[i + 1].value("leaveDate").toString());
                for (const DemoCity& city : DemoCities()) {
                    const QString place = legs[i].value("to").toString();
                    if (place == QString::fromUtf8(city.station) || place == QString::fromUtf8(city.airport)) visited.insert(city.name);
                }
            }
            const QDate out = QDate::fromString(legs.front().value("leaveDate").toString(), Qt::ISODate);
            const QDate home_ = QDate::fromString(legs.back().value("arriveDate").toString(), Qt::ISODate);
            for (const Invoice* invoice : held) {
                if (invoice->costType == "异地交通费") continue;
                SCOPED_TRACE("invoice " + std::to_string(invoice->invId) + " filed as " + invoice->costType + " from " + invoice->salesName);
                // Hotel, taxis and subsidy receipt where the trip went, while it lasted.
                EXPECT_TRUE(visited.count(cityOf(invoice->salesName)));
                const QDate billed = QDate::fromString(QString::fromStdString(invoice->billingDate), Qt::ISODate);
                EXPECT_GE(billed, out);
                EXPECT_LE(billed, home_);
                if (invoice->costType != "住宿费") continue;
                ++hotels;
                // Night by night, at a hotel's price, the nights the trip was away.
                const QJsonArray lines = face(*invoice).value("invoiceLists").toArray();
                ASSERT_EQ(lines.size(), 1);
                const QJsonObject stay = lines.first().toObject();
                EXPECT_EQ(stay.value("unit").toString(), QStringLiteral("晚"));
                EXPECT_EQ(stay.value("quantity").toString().toInt(), out.daysTo(home_));
                EXPECT_GE(stay.value("unitPrice").toString().toDouble(), 150);
                EXPECT_LE(stay.value("unitPrice").toString().toDouble(), 1200);
            }
        }
        EXPECT_GT(trips, 10);
        EXPECT_GT(hotels, 3);
        EXPECT_GT(tickets, 20);

        // Each seller its own tax number and address, the same on every invoice of it, in the city
        // its name begins with (Beijing for a name without one).
        std::map<std::string, QString> taxNos, addresses;
        std::map<QString, std::string> byTaxNo, byAddress;
        const auto ownOnly = [](std::map<std::string, QString>& of, std::map<QString, std::string>& by, const std::string& seller,
                                const QString& value) {
            const auto [known, added] = of.insert({seller, value});
            EXPECT_EQ(known->second, value) << seller;
            if (added) {
                EXPECT_TRUE(by.insert({value, seller}).second) << seller << " and " << by[value] << " share " << value.toStdString();
            }
        };
        for (const Invoice* invoice : data.invoices.all()) {
            const QJsonObject val = face(*invoice);
            if (val.contains("salesTaxNo")) ownOnly(taxNos, byTaxNo, invoice->salesName, val.value("salesTaxNo").toString());
            if (!val.contains("salesAddressPhone")) continue;
            const QString address = val.value("salesAddressPhone").toString().section(QLatin1Char(' '), 0, 0);
            ownOnly(addresses, byAddress, invoice->salesName, address);
            const std::string city = CityOfText(invoice->salesName) ? cityOf(invoice->salesName) : std::string("北京");
            EXPECT_TRUE(address.startsWith(QString::fromStdString(city))) << invoice->salesName << ": " << address.toStdString();
        }
        EXPECT_GT(taxNos.size(), 20u);
        EXPECT_GT(addresses.size(), 20u);
    });
}

// A demo ticket is one a reviewer believes: its fare is in proportion to the distance of its
// route (a train's per kilometre of the line as the railway prices its seats, a flight's economy
// fare at a discount), a coach ticket, taxi receipt or toll invoice is sold by a coach, taxi or
// motorway company wherever it is listed, and a railway ticket's picture is the pale blue card of
// a ticket, as pictures of typed tickets are drawn, not the plain sheet of the other demo invoices.
TEST_F(DemoDataTest, DemoTicketsCostWhatTheirRoutesDoAndLookLikeTickets)
{
    using namespace standin::model;
    int trains = 0, flights = 0, pictures = 0;
    server.context().model.read([&](const ModelData& data) {
        for (const Invoice* invoice : data.invoices.all()) {
            const QJsonObject face = QJsonDocument::fromJson(QByteArray::fromStdString(invoice->val)).object();
            SCOPED_TRACE("invoice " + std::to_string(invoice->invId) + " " + invoice->val);
            const std::map<int, std::string> trades{{invoicekind::kCoachTicket, "客运"},
                                                    {invoicekind::kTaxiReceipt, "出租汽车"},
                                                    {invoicekind::kVatElectronicToll, "高速公路"}};
            const auto trade = trades.find(invoice->invoiceType);
            // (Save the few sold by the seller the company's black list names, to be flagged.)
            if (trade != trades.end() && !invoice->checks.count("orgBlacklist")) {
                EXPECT_NE(invoice->salesName.find(trade->second), std::string::npos) << invoice->salesName;
            }
            if (invoice->invoiceType == invoicekind::kRailwayTicket) {
                const double kilometres = KilometresBetween(face.value("from").toString(), face.value("to").toString());
                ASSERT_GT(kilometres, 0);
                const double perKilometre = std::atof(invoice->amountTax.c_str()) / kilometres;
                EXPECT_GE(perKilometre, 0.3);
                EXPECT_LE(perKilometre, 1.0);
                EXPECT_EQ(face.value("amountTax").toString().toStdString(), invoice->amountTax);
                ++trains;
                if (invoice->imgPath.ends_with(".jpg")) {
                    const auto stored = server.context().files.find(invoice->imgPath);
                    ASSERT_TRUE(stored.has_value());
                    const QImage picture = QImage::fromData(QByteArray::fromStdString(stored->bytes), "JPEG");
                    ASSERT_FALSE(picture.isNull());
                    EXPECT_EQ(picture.width() * 2, picture.height() * 3) << "not the 90 by 60 ticket";
                    const QColor card = picture.pixelColor(5, 5);
                    EXPECT_GT(card.blue(), card.red() + 20) << "not the pale blue card";
                    ++pictures;
                }
            } else if (invoice->invoiceType == invoicekind::kAirItinerary) {
                const QJsonArray legs = face.value("flights").toArray();
                ASSERT_FALSE(legs.isEmpty());
                const QJsonObject leg = legs.first().toObject();
                const double kilometres = KilometresBetween(leg.value("from").toString(), leg.value("to").toString());
                ASSERT_GT(kilometres, 0);
                const double fare = face.value("totalAmount").toString().toDouble() / legs.size();
                EXPECT_TRUE(fare == 200 || (fare >= 0.3 * kilometres && fare <= 0.8 * kilometres)) << fare << " for " << kilometres;
                ++flights;
            }
        }
    });
    EXPECT_GT(trains, 10);
    EXPECT_GT(flights, 10);
    EXPECT_GT(pictures, 5);
}
