#include "foundation/AnswerFailureText.h"

#include <gtest/gtest.h>

namespace {

TEST(AnswerFailureText, MessageFirstThenOfflineThenCodeTable)
{
    struct Case {
        int code;
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {-20009, "服务端的原话", "服务端的原话"},              // the answer's message wins
        {-100, "自带的离线文字", "自带的离线文字"},
        {-100, "", "网络异常,请检查当前网络！"},             // off line without a message
        {-1, "", "连接失败:请检查您的网络连接！"},             // refused or broken connection
        {kNoTimelyAnswerCode, "", "服务没有及时应答，请稍后再试。"},  // taken, but not answered in time
        {-10004, "", "用户名或密码错误"},                     // known code
        {-424242, "", "未知错误"},                           // unknown code
        {0, "", "未知错误"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerFailureText(c.code, QString::fromUtf8(c.message)), QString::fromUtf8(c.expected)) << c.code;
}

}  // namespace
