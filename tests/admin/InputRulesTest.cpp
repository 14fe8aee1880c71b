// The company field checks and the role rules of the users page, as tables.

#include "admin/CompanyInputRules.h"
#include "admin/UserManageRoles.h"

#include <gtest/gtest.h>
#include <array>

namespace {

using namespace UserManageRoles;

// Each text goes through all three checks, so a row also shows which fields refuse a value another
// field takes: 88000101 passes as telephone and account number but not as taxpayer number.
TEST(CompanyInputRules, TaxpayerTelephoneAndAccountNumbers)
{
    struct Case
    {
        const char* text;
        bool taxpayer;
        bool telephone;
        bool account;
    };
    // The taxpayer rows fix the accepted lengths at 15, 17, 18 and 20, with 16 and 19 as the
    // refused neighbours. The hyphen and Chinese rows are 18 characters long, so their content
    // alone refuses them. An empty text passes only as an account number.
    const Case cases[] = {
        {"913301001234567", true, false, true},                  // 15 digits
        {"91330100MA2DEMO10", true, false, false},               // 17
        {"91330100ma2demo101", true, false, false},              // 18, lower case
        {"91330100MA2DEMO10123", true, false, false},            // 20
        {"91330100MA2DEMO1", false, false, false},               // 16
        {"91330100MA2DEMO1012", false, false, false},            // 19
        {"91330100-A2DEMO101", false, false, false},             // hyphen
        {"91330100MA2DEMO10中", false, false, false},            // Chinese character
        {"913301001234567\n", false, false, false},              // a closing line feed is not a digit
        {"88000101", false, true, true},                         // 8 digits
        {"8800010", false, true, true},                          // 7 digits
        {"025-83000103", false, true, false},                    // 3-digit area code
        {"0571-8800001", false, true, false},                    // 4-digit area code, 7 digits
        {"05-83000103", false, false, false},                    // 2-digit area code
        {"13900000001", false, false, true},                     // a mobile number
        {"0571 88000001", false, false, false},                  // blank
        {"８８０００１０１", false, false, false},               // full-width digits
        {"", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Decoding as UTF-8 makes each Chinese or full-width sign one character instead of three
        // bytes; the rules then judge characters.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CompanyInputRules::IsValidTaxpayerNumber(text), c.taxpayer);
        EXPECT_EQ(CompanyInputRules::IsValidTelephone(text), c.telephone);
        EXPECT_EQ(CompanyInputRules::IsValidAccountNumber(text), c.account);
    }
}

// Refusals are compared as whole messages, so a change of wording, even the blank before the last
// mark of the finance text, fails here.
TEST(UserManageRoles, DeletionRefusalsFollowBothRoles)
{
    const QString superOnSuper = QStringLiteral("当前[登录用户]不能删除[超级管理员权限用户]！");
    const QString financeRefused = QStringLiteral("当前[登录用户]不能删除[超级管理员权限用户]或[财务权限用户] ！");
    const QString noRight = QStringLiteral("当前[登录用户]无删除权限！");
    const QString cashier = QStringLiteral("出纳权限");
    struct Case
    {
        QString signedIn;
        QString target;
        // Empty means the deletion is allowed; QString compares null and empty as equal, so {}
        // matches either.
        QString refusal;
    };
    // The signed-in role picks the rule, then the target decides: kSuperAdmin is stopped only by
    // another kSuperAdmin, kFinance also by its own kind, and a cashier gets the same refusal
    // whatever the target.
    const Case cases[] = {
        {kSuperAdmin, kSuperAdmin, superOnSuper}, {kSuperAdmin, kFinance, {}},         {kSuperAdmin, cashier, {}},
        {kFinance, kSuperAdmin, financeRefused},  {kFinance, kFinance, financeRefused}, {kFinance, cashier, {}},
        {cashier, cashier, noRight},              {cashier, kFinance, noRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.signedIn + " -> " + c.target).toStdString());
        EXPECT_EQ(UserDeletionRefusal(c.signedIn, c.target), c.refusal);
    }
    EXPECT_TRUE(MayDeleteCompanies(kSuperAdmin));
    EXPECT_FALSE(MayDeleteCompanies(kFinance));
    EXPECT_FALSE(OpensCompanyOnDoubleClick(kEmployee));
    EXPECT_TRUE(OpensCompanyOnDoubleClick(cashier));
}

// The rows differ in one input where they can: kSuperAdmin editing himself loses only the mobile
// field against editing another, while kFinance editing another gets the same access as a cashier
// editing himself.
TEST(UserManageRoles, TheUserDialogEnablesByRoleModeAndWhoIsEdited)
{
    struct Case
    {
        bool addMode;
        QString role;
        bool himself;
        // fields, mobile, confirm, rights, role, select-all box, search
        std::array<bool, 7> expected;
    };
    const QString cashier = QStringLiteral("出纳权限");
    const Case cases[] = {
        {true, kSuperAdmin, false, {true, true, true, true, true, true, true}},
        {false, kSuperAdmin, false, {true, true, true, true, true, true, true}},
        {false, kSuperAdmin, true, {true, false, true, true, true, true, true}},
        {false, kFinance, true, {true, false, true, true, false, false, true}},
        {false, kFinance, false, {false, false, false, false, false, true, false}},
        {false, cashier, true, {false, false, false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        // Add mode is named first, since nobody is being edited then and himself says nothing.
        SCOPED_TRACE((c.role + (c.addMode ? " add" : c.himself ? " himself" : " other")).toStdString());
        const UserDialogAccess a = UserDialogAccessFor(c.addMode, c.role, c.himself);
        // The order must match that of expected: the flags are compared by position, and all are
        // bool, so a swapped pair would still compile.
        const std::array<bool, 7> got = {a.fieldsEnabled, a.mobileEnabled, a.confirmShown, a.rightsEnabled,
                                         a.roleEnabled,   a.selectAllShown, a.searchEnabled};
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
