// The data folder of the stand-in (--data): state and stored files across restarts, a damaged
// state or file list refused, and what a save that fails leaves behind.
#include "DemoClient.h"
#include "DemoTestSetup.h"
#include "standin/DataFolder.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/Invoices.h"
#include "standin/model/ModelSnapshot.h"
#include "standin/model/ServiceModel.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

using standin::StandinServer;
using namespace standintest;

namespace {

// The demo accounts alone, served on a free port and kept in dir before each answer, as the
// executable does with --data.
class KeptService {
public:
    explicit KeptService(const std::string& dir) : server(Config(dir)), data(server.context(), dir)
    {
        server.context().model.write([](auto& model) { standin::model::SeedDemoAccounts(model); });
        server.setKeepChanges([this](std::string* reason) { return data.keep(reason); });
    }
    // Saves the accounts and starts serving; false with a message.
    bool start(std::string* error) { return data.save(error) && server.start(error); }

    StandinServer server;
    standin::DataFolder data;

private:
    static standin::StandinConfig Config(const std::string& dir)
    {
        standin::StandinConfig config;
        config.dataDir = dir;
        return config;
    }
};

// The bytes of the file; empty when it cannot be read.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under the folder by its path inside it, with a digest of its bytes.
std::map<std::string, std::string> FolderContents(const QString& folder)
{
    std::map<std::string, std::string> contents;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        contents[QDir(folder).relativeFilePath(path).toStdString()] =
            QCryptographicHash::hash(FileBytes(path), QCryptographicHash::Sha1).toHex().toStdString();
    }
    return contents;
}

// A new bill of the signed-in staff user; 0 when refused.
int NewBill(const DemoClient& staff)
{
    const QJsonObject created = staff.call("/agent/bill/createdBill",
        {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "留存"}, {"orgId", "101"},
         {"orgName", ""}, {"reimbursementType", "2"}, {"department", ""}, {"subject", ""}, {"business", ""},
         {"year", "2026"}, {"month", "4"}});
    return Code(created) == 0 ? created.value("data").toObject().value("bid").toInt() : 0;
}

Fields InvoiceUpload(const DemoClient& staff, int bid)
{
    return {{"uid", std::to_string(staff.uid())}, {"collectionType", "5"}, {"bid", std::to_string(bid)},
            {"origFileName", "a.png"}, {"inputTime", "2026-04-01 10:00:00"}};
}

// Puts a folder where the file belongs, so it cannot be written, until destroyed; the file
// that was there comes back then.
class BlockedName {
public:
    explicit BlockedName(const QString& path) : m_path(path)
    {
        if (QFile::exists(m_path)) QFile::rename(m_path, m_path + ".aside");
        QDir().mkpath(m_path);
    }
    ~BlockedName()
    {
        QDir(m_path).removeRecursively();
        if (QFile::exists(m_path + ".aside")) QFile::rename(m_path + ".aside", m_path);
    }
    BlockedName(const BlockedName&) = delete;
    BlockedName& operator=(const BlockedName&) = delete;

private:
    QString m_path;
};

}  // namespace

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
        KeptService service(dir);
        StandinServer& server = service.server;
        ASSERT_TRUE(service.start(&error)) << error;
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

