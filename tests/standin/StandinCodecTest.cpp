#include "standin/RequestBodyParser.h"
#include "standin/StandinCodec.h"

#include <gtest/gtest.h>

using standin::StandinCodec;

TEST(StandinCodec, CodesValuesAsTheServiceDoes)
{
    struct Case {
        std::string utf8;
        std::string coded;
    };
    const Case cases[] = {
        {"", ""},
        {"0", "MA=="},
        {"-12", "LTEy"},
        {"中文", "5Lit5paH"},
        {"\xfb\xff", "*-8="},  // Base64 "+/8=": both replaced, padding kept
        {"ab?", "YWI-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StandinCodec::EncodeValue(c.utf8), c.coded) << c.utf8;
        EXPECT_EQ(StandinCodec::DecodeValue(c.coded).value_or("<none>"), c.utf8) << c.coded;
    }
}

TEST(StandinCodec, RejectsWhatIsNoCodedValue)
{
    // Either a refused decoding or bytes that are not UTF-8 will do. "YWI/" is plain Base64 for
    // "ab?", which is valid UTF-8, so it passes only if DecodeValue refuses the unreplaced slash.
    for (const std::string text : {"json", "''", "abc", "ab=c", "+-8=", "YWI/", "Y===", "YW=I"}) {
        const auto bytes = StandinCodec::DecodeValue(text);
        EXPECT_TRUE(!bytes || !StandinCodec::IsValidUtf8(*bytes)) << text;
    }
}

TEST(StandinCodec, ChecksUtf8)
{
    EXPECT_TRUE(StandinCodec::IsValidUtf8("中文 ascii"));
    EXPECT_FALSE(StandinCodec::IsValidUtf8("\xd6\xd0"));      // GBK 中
    EXPECT_FALSE(StandinCodec::IsValidUtf8("\xe4\xb8"));      // cut short
    EXPECT_FALSE(StandinCodec::IsValidUtf8("\xc0\xaf"));      // overlong
}

TEST(RequestBodyParser, SplitsFormFieldsInOrder)
{
    // The escaped %26 and %3D must not split the field: percent decoding comes after the cut at &
    // and =, and + becomes a space.
    const auto fields = standin::RequestBodyParser::ParseForm("b=" + StandinCodec::EncodeValue("中") +
                                                              "&a=&fileName=x%26y%3Dz+w&mome=''&format=json");
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0].name, "b");
    EXPECT_EQ(fields[0].decoded.value_or(""), "中");
    EXPECT_EQ(fields[1].name, "a");
    EXPECT_EQ(fields[1].value, "");
    EXPECT_EQ(fields[2].value, "x&y=z w");
    EXPECT_EQ(fields[3].value, "''");
    EXPECT_FALSE(fields[3].decoded);
    // "json" consists of four Base64 letters, but they stand for the bytes 8e ca 27, which are not
    // UTF-8, so no decoded value is given.
    EXPECT_FALSE(fields[4].decoded);
}

TEST(RequestBodyParser, IgnoresATruncatedMultipartTail)
{
    // The second part breaks off inside its header line, so only the complete first part counts.
    const std::string body = "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nMA==\r\n--B\r\nContent-Dispo";
    const auto parts = standin::RequestBodyParser::ParseMultipart(body, "B");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].decoded.value_or(""), "0");
    EXPECT_TRUE(standin::RequestBodyParser::ParseMultipart("garbage", "B").empty());
    EXPECT_TRUE(standin::RequestBodyParser::ParseMultipart(body, "").empty());
}
