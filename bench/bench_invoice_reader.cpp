// One coded answer of 1,000 invoices (20 face fields and 5 goods lines each) read into
// InvoiceInfo records by GetInvoices, against jsoncpp's bare parse of the same answer, in one run.
// Both sides start the same way: the same request to the stand-in, which sends the canned answer
// coded, the same transfer on loopback and the same decoding; then GetInvoices parses and reads
// the records, the reference only parses. Goal: at most 1.5x. The table also shows the request
// alone and the bare parse of the JSON already in memory.
#include "BenchRatios.h"

#include "foundation/CGlobalConfig.h"
#include "webservice/CWebServiceClient.h"
#include "platform/NetworkProbe.h"
#include "standin/StandinServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <json/reader.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kInvoices = 1000;
constexpr int kPlainFields = 19;  // plus the goods list: 20 face fields
constexpr int kGoodsLines = 5;
const char* const kGoodsKeys[] = {"commodityName", "specificationModel", "unit", "quantity", "unitPrice", "amount", "taxRate", "tax"};

std::vector<InvTypeInfo> Dictionary()
{
    InvTypeInfo type;
    type.InvoiceTypeIndex = invoicekind::kVatSpecial;
    type.InvoiceTypeName = QStringLiteral("增值税专用发票");
    for (int f = 0; f < kPlainFields; ++f) {
        InvFieldInfo field;
        field.CloudName = QStringLiteral("field%1").arg(f);
        field.FieldName = QStringLiteral("字段%1").arg(f);
        field.bEditShow = 1;
        type.vecField.push_back(field);
    }
    InvFieldInfo goods;
    goods.CloudName = QStringLiteral("invoiceLists");
    goods.FieldName = QStringLiteral("货物");
    for (const char* key : kGoodsKeys) {
        InvFieldDetail detail;
        detail.CloudName = QString::fromLatin1(key);
        goods.vecDetail.push_back(detail);
    }
    type.vecField.push_back(goods);
    return {type};
}

std::string AnswerJson()
{
    std::string json = R"({"code":0,"msg":"成功","data":{"total":1000,"invoices":[)";
    for (int i = 0; i < kInvoices; ++i) {
        if (i)
            json += ',';
        json += R"({"invId":)" + std::to_string(100000 + i) + R"(,"bid":7,"depId":3,"angle":0,)"
              + R"("invoiceType":{"value":1,"description":"增值税专用发票"},"collectionType":{"value":1,"description":"扫描仪录入"},)"
              + R"("examineState":{"val":2,"description":"查验成功"},"veragainState":{"value":1,"desc":"正常"},)"
              + R"("imgPath":"2024/01/02/)" + std::to_string(i) + R"(.jpg","invoiceNumber":")" + std::to_string(10000000 + i)
              + R"(","invoiceCode":"044001900111","totalAmount":"1234.50","amountTax":"1395.00","billingDate":"2024-01-02",)"
              + R"("createTime":"2024-01-02 10:20:30.0","operator":"王五","userName":"张三",)"
              + R"("linkInfo":"{\"ocrRecog\":{\"code\":1,\"msg\":\"识别成功\"},\"redChapter\":{\"code\":1,\"msg\":\"\"},)"
              + R"(\"autoVer\":{\"code\":2,\"msg\":\"\"},\"disHead\":{\"code\":1,\"msg\":\"\"},\"orgBlacklist\":{\"code\":1,\"msg\":\"\"},)"
              + R"(\"goodsBlacklist\":{\"code\":1,\"msg\":\"\"},\"repeatEntry\":{\"code\":1,\"msg\":\"\"}}","val":{)";
        for (int f = 0; f < kPlainFields; ++f)
            json += "\"field" + std::to_string(f) + "\":" + (f % 4 == 0 ? std::to_string(f * 11) : "\"值" + std::to_string(f) + "\"") + ",";
        json += R"("invoiceLists":[)";
        for (int g = 0; g < kGoodsLines; ++g) {
            json += g ? ",{" : "{";
            bool first = true;
            for (const char* key : kGoodsKeys) {
                json += std::string(first ? "" : ",") + "\"" + key + "\":\"办公用品" + std::to_string(g) + "\"";
                first = false;
            }
            json += "}";
        }
        json += "]}}";
    }
    json += "]}}";
    return json;
}

