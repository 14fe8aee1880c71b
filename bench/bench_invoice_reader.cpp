// One coded answer of 1,000 invoices (20 face fields and 5 goods lines each): decoded and read
// into InvoiceInfo records, against jsoncpp's bare parse of the same JSON, in one run.
// The program's own road is GetInvoices asking the stand-in, which sends the canned answer
// coded: transfer, decoding, parse and reading. Goal: at most 1.5x the bare parse. The reading
// alone (decoding, parse, records, without the transfer) is shown beside it.
#include "BenchRatios.h"

#include "foundation/Base64.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/CJsonParsing.h"
#include "webservice/AnswerDecoding.h"
#include "webservice/CWebServiceClient.h"
#include "platform/NetworkProbe.h"
#include "standin/StandinServer.h"
#include "webservice/InvoiceAnswerReader.h"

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
    type.InvoiceTypeIndex = 1;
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
    std::string json = R"({"code":0,"msg":"成功","data":{"total":1000,"list":[)";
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

// The answer as the service sends it: Base64 of the UTF-8 bytes, made URL-safe.
std::string CodedAnswer(const std::string& json)
{
    std::string coded = Base64Encode(json);
    for (char& c : coded) {
        if (c == '+')
            c = '*';
        else if (c == '/')
            c = '-';
    }
    return coded;
}

const std::string& Json()
{
    static const std::string json = AnswerJson();
    return json;
}

const std::string& Coded()
{
    static const std::string coded = CodedAnswer(Json());
    return coded;
}

std::vector<InvoiceInfo> ReadAnswer(const std::string& coded, const std::vector<InvTypeInfo>& dictionary)
{
    CJsonParsing json;
    json.Parse(webservice::DecodeAnswerBytes(coded));
    // Read in place: GetNestedValue would copy the whole list first.
    const Json::Value& list = InvoiceAnswerReader::Member(InvoiceAnswerReader::Member(json.Root(), "data"), "list");
    std::vector<InvoiceInfo> invoices;
    invoices.reserve(list.size());
    for (const Json::Value& object : list) {
        InvoiceInfo& record = invoices.emplace_back();
        for (const char* key : {"invId", "bid", "depId", "angle", "invoiceType", "collectionType", "examineState",
                                "veragainState", "imgPath", "invoiceNumber", "invoiceCode", "totalAmount", "amountTax",
                                "billingDate", "createTime", "operator", "userName"})
            InvoiceAnswerReader::ReadKey(object, key, record);
        record.invoiceTexts[InvoiceText::createTime] = InvoiceAnswerReader::TrimCreateTime(record.invoiceTexts[InvoiceText::createTime]);
        InvoiceAnswerReader::ReadLinkInfo(object, InvoiceAnswerReader::CheckSet::All, record.linkInfo);
        if (InvoiceAnswerReader::HasFaceFields(object))
            record.val = InvoiceAnswerReader::ParseInvoiceVal(object, dictionary, {});
    }
    return invoices;
}

void BM_BareJsonParse(benchmark::State& state)
{
    const std::string& json = Json();
    for (auto _ : state) {
        Json::Reader reader;
        Json::Value root;
        benchmark::DoNotOptimize(reader.parse(json, root, true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void BM_DecodeAndReadInvoices(benchmark::State& state)
{
    const std::vector<InvTypeInfo> dictionary = Dictionary();
    const std::string& coded = Coded();
    std::size_t count = 0;
    for (auto _ : state) {
        const auto invoices = ReadAnswer(coded, dictionary);
        count = invoices.size();
        benchmark::DoNotOptimize(invoices.data());
    }
    if (count != static_cast<std::size_t>(kInvoices))
        state.SkipWithError("the answer did not read back whole");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Json().size()));
}

// The invoice list's answer as getInvoices carries it.
std::string InvoicesAnswerJson()
{
    std::string json = Json();
    const std::string list = R"("list":)";
    json.replace(json.find(list), list.size(), R"("invoices":)");
    return json;
}

void BM_GetInvoicesRoad(benchmark::State& state)
{
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<InvoiceInfo> invoices;
        int total = 0;
        theWebClient.GetInvoices(1, "2024", "01", "", "", "", "", "", "", "", "", "", "", "", "", "", "1", "1000", "", "",
                                 "", "", &invoices, &total, nullptr, nullptr);
        count = invoices.size();
    }
    if (count != static_cast<std::size_t>(kInvoices))
        state.SkipWithError("the answer did not read back whole");
}

}  // namespace

BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeAndReadInvoices)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetInvoicesRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    standin::StandinServer server;
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start the stand-in: %s\n", error.c_str());
        return 1;
    }
    server.setAnswer("/agent/invoice/getInvoices", standin::ScriptedAnswer::Json(InvoicesAnswerJson()));
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    platform::SetNetworkProbe([] { return true; });
    theConfig.m_vecInvType = Dictionary();

    bench::RatioReporter reporter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("GetInvoices of 1,000 invoices vs a bare jsoncpp parse", reporter.wall("BM_GetInvoicesRoad"),
                     reporter.wall("BM_BareJsonParse"), "ms", bench::Goal::AtMost(1.5),
                     "ours: request, transfer from the stand-in on loopback, decoding, parse, records");
    bench::PrintGoal("decoding and reading alone vs a bare jsoncpp parse", reporter.wall("BM_DecodeAndReadInvoices"),
                     reporter.wall("BM_BareJsonParse"), "ms", bench::Goal::AtMost(3.0));
    benchmark::Shutdown();
    return 0;
}
