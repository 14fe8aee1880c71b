// The stand-in holding what the users page's imports leave behind: 50,000 client companies and
// 100,000 staff, kept in a data folder (--data) against the same service without one, on the
// same requests, the two taking turns, each on a fresh service:
// 1. The users list read (the first page of a company's staff), alone.
// 2. An import's part: 500 new staff added in one request, which a kept service writes to disk
//    before it answers.
// 3. The users list read while parts of an import are being added beside it: a read waits for
//    no change that is being kept.
// Every figure is wall time per request. A read of the kept service is bound against the unkept
// one; a kept change, which writes the whole model, and a read waiting for one, against the
// program's bounds.
#include "BenchRatios.h"
#include "StandinBenchService.h"
#include "standin/DemoClient.h"
#include "standin/model/Roles.h"
#include "standin/model/ServiceModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kCompanies = 50000;
constexpr int kStaff = 100000;
constexpr int kPart = 500;
const std::string kAdmin = standintest::kAdmin;

// The companies and staff of the imports added to the demo data: the last company has its share
// of them.
struct Grown {
    int company = 0;

    void operator()(standin::ServiceContext& context)
    {
        context.model.write([this](standin::model::ModelData& data) {
            const int agency = data.users.findByMobile(kAdmin)->orgId;
            std::vector<int> companies;
            for (int i = 0; i < kCompanies; ++i)
                companies.push_back(bench::AddBatchCompany(data, agency, i));
            company = companies.back();
            for (int i = 0; i < kStaff; ++i) {
                standin::model::User u;
                u.name = "批量员工" + std::to_string(i);
                u.mobile = "1360" + std::to_string(1000000 + i);
                u.email = "staff" + std::to_string(i) + "@demo.example";
                u.userRole = standin::model::kRoleEmployee;
                u.orgId = companies[std::size_t(i) % companies.size()];
                u.depId = data.companies.departmentNamed(u.orgId, "记账部", "2026-12-18 09:00:00");
                u.createTime = "2026-12-18 09:00:00";
                data.users.add(u);
            }
        });
    }
};

std::atomic<int> g_nextMobile{0};

// One import part: kPart staff of the company, new mobile numbers each.
standintest::Fields PartOfStaff(int orgId)
{
    QJsonArray users;
    for (int i = 0; i < kPart; ++i) {
        const int n = g_nextMobile++;
        users.append(QJsonObject{{"name", QStringLiteral("新员工%1").arg(n)},
                                 {"mobile", QStringLiteral("1370%1").arg(n, 7, 10, QLatin1Char('0'))},
                                 {"email", QString()},
                                 {"userRole", QString::fromStdString(standin::model::kRoleEmployee)},
                                 {"department", QStringLiteral("新部门")}});
    }
    const QByteArray obj = QJsonDocument(QJsonObject{{"orgId", orgId}, {"users", users}}).toJson(QJsonDocument::Compact);
    return {{"obj", obj.toStdString()}};
}

standintest::Fields FirstPageOfStaff(int orgId)
{
    return {{"orgId", std::to_string(orgId)}, {"page", "1"}, {"length", "20"}, {"userRole", ""}, {"name", ""}};
}

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

enum class Road { Read, Part, ReadBesideParts };

void Run(benchmark::State& state, bool kept, Road road)
{
    for (auto _ : state) {
        Grown grown;
        bench::StandinBenchService service(kept, [&grown](standin::ServiceContext& context) { grown(context); });
        if (!service.ready()) {
            state.SkipWithError(service.error.c_str());
            return;
        }
        standintest::DemoClient admin(service.server);
        if (!admin.signIn(kAdmin, standintest::PasswordOf(kAdmin))) {
            state.SkipWithError("sign-in refused");
            return;
        }
        constexpr int kRounds = 5;
        double seconds = 0;
        bool refused = false;
        if (road == Road::ReadBesideParts) {
            // The slowest read while five parts are added beside it.
            std::atomic<bool> adding{true};
            std::thread importer([&] {
                standintest::DemoClient importing(service.server);
                importing.signIn(kAdmin, standintest::PasswordOf(kAdmin));
                for (int i = 0; i < kRounds; ++i)
                    refused |= standintest::Code(importing.call("/users/addUser", PartOfStaff(grown.company))) != 0;
                adding = false;
            });
            int reads = 0;
            while (adding || reads == 0) {
                double took = 0;
                took = SecondsOf([&] { refused |= standintest::Code(admin.call("/users/getUsers", FirstPageOfStaff(grown.company))) != 0; });
                seconds = std::max(seconds, took);
                ++reads;
            }
            importer.join();
        } else {
            for (int i = 0; i < kRounds; ++i) {
                seconds += SecondsOf([&] {
                    const auto answer = road == Road::Read ? admin.call("/users/getUsers", FirstPageOfStaff(grown.company))
                                                           : admin.call("/users/addUser", PartOfStaff(grown.company));
                    refused |= standintest::Code(answer) != 0;
                }) / kRounds;
            }
        }
        if (refused) {
            state.SkipWithError("a request was refused");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void ReadKept(benchmark::State& state) { Run(state, true, Road::Read); }
void ReadUnkept(benchmark::State& state) { Run(state, false, Road::Read); }
void PartKept(benchmark::State& state) { Run(state, true, Road::Part); }
void PartUnkept(benchmark::State& state) { Run(state, false, Road::Part); }
void ReadBesidePartsKept(benchmark::State& state) { Run(state, true, Road::ReadBesideParts); }
void ReadBesidePartsUnkept(benchmark::State& state) { Run(state, false, Road::ReadBesideParts); }

}  // namespace

BENCHMARK(ReadKept)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(ReadUnkept)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(PartKept)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(PartUnkept)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(ReadBesidePartsKept)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(ReadBesidePartsUnkept)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("ReadKept", "ReadUnkept", "at most 1.5 per read");
    // A kept change still writes the whole model: what it costs, and what a read beside it waits,
    // are held within half of what the program waits for them (5 s for a read; 5 s and 5 ms a row
    // for a part of 500), so that a busy machine still answers within the program's bounds.
    reporter.PrintRatio("PartKept", "PartUnkept");
    reporter.PrintRatio("ReadBesidePartsKept", "ReadBesidePartsUnkept");
    constexpr double kHalfReadBoundMs = 2500;
    if (reporter.wall("ReadBesidePartsKept") > 0)
        bench::PrintBudgetGoal("slowest users-list read beside an import, kept", "ReadBesidePartsKept",
                               reporter.wall("ReadBesidePartsKept"), kHalfReadBoundMs, "ms", "half the program's 5 s read bound");
    if (reporter.wall("PartKept") > 0)
        bench::PrintBudgetGoal("import part of 500 staff, kept", "PartKept", reporter.wall("PartKept"), kHalfReadBoundMs, "ms",
                               "half the 5 s the program waits before a part's rows");
    return 0;
}
