// A change whose handler fails leaves the service as it was, with a data folder and without:
// the model's business data and the stored files, while a sign-in made meanwhile stays. A handler that catches everything cannot
// keep its request from running as the change it is.
#include "DemoClient.h"
#include "DemoTestSetup.h"
#include "standin/DataFolder.h"
#include "standin/ServiceGate.h"
#include "standin/StandinServer.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/ModelSnapshot.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using standin::StandinServer;
using namespace standintest;

namespace {

// The demo accounts served on a free port; with a folder, kept there before each answer.
class Service {
public:
    explicit Service(const std::string& dir) : server(Config(dir))
    {
        server.context().model.write([](auto& model) { standin::model::SeedDemoAccounts(model); });
        if (dir.empty()) return;
        folder = std::make_unique<standin::DataFolder>(server.context(), dir);
        server.setKeepChanges([this](std::string* reason) { return folder->keep(reason); });
    }
    bool start(std::string* error) { return (!folder || folder->save(error)) && server.start(error); }

    // The payee the staff user has now.
    std::string payee()
    {
        return server.context().model.read(
            [](const standin::model::ModelData& data) { return data.users.findByMobile(kStaff)->payee; });
    }
    void setPayee(standin::model::ModelData& data, const std::string& payee) { data.users.findByMobile(kStaff)->payee = payee; }

    // The bytes stored under the path; "<none>" when none are.
    std::string stored(const std::string& path)
    {
        const auto file = server.context().files.find(path);
        return file ? file->bytes : "<none>";
    }

    StandinServer server;
    std::unique_ptr<standin::DataFolder> folder;

private:
    static standin::StandinConfig Config(const std::string& dir)
    {
        standin::StandinConfig config;
        config.dataDir = dir;
        return config;
    }
};

struct Keeping {
    const char* name;
    bool folder;
};
const Keeping kKeepings[] = {{"in memory", false}, {"in a data folder", true}};

std::string FolderFor(const Keeping& keeping, const char* test)
{
    return keeping.folder ? testsupport::FreshFolder(QString::fromLatin1(test)).toStdString() : std::string();
}

}  // namespace

TEST(FailedChange, AChangeWhoseHandlerThrowsLeavesTheServiceAsItWas)
{
    for (const Keeping& keeping : kKeepings) {
        SCOPED_TRACE(keeping.name);
        Service service(FolderFor(keeping, "standin-failed-change"));
        service.server.context().files.put("invoiceimg/101/kept.png", "before");
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        const std::string payee = service.payee();
        std::string signedInMeanwhile;
        // Changes the model, a session, a stored file and adds another, then fails.
        service.server.addHandler("/test/failingChange", [&service, &signedInMeanwhile](const standin::RecordedRequest&,
                                                                    standin::ServiceContext& context) -> standin::Reply {
            context.model.write([&](standin::model::ModelData& data) {
                service.setPayee(data, "half made");
                data.sessions.issueToken(1);
            });
            context.files.put("invoiceimg/101/kept.png", "after");
            context.files.put("invoiceimg/101/new.png", "new");
            context.files.remove("invoiceimg/101/kept.png");
            // Another user signs in meanwhile, as a sign-in does: beside the change.
            context.model.changeSessions([&](const standin::model::ModelData&, standin::model::Sessions& sessions) {
                signedInMeanwhile = sessions.issueToken(2);
            });
            throw std::runtime_error("the handler failed half-way");
        });
        DemoClient client(service.server);
        // Answered as the service answers a failure, with its reason: the program shows it.
        const QJsonObject failed = client.call("/test/failingChange");
        EXPECT_EQ(Code(failed), 500);
        EXPECT_EQ(failed.value("msg").toString(), QStringLiteral("服务器内部错误：the handler failed half-way"));
        EXPECT_EQ(service.payee(), payee);
        EXPECT_EQ(service.server.context().model.read([&](const standin::model::ModelData& data) {
            return data.sessions.userOf(signedInMeanwhile);
        }), std::optional<int>(2)) << "the sign-in made during the failed change stays";
        EXPECT_EQ(service.stored("invoiceimg/101/kept.png"), "before");
        EXPECT_EQ(service.stored("invoiceimg/101/new.png"), "<none>");
        // The service goes on as before: a sign-in, a change that works.
        DemoClient staff(service.server);
        ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
        service.server.addHandler("/test/change", [&service](const standin::RecordedRequest&,
                                                             standin::ServiceContext& context) {
            context.model.write([&](standin::model::ModelData& data) { service.setPayee(data, "changed"); });
            return standin::Success();
        });
        EXPECT_EQ(Code(staff.call("/test/change")), 0);
        EXPECT_EQ(service.payee(), "changed");
    }
}

