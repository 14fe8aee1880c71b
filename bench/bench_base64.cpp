// Base64Encode / Base64Decode, the codec of the service's coded fields and picture uploads, on
// 4 MB (a scanned page's picture as an upload carries it), against OpenSSL's block coder
// (EVP_EncodeBlock / EVP_DecodeBlock) on the same buffer: both sides are one in-memory call from
// bytes held in memory to a result held in memory, each making its own output buffer as a call of
// ours does, in one process. Each side runs once untimed before the timed rounds, so both start
// with the input in the cache and the heap grown alike; then the rounds of the four runs take
// turns in a shuffled order. Eleven rounds of four calls a side; each side counts by its median.
// Both sides' results are compared byte for byte first, so both are known to do the same work.
// Goal: our codec at most 1.2x OpenSSL's time in both directions.
#include "BenchRatios.h"
#include "foundation/Base64.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr std::size_t kSize = 4u << 20;
constexpr int kCallsPerRound = 4;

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

const std::string& Raw()
{
    static const std::string bytes = RandomBytes(kSize);
    return bytes;
}

const std::string& Encoded()
{
    static const std::string text = Base64Encode(Raw());
    return text;
}

struct FreeBuffer {
    void operator()(unsigned char* buffer) const { std::free(buffer); }
};
using Buffer = std::unique_ptr<unsigned char, FreeBuffer>;

// The reference's calls: a buffer of the coded size from malloc and one block call into it.
// EVP_EncodeBlock writes four characters per three bytes and a closing NUL; EVP_DecodeBlock three
// bytes per four characters, the padding's places included as zero bytes; both return the length
// written (without the NUL), or -1 on a text that is no Base64.
int EncodeWithOpenssl(const std::string& bytes, Buffer& out)
{
    out.reset(static_cast<unsigned char*>(std::malloc((bytes.size() + 2) / 3 * 4 + 1)));
    return EVP_EncodeBlock(out.get(), reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
}

int DecodeWithOpenssl(const std::string& text, Buffer& out)
{
    out.reset(static_cast<unsigned char*>(std::malloc(text.size() / 4 * 3)));
    return EVP_DecodeBlock(out.get(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

// Whether both sides give the same result on the bench's bytes.
bool SidesAgree()
{
    Buffer buffer;
    const int encoded = EncodeWithOpenssl(Raw(), buffer);
    if (encoded < 0 || Encoded() != std::string(reinterpret_cast<const char*>(buffer.get()), std::size_t(encoded)))
        return false;
    const int decoded = DecodeWithOpenssl(Encoded(), buffer);
    // The padding's zero bytes are counted by the library, not by us.
    return decoded >= int(kSize) && Base64Decode(Encoded()) == std::string(reinterpret_cast<const char*>(buffer.get()), kSize);
}

// One call of the body per iteration, timed by hand on the wall clock, and the CPU time it spent.
template <typename Body>
void Run(benchmark::State& state, Body body)
{
    const double cpuStart = bench::CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_SELF) - cpuStart);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void OurEncode(benchmark::State& state)
{
    Run(state, [] { benchmark::DoNotOptimize(Base64Encode(Raw())); });
}

void OpensslEncode(benchmark::State& state)
{
    Run(state, [] {
        Buffer out;
        benchmark::DoNotOptimize(EncodeWithOpenssl(Raw(), out));
        benchmark::DoNotOptimize(out.get());
    });
}

void OurDecode(benchmark::State& state)
{
    Run(state, [] { benchmark::DoNotOptimize(Base64Decode(Encoded())); });
}

void OpensslDecode(benchmark::State& state)
{
    Run(state, [] {
        Buffer out;
        benchmark::DoNotOptimize(DecodeWithOpenssl(Encoded(), out));
        benchmark::DoNotOptimize(out.get());
    });
}

}  // namespace

BENCHMARK(OurEncode)->Unit(benchmark::kMillisecond)->Iterations(kCallsPerRound)->Repetitions(11)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OpensslEncode)->Unit(benchmark::kMillisecond)->Iterations(kCallsPerRound)->Repetitions(11)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OurDecode)->Unit(benchmark::kMillisecond)->Iterations(kCallsPerRound)->Repetitions(11)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OpensslDecode)->Unit(benchmark::kMillisecond)->Iterations(kCallsPerRound)->Repetitions(11)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    if (!SidesAgree()) {
        std::fprintf(stderr, "our codec and OpenSSL's disagree on the bench's bytes\n");
        return 1;
    }
    // One untimed call of each side, so that neither meets a colder heap or cache than the other.
    {
        Buffer out;
        benchmark::DoNotOptimize(Base64Encode(Raw()));
        EncodeWithOpenssl(Raw(), out);
        benchmark::DoNotOptimize(Base64Decode(Encoded()));
        DecodeWithOpenssl(Encoded(), out);
    }
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "both in memory in one process, each making its output buffer; one untimed call a side first; medians of 11 rounds "
                      "of 4 calls a side, taking turns";
    bench::PrintGoal("Base64Encode of 4 MB vs OpenSSL EVP_EncodeBlock", reporter.wall("OurEncode"), reporter.wall("OpensslEncode"), "ms",
                     bench::Goal::AtMost(1.2), how, reporter.cpuRatio("OurEncode", "OpensslEncode"));
    bench::PrintGoal("Base64Decode of 4 MB vs OpenSSL EVP_DecodeBlock", reporter.wall("OurDecode"), reporter.wall("OpensslDecode"), "ms",
                     bench::Goal::AtMost(1.2), how, reporter.cpuRatio("OurDecode", "OpensslDecode"));
    benchmark::Shutdown();
    return 0;
}
