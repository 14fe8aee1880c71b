// Base64Encode / Base64Decode, the codec of the service's coded fields and picture uploads, on
// 4 MB (a scanned page's picture as an upload carries it), against GNU coreutils `base64` on the
// same bytes. Both sides are fresh processes each round that read the file, code it and write the
// result to /dev/null (ours: this bench started again with --round); each side's start is timed
// on the same work on a 3-byte file and subtracted from its rounds, so both are timed on the
// coding alone. Nine rounds a side, taking turns; each side counts by its median.
// Goal: our codec at most 1.2x coreutils' time in both directions.
#include "BenchRatios.h"
#include "foundation/Base64.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kSize = 4u << 20;

std::string RandomBytes(std::size_t size)
{
    std::string data(size, '\0');
    std::mt19937_64 rng(42);
    for (std::size_t i = 0; i + 8 <= data.size(); i += 8) {
        const auto word = rng();
        std::memcpy(&data[i], &word, 8);
    }
    return data;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The raw and the coded bytes at the bench's size and at a trivial size, as files; removed at exit.
struct BenchFiles {
    std::string raw, encoded, tinyRaw, tinyEncoded;
    BenchFiles()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string stem = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_base64_" + std::to_string(::getpid());
        raw = stem + ".bin";
        encoded = stem + ".b64";
        tinyRaw = stem + "-tiny.bin";
        tinyEncoded = stem + "-tiny.b64";
        const std::string bytes = RandomBytes(kSize);
        WriteFile(raw, bytes);
        WriteFile(encoded, Base64Encode(bytes));
        WriteFile(tinyRaw, "abc");
        WriteFile(tinyEncoded, Base64Encode("abc"));
    }
    ~BenchFiles()
    {
        for (const std::string* path : {&raw, &encoded, &tinyRaw, &tinyEncoded})
            std::remove(path->c_str());
    }
};

// One round of ours, in a process of its own: the file coded one way, the result to stdout.
int RunRound(const char* direction, const char* path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::string input(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    file.read(input.data(), static_cast<std::streamsize>(input.size()));
    const std::string output = std::strcmp(direction, "encode") == 0 ? Base64Encode(input) : Base64Decode(input);
    return std::fwrite(output.data(), 1, output.size(), stdout) == output.size() ? 0 : 1;
}

std::vector<std::string> Ours(bool encode, const std::string& path)
{
    return {bench::OwnExecutable(), "--round", encode ? "encode" : "decode", path};
}

std::vector<std::string> Coreutils(bool encode, const std::string& path)
{
    return encode ? std::vector<std::string>{"base64", "-w", "0", path} : std::vector<std::string>{"base64", "-d", path};
}

struct Side {
    std::vector<std::string> arguments;
    double startSeconds = 0;     // median wall seconds of the side's process on the trivial file
    double startCpuSeconds = 0;  // and its median CPU seconds
};

Side MakeSide(const std::vector<std::string>& arguments, const std::vector<std::string>& trivial)
{
    std::vector<double> wall, cpu;
    for (int run = 0; run < 15; ++run) {
        double cpuSeconds = 0;
        wall.push_back(bench::TimeProcess(trivial, nullptr, &cpuSeconds));
        cpu.push_back(cpuSeconds);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {arguments, wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void Run(benchmark::State& state, const Side& side)
{
    double cpu = 0;
    for (auto _ : state) {
        bool ok = false;
        double cpuSeconds = 0;
        const double seconds = bench::TimeProcess(side.arguments, &ok, &cpuSeconds) - side.startSeconds;
        state.SetIterationTime(std::max(seconds, 1e-6));
        cpu += std::max(cpuSeconds - side.startCpuSeconds, 1e-6);
        if (!ok)
            state.SkipWithError(("failed: " + side.arguments.front()).c_str());
    }
    bench::ReportCpu(state, cpu);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

Side g_sides[4];  // ours encode, coreutils encode, ours decode, coreutils decode

void OurEncode(benchmark::State& state) { Run(state, g_sides[0]); }
void CoreutilsEncode(benchmark::State& state) { Run(state, g_sides[1]); }
void OurDecode(benchmark::State& state) { Run(state, g_sides[2]); }
void CoreutilsDecode(benchmark::State& state) { Run(state, g_sides[3]); }

}  // namespace

BENCHMARK(OurEncode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(CoreutilsEncode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OurDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(CoreutilsDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--round") == 0)
        return RunRound(argv[2], argv[3]);
    BenchFiles files;
    int index = 0;
    for (const bool encode : {true, false}) {
        const std::string& path = encode ? files.raw : files.encoded;
        const std::string& tiny = encode ? files.tinyRaw : files.tinyEncoded;
        g_sides[index++] = MakeSide(Ours(encode, path), Ours(encode, tiny));
        g_sides[index++] = MakeSide(Coreutils(encode, path), Coreutils(encode, tiny));
    }
    std::printf("starts subtracted: ours %.2f / %.2f ms, coreutils %.2f / %.2f ms (encode / decode)\n", g_sides[0].startSeconds * 1e3,
                g_sides[2].startSeconds * 1e3, g_sides[1].startSeconds * 1e3, g_sides[3].startSeconds * 1e3);
    // One untimed round of each side, so that both find the files in the page cache.
    for (const Side& side : g_sides)
        bench::TimeProcess(side.arguments);
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "fresh processes on both sides, each side's start on a 3-byte file subtracted; medians of 9 rounds a side, taking turns";
    bench::PrintGoal("Base64Encode of 4 MB vs coreutils base64", reporter.wall("OurEncode"), reporter.wall("CoreutilsEncode"), "ms",
                     bench::Goal::AtMost(1.2), how, reporter.cpuRatio("OurEncode", "CoreutilsEncode"));
    bench::PrintGoal("Base64Decode of 4 MB vs coreutils base64 -d", reporter.wall("OurDecode"), reporter.wall("CoreutilsDecode"), "ms",
                     bench::Goal::AtMost(1.2), how, reporter.cpuRatio("OurDecode", "CoreutilsDecode"));
    benchmark::Shutdown();
    return 0;
}