// The users and companies are put back row by row: every way a change touches them (adding,
// changing through a found row, a new mobile or taxpayer number, a new department, removing a
// user or a company with its departments) is undone, and the ids the failed change took are
// given out again.
TEST(FailedChange, EveryRowAFailedChangeTouchedIsPutBack)
{
    for (const Keeping& keeping : kKeepings) {
        SCOPED_TRACE(keeping.name);
        Service service(FolderFor(keeping, "standin-failed-rows"));
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        const auto snapshot = [&service] {
            return service.server.context().model.read(
                [](const standin::model::ModelData& data) { return standin::model::Snapshot(data); });
        };
        const QJsonObject before = snapshot();
        struct NewIds {
            int uid = 0, orgId = 0, depId = 0;
            bool operator==(const NewIds&) const = default;
        };
        // Adds a user, a company and a department; with fail, changes and removes rows, then fails.
        const auto change = [](standin::model::ModelData& data, bool fail, NewIds& ids) {
            standin::model::User user;
            user.name = "新员工";
            user.mobile = "13600000000";
            ids.uid = data.users.add(user);
            standin::model::Company company;
            company.orgName = "新公司";
            company.dutyNo = "91420100NEW";
            ids.orgId = data.companies.add(company);
            ids.depId = data.companies.departmentNamed(ids.orgId, "新部门", "2026-01-01 00:00:00");
            if (!fail) return;
            standin::model::User* staff = data.users.findByMobile(kStaff);
            data.users.setMobile(staff->uid, "13600000001");
            staff->payee = "half made";
            const standin::model::Company* first = data.companies.all().front();
            data.companies.find(first->orgId)->orgName = "改名";
            data.companies.setDutyNo(first->orgId, "91420100CHANGED");
            data.companies.departmentNamed(first->orgId, "另一部门", "2026-01-01 00:00:00");
            // A company of the demo with departments of its own goes with them.
            int removedCompany = 0;
            for (const standin::model::Company* company : data.companies.all())
                if (company->orgId != first->orgId && company->orgId != ids.orgId && !data.companies.departmentsOf(company->orgId).empty())
                    removedCompany = company->orgId;
            ASSERT_NE(removedCompany, 0);
            for (const standin::model::User* user : data.users.all()) {
                if (user->mobile != kStaff && user->uid != ids.uid) {
                    data.users.remove(user->uid);
                    break;
                }
            }
            data.companies.remove(removedCompany);
            throw std::runtime_error("the handler failed half-way");
        };
        NewIds failedIds;
        service.server.addHandler("/test/failingRows", [&](const standin::RecordedRequest&, standin::ServiceContext& context) {
            return context.model.write([&](standin::model::ModelData& data) -> standin::Reply {
                change(data, true, failedIds);
                return standin::Success();
            });
        });
        DemoClient client(service.server);
        EXPECT_EQ(Code(client.call("/test/failingRows")), 500);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(service.server.context().model.read([](const standin::model::ModelData& data) {
            return data.users.findByMobile("13600000001") == nullptr && data.users.findByMobile(kStaff) != nullptr &&
                   data.companies.findByDutyNo("91420100CHANGED") == nullptr;
        }), true) << "the lookups by mobile and taxpayer number follow the rows put back";
        // The same additions made again, now kept, take the ids the failed change had taken.
        NewIds kept;
        service.server.context().model.write([&](standin::model::ModelData& data) { change(data, false, kept); });
        EXPECT_TRUE(kept == failedIds);
    }
}

// A handler's catch-all takes the refusal of a change made inside a read: the request still
// runs again as a change, and its change is made.
TEST(FailedChange, AHandlerThatCatchesEverythingStillMakesItsChange)
{
    for (const Keeping& keeping : kKeepings) {
        SCOPED_TRACE(keeping.name);
        Service service(FolderFor(keeping, "standin-catch-all"));
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        service.server.addHandler("/test/catchAll", [&service](const standin::RecordedRequest&,
                                                               standin::ServiceContext& context) {
            try {
                context.model.write([&](standin::model::ModelData& data) { service.setPayee(data, "caught"); });
                context.files.put("invoiceimg/101/caught.png", "caught");
            } catch (...) {
                return standin::Failure(7, "swallowed");
            }
            return standin::Success();
        });
        DemoClient client(service.server);
        EXPECT_EQ(Code(client.call("/test/catchAll")), 0);
        EXPECT_EQ(service.payee(), "caught");
        EXPECT_EQ(service.stored("invoiceimg/101/caught.png"), "caught");
    }
}
