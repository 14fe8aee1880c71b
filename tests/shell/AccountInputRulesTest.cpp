// The password rule and the e-mail check of the account dialogs.

#include "shell/AccountInputRules.h"

#include <gtest/gtest.h>

namespace {

TEST(AccountInputRules, PasswordRule)
{
    struct Case { const char* password; bool valid; };
    const Case cases[] = {
        {"123456", true},                  // six digits
        {"abcDEF_.!@#$&*-9", true},        // sixteen, every allowed sign
        {"12345", false},                  // five
        {"12345678901234567", false},      // seventeen
        {"abc def", false},                // a blank
        {"abc密码123", false},             // a Chinese character
        {"abcdé1", false},                 // a non-ASCII letter
        {"abc%def", false},                // a sign outside the list
        {"abcdef\n", false},               // a line break at the end
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountInputRules::IsValidPassword(QString::fromUtf8(c.password)), c.valid) << c.password;
}

TEST(AccountInputRules, EmailCheckAcceptsWhatAMailProgramAccepts)
{
    struct Case { const char* address; bool valid; };
    const Case cases[] = {
        {"li.ming-01@daili.com.cn", true},
        {"Li.Ming@Example.COM", true},        // upper case in the domain
        {"zhang@mail.daili.com", true},       // a sub-domain
        {"kuaiji@daili.info", true},          // a four-letter ending
        {"first+tag@daili.cn", true},
        {"o'brien@daili.ie", true},
        {"li ming@daili.cn", false},          // a blank
        {" li@daili.cn", false},
        {"li@daili.cn ", false},
        {"li@daili", false},                  // no dot in the domain
        {"li@@daili.cn", false},
        {"@daili.cn", false},
        {"li@", false},
        {"li..ming@daili.cn", false},
        {".li@daili.cn", false},
        {"li@-daili.cn", false},
        {"李明@daili.cn", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountInputRules::IsValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

}  // namespace
