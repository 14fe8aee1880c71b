// One walk through the web object's invoice, bill, purchase, management, scan, upload, download
// and update methods against the demo service: each is called once the way its page calls it
// and must come back with code 0 and plausible records.
#include "WebServiceFixture.h"

#include "foundation/ThreadData.h"
#include "standin/UpdateOffer.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/DemoBilling.h"
#include "support/TestEnvironment.h"
#include "webservice/InvoiceAnswerReader.h"

#include <json/reader.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <map>
#include <memory>
#include <set>

namespace {

// Reads in binary mode, without newline translation, so the comparisons below see the exact bytes
// on disk. A file that cannot be opened yields an empty array.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Kinds whose parsed field list must end with the goods text under "invoiceLists". The other
// kinds, such as 3, 20 or 27, are held only to their own face keys and, for 25 and 27, to extra
// checks.
bool KindHasGoodsLines(int kind)
{
    return kind == 1 || kind == 2 || kind == 4 || kind == 10 || kind == 11 || kind == 14;
}

// Gives the id of the first record with type code 101, or 0 when the list holds none, so a caller
// has to check for a result above 0 before using it as an id.
int AttachmentOf(const std::vector<InvoiceInfo>& all)
{
    for (const InvoiceInfo& invoice : all) {
        if (invoice.invoiceTypeCode == 101) return invoice.invId;
    }
    return 0;
}

}  // namespace

// Both tests start from a freshly seeded demo model. The client and the tests write into the
// process-wide theConfig, so the fixture copies the affected parts before a test and puts them
// back after it.
class ServiceWalk : public WebServiceFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below already use its server.
        WebServiceFixture::SetUp();
        // Accounts and billing are seeded in one write. Billing takes the current date, so the
        // months on offer move with the day of the run; the tests derive dates from today or from
        // the returned nodes and hard-code no month.
        server.context().model.write([](standin::model::ModelData& data) {
            standin::model::SeedDemoAccounts(data);
            standin::model::SeedDemoBilling(data, standin::model::kDemoSeed, QDate::currentDate());
        });
        // Sends the update queries to the local test server. It has to be set before the first
        // version query and is removed again in TearDown.
        qputenv("TALVORIUM_UPDATE_URL", QByteArray::fromStdString(server.baseUrl()));
        savedInvoiceTypes = theConfig.m_vecInvType;
        savedAnnexTypes = theConfig.m_vecAnnexType;
        // The copy is taken at this moment, before any client call of the test can change the
        // configuration.
        savedConfig = std::make_unique<CGlobalConfigCopy>();
        folder = testsupport::FreshFolder(QStringLiteral("walk"));
        QImage image(64, 40, QImage::Format_RGB32);
        // A QImage created by size has undefined pixels, so it is filled before being saved as the
        // picture that all uploads of the walk use.
        image.fill(Qt::darkRed);
        image.save(folder + "/invoice.jpg", "JPEG");
        picture = folder + "/invoice.jpg";
    }
    // Undoes SetUp for everything that outlives the fixture, the environment variable and
    // theConfig, and leaves the base for last.
    void TearDown() override
    {
        qunsetenv("TALVORIUM_UPDATE_URL");
        theConfig.m_vecInvType = savedInvoiceTypes;
        theConfig.m_vecAnnexType = savedAnnexTypes;
        savedConfig->restore();
        WebServiceFixture::TearDown();
    }

    std::vector<InvTypeInfo> savedInvoiceTypes;
    std::vector<InvTypeInfo> savedAnnexTypes;
    // The settings set the walk reads into the configuration object, put back for later tests.
    struct CGlobalConfigCopy {
        // The default member initialisers do the saving: constructing the struct copies the
        // current values, and restore() writes the same four back. A further setting needs a line
        // in both places.
        decltype(theConfig.orgBlacklist) orgBlacklist = theConfig.orgBlacklist;
        decltype(theConfig.goodsBlacklist) goodsBlacklist = theConfig.goodsBlacklist;
        decltype(theConfig.m_InvoiceSetups) setups = theConfig.m_InvoiceSetups;
        decltype(theConfig.m_vecFeeType) feeTypes = theConfig.m_vecFeeType;
        void restore()
        {
            theConfig.orgBlacklist = orgBlacklist;
            theConfig.goodsBlacklist = goodsBlacklist;
            theConfig.m_InvoiceSetups = setups;
            theConfig.m_vecFeeType = feeTypes;
        }
    };
    // Held by pointer so that the copy is made inside SetUp; a plain member would take it when the
    // fixture object is constructed.
    std::unique_ptr<CGlobalConfigCopy> savedConfig;
    QString folder;
    QString picture;
};

