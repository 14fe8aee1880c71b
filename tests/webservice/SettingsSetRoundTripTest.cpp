// The settings set against the stand-in's own data: a save shows in the next fetch, and only the
// roles of the settings page may save.
#include "WebServiceFixture.h"

#include "standin/model/DemoAccounts.h"

// Both tests sign in with a seeded account, save through theWebClient and then fetch again,
// because the fetch puts its result in theConfig and that is where the checks look.
class SettingsSetRoundTrip : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        server.context().model.write([](standin::model::ModelData& data) { standin::model::SeedDemoAccounts(data); });
        // theConfig is global, so settings left by an earlier test could otherwise pass for a
        // fetched answer.
        theConfig.m_InvoiceSetups = InvoiceSetups{};
    }
    // EXPECT is used because ASSERT needs a void function. A failed login is reported, but the
    // test carries on with whatever user holds.
    UserInfo SignIn(const char* mobile, const char* password)
    {
        UserInfo user;
        QString msg;
        EXPECT_EQ(theWebClient.Login(mobile, password, "5", &user, &msg), 0);
        return user;
    }
};

TEST_F(SettingsSetRoundTrip, SavedSwitchesListsAndTemplatesComeBack)
{
    const UserInfo finance = SignIn("13900000002", "demo-finance");
    ASSERT_EQ(theWebClient.SelInvoiceSetups(101), 0);
    // Fetches take the company id, 101, while the saves take the id of its settings set, 301.
    const int setId = theConfig.m_InvoiceSetups.setId;
    EXPECT_EQ(setId, 301);
    EXPECT_EQ(theConfig.m_InvoiceSetups.payeeSwitch, 1);
    EXPECT_EQ(theConfig.goodsBlacklist.size(), 2u);

    QString msg;
    EXPECT_EQ(theWebClient.UpdVerInvoiceSetups(setId, finance.uid, 0, 1, 1, 1, 0, 1, "", 1, &msg), 0);
    EXPECT_EQ(theWebClient.UpdInputInvoiceSetups(setId, finance.uid, 0, 1, 0, 1, 0, &msg), 0);
    EXPECT_EQ(theWebClient.UpdOrgBlacklist(setId, finance.uid, {"甲/公司", "乙公司"}), 0);
    EXPECT_EQ(theWebClient.UpdFeeTypeList(setId, finance.uid, R"([{"key":"会议费","value":[]}])"), 0);
    ASSERT_EQ(theWebClient.SelInvoiceSetups(101), 0);
    const InvoiceSetups& setups = theConfig.m_InvoiceSetups;
    EXPECT_EQ(setups.disHead, 0);
    EXPECT_EQ(setups.openCheckLaw, 1);
    EXPECT_EQ(setups.falsePrint, 1);
    EXPECT_EQ(setups.checkCrossYear, 0);
    EXPECT_EQ(setups.openVererrorAgain, 1);
    EXPECT_EQ(setups.subsidyTicket, 1);
    // The first fetch gave 1 here, so 0 can only come from the save.
    EXPECT_EQ(setups.payeeSwitch, 0);
    // The names do not come back unchanged: the slash in the first one returns as a hyphen.
    EXPECT_EQ(theConfig.orgBlacklist, (std::vector<QString>{"甲-公司", "乙公司"}));
    ASSERT_EQ(theConfig.m_vecFeeType.size(), 1u);
    std::vector<QString> names;
    EXPECT_EQ(theWebClient.GetFeeType(setId, names), 0);
    EXPECT_EQ(names, (std::vector<QString>{"会议费"}));
    EXPECT_EQ(theWebClient.UpdateFeeType(finance.uid, "会议费", "会务费"), 0);
    // Emptied so that the next check sees nothing of the first list, whether GetFeeType appends or
    // replaces.
    names.clear();
    theWebClient.GetFeeType(setId, names);
    EXPECT_EQ(names, (std::vector<QString>{"会务费"}));

    std::vector<ExportModInfo> templates;
    // The column text holds two entries parted by a comma, and they come back as two
    // templateColumns.
    EXPECT_EQ(theWebClient.UpdateExpTemplate(QString::number(finance.uid), "101", "", "1", "新模板", "1", "a#甲,b#乙", 0,
                                             "", &msg),
              0);
    ASSERT_EQ(theWebClient.GetTemplate("101", "1", templates, &msg), 0);
    // The company's own two templates, the shared one, the new one.
    ASSERT_EQ(templates.size(), 4u);
    EXPECT_EQ(templates[2].orgId, 0);
    EXPECT_EQ(templates[3].templateColumns.size(), 2u);
    // The save hands back no id, so the new template's id is taken from the fetched list.
    EXPECT_EQ(theWebClient.DelTemplate(QString::number(finance.uid), "101", QString::number(templates[3].id), &msg), 0);
    templates.clear();
    theWebClient.GetTemplate("101", "1", templates, &msg);
    EXPECT_EQ(templates.size(), 3u);
}

TEST_F(SettingsSetRoundTrip, OtherRolesAndOtherCompaniesAreRefused)
{
    const UserInfo cashier = SignIn("13900000005", "demo-cashier");
    EXPECT_EQ(theWebClient.SelInvoiceSetups(103), 0);  // reading is open to whoever works on the company
    // The cashier could read company 103 just above, so this refusal is about the role.
    EXPECT_EQ(theWebClient.UpdOrgBlacklist(303, cashier.uid, {"x"}), 403);
    QString msg;
    EXPECT_EQ(theWebClient.DelTemplate(QString::number(cashier.uid), "103", "4", &msg), 403);

    const UserInfo finance = SignIn("13900000002", "demo-finance");
    // Finance could save for company 101 in the test above, so here the company is the reason for
    // the 403, not the role.
    EXPECT_EQ(theWebClient.SelInvoiceSetups(103), 403);  // not one of her companies
    EXPECT_EQ(theWebClient.UpdOrgBlacklist(303, finance.uid, {"x"}), 403);
}
