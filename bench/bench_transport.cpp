// 500 sequential small form posts over HTTPS on loopback: the pool's reused connection against
// a fresh connection (TCP and TLS handshakes) for every request. Goal: reuse at least 3x faster.
// Then one request on a fresh worker thread after a sign-in on a short-lived thread, against one
// on a warm thread, as jobs and page workers make them. Goal: at most 1 ms over the warm
// thread's time, with no connection opened beyond the sign-in's.
// The stand-in runs in TLS mode with a private CA made by openssl for this run.
#include "BenchRatios.h"

#include "platform/NetworkProbe.h"
#include "standin/LoopbackCertificates.h"
#include "standin/StandinServer.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr int kRequests = 500;

standin::StandinServer* g_server = nullptr;

std::string SmallForm()
{
    return CWebServiceClient::FormBody({{"uid", CWebServiceClient::CodedValue(42)}}).toStdString();
}

void PostMany(benchmark::State& state, bool reuse)
{
    const std::string url = g_server->baseUrl() + "/agent/bill/hasWait";
    for (auto _ : state) {
        const int connectionsBefore = g_server->connectionCount();
        for (int i = 0; i < kRequests; ++i) {
            webservice::HttpRequestSpec spec;
            spec.url = url;
            spec.body = SmallForm();
            spec.headerLines = {"Accept: *,*/*", "Accept-Encoding:*,*", "Accept-Language: zh-cn",
                                "Content-Type:application/x-www-form-urlencoded", "accessToken;"};
            spec.reuseConnection = reuse;
            std::string answer;
            const auto outcome = webservice::CurlExchange::Perform(spec, answer);
            if (!outcome.completed || outcome.status != 200) {
                state.SkipWithError(outcome.errorText.c_str());
                return;
            }
        }
        state.counters["connections"] = g_server->connectionCount() - connectionsBefore;
    }
    state.counters["requests_per_s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HttpsReusedConnection(benchmark::State& state)
{
    PostMany(state, true);
}

void BM_HttpsFreshConnectionEach(benchmark::State& state)
{
    PostMany(state, false);
}

// The web object's own poster, which reuses the thread's connection.
void BM_HttpPostThroughTheWebObject(benchmark::State& state)
{
    const QString url = QString::fromStdString(g_server->baseUrl()) + QStringLiteral("/agent/bill/hasWait");
    const QString body = QString::fromStdString(SmallForm());
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            if (theWebClient.HttpPost(url, body, 5000).empty()) {
                state.SkipWithError("request failed");
                return;
            }
        }
    }
    state.counters["requests_per_s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
}

// A worker thread that stays: each call hands it one job and waits until the job is done, as a
// job handed to a pooled worker is.
class StayingWorker {
public:
    explicit StayingWorker(std::function<void()> job) : m_job(std::move(job)), m_thread([this] { Serve(); }) {}
    ~StayingWorker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
    }
    void RunOnce()
    {
        std::unique_lock lock(m_mutex);
        m_pending = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_pending; });
    }

private:
    void Serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_pending || m_stop; });
            if (m_stop) return;
            lock.unlock();
            m_job();
            lock.lock();
            m_pending = false;
            m_changed.notify_all();
        }
    }

    std::function<void()> m_job;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_pending = false;
    bool m_stop = false;
    std::jthread m_thread;  // last: it starts once the members it uses exist, and is joined first
};

// One request timed on the worker thread that makes it: a new thread each time, or a worker that
// stays and has made requests before. Both sides hand the request over and wait for it alike.
void OneRequestPerThread(benchmark::State& state, bool freshThread)
{
    const QString url = QString::fromStdString(g_server->baseUrl()) + QStringLiteral("/agent/bill/hasWait");
    const QString body = QString::fromStdString(SmallForm());
    // The sign-in's request, on a thread that ends right after it.
    std::thread([&] { theWebClient.HttpPost(url, body, 5000); }).join();
    double seconds = 0;
    double cpuSeconds = 0;
    const auto threadCpu = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    auto request = [&] {
        const double cpuStart = threadCpu();
        const auto start = std::chrono::steady_clock::now();
        if (theWebClient.HttpPost(url, body, 5000).empty()) state.SkipWithError("request failed");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += threadCpu() - cpuStart;
    };
    std::optional<StayingWorker> warm;
    if (!freshThread) {
        warm.emplace(request);
        warm->RunOnce();
    }
    const int connectionsBefore = g_server->connectionCount();
    for (auto _ : state) {
        if (freshThread)
            std::thread(request).join();
        else
            warm->RunOnce();
        state.SetIterationTime(seconds);
    }
    state.counters["new_connections"] = g_server->connectionCount() - connectionsBefore;
    // The request's own CPU time on its thread: what is left of the wall time is waiting.
    state.counters["thread_cpu_us"] = cpuSeconds * 1e6 / double(state.iterations() + (freshThread ? 0 : 1));
}

void BM_RequestOnAFreshThread(benchmark::State& state)
{
    OneRequestPerThread(state, true);
}

void BM_RequestOnAWarmThread(benchmark::State& state)
{
    OneRequestPerThread(state, false);
}

// Nine rounds of 100 requests a side; each side counts by its median round, so a round that the
// machine's other work happened to disturb does not decide the ratio.
BENCHMARK(BM_RequestOnAFreshThread)->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(BM_RequestOnAWarmThread)->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(BM_HttpsReusedConnection)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_HttpsFreshConnectionEach)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_HttpPostThroughTheWebObject)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    standin::LoopbackCertificates certificates;
    std::string error;
    if (!folder.isValid() || !standin::LoopbackCertificates::Create(folder.path().toStdString(), &certificates, &error)) {
        std::fprintf(stderr, "cannot make certificates: %s\n", error.c_str());
        return 1;
    }
    standin::StandinConfig config;
    config.tlsCertFile = certificates.certFile;
    config.tlsKeyFile = certificates.keyFile;
    standin::StandinServer server(config);
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start the stand-in: %s\n", error.c_str());
        return 1;
    }
    server.setAnswer("/agent/bill/hasWait", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":0})"));
    g_server = &server;
    qputenv("TALVORIUM_CA_FILE", QByteArray::fromStdString(certificates.caFile));
    platform::SetNetworkProbe([] { return true; });

    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("reused connection vs a fresh one each request", reporter.wall("BM_HttpsReusedConnection"),
                     reporter.wall("BM_HttpsFreshConnectionEach"), "ms", bench::Goal::AtMost(1.0 / 3));
    bench::PrintExcessGoal("a request on a fresh worker thread vs a warm one", reporter.wall("BM_RequestOnAFreshThread"),
                           reporter.wall("BM_RequestOnAWarmThread"), "us", 1000.0,
                           "both timed inside the thread, after a sign-in on a short-lived thread; each handed over and waited for alike; medians of 9 rounds a side, taking turns");
    benchmark::Shutdown();
    g_server = nullptr;
    return 0;
}