// The steps form one chain: ids returned by one call feed the next, so their order matters. ASSERT
// is used mostly where later steps need the result, EXPECT where the walk can go on after a
// failure.
TEST_F(ServiceWalk, EveryInvoiceBillScanAndUpdateMethodOnceAgainstTheDemoService)
{
    QString msg;
    UserInfo me;
    // Fills me, whose uid, name and orgId are passed to calls all through the walk.
    ASSERT_EQ(theWebClient.Login("13900000001", "demo-admin", "5", &me, &msg), 0) << msg.toStdString();
    const int uid = me.uid;
    const QDate today = QDate::currentDate();
    const QString year = QString::number(today.year());
    const QString month = QString::number(today.month());
    const InvoiceOrdering rules;
    // The field dictionaries first, as the start-up does: the invoice readers need them.
    QString version;
    ASSERT_EQ(theWebClient.GetInvoiceField("XVQ", theConfig.m_vecInvType, version), 0);
    ASSERT_EQ(theWebClient.GetAnnexField("XVQ", theConfig.m_vecAnnexType, version), 0);
    std::vector<TitleFieldInfo> columns;
    EXPECT_EQ(theWebClient.GetTitle("XVQ", columns, version), 0);
    EXPECT_FALSE(columns.empty());
    std::vector<TaxRateItem> taxRates;
    EXPECT_EQ(theWebClient.GetTaxRate(taxRates, msg), 0);
    EXPECT_FALSE(taxRates.empty());

    // What the start-up and the administration pages read of accounts, companies and settings.
    std::vector<CompanyInfo> orgs;
    EXPECT_EQ(theWebClient.GetOrgs(uid, "", orgs, &msg), 0);
    EXPECT_FALSE(orgs.empty());
    const std::vector<CompanyInfo> withSets = theWebClient.SelOrgSetups(me.orgId, uid);
    EXPECT_FALSE(withSets.empty());
    EXPECT_FALSE(theWebClient.GetDepartments(101).empty());
    std::vector<DepartInfo> departs;
    std::vector<UserInfo> users;
    EXPECT_EQ(theWebClient.GetDepartAndUsers(101, &departs, &users, &msg), 0);
    // GetDepartAndUsers used the same vector. Emptying it makes the check below speak of the
    // GetUsers answer alone.
    users.clear();
    EXPECT_EQ(theWebClient.GetUsers("100,101,", 1, 500, "", "", users), 0);
    EXPECT_FALSE(users.empty());
    UserInfo self;
    EXPECT_EQ(theWebClient.GetUserInfo(uid, &self), 0);
    EXPECT_EQ(self.mobile, me.mobile);
    EXPECT_EQ(theWebClient.SelInvoiceSetups(101), 0);
    std::vector<QString> feeTypes;
    // The EXPECT above does not stop the test, and front() on an empty vector is undefined, hence
    // the fallback to 0.
    const int setId = withSets.empty() ? 0 : withSets.front().setId;
    EXPECT_EQ(theWebClient.GetFeeType(setId, feeTypes), 0);
    std::vector<ExportModInfo> templates;
    EXPECT_EQ(theWebClient.GetTemplate("101", "1", templates, &msg), 0);
    EXPECT_EQ(theWebClient.SaveScanInfo("101", "test", "test:0"), 0);
    // Old and new password are the same, so the call is exercised while the account keeps its
    // login.
    EXPECT_EQ(theWebClient.ChangePwd("13900000001", "demo-admin", "demo-admin", "5", &msg), 0);

    // Invoice management tree and list.
    std::vector<CompanyInfo> companies;
    ASSERT_EQ(theWebClient.GetInvoiceCompany(companies, msg), 0);
    EXPECT_EQ(companies.size(), 5u);
    std::vector<QString> nodes;
    ASSERT_EQ(theWebClient.GetTimeNode(101, nodes, msg), 0);
    ASSERT_FALSE(nodes.empty());
    std::vector<InvoiceInfo> managed;
    int total = 0, totalPage = 0, page = 0;
    // The node text is cut into year and month. For a node shaped like "2025-3月", left(4) gives
    // "2025", mid(5) gives "3月" and chopped(1) leaves "3". The assertion on nodes above makes
    // front() valid.
    ASSERT_EQ(theWebClient.GetInvoices(101, nodes.front().left(4), nodes.front().mid(5).chopped(1), "", "", "", "", "", "",
                                       "", "", "", "", "", "", "", "1", "20", "", "", "inputTime", "desc", &managed, &total,
                                       &totalPage, &page), 0);
    ASSERT_FALSE(managed.empty());
    EXPECT_EQ(page, 1);
    EXPECT_FALSE(managed.front().val.empty());

    // A bill is created, changed and filled.
    int bid = 0;
    // Returns the new id in bid, which the bill, scan and review steps below rely on; the bill is
    // dated with today's year and month so that the later queries by month find it.
    ASSERT_EQ(theWebClient.CreateBill(uid, me.name, "巡检报销", 101, "杭州青禾贸易有限公司", 2, "记账一部", "巡检", "演示",
                                      today.year(), today.month(), bid, msg), 0) << msg.toStdString();
    ASSERT_GT(bid, 0);
    EXPECT_EQ(theWebClient.JumpBill(bid, uid, me.name, "记账一部", "巡检报销", 2, "巡检", "演示", "", year, month, 0), 0);
    ASSERT_EQ(theWebClient.InputInvoiceReimb(picture, "发票.jpg", uid, 5, bid, today.toString("yyyy-MM-dd 10:00:00"), &msg), 0)
        << msg.toStdString();
    QString bindText;
    EXPECT_EQ(theWebClient.AutoBindReimb(bid, bindText), 0);  // still recognising
    std::vector<InvoiceInfo> shown, all;
    // The upload was still being recognised at the bind above, so the list is read three times
    // before its content is judged. After the last read the one upload must appear as exactly one
    // record, and its state must no longer be 4.
    for (int read = 0; read < 3; ++read) ASSERT_EQ(theWebClient.GetReim(bid, 0, &shown, &all, &rules), 0);
    ASSERT_EQ(shown.size(), 1u);
    const int invId = shown.front().invId;
    EXPECT_NE(shown.front().examineStateCode, 4);
    EXPECT_FALSE(shown.front().linkInfo.empty());

    // Three records are entered without a picture, through three different methods: 100.00 here,
    // then 88.00 as kind 21 and 35.50 as kind 20.
    EXPECT_EQ(theWebClient.VerInvoiceReimb(uid, 0, "044001900111", "12345678", today.toString("yyyy-MM-dd"), "100.00", "123456",
                                           2, 4, "", "", bid, msg), 0);
    EXPECT_EQ(theWebClient.VerBlockchainInvoicePur(0, bid, 4, "144031909110", "00112233", "91440300MA5DEMO001", "88.00",
                                                   "654321", 21, "88.00", "", "", R"({"invoiceType":"21"})", true, msg), 0);
    EXPECT_EQ(theWebClient.OtherInvoiceReimb(bid, uid, 0, 20, 4, today.toString("yyyy-MM-dd"), "35.50", R"({"invoiceType":"20"})",
                                             "35.50", "", msg), 0);
    ASSERT_EQ(theWebClient.UploadAnnexReimb(uid, bid, {picture}, "合同.jpg", &msg), 0) << msg.toStdString();
    // The attachment upload hands back no id, so the bill is read again and the id is looked up in
    // the full list, all.
    ASSERT_EQ(theWebClient.GetReim(bid, 0, &shown, &all, &rules), 0);
    const int attachment = AttachmentOf(all);
    ASSERT_GT(attachment, 0);
    // Ties the attachment to the uploaded invoice; both ids travel as text.
    EXPECT_EQ(theWebClient.UpdateAnnexReimb(QString::number(invId), QString::number(attachment), msg), 0);
    std::vector<QString> paths, names;
    ASSERT_EQ(theWebClient.SelAnnexReimb(QString::number(attachment), paths, names, msg, 1), 0);
    ASSERT_EQ(paths.size(), 1u);
    // The path comes from the attachment query just above. The downloaded bytes must equal the
    // uploaded picture, so a service that re-encoded the image would fail here.
    EXPECT_EQ(theWebClient.DownloadImg(folder + "/original.jpg", paths.front(), true), 0);
    EXPECT_EQ(ReadFile(folder + "/original.jpg"), ReadFile(picture));
    std::vector<CheckInfo> checks;
    EXPECT_EQ(theWebClient.IgnoreWarningReimb(uid, invId, checks, msg), 0);
    EXPECT_FALSE(checks.empty());
    EXPECT_EQ(theWebClient.UpdateReimb(invId, "88.00", "巡检", "办公费", msg), 0);
    // The subsidy travels as a JSON text, here one day at 100.00, together with the id of the
    // uploaded invoice.
    EXPECT_EQ(theWebClient.UpdateSubsidy(bid, R"({"subsidy":{"days":1.0,"amount":100.00,"invCount":0,"invAmount":0.00}})", "",
                                         "", QString::number(invId), "[]", "", "巡检", "", "", "", "", "", "", "", ""), 0);
    EXPECT_EQ(theWebClient.ChangeAngle(QString::number(invId), "90", "2"), 0);
    // Comes after the last use of the attachment id.
    EXPECT_EQ(theWebClient.DeleteAnnexReimb(QString::number(attachment), msg), 0);
    int shownBid = 0;
    QString billName, userName;
    std::map<QString, QString> header;
    // Reads the bill back under the name given at creation. The header is a map keyed by the
    // Chinese captions, so the check looks for the company caption instead of a position.
    ASSERT_EQ(theWebClient.GetInvToReimbill(bid, shownBid, billName, userName, header, msg), 0);
    EXPECT_EQ(billName, QStringLiteral("巡检报销"));
    EXPECT_EQ(header.count(QStringLiteral("公司名称")), 1u);

    // Submission and the queries of both work areas.
    ASSERT_EQ(theWebClient.SubmitBill(bid, 3, "{}", "223.50", "贰佰贰拾叁元伍角", "", "工商银行", "6222", me.name, "", msg), 0);
    bool hasWait = false;
    std::map<int, int> byOrg;
    ASSERT_EQ(theWebClient.HasWait(hasWait, byOrg, msg), 0);
    // The bill submitted just before has not been decided yet, so at least one must be waiting.
    EXPECT_TRUE(hasWait);
    EXPECT_EQ(theWebClient.HasNoPass(byOrg, msg), 0);
    std::vector<ReimbBillInfo> bills;
    ASSERT_EQ(theWebClient.GetBill(101, year, month, 0, "review", "", bills, msg), 0);
    // The seeded data can hold bills of the same month, so the walk's bill is searched by id and
    // the size of the list is left open.
    EXPECT_TRUE(std::any_of(bills.begin(), bills.end(), [&](const ReimbBillInfo& b) { return b.bid == bid; }));
    // The vector still holds the GetBill answer; without the clear the check below could pass on
    // old entries.
    bills.clear();
    EXPECT_EQ(theWebClient.GetMyBill(uid, year, month, bills), 0);
    EXPECT_FALSE(bills.empty());
    QString timeLinked;
    std::map<QString, int> nodeStates;
    ASSERT_EQ(theWebClient.GetBillTimeNode(101, 0, "review", "", timeLinked, nodeStates, msg), 0);
    // The month is written without a leading zero: in March 2025 the text looked for is "2025-3",
    // not "2025-03".
    EXPECT_TRUE(timeLinked.contains(year + "-" + month));
    EXPECT_EQ(theWebClient.GetManageBillTimeNode(100, timeLinked, nodeStates, msg), 0);
    int noSubmit = 0, wait = 0, noPass = 0, pass = 0;
    std::vector<CompanyInfo> billCompanies;
    ASSERT_EQ(theWebClient.GetBillCompany(0, "review", "", noSubmit, wait, noPass, pass, billCompanies, msg), 0);
    EXPECT_GT(wait, 0);
    std::vector<OrgBillStateInfo> groups;
    // "巡检" is only the beginning of the bill name "巡检报销", so the search has to match part of a
    // name. The match must come back as one group.
    ASSERT_EQ(theWebClient.GetBillByBillName(100, "巡检", groups, msg), 0);
    ASSERT_EQ(groups.size(), 1u);

    // Scan and compare.
    ASSERT_EQ(theWebClient.InputInvoiceScan(picture, uid, bid, "WALK-1", ""), 0);
    std::vector<ScanCheckInfo> scans;
    int allFound = 0;
    ASSERT_EQ(theWebClient.GetInvoiceScan(bid, scans, msg, allFound, {"WALK-1"}), 0);
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(allFound, 1);
    // Works on a copy of the scan record: it is paired by hand with the uploaded invoice and sent
    // back whole, then deleted by its scanId.
    ScanCheckInfo paired = scans.front();
    paired.reimbId = invId;
    paired.manual = true;
    EXPECT_EQ(theWebClient.UpdateInvoiceScan(paired, msg), 0);
    EXPECT_EQ(theWebClient.DeleteScan(QString::number(paired.scanId), msg, QString::number(bid)), 0);

    // Review decisions, taking back, the PDF and removal.
    EXPECT_EQ(theWebClient.DoReject(bid, "[]", "缺少说明", uid, me.name, 0, msg), 0);
    EXPECT_EQ(theWebClient.SubmitBill(bid, 3, "{}", "223.50", "", "", "", "", "", "", msg), 0);
    EXPECT_EQ(theWebClient.DoPass(bid, uid, me.name, 0, msg), 0);
    EXPECT_EQ(theWebClient.DeApprove(bid, uid, me.name, msg), 0);
    EXPECT_EQ(theWebClient.RollbackReimb(bid, msg), 0);
    QString pdfPath;
    // The call returns only a path on the service; the file itself is fetched by the download
    // below.
    ASSERT_EQ(theWebClient.CreatePdf(bid, pdfPath, msg), 0);
    EXPECT_EQ(theWebClient.DownloadImg(folder + "/bill.pdf", pdfPath, false), 0);
    EXPECT_TRUE(ReadFile(folder + "/bill.pdf").startsWith("%PDF"));
    // Count in a PDF page tree gives the number of pages, so this expects two. Searching the raw
    // bytes works only while the page tree is stored uncompressed.
    EXPECT_TRUE(ReadFile(folder + "/bill.pdf").contains("/Count 2"));  // bill table, detail table
    ReimbBillInfo userBill;
    ASSERT_EQ(theWebClient.GetUserReim(uid, 0, &userBill), 0);
    EXPECT_GT(userBill.bid, 0);
    // The invoice goes before the bill that holds it. Neither invId nor bid is used after these
    // two calls.
    EXPECT_EQ(theWebClient.DeleteReim(QString::number(invId)), 0);
    EXPECT_EQ(theWebClient.DeleteBill(bid, msg), 0);

    // Purchase invoices.
    ASSERT_EQ(theWebClient.InputInvoicePur(picture, "采购.jpg", uid, 5, today.toString("yyyy-MM-dd 11:00:00"), &msg), 0);
    EXPECT_EQ(theWebClient.AutoBindPur(uid, bindText), 0);
    std::vector<InvoiceInfo> purchases;
    // Repeated three times like the bill's list, to let the recognition of the new upload move on
    // before the record is used.
    for (int read = 0; read < 3; ++read)
        ASSERT_EQ(theWebClient.GetPur(uid, 0, "", "", 1, 50, &purchases, &total, &totalPage, &msg), 0);
    ASSERT_FALSE(purchases.empty());
    // The walk's own upload is the newest; the demo user has purchase invoices of its own.
    const int purId = purchases.back().invId;
    std::vector<InvoiceInfo> byId;
    ASSERT_EQ(theWebClient.GetInvoicePurById(QString::number(purId), &byId, &msg), 0);
    EXPECT_EQ(byId.size(), 1u);
    // As with the bill, the upload returns no id, so the attachment is found as the last entry of
    // the user's attachment list.
    ASSERT_EQ(theWebClient.UploadAnnexPur(uid, purId, {picture}, "附件.jpg", &msg), 0);
    std::vector<InvoiceInfo> annexes;
    ASSERT_EQ(theWebClient.GetAnnex(uid, &annexes, &msg), 0);
    ASSERT_FALSE(annexes.empty());
    const QString annexId = QString::number(annexes.back().invId);
    EXPECT_EQ(theWebClient.UpdateAnnexPur(QString::number(purId), annexId, msg), 0);
    EXPECT_EQ(theWebClient.SelAnnexPur(annexId, paths, names, msg), 0);
    EXPECT_EQ(paths.size(), 1u);
    // Still holds the answer of the bill's variant of this call.
    checks.clear();
    EXPECT_EQ(theWebClient.IgnoreWarningPur(uid, purId, checks, msg), 0);
    EXPECT_EQ(theWebClient.DeleteAnnexPur(annexId, msg), 0);
    InvoiceRowInfo row{"044001900222", "87654321", today.toString("yyyy-MM-dd"), "50.00", "", "112233", "", {}};
    EXPECT_EQ(theWebClient.VerInvoicePur(uid, 0, 4, 3, row, msg), 0);
    EXPECT_EQ(theWebClient.OtherInvoicePur(uid, 0, 20, 4, today.toString("yyyy-MM-dd"), "12.00", R"({"invoiceType":"20"})", msg), 0);
    EXPECT_EQ(theWebClient.PutIn(QString::number(purId), me.orgId, msg), 0) << msg.toStdString();
    // Two records were added and one was put in since the last read, so the list is fetched anew
    // and the record to delete is chosen from what is there now.
    purchases.clear();
    ASSERT_EQ(theWebClient.GetPur(uid, 0, "", "", 1, 50, &purchases, &total, &totalPage, &msg), 0);
    ASSERT_FALSE(purchases.empty());
    EXPECT_EQ(theWebClient.DeletePur(QString::number(purchases.front().invId), msg), 0);

    // Re-verification and deletion confirmed by the SMS code.
    const QString managedId = QString::number(managed.front().invId);
    EXPECT_EQ(theWebClient.VerInvoicesMgt(managedId, 101, msg), 0);
    QString mobile, session;
    ASSERT_EQ(theWebClient.GetMobile(101, mobile, msg), 0);
    ASSERT_FALSE(mobile.isEmpty());
    // Returns the session that the code belongs to. The check, both deletions and the change of
    // number below all pass this same session and code.
    ASSERT_EQ(theWebClient.GetInvoicesMobileCode(uid, mobile, session, msg), 0);
    ASSERT_EQ(theWebClient.CheckMobileCode(session, "012345", msg), 0);
    EXPECT_EQ(theWebClient.DeleteInvoices(uid, managedId, "012345", session, msg), 0);
    // Deletes by time node and cuts the text like the list query above, this time for the last
    // node.
    EXPECT_EQ(theWebClient.DelInvByTimeNode(uid, nodes.back().left(4), nodes.back().mid(5).chopped(1), "", "012345", session, msg), 0);
    // The old number goes along with the new one. Reading it again below shows that the service
    // stored the change.
    EXPECT_EQ(theWebClient.UpdateMobile(uid, mobile, "13912345678", "012345", session, msg), 0);
    ASSERT_EQ(theWebClient.GetMobile(101, mobile, msg), 0);
    EXPECT_EQ(mobile, QStringLiteral("13912345678"));

    // The update service: no newer version by default, then an offered one with its setup.
    EXPECT_EQ(theWebClient.QueryNewVersion(CWebServiceClient::GetCurrVersion()), QStringLiteral("V2.0.4.0_0#35"));
    std::string error;
    ASSERT_TRUE(standin::OfferUpdate(server.context().update, "2.0.5.0,forced", &error)) << error;
    EXPECT_EQ(theWebClient.QueryNewVersion(CWebServiceClient::GetCurrVersion()), QStringLiteral("V2.0.5.0_1#1"));
    EXPECT_TRUE(theWebClient.GetUpdateNotes().contains(QStringLiteral("升级到V2.0.5.0")));
    EXPECT_EQ(theWebClient.DownloadSetup(folder + "/setupV2.0.5.0_1.exe", 1), CWebServiceClient::SetupDownload::Complete);
    EXPECT_EQ(QFileInfo(folder + "/setupV2.0.5.0_1.exe").size(), 1024 * 1024);

    // Logout reports success as 1, unlike the calls above, which return 0.
    EXPECT_EQ(theWebClient.Logout(uid), 1);
    // Nothing during the walk may have made the client ask for the program to close.
    EXPECT_EQ(closeRequests.load(), 0);
}

