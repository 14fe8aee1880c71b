// Base64Encode / Base64Decode, the codec of the service's coded fields and picture uploads, over
// 64 MB in memory, against GNU coreutils `base64` on the same bytes (a file in the page cache,
// written to /dev/null); coreutils' start (through the shell, on an empty file) is timed apart and
// subtracted from its runs. Seven rounds a side, taking turns; each side counts by its median.
// Goal: our codec at least as fast as coreutils in both directions.
#include "BenchRatios.h"
#include "foundation/Base64.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kSize = 64u << 20;

const std::string& RawBytes()
{
    static const std::string bytes = [] {
        std::string data(kSize, '\0');
        std::mt19937_64 rng(42);
        for (std::size_t i = 0; i + 8 <= data.size(); i += 8) {
            const auto word = rng();
            std::memcpy(&data[i], &word, 8);
        }
        return data;
    }();
    return bytes;
}

const std::string& EncodedText()
{
    static const std::string text = Base64Encode(RawBytes());
    return text;
}

// The same bytes as files for coreutils; removed at exit.
struct BenchFiles {
    std::string raw;
    std::string encoded;
    BenchFiles()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_base64_" + std::to_string(::getpid());
        raw = folder + ".bin";
        encoded = folder + ".b64";
        std::ofstream(raw, std::ios::binary).write(RawBytes().data(), static_cast<std::streamsize>(RawBytes().size()));
        // coreutils wraps at 76 columns by default; -w 0 gives the same single line as ours.
        std::ofstream(encoded, std::ios::binary).write(EncodedText().data(), static_cast<std::streamsize>(EncodedText().size()));
    }
    ~BenchFiles()
    {
        std::remove(raw.c_str());
        std::remove(encoded.c_str());
    }
};

const BenchFiles& Files()
{
    static const BenchFiles files;
    return files;
}

double SecondsOf(const std::string& command, bool* ok = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    const bool done = std::system(command.c_str()) == 0;
    if (ok) *ok = done;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median wall time of the shell and coreutils starting on an empty input.
double CoreutilsStartSeconds()
{
    static const double seconds = [] {
        std::vector<double> runs;
        for (int run = 0; run < 15; ++run)
            runs.push_back(SecondsOf("base64 -w 0 /dev/null > /dev/null"));
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return seconds;
}

void RunOrFail(benchmark::State& state, const std::string& command)
{
    bool ok = false;
    const double seconds = SecondsOf(command, &ok) - CoreutilsStartSeconds();
    state.SetIterationTime(std::max(seconds, 1e-6));
    if (!ok)
        state.SkipWithError(("failed: " + command).c_str());
}

void BM_OurEncode(benchmark::State& state)
{
    const std::string& bytes = RawBytes();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Base64Encode(bytes));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_OurDecode(benchmark::State& state)
{
    const std::string& text = EncodedText();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Base64Decode(text));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * RawBytes().size()));
}

void BM_CoreutilsEncode(benchmark::State& state)
{
    const std::string command = "base64 -w 0 '" + Files().raw + "' > /dev/null";
    for (auto _ : state)
        RunOrFail(state, command);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_CoreutilsDecode(benchmark::State& state)
{
    const std::string command = "base64 -d '" + Files().encoded + "' > /dev/null";
    for (auto _ : state)
        RunOrFail(state, command);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

}  // namespace

BENCHMARK(BM_OurEncode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(BM_CoreutilsEncode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(BM_OurDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(BM_CoreutilsDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    // Inputs and both sides warmed before any round: one untimed pass each.
    Files();
    CoreutilsStartSeconds();
    benchmark::DoNotOptimize(Base64Decode(Base64Encode(RawBytes())));
    SecondsOf("base64 -w 0 '" + Files().raw + "' > /dev/null");
    SecondsOf("base64 -d '" + Files().encoded + "' > /dev/null");
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "coreutils' start subtracted; medians of 7 rounds a side, taking turns";
    bench::PrintGoal("Base64Encode of 64 MB vs coreutils base64", reporter.wall("BM_OurEncode"), reporter.wall("BM_CoreutilsEncode"), "ms",
                     bench::Goal::AtMost(1.0), how);
    bench::PrintGoal("Base64Decode of 64 MB vs coreutils base64 -d", reporter.wall("BM_OurDecode"), reporter.wall("BM_CoreutilsDecode"), "ms",
                     bench::Goal::AtMost(1.0), how);
    benchmark::Shutdown();
    return 0;
}