const std::string& AnswerText()
{
    static const std::string json = AnswerJson();
    return json;
}

// The bare parse of the answer's JSON already in memory (no request), for the table.
void BM_BareJsonParse(benchmark::State& state)
{
    const std::string& json = AnswerText();
    for (auto _ : state) {
        Json::Reader reader;
        Json::Value root;
        benchmark::DoNotOptimize(reader.parse(json, root, true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

// GetInvoices's request: the same form both sides send.
QString InvoicesRequest()
{
    return CWebServiceClient::FormBody({{"orgId", CWebServiceClient::CodedValue(1)},
                                        {"year", CWebServiceClient::CodedValue(QStringLiteral("2024"))},
                                        {"month", CWebServiceClient::CodedValue(QStringLiteral("01"))},
                                        {"page", CWebServiceClient::CodedValue(QStringLiteral("1"))},
                                        {"length", CWebServiceClient::CodedValue(QStringLiteral("1000"))}});
}

void BM_GetInvoicesRoad(benchmark::State& state)
{
    std::size_t count = 0;
    const double cpuStart = bench::CpuSeconds(RUSAGE_THREAD);
    for (auto _ : state) {
        std::vector<InvoiceInfo> invoices;
        int total = 0;
        theWebClient.GetInvoices(1, "2024", "01", "", "", "", "", "", "", "", "", "", "", "", "", "", "1", "1000", "", "",
                                 "", "", &invoices, &total, nullptr, nullptr);
        count = invoices.size();
    }
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_THREAD) - cpuStart);
    if (count != static_cast<std::size_t>(kInvoices))
        state.SkipWithError("the answer did not read back whole");
}

// The same request, transfer and decoding as GetInvoices, then a bare parse of the answer.
void BM_RequestAndBareParse(benchmark::State& state)
{
    const QString request = InvoicesRequest();
    bool parsed = false;
    const double cpuStart = bench::CpuSeconds(RUSAGE_THREAD);
    for (auto _ : state) {
        const std::string json = theWebClient.PostForm("/agent/invoice/getInvoices", request);
        Json::Reader reader;
        Json::Value root;
        parsed = reader.parse(json.data(), json.data() + json.size(), root, true) && root["data"]["invoices"].size() == kInvoices;
        benchmark::DoNotOptimize(root);
    }
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_THREAD) - cpuStart);
    if (!parsed)
        state.SkipWithError("the answer did not parse whole");
}

// The request, transfer and decoding alone: what both roads above share.
void BM_RequestAlone(benchmark::State& state)
{
    const QString request = InvoicesRequest();
    std::size_t size = 0;
    for (auto _ : state)
        size = theWebClient.PostForm("/agent/invoice/getInvoices", request).size();
    if (size < AnswerText().size())
        state.SkipWithError("the answer did not come whole");
}

}  // namespace

BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond)->UseRealTime();
// Nine rounds a side, taking turns; each side counts by its median round, so a round that the
// machine's other work happened to disturb does not decide the ratio.
BENCHMARK(BM_GetInvoicesRoad)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_RequestAndBareParse)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_RequestAlone)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    standin::StandinServer server;
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start the stand-in: %s\n", error.c_str());
        return 1;
    }
    server.setAnswer("/agent/invoice/getInvoices", standin::ScriptedAnswer::Json(AnswerText()));
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    platform::SetNetworkProbe([] { return true; });
    theConfig.m_vecInvType = Dictionary();

    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.wall("BM_GetInvoicesRoad");
    const double reference = reporter.wall("BM_RequestAndBareParse");
    const double request = reporter.wall("BM_RequestAlone");
    bench::PrintGoal("GetInvoices of 1,000 invoices vs a bare jsoncpp parse", ours, reference, "ms", bench::Goal::AtMost(1.5),
                     "both: the same request, transfer from the stand-in on loopback and decoding; then ours reads "
                     "the records, the reference only parses; medians of 9 rounds a side, taking turns");
    // The CPU time of the requesting thread alone (the stand-in's thread left out) on both sides.
    reporter.PrintRatio("BM_GetInvoicesRoad", "BM_RequestAndBareParse");
    std::printf("of which: request, transfer and decoding %.3f ms | bare parse %.3f ms | reading into records %.3f ms\n",
                request, reference - request, ours - reference);
    benchmark::Shutdown();
    return 0;
}
