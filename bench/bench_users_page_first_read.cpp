// Signing in and opening 用户管理 for an agency of 50,000 client companies, against the demo
// stand-in on loopback, the two roads taking turns, each on a fresh service:
// - Ours: the program's start-up load after the sign-in, then the users page built and read as
//   the page switcher first shows it (its companies, its users and the departments they name,
//   the rows filled and fitted).
// - Reference: a plain client asking the same company-sized reads and decoding each answer: the
//   companies with their settings sets, the user's own company's departments, the company list,
//   and every page of the user list of all the companies.
// Every figure is wall time per sign-in and first read.
#include "BenchRatios.h"
#include "StandinBenchService.h"
#include "standin/DemoClient.h"
#include "standin/model/Roles.h"
#include "standin/model/ServiceModel.h"

#include "admin/CViewUserManage.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "shell/StartupDataLoad.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/FontSetup.h"
#include "webservice/CWebServiceClient.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <string>

namespace {

constexpr int kCompanies = 50000;
const std::string kAdmin = standintest::kAdmin;

// The companies of the imports added to the demo data, each with a department and a staff member.
void Grow(standin::ServiceContext& context)
{
    context.model.write([](standin::model::ModelData& data) {
        const int agency = data.users.findByMobile(kAdmin)->orgId;
        for (int i = 0; i < kCompanies; ++i) {
            const int orgId = bench::AddBatchCompany(data, agency, i);
            standin::model::User u;
            u.name = "批量员工" + std::to_string(i);
            u.mobile = "1360" + std::to_string(1000000 + i);
            u.userRole = standin::model::kRoleEmployee;
            u.orgId = orgId;
            u.depId = data.companies.departmentNamed(orgId, "记账部", "2026-12-18 09:00:00");
            u.createTime = "2026-12-18 09:00:00";
            data.users.add(u);
        }
    });
}

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool OursOnce(const bench::StandinBenchService& service, std::string* why)
{
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(service.server.baseUrl()));
    UserInfo user;
    QString message;
    if (theWebClient.Login(QString::fromStdString(kAdmin), QString::fromStdString(standintest::PasswordOf(kAdmin)),
                           QStringLiteral("5"), &user, &message) != 0) {
        *why = "sign-in refused";
        return false;
    }
    theCurrentUser = user;
    theConfig.m_vecCompany.clear();
    theConfig.m_vecDepartment.clear();
    StartupDataLoad().run();
    CViewUserManage page(nullptr, nullptr);
    page.resize(1600, 900);
    page.OnInitialUpdate();
    if (page.companyList()->GetItemCount() < kCompanies) {
        *why = "the page listed " + std::to_string(page.companyList()->GetItemCount()) + " companies";
        return false;
    }
    return true;
}

bool ReferenceOnce(const bench::StandinBenchService& service, std::string* why)
{
    standintest::DemoClient client(service.server);
    if (!client.signIn(kAdmin, standintest::PasswordOf(kAdmin))) {
        *why = "sign-in refused";
        return false;
    }
    const std::string uid = std::to_string(client.uid());
    const QJsonObject own = client.call("/users/getUserInfo", {{"uid", uid}});
    const std::string orgId = std::to_string(own.value("data").toObject().value("orgId").toInt());
    const QJsonArray companies = client.call("/setups/selOrgSetups", {{"uid", uid}, {"orgId", orgId}}).value("data").toArray();
    client.call("/users/getDepartments", {{"orgId", orgId}});
    client.call("/agent/org/getOrgs", {{"uid", uid}, {"orgName", ""}});
    std::string ids;
    for (const QJsonValue& company : companies)
        ids += std::to_string(company.toObject().value("orgId").toInt()) + ",";
    int pages = 1;
    for (int page = 1; page <= pages; ++page) {
        const QJsonObject answer = client.call(
            "/users/getUsers", {{"orgId", ids}, {"page", std::to_string(page)}, {"length", "500"}, {"userRole", ""}, {"name", ""}});
        pages = answer.value("data").toObject().value("totalPage").toInt();
    }
    if (companies.size() < kCompanies) {
        *why = "the reference read " + std::to_string(companies.size()) + " companies";
        return false;
    }
    return true;
}

void Run(benchmark::State& state, bool ours)
{
    for (auto _ : state) {
        bench::StandinBenchService service(false, Grow);
        if (!service.ready()) {
            state.SkipWithError(service.error.c_str());
            return;
        }
        std::string why;
        bool done = false;
        const double seconds = SecondsOf([&] { done = ours ? OursOnce(service, &why) : ReferenceOnce(service, &why); });
        if (!done) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void Ours(benchmark::State& state) { Run(state, true); }
void Reference(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(Reference)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

int main(int argc, char** argv)
{
    // The start-up load keeps its files in the user's folders: a fresh home of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    uikit::InstallFontSubstitutions();
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Ours also fills and fits the page's two lists of 50,000 companies and their users, which
    // the reference leaves out; the service's answers are the same.
    reporter.PrintRatio("Ours", "Reference", "at most 2.0");
    return 0;
}
