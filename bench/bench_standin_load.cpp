// The stand-in under load, on loopback from 8 client threads against a fresh demo service each.
// 1. Growing data: 2,000 and 20,000 mixed requests (reads, uploads, new bills, downloads,
//    refusals). The bigger run leaves ten times the bills and invoices behind it, so its queries
//    search more. Goal: a request of the 20,000 run takes at most 3x one of the 2,000 run.
// 2. Kept in a data folder (--data) against the same service without one, on the same requests:
//    reads only (bill and invoice lists, the waiting count) and the mix. A read changes nothing
//    to keep, so it should cost what it costs without a folder; a change in the mix is written
//    to disk before it is answered, which the goal allows for.
// Every figure is wall time per request.
#include "BenchRatios.h"
#include "StandinBenchService.h"
#include "standin/DataFolder.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/model/DemoAccounts.h"
#include "standin/DemoClient.h"
#include "standin/MixedLoad.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;

// Requests that change nothing the service keeps, after each client signed in.
void RunReadRequests(const standin::StandinServer& server, int bid, int thread, int requests, standintest::LoadTally& tally,
                     std::latch& signedIn)
{
    const auto& account = standin::model::DemoAccounts()[thread % 3];
    standintest::DemoClient client(server);
    const bool in = client.signIn(account.mobile, account.password);
    signedIn.arrive_and_wait();
    if (!in) {
        tally.unexpected += requests;
        return;
    }
    const std::string uid = std::to_string(client.uid());
    for (int i = 0; i < requests; ++i) {
        int code = 0;
        switch ((i + thread) % 4) {
        case 0:
            code = standintest::Code(client.call("/agent/bill/getBill", {{"orgId", "101"}, {"year", ""}, {"month", ""},
                                                                         {"reimbursementState", "0"}, {"review", ""}, {"billName", ""}}));
            break;
        case 1:
            code = standintest::Code(client.call("/agent/invoice/getInvoices", {{"orgId", "101"}, {"page", std::to_string(i % 5 + 1)}, {"length", "20"}}));
            break;
        case 2:
            code = standintest::Code(client.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}}));
            break;
        default:
            code = standintest::Code(client.call("/agent/bill/hasWait"));
            break;
        }
        ++tally.answered;
        if (code != 0 && code != 403 && code != -90003) ++tally.unexpected;
    }
}

void Requests(benchmark::State& state, bool kept, bool readsOnly)
{
    const int perThread = int(state.range(0)) / kThreads;
    for (auto _ : state) {
        bench::StandinBenchService service(kept);
        if (!service.ready()) {
            state.SkipWithError(service.error.c_str());
            return;
        }
        standin::StandinServer& server = service.server;
        const std::string imgPath = standintest::FirstStoredPicture(server);
        const int bid = server.context().model.read([](const auto& data) { return data.bills.all().front()->bid; });
        standintest::LoadTally tally;
        std::latch signedIn(kThreads + 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                if (readsOnly) {
                    RunReadRequests(server, bid, t, perThread, tally, signedIn);
                } else {
                    signedIn.count_down();
                    standintest::RunMixedRequests(server, imgPath, t, perThread, tally);
                }
            });
        }
        signedIn.arrive_and_wait();
        const auto start = std::chrono::steady_clock::now();
        for (std::thread& thread : threads) thread.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (tally.unexpected.load() != 0) {
            state.SkipWithError("unexpected answers");
            return;
        }
        // Time per request, so runs of different sizes compare directly.
        state.SetIterationTime(seconds / (kThreads * perThread));
        state.counters["per_second"] = (kThreads * perThread) / seconds;
    }
}

void Mixed2000(benchmark::State& state) { Requests(state, false, false); }
void Mixed20000(benchmark::State& state) { Requests(state, false, false); }
void ReadsKept(benchmark::State& state) { Requests(state, true, true); }
void ReadsUnkept(benchmark::State& state) { Requests(state, false, true); }
void MixedKept(benchmark::State& state) { Requests(state, true, false); }
void MixedUnkept(benchmark::State& state) { Requests(state, false, false); }

}  // namespace

BENCHMARK(Mixed2000)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();
BENCHMARK(Mixed20000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();
// The kept and unkept runs take turns, each on a fresh service.
BENCHMARK(ReadsKept)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(ReadsUnkept)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(MixedKept)->Arg(800)->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(MixedUnkept)->Arg(800)->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(3)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("Mixed20000", "Mixed2000", "at most 3 per request");
    reporter.PrintRatio("ReadsKept", "ReadsUnkept", "at most 1.5 per read");
    reporter.PrintRatio("MixedKept", "MixedUnkept", "at most 10 per request");
    return 0;
}
