// 500 sequential small form posts over HTTPS on loopback: the thread's reused connection against
// a fresh connection (TCP and TLS handshakes) for every request. Goal: reuse at least 3x faster.
// The stand-in runs in TLS mode with a private CA made by openssl for this run.
#include "platform/NetworkProbe.h"
#include "standin/LoopbackCertificates.h"
#include "standin/StandinServer.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server = nullptr;
    return 0;
}