// The companies, departments and users the folder writes a record a line come back as they were
// after a restart, whatever their texts hold: quotes, backslashes, line ends and other control
// characters, Chinese and characters beyond the basic plane, operators and an empty text.
TEST(DataFolderTest, CompaniesDepartmentsAndUsersComeBackWithEveryCharacterOfTheirTexts)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-texts"));
    const std::string dir = folder.toStdString();
    const std::vector<std::string> texts{"\"引号\" 与 \\反斜杠\\", "行一\n行二\r\t制表", std::string("控制\x01\x1f字符"),
                                         "𠀀😀 扩展字符", "", "/斜杠/ </script>"};
    std::string error;
    QJsonObject before;
    {
        KeptService service(dir);
        service.server.context().model.write([&](standin::model::ModelData& data) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                standin::model::Company company;
                company.parentId = 100;
                company.orgName = texts[i];
                company.address = texts[(i + 1) % texts.size()];
                company.mome = texts[(i + 2) % texts.size()];
                company.operators = {1, int(i) + 2};
                const int orgId = data.companies.add(company);
                standin::model::User user;
                user.name = texts[i];
                user.mobile = "1370000000" + std::to_string(i);
                user.email = texts[(i + 3) % texts.size()];
                user.quota = R"({"差旅费":"1.5"})";
                user.orgId = orgId;
                user.depId = data.companies.departmentNamed(orgId, texts[(i + 4) % texts.size()] + "部", "2026-12-18 09:00:00");
                data.users.add(user);
            }
        });
        ASSERT_TRUE(service.data.save(&error)) << error;
        before = service.server.context().model.read([](const auto& data) { return standin::model::Snapshot(data); });
    }
    StandinServer restarted(DemoConfig(dir));
    standin::DataFolder data(restarted.context(), dir);
    ASSERT_TRUE(standin::LoadDemoData(restarted.context(), &error, &data)) << error;
    const QJsonObject after = restarted.context().model.read([](const auto& model) { return standin::model::Snapshot(model); });
    for (const char* table : {"companies", "departments", "users"}) {
        EXPECT_EQ(after.value(table), before.value(table)) << table;
        EXPECT_GE(after.value(table).toArray().size(), qsizetype(texts.size())) << table;
    }
    const QJsonArray users = after.value("users").toArray();
    QStringList names;
    for (const QJsonValue& user : users) names << user.toObject().value("name").toString();
    for (const std::string& text : texts) EXPECT_TRUE(names.contains(QString::fromStdString(text))) << text;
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
        std::string error;
        ASSERT_TRUE(data.save(&error)) << error;  // a state to come back to
        server.context().files.put(blocked, "never stored", true);
        for (const auto& [path, bytes] : kept) server.context().files.put(path, bytes, true);
        for (int save = 0; save < 2; ++save) {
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

// While nothing can be written to the folder, requests that change nothing are answered as ever;
// an upload is refused and leaves no trace, not in the bill and not after a restart.
TEST(DataFolderTest, AChangeThatCannotBeSavedIsUndoneWhileReadsGoOn)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-unsaved"));
    const std::string dir = folder.toStdString();
    std::string error;
    int bid = 0;
    {
        KeptService service(dir);
        ASSERT_TRUE(service.start(&error)) << error;
        DemoClient staff(service.server);
        ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
        const QJsonObject created = staff.call("/agent/bill/createdBill",
            {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "满盘"}, {"orgId", "101"},
             {"orgName", ""}, {"reimbursementType", "2"}, {"department", ""}, {"subject", ""}, {"business", ""},
             {"year", "2026"}, {"month", "4"}});
        ASSERT_EQ(Code(created), 0);
        bid = created.value("data").toObject().value("bid").toInt();
        const Fields bill{{"bid", std::to_string(bid)}};
        const Fields upload{{"uid", std::to_string(staff.uid())}, {"collectionType", "5"}, {"bid", std::to_string(bid)},
                            {"origFileName", "a.png"}, {"inputTime", "2026-04-01 10:00:00"}};
        const Fields month{{"uid", std::to_string(staff.uid())}, {"year", "2026"}, {"month", "4"}};

        // A plain file where the stored files' folder belongs: no stored file can be written.
        QFile blocker(folder + "/files");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        EXPECT_EQ(Code(staff.call("/invoicereim/getMyBill", month)), 0);
        EXPECT_NE(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "p_Mi.png", "lost picture", upload)), 0);
        EXPECT_EQ(Code(staff.call("/agent/bill/invoice/getReim", bill)), 0);
        EXPECT_TRUE(DataArray(staff.call("/agent/bill/invoice/getReim", bill)).isEmpty());
        EXPECT_TRUE(service.server.context().files.paths().empty());

        ASSERT_TRUE(blocker.remove());
        ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "p_Mi.png", "kept picture", upload)), 0);
        ASSERT_EQ(DataArray(staff.call("/agent/bill/invoice/getReim", bill)).size(), 1);
        service.server.stop();
    }
    StandinServer restarted(DemoConfig(dir));
    standin::DataFolder data(restarted.context(), dir);
    ASSERT_TRUE(standin::LoadDemoData(restarted.context(), &error, &data)) << error;
    ASSERT_TRUE(restarted.start(&error)) << error;
    DemoClient staff(restarted);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
    const QJsonArray list = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}}));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(staff.download(list[0].toObject().value("imgPath").toString().toStdString()), "kept picture");
}

