/*
 * Checks what CJsonParsing returns for good, incomplete and malformed JSON. Parse decides whether
 * there is a document; the getters then answer with zero, false or empty text where a member is
 * missing or cannot be converted. Reading is not free of side effects: asking for a missing key
 * adds it as null, so the order of HasMember and GetInt matters.
 */
#include "foundation/CJsonParsing.h"

#include <gtest/gtest.h>

namespace {

TEST(CJsonParsing, ReadsTheAnswerEnvelope)
{
    CJsonParsing json;
    ASSERT_TRUE(json.Parse(R"({"code":0,"msg":"成功","data":{"total":12,"ok":true,"inner":{"name":"甲"}}})"));
    EXPECT_EQ(json.GetInt("code"), 0);
    EXPECT_EQ(json.GetString("msg"), "成功");
    EXPECT_EQ(json.GetNestedInt("data", "total"), 12);
    EXPECT_TRUE(json.GetNestedBool("data", "ok"));
    EXPECT_EQ(json.GetNestedValue3("data", "inner", "name").asString(), "甲");
    EXPECT_EQ(json.GetNestedValue("data", "total").asInt(), 12);
    EXPECT_TRUE(json.GetValue("data").isObject());
}

TEST(CJsonParsing, MissingKeyReadsZeroAndIsAddedAsNull)
{
    CJsonParsing json;
    ASSERT_TRUE(json.Parse(R"({"msg":"x"})"));
    EXPECT_FALSE(json.HasMember("code"));
    EXPECT_EQ(json.GetInt("code"), 0);
    EXPECT_TRUE(json.HasMember("code"));
    EXPECT_TRUE(json.GetValue("code").isNull());
    EXPECT_FALSE(json.GetNestedBool("data", "flag"));
    EXPECT_EQ(json.GetNestedString("data", "name"), "");
}

TEST(CJsonParsing, MembersOfTheWrongKindNeverThrow)
{
    CJsonParsing json;
    ASSERT_TRUE(json.Parse(R"({"code":"0","arr":[1],"obj":{"a":1},"big":99999999999,"neg":-3,
                             "real":2.9,"flag":"yes","num":7,"data":[{"x":1}],"s":"text"})"));
    EXPECT_EQ(json.GetInt("code"), 0);
    EXPECT_EQ(json.GetInt("arr"), 0);
    EXPECT_EQ(json.GetInt("obj"), 0);
    // 99999999999 exceeds the largest 32-bit int, 2147483647, and reads as 0 instead of wrapping
    // round.
    EXPECT_EQ(json.GetInt("big"), 0);
    EXPECT_EQ(json.GetInt("neg"), -3);
    // Fractions are cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(json.GetInt("real"), 2);
    EXPECT_EQ(json.GetString("num"), "7");
    EXPECT_EQ(json.GetString("arr"), "");
    // Stepping through a non-object neither throws nor changes it.
    EXPECT_EQ(json.GetNestedInt("data", "x"), 0);
    EXPECT_EQ(json.GetNestedString("s", "x"), "");
    EXPECT_TRUE(json.GetNestedBool("obj", "a"));
    EXPECT_EQ(json.GetValue("data").size(), 1u);
    EXPECT_EQ(json.GetValue("s").asString(), "text");
}

TEST(CJsonParsing, NonObjectRootsAndBadTexts)
{
    const char* bad[] = {"", "   ", "{", "{\"a\":}", "nonsense"};
    for (const char* text : bad) {
        CJsonParsing json;
        EXPECT_FALSE(json.Parse(text)) << text;
        // The getters stay usable after a failed Parse and answer with their defaults.
        EXPECT_EQ(json.GetInt("code"), 0);
    }
    CJsonParsing array;
    ASSERT_TRUE(array.Parse("[1,2]"));
    EXPECT_FALSE(array.HasMember("code"));
    EXPECT_EQ(array.GetInt("code"), 0);

    CJsonParsing deep;
    // jsoncpp throws once nesting passes its stack limit; Parse must turn that into false.
    EXPECT_FALSE(deep.Parse(std::string(5000, '[') + std::string(5000, ']')));

    CJsonParsing withComment;
    EXPECT_TRUE(withComment.Parse("// note\n{\"code\":5}"));
    EXPECT_EQ(withComment.GetInt("code"), 5);
}

TEST(CJsonParsing, MemberNamesInPinyinOrder)
{
    CJsonParsing json;
    // UTF-8 order would be 餐(E9 A4 90) 交(E4 BA A4) 住(E4 BD 8F) → 交 住 餐; GBK: 餐 B2CD, 交 BDBB, 住 D7A1.
    ASSERT_TRUE(json.Parse(R"({"quota":{"住宿费":"300","交通费":"100","餐费":"50","B":"1","a":"2"}})"));
    // ASCII names come first, B (42) before a (61), as their bytes are below the lead bytes of the
    // Chinese names.
    const std::vector<std::string> expected = {"B", "a", "餐费", "交通费", "住宿费"};
    EXPECT_EQ(CJsonParsing::MemberNamesInGbkOrder(json.GetValue("quota")), expected);
    // jsoncpp's own member listing does not accept an array, so the kind has to be checked first.
    EXPECT_TRUE(CJsonParsing::MemberNamesInGbkOrder(Json::Value(Json::arrayValue)).empty());
}

}  // namespace
