// Base64Encode / Base64Decode over 64 MB against GNU coreutils `base64` on the same bytes, in
// one run. Goal: our codec at least as fast as coreutils in both directions.
// coreutils reads a file from the page cache and writes to /dev/null; ours works in memory.
#include "foundation/Base64.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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

void RunOrFail(benchmark::State& state, const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        state.SkipWithError(("failed: " + command).c_str());
}

void BM_OurEncode(benchmark::State& state)
{
    const std::string& bytes = RawBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64Encode(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_OurDecode(benchmark::State& state)
{
    const std::string& text = EncodedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64Decode(text));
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

BENCHMARK(BM_OurEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoreutilsEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoreutilsDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