// A file list cut short, of another layout or missing is refused as a damaged state is: the
// service does not start, the message names the list, and the stored files stay as they are.
TEST(DataFolderTest, ATornOrUnknownFileListIsRefusedNamingIt)
{
    const struct {
        const char* name;
        const char* list;  // nullptr: the list cut in half; "": no list at all
    } cases[] = {{"torn", nullptr},
                 {"missing", ""},
                 {"files not a list", R"({"files": {"path": "invoiceimg/101/1/a.jpg", "scrambled": true}})"},
                 {"entry without its flag", R"({"files": [{"path": "invoiceimg/101/1/a.jpg"}]})"},
                 {"a list of its own", R"(["invoiceimg/101/1/a.jpg"])"}};
    for (const auto& c : cases) {
        const QString folder = testsupport::FreshFolder(QStringLiteral("standin-list"));
        const std::string dir = folder.toStdString();
        std::string error;
        {
            KeptService service(dir);
            service.server.context().files.put("invoiceimg/101/1/a.jpg", "uploaded bytes", true);
            ASSERT_TRUE(service.data.save(&error)) << error;
        }
        const QString listPath = folder + "/files.json";
        const QByteArray whole = FileBytes(listPath);
        ASSERT_FALSE(whole.isEmpty());
        QFile list(listPath);
        if (c.list && !*c.list) {
            ASSERT_TRUE(list.remove());
        } else {
            ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
            list.write(c.list ? QByteArray(c.list) : whole.left(whole.size() / 2));
            list.close();
        }
        const QStringList stored = QDir(folder + "/files").entryList(QDir::Files);
        ASSERT_EQ(stored.size(), 1);

        StandinServer restarted(DemoConfig(dir));
        standin::DataFolder data(restarted.context(), dir);
        ASSERT_TRUE(data.hasState()) << c.name;
        EXPECT_FALSE(standin::LoadDemoData(restarted.context(), &error, &data)) << c.name;
        EXPECT_NE(error.find(listPath.toStdString()), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(restarted.context().model.read([](const auto& model) { return model.users.all().empty(); })) << c.name;
        EXPECT_EQ(FileBytes(folder + "/files/" + stored.front()), "uploaded bytes") << c.name;
    }
}

TEST(DataFolderTest, ADownloadIsAnsweredWhileAnotherRequestsChangeIsBeingKept)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-slow-save"));
    StandinServer server(DemoConfig(folder.toStdString()));
    server.context().model.write([](auto& model) { standin::model::SeedDemoAccounts(model); });
    server.context().files.put("invoiceimg/101/1/kept.png", "stored picture bytes", true);
    // A save that takes as long as the test wants: it holds until released.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> saving = false;
    server.setKeepChanges([&](std::string*) {
        saving = true;
        released.wait();
        return true;
    });
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;

    DemoClient staff(server);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
    auto change = std::async(std::launch::async, [&] { return NewBill(staff); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return saving.load(); }));
    auto download = std::async(std::launch::async, [&] { return DemoClient(server).download("invoiceimg/101/1/kept.png"); });
    const bool answeredDuringTheSave =
        testsupport::WaitUntil([&] { return download.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    release.set_value();
    EXPECT_TRUE(answeredDuringTheSave);
    EXPECT_EQ(download.get(), "stored picture bytes");
    EXPECT_NE(change.get(), 0);
}

// A save asked for while a change is half made (its record written, its file not yet stored)
// waits for the change to be whole and kept: the state it writes never names a file missing
// from the list beside it.
TEST(DataFolderTest, ASaveDuringAChangeWaitsForTheChangeToBeWhole)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-midway"));
    KeptService service(folder.toStdString());
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    const std::string picturePath = "invoiceimg/101/99/midway.png";
    std::atomic<bool> midway = false;
    std::atomic<bool> saved = false;
    service.server.addHandler("/test/midway", [&](const standin::RecordedRequest&, standin::ServiceContext& context) {
        context.model.write([&](auto& data) {
            standin::model::Invoice invoice;
            invoice.orgId = 101;
            invoice.imgPath = picturePath;
            data.invoices.add(invoice);
        });
        midway = true;
        // Time is the subject: a save that can run while the change is half made gets the while.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (!saved && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        context.files.put(picturePath, "the picture", true);
        return standin::Reply::Plain("stored");
    });
    auto change = std::async(std::launch::async, [&] { return DemoClient(service.server).call("/test/midway"); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return midway.load(); }));
    auto save = std::async(std::launch::async, [&] {
        std::string reason;
        const bool ok = service.data.save(&reason);
        // The folder as this save left it, before anything else can write to it.
        const auto contents = std::make_pair(FileBytes(folder + "/state.json"), FileBytes(folder + "/files.json"));
        saved = true;
        EXPECT_TRUE(ok) << reason;
        return contents;
    });
    const auto [state, list] = save.get();
    change.get();
    EXPECT_TRUE(state.contains(QByteArray::fromStdString(picturePath)));
    EXPECT_TRUE(list.contains(QByteArray::fromStdString(picturePath))) << list.toStdString();
}

