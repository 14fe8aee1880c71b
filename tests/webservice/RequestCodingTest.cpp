/*
 * Checks the text layer beneath the web calls: how values are coded, how form bodies are put
 * together, how answer texts are judged and converted, and how JSON is written with its members in
 * insertion order. All of it runs on plain function calls, with no server involved. Exact strings
 * are compared because the receiver depends on the exact bytes.
 */
#include "standin/StandinCodec.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/OrderedJsonWriter.h"
#include "webservice/WebTextConversions.h"

#include <gtest/gtest.h>

TEST(RequestCoding, CodesTextsAndIntegersAsTheServiceDecodesThem)
{
    // The stand-in's codec is written independently, so agreement here is agreement with the service.
    const QString texts[] = {QString(), QStringLiteral("0"), QStringLiteral("张三"), QStringLiteral("a?b>c~"),
                             QString::fromUtf8("\xef\xbf\xbf\xef\xbf\xbe")};
    for (const QString& text : texts) {
        const QString coded = CWebServiceClient::CodedValue(text);
        // Plain Base64 may contain "+" and "/", which must not appear in a coded value.
        EXPECT_FALSE(coded.contains(QLatin1Char('+')) || coded.contains(QLatin1Char('/'))) << coded.toStdString();
        EXPECT_EQ(standin::StandinCodec::DecodeValue(coded.toStdString()).value_or("<bad>"), text.toStdString());
    }
    EXPECT_EQ(CWebServiceClient::CodedValue(QString()), QString());
    EXPECT_EQ(CWebServiceClient::CodedValue(0), QStringLiteral("MA=="));
    EXPECT_EQ(CWebServiceClient::CodedValue(-12), QStringLiteral("LTEy"));
    EXPECT_EQ(CWebServiceClient::CodedValue(QStringLiteral("a?b>")), QStringLiteral("YT9iPg=="));
    // The bytes EF BF BF are "77+/" in plain Base64, so this one value shows both replacements:
    // "+" becomes "*" and "/" becomes "-".
    EXPECT_EQ(CWebServiceClient::CodedValue(QString::fromUtf8("\xef\xbf\xbf")), QStringLiteral("77*-"));
}

TEST(RequestCoding, BuildsFormBodiesAndConvertsAnswerTexts)
{
    // FormBody inserts values as they are, so callers code them first. An empty value keeps its
    // name, as in "b=".
    EXPECT_EQ(CWebServiceClient::FormBody({{"a", QStringLiteral("MQ==")}, {"b", QString()}}),
              QStringLiteral("a=MQ==&b=&mome=''&format=json"));
    EXPECT_EQ(CWebServiceClient::FormBody({}), QStringLiteral("mome=''&format=json"));
    // The last argument replaces the whole tail, so the mome part disappears.
    EXPECT_EQ(CWebServiceClient::FormBody({{"a", QStringLiteral("x")}}, "&format=json"), QStringLiteral("a=x&format=json"));
    EXPECT_EQ(CWebServiceClient::ToUrlSafeText("a/b+c"), QStringLiteral("a-b*c"));
    EXPECT_EQ(CWebServiceClient::ToPlainText("a/b+c 中"), QStringLiteral("a/b+c 中"));
    // Success needs both code 0 and the word 成功; either one alone is not enough.
    EXPECT_TRUE(CWebServiceClient::IsSuccessAnswer(0, "成功"));
    EXPECT_FALSE(CWebServiceClient::IsSuccessAnswer(0, "失败"));
    EXPECT_FALSE(CWebServiceClient::IsSuccessAnswer(1, "成功"));
    EXPECT_EQ(CWebServiceClient::IntToString(-7), "-7");

    // Six "&" in a row are two separate matches and give two line breaks.
    std::string text = "a&&&b&&&&&&";
    EXPECT_EQ(StringReplaceAll(text, "&&&", "\r\n"), "a\r\nb\r\n\r\n");
    // The replacement contains the searched text, so the search must go on behind what was
    // inserted; otherwise it would never end.
    std::string growing = "aa";
    EXPECT_EQ(StringReplaceAll(growing, "a", "aa"), "aaaa");
}

TEST(OrderedJsonWriter, KeepsOrderAndEscapesEveryText)
{
    OrderedJsonObject fee;
    fee.add("z", 1).add("a", QStringLiteral("差旅\"费\"\\")).add("m", "line\nnext\x01").add("r", 2.5).add("w", 3.0);
    OrderedJsonObject bill;
    bill.add("bid", 12).add("fees", OrderedJsonArray().append(fee).append("x")).add("ok", true).addNull("n");
    EXPECT_EQ(bill.toString(), "{\"bid\":12,\"fees\":[{\"z\":1,\"a\":\"差旅\\\"费\\\"\\\\\",\"m\":\"line\\nnext\\u0001\","
                               "\"r\":2.5,\"w\":3.0},\"x\"],\"ok\":true,\"n\":null}");
    EXPECT_EQ(OrderedJsonObject().toString(), "{}");
    // Seventeen significant digits are enough to read any double back exactly.
    EXPECT_EQ(JsonRealText(0.1), "0.10000000000000001");
}
