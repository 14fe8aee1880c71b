// The stand-in under growing data: 2,000 and 20,000 mixed requests (reads, uploads, new bills,
// downloads, refusals) from 8 threads against a fresh demo service each, on loopback. The
// bigger run leaves ten times the bills and invoices behind it, so its queries search more.
// Goal: a request of the 20,000 run takes at most 3x one of the 2,000 run (the ratio printed at
// the end, wall time per request).
#include "BenchRatios.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/MixedLoad.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;

void MixedRequests(benchmark::State& state)
{
    const int perThread = int(state.range(0)) / kThreads;
    for (auto _ : state) {
        standin::StandinConfig config;
        config.demo = true;
        standin::StandinServer server(config);
        std::string error;
        if (!standin::LoadDemoData(server.context(), &error) || !server.start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::string imgPath = standintest::FirstStoredPicture(server);
        standintest::LoadTally tally;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] { standintest::RunMixedRequests(server, imgPath, t, perThread, tally); });
        for (std::thread& thread : threads) thread.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (tally.unexpected.load() != 0) {
            state.SkipWithError("unexpected answers");
            return;
        }
        // Time per request, so both runs compare directly.
        state.SetIterationTime(seconds / (kThreads * perThread));
    }
}

void Mixed2000(benchmark::State& state) { MixedRequests(state); }
void Mixed20000(benchmark::State& state) { MixedRequests(state); }

}  // namespace

BENCHMARK(Mixed2000)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();
BENCHMARK(Mixed20000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("Mixed20000", "Mixed2000", "at most 3 per request");
    return 0;
}