// A file the list names that is not in the folder is refused at start as a damaged list is,
// naming it; nothing is drawn in its place.
TEST(DataFolderTest, AStoredFileMissingAtStartIsRefusedNamingIt)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-missing"));
    const std::string dir = folder.toStdString();
    const std::string serverPath = "invoiceimg/101/1/a.jpg";
    std::string error;
    {
        KeptService service(dir);
        service.server.context().files.put(serverPath, "uploaded bytes", true);
        service.server.context().files.put("invoiceimg/101/2/b.jpg", "other bytes", true);
        ASSERT_TRUE(service.data.save(&error)) << error;
    }
    const auto before = FolderContents(folder);
    QString missing;
    const std::string digest = QCryptographicHash::hash("uploaded bytes", QCryptographicHash::Sha1).toHex().toStdString();
    for (const auto& [path, bytes] : before) {
        if (bytes == digest) missing = folder + "/" + QString::fromStdString(path);
    }
    ASSERT_TRUE(QFile::remove(missing));

    StandinServer restarted(DemoConfig(dir));
    standin::DataFolder data(restarted.context(), dir);
    EXPECT_FALSE(standin::LoadDemoData(restarted.context(), &error, &data));
    EXPECT_NE(error.find(missing.toStdString()), std::string::npos) << error;
    EXPECT_NE(error.find(serverPath), std::string::npos) << error;
    EXPECT_TRUE(restarted.context().model.read([](const auto& model) { return model.users.all().empty(); }));
    EXPECT_TRUE(restarted.context().files.paths().empty());
}

// An upload answered as failed because its change could not be kept leaves no file in the folder,
// whichever write failed: the file list's or the state's.
TEST(DataFolderTest, ARefusedUploadLeavesNoFile)
{
    for (const char* blocked : {"files.json", "state.json"}) {
        const QString folder = testsupport::FreshFolder(QStringLiteral("standin-refused"));
        std::string error;
        KeptService service(folder.toStdString());
        ASSERT_TRUE(service.start(&error)) << error;
        DemoClient staff(service.server);
        ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
        const int bid = NewBill(staff);
        ASSERT_NE(bid, 0);
        const auto before = FolderContents(folder);
        {
            BlockedName block(folder + "/" + blocked);
            EXPECT_NE(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "p_Mi.png", "refused picture",
                                        InvoiceUpload(staff, bid))), 0) << blocked;
        }
        EXPECT_EQ(FolderContents(folder), before) << blocked;
        EXPECT_TRUE(service.server.context().files.paths().empty()) << blocked;
        EXPECT_TRUE(DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}})).isEmpty()) << blocked;
    }
}

// Listing a bill moves an uploaded invoice's check on, which is the demo's own bookkeeping: the
// read writes nothing, so it is answered even while nothing can be written.
TEST(DataFolderTest, AReadWritesNothingOnDisk)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-read"));
    std::string error;
    KeptService service(folder.toStdString());
    ASSERT_TRUE(service.start(&error)) << error;
    DemoClient staff(service.server);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
    const int bid = NewBill(staff);
    ASSERT_NE(bid, 0);
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "p_Mi.png", "picture", InvoiceUpload(staff, bid))), 0);
    const auto before = FolderContents(folder);
    const int kChecking = standin::model::kChecking;
    int examineState = kChecking;
    {
        BlockedName block(folder + "/state.json");
        for (int read = 0; read < 10 && examineState == kChecking; ++read) {
            const QJsonObject answer = staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}});
            ASSERT_EQ(Code(answer), 0) << read;
            ASSERT_EQ(DataArray(answer).size(), 1);
            examineState = DataArray(answer)[0].toObject().value("examineState").toObject().value("val").toInt();
        }
    }
    EXPECT_NE(examineState, kChecking);
    EXPECT_EQ(FolderContents(folder), before);
}

// A sign-in opens a session, which is never kept on disk: on a full disk it is answered, also
// after reads moved the demo's bookkeeping on (which the next kept change writes), and the
// session it opens works; so does a sign-out.
TEST(DataFolderTest, ASignInIsAnsweredWhileNothingCanBeWritten)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-full-sign-in"));
    std::string error;
    KeptService service(folder.toStdString());
    ASSERT_TRUE(service.start(&error)) << error;
    DemoClient staff(service.server);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
    const int bid = NewBill(staff);
    ASSERT_NE(bid, 0);
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "p_Mi.png", "picture", InvoiceUpload(staff, bid))), 0);
    const Fields bill{{"bid", std::to_string(bid)}};
    BlockedName state(folder + "/state.json");
    BlockedName list(folder + "/files.json");
    const auto before = FolderContents(folder);
    int examineState = standin::model::kChecking;
    for (int read = 0; read < 10 && examineState == standin::model::kChecking; ++read)
        examineState = DataArray(staff.call("/agent/bill/invoice/getReim", bill))[0].toObject().value("examineState").toObject().value("val").toInt();
    ASSERT_NE(examineState, standin::model::kChecking) << "the reads moved the check on";

    DemoClient again(service.server);
    ASSERT_TRUE(again.signIn(kStaff, PasswordOf(kStaff)));
    EXPECT_EQ(DataArray(again.call("/agent/bill/invoice/getReim", bill)).size(), 1);
    EXPECT_EQ(Code(again.call("/users/logout", {{"uid", std::to_string(again.uid())}})), 0);
    EXPECT_NE(Code(again.call("/agent/bill/invoice/getReim", bill)), 0) << "signed out";
    EXPECT_EQ(FolderContents(folder), before);
}
