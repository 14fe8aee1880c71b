// The start-up data load of a user with 40 client companies against a stand-in that waits 50 ms
// before every answer, as a distant service would: the load as the program runs it (the steps
// in order, the companies' department requests side by side) against the same requests sent one
// after another through the same web object, in one run. Goal: at most 0.4x the one-by-one time.
#include "BenchRatios.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "platform/NetworkProbe.h"
#include "shell/StartupDataLoad.h"
#include "standin/StandinServer.h"
#include "webservice/CWebServiceClient.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kCompanies = 40;
constexpr std::chrono::milliseconds kServiceDelay{50};

// Points at the server local to main, set before the benchmarks run and cleared before that local
// goes; the benchmarks use it unchecked.
standin::StandinServer* g_server = nullptr;
std::vector<standin::RecordedRequest> g_requests;  // what one load sent, for the one-by-one run

// Each pass starts from an empty request record and an empty department list, so the size check
// and the recorded requests speak for one load alone.
void ProgramLoad(benchmark::State& state)
{
    for (auto _ : state) {
        g_server->clearRequests();
        theConfig.m_vecDepartment.clear();
        StartupDataLoad().run();
        if (theConfig.m_vecDepartment.size() != size_t(kCompanies)) state.SkipWithError("departments missing");
    }
    // Read after the loop, this holds the last pass's requests only, since each pass clears the
    // record first. The other benchmark then replays one load, not five.
    g_requests = g_server->requests();
    state.counters["requests"] = double(g_requests.size());
}

void OneRequestAfterAnother(benchmark::State& state)
{
    // Benchmarks run in the order they are registered, so the list is filled by now unless a
    // filter left ProgramLoad out.
    if (g_requests.empty()) {
        state.SkipWithError("the program's load ran first and recorded nothing");
        return;
    }
    for (auto _ : state) {
        // Each post waits for its answer before the next goes out, so the delays add up: 40
        // department requests alone take at least 40 x 50 ms = 2 s.
        for (const standin::RecordedRequest& request : g_requests) {
            const QString url = QString::fromStdString(g_server->baseUrl()) + QString::fromStdString(request.target).mid(1);
            if (theWebClient.HttpPost(url, QString::fromStdString(request.body), 5000).empty())
                state.SkipWithError("request failed");
        }
    }
}

// Real time is what counts here, because nearly all of a load is waiting, which CPU time would not
// show. Keep this registration ahead of the next one, which needs its recording.
BENCHMARK(ProgramLoad)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(OneRequestAfterAnother)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

standin::ScriptedAnswer Delayed(std::string json)
{
    return standin::ScriptedAnswer::Json(std::move(json)).after(kServiceDelay);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    standin::StandinServer server;
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start the stand-in: %s\n", error.c_str());
        return 1;
    }
    std::string companies = R"({"code":0,"msg":"成功","data":[)";
    // A comma goes before every entry but the first: company 1 gives {"orgId":1,"orgName":"公司1"},
    // company 2 the same shape after a comma. The closing brackets are added where the answer is
    // set.
    for (int org = 1; org <= kCompanies; ++org)
        companies += std::string(org > 1 ? "," : "") + R"({"orgId":)" + std::to_string(org) + R"(,"orgName":"公司)" +
                     std::to_string(org) + "\"}";
    server.setAnswer("/setups/selOrgSetups", Delayed(companies + "]}"));
    // Every department request gets this same single row, whichever company it asks for, so 40
    // requests make up the 40 entries ProgramLoad checks.
    server.setAnswer("/users/getDepartments",
                     Delayed(R"({"code":0,"msg":"成功","data":[{"orgId":1,"depId":2,"department":"财务部"}]})"));
    server.setAnswer("/common/gettitle", Delayed(R"({"code":-1,"msg":"无"})"));
    server.setAnswer("/common/getInvoiceField", Delayed(R"({"code":-1,"msg":"无"})"));
    server.setAnswer("/common/getAnnexField", Delayed(R"({"code":-1,"msg":"无"})"));
    server.setAnswer("/common/getTaxRate", Delayed(R"({"code":0,"msg":"成功","data":{"taxRate":[]}})"));
    server.setAnswer("/setups/getTemplate", Delayed(R"({"code":0,"msg":"成功","data":[]})"));
    server.setAnswer("/setups/selInvoiceSetups", Delayed(R"({"code":0,"msg":"成功","data":{}})"));
    g_server = &server;
    // The address is known only once the server has started, and it must be in place before the
    // first load.
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    platform::SetNetworkProbe([] { return true; });
    // No sign-in is made; the user is filled in by hand, with the first company of the list as its
    // own.
    theCurrentUser.uid = 1;
    theCurrentUser.orgId = 1;

    bench::RatioReporter reporter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions. Against a 2000 ms reference, the goal allows
    // the program's load 800 ms.
    bench::PrintGoal("start-up load, 40 companies, 50 ms answers", reporter.wall("ProgramLoad"),
                     reporter.wall("OneRequestAfterAnother"), "ms", bench::Goal::AtMost(0.4),
                     "reference: the same requests one after another");
    benchmark::Shutdown();
    g_server = nullptr;
    return 0;
}