// Every demo invoice, read the way the lists read it with the served dictionaries, carries what
// its paper face draws: the fields of its kind filled, goods and flight legs in the list text.
TEST_F(ServiceWalk, EveryDemoInvoiceKindReadsWithTheFieldsItsFaceDraws)
{
    QString msg;
    UserInfo me;
    ASSERT_EQ(theWebClient.Login("13900000001", "demo-admin", "5", &me, &msg), 0) << msg.toStdString();
    QString version;
    std::vector<InvTypeInfo> invoiceTypes, annexTypes;
    // The dictionaries go into local vectors here, because the reader takes them as arguments and
    // theConfig is not needed.
    ASSERT_EQ(theWebClient.GetInvoiceField("XVQ", invoiceTypes, version), 0);
    ASSERT_EQ(theWebClient.GetAnnexField("XVQ", annexTypes, version), 0);

    // Lists, for each kind, the keys that must carry a value. The table and the seeded kinds must
    // match both ways: an invoice of an unlisted kind fails inside the loop, and a listed kind
    // without an invoice fails at the count after it.
    const std::map<int, std::vector<const char*>> faceKeys{
        {1, {"purchaserName", "salesTaxNo", "salesBankAndNo", "totalTax", "amountTaxCN", "administrativeDivisionName"}},
        {2, {"purchaserName", "salesName", "totalTax", "amountTaxCN"}},
        {3, {"vehicleType", "brandModel", "engineNo", "vehicleNo", "taxRate", "totalTax", "amountTaxCN", "salesBank"}},
        {4, {"purchaserTaxNo", "salesAddressPhone", "amountTax"}},
        {10, {"purchaserBank", "salesName", "amountTax"}},
        {11, {"machineCode", "checkCode", "receivingClerk", "amountTaxCN"}},
        {14, {"salesName", "totalTax"}},
        {15, {"carNumber", "registrationNumber", "auctionName", "usedCarName", "amountTaxCN"}},
        {20, {"number", "trainNumber", "from", "to", "billingTime", "seat", "name", "amountTax"}},
        {21, {"invoiceType", "salesName", "amountTax"}},
        {23, {"province", "invoiceCode", "invoiceNumber", "amountTax"}},
        {25, {"licensePlate", "timeGeton", "timeGetoff", "mileage", "amountTax", "administrativeDivisionName"}},
        {26, {"invoiceType", "amountTax"}},
        {27, {"name", "eticketNumber", "caacDevelopmentFund", "fuelSurcharge", "totalAmount", "amountTax"}}};
    std::set<int> seen;
    std::set<int> annexKindsSeen;
    bool twoLegs = false;
    // A failed ASSERT in this lambda returns from the lambda only: the loop ends, but the checks
    // after it still run.
    server.context().model.read([&](const standin::model::ModelData& data) {
        for (const standin::model::Invoice* invoice : data.invoices.all()) {
            const bool isAttachment = invoice->invoiceType == invoicekind::kAttachment;
            Json::Value object;
            // Rebuilds the shape of a service answer around the stored record. The val text is
            // inserted without quotes, so it parses as an object:
            // {"invoiceType":{"value":1},"annexType":{"value":0},"val":{...}}.
            ASSERT_TRUE(Json::Reader().parse("{\"invoiceType\":{\"value\":" + std::to_string(invoice->invoiceType) +
                                                 "},\"annexType\":{\"value\":" + std::to_string(invoice->annexType) +
                                                 "},\"val\":" + invoice->val + "}", object));
            const std::vector<InvFieldInfo> fields = InvoiceAnswerReader::ParseInvoiceVal(object, invoiceTypes, annexTypes);
            if (isAttachment) {
                // Uploaded attachments come without fields; the demo ones have them by their kind.
                if (invoice->val != "{}") {
                    ASSERT_FALSE(fields.empty()) << invoice->annexType;
                    EXPECT_FALSE(fields.front().strValue.isEmpty()) << invoice->annexType;
                    annexKindsSeen.insert(invoice->annexType);
                }
                // Attachments have no entry in faceKeys and would fail the lookup below.
                continue;
            }
            std::map<QString, QString> values;
            for (const InvFieldInfo& field : fields) {
                // Keyed by CloudName; if a name came twice, the later field would win.
                values[field.CloudName] = field.strValue;
                // A caption standing in for a value would mean the face writer missed the field.
                if (!field.strValue.isEmpty()) {
                    EXPECT_NE(field.strValue, field.FieldName) << invoice->invoiceType;
                }
            }
            const auto keys = faceKeys.find(invoice->invoiceType);
            ASSERT_NE(keys, faceKeys.end()) << "kind without a face table: " << invoice->invoiceType;
            seen.insert(invoice->invoiceType);
            // The index operator adds an empty text for an unknown key, so a missing field and a
            // blank one fail in the same way.
            for (const char* key : keys->second)
                EXPECT_FALSE(values[key].trimmed().isEmpty()) << invoice->invoiceType << " " << key;
            if (KindHasGoodsLines(invoice->invoiceType)) {
                ASSERT_FALSE(fields.empty());
                // The goods text has to be the last field; the assertion above keeps back() valid.
                const QString goods = fields.back().strValue;
                EXPECT_EQ(fields.back().CloudName, "invoiceLists");
                EXPECT_TRUE(goods.startsWith("commodityName:")) << goods.toStdString();
                // "&0_0&" separates the parts within one goods line, as in
                // "commodityName:...&0_0&amount:...".
                EXPECT_TRUE(goods.contains("&0_0&amount:")) << goods.toStdString();
                // For these kinds the goods text is therefore field 22, index 21, the position
                // from which ParseTemplateColumns borrows sub-fields. Kind 11 is exempt from the
                // count.
                if (invoice->invoiceType != 11) {
                    EXPECT_EQ(fields.size(), 22u);
                }
            }
            if (invoice->invoiceType == 27) {
                const QString flights = values["flights"];
                EXPECT_TRUE(flights.startsWith("from:")) << flights.toStdString();
                EXPECT_TRUE(flights.contains("&0_0&flightNumber:")) << flights.toStdString();
                EXPECT_TRUE(flights.contains("&0_0&time:09:05")) << flights.toStdString();
                // "&&" separates one leg from the next. A single flight is allowed, so the flag
                // only records whether some invoice had two.
                twoLegs = twoLegs || flights.contains("&&");
                // Fare, fund, surcharge and taxes add up to the total.
                const double parts = values["totalAmount"].toDouble() + values["caacDevelopmentFund"].toDouble() +
                                     values["fuelSurcharge"].toDouble() + values["tax"].toDouble() +
                                     values["insurance"].toDouble();
                EXPECT_NEAR(parts, values["amountTax"].toDouble(), 0.005);
            }
            if (invoice->invoiceType == 25) {
                // This compares texts, which gives the order in time only while both have the same
                // width, as "08:15" before "09:40".
                EXPECT_LT(values["timeGeton"], values["timeGetoff"]);
            }
        }
    });
    // Comparing sizes is enough, because a kind enters seen only after it was found in faceKeys.
    EXPECT_EQ(seen.size(), faceKeys.size());
    EXPECT_TRUE(twoLegs);
    EXPECT_EQ(annexKindsSeen, (std::set<int>{1, 2, 3}));

    // Attachment records are read through the attachment dictionary, by their kind.
    bool attachmentKind = false;
    // Type 101 must be in the invoice dictionary as well, although its fields come from the
    // attachment dictionary.
    for (const InvTypeInfo& type : invoiceTypes) attachmentKind = attachmentKind || type.InvoiceTypeIndex == 101;
    EXPECT_TRUE(attachmentKind);
    std::set<int> annexKinds;
    for (const InvTypeInfo& type : annexTypes) annexKinds.insert(type.InvoiceTypeIndex);
    EXPECT_EQ(annexKinds, (std::set<int>{1, 2, 3}));
    Json::Value attachment;
    // A record made by hand with a single field: type 101 selects the attachment dictionary and
    // annexType 3 the entry in it. The name must come out as the first field.
    ASSERT_TRUE(Json::Reader().parse(R"({"invoiceType":{"value":101},"annexType":{"value":3},"val":{"annexName":"合同"}})",
                                     attachment));
    const std::vector<InvFieldInfo> annexFields = InvoiceAnswerReader::ParseInvoiceVal(attachment, invoiceTypes, annexTypes);
    ASSERT_FALSE(annexFields.empty());
    EXPECT_EQ(annexFields.front().strValue, QStringLiteral("合同"));
    EXPECT_EQ(theWebClient.Logout(me.uid), 1);
}
