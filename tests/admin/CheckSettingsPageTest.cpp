// The invoice check page against the stand-in: what a save sends and stores, the cut-off date
// lists, and the two save steps failing apart.
#include "SettingsFixture.h"

#include "admin/CPageSysManageBillCheckSet.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Drives the page as a user would, by its check boxes and save button, then compares the fields
// the server recorded, the message boxes and theConfig.m_InvoiceSetups. The page takes its
// starting values from that shared record and from the program clock, so a test sets both before
// it constructs the page. A save runs in two requests, the check switches with the cut-off date
// first and the input switches second, and a step's values reach the record only once that step
// has succeeded.
class CheckSettingsPage : public SettingsFixture
{
protected:
    // Reports a missing box with EXPECT_NE because the fatal ASSERT macros need a function
    // returning void, and this one returns the box.
    QCheckBox* Box(const CPageSysManageBillCheckSet& page, const char* caption)
    {
        QCheckBox* box = ButtonNamed<QCheckBox>(page, QString::fromUtf8(caption));
        EXPECT_NE(box, nullptr) << caption;
        return box;
    }
    // 2025 is not a leap year, so February has 28 days unless a test sets another year.
    platform::TestClock clock{QDateTime(QDate(2025, 6, 1), QTime(9, 0))};
};

}  // namespace

TEST_F(CheckSettingsPage, SaveSendsBothBodiesInFieldOrderAndHiddenSwitchesAsFetched)
{
    // Switches no control of the page offers, set on the service beforehand.
    QString msg;
    const int setId = theConfig.m_InvoiceSetups.setId;
    // The flags go in the order of the request's fields. The fifth is repeatEntry, set to 1 so
    // that the click below has something to turn off.
    ASSERT_EQ(theWebClient.UpdVerInvoiceSetups(setId, theCurrentUser.uid, 1, 1, 0, 1, 1, 0, "01-31", 0, &msg), 0);
    ASSERT_EQ(theWebClient.UpdInputInvoiceSetups(setId, theCurrentUser.uid, 1, 1, 0, 1, 1, &msg), 0);
    ASSERT_EQ(theWebClient.SelInvoiceSetups(kCompany), 0);
    server.clearRequests();

    CPageSysManageBillCheckSet page;
    // The page is never shown, so isVisible() is false for every control; isVisibleTo(&page) tells
    // whether the box itself is hidden.
    EXPECT_FALSE(Box(page, "红章检测")->isVisible() || Box(page, "红章检测")->isVisibleTo(&page));
    Box(page, "重复录入检测")->click();  // on -> off
    page.saveButton()->click();

    // Pairs in a vector compare in order, so a moved, missing or extra field fails. Only
    // repeatEntry differs from what was set up: redChapterDetection stays 1 although its box is
    // hidden.
    EXPECT_EQ(FieldsSentTo("/setups/updVerInvoiceSetups"),
              (Fields{{"setId", "301"}, {"uid", std::to_string(theCurrentUser.uid)}, {"disHead", "1"},
                      {"openOrgBlacklist", "1"}, {"openGoodsBlacklist", "0"}, {"redChapterDetection", "1"},
                      {"repeatEntry", "0"}, {"openCheckLaw", "0"}, {"checkCrossYear", "01-31"}, {"falsePrint", "0"},
                      {"mome", "''"}, {"format", "json"}}));
    EXPECT_EQ(FieldsSentTo("/setups/updInputInvoiceSetups"),
              (Fields{{"setId", "301"}, {"uid", std::to_string(theCurrentUser.uid)}, {"openVersuccessClear", "1"},
                      {"openVererrorAgain", "1"}, {"payeeSwitch", "0"}, {"subsidyTicket", "1"},
                      {"returnVoucher", "1"}, {"mome", "''"}, {"format", "json"}}));
    EXPECT_EQ(boxes.texts(), QStringList{"更新已完成！"});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconInformation);
    EXPECT_EQ(theConfig.m_InvoiceSetups.repeatEntry, 0);
    EXPECT_EQ(theConfig.m_InvoiceSetups.openVererrorAgain, 1);

    // The service holds what was sent, the re-entry switch included.
    ASSERT_EQ(theWebClient.SelInvoiceSetups(kCompany), 0);
    // The select has just overwritten the record, so these values come from the service; the same
    // checks before it saw what the save itself had stored.
    EXPECT_EQ(theConfig.m_InvoiceSetups.repeatEntry, 0);
    EXPECT_EQ(theConfig.m_InvoiceSetups.redChapterDetection, 1);
    EXPECT_EQ(theConfig.m_InvoiceSetups.openVererrorAgain, 1);
    EXPECT_EQ(theConfig.m_InvoiceSetups.subsidyTicket, 1);
}

TEST_F(CheckSettingsPage, CrossYearOffSendsAnEmptyCutOffAndKeepsTheListsDisabledWithTheirSelection)
{
    CPageSysManageBillCheckSet page;
    ASSERT_EQ(page.monthList()->currentText(), "01月");
    ASSERT_EQ(page.dayList()->currentText(), "31日");
    Box(page, "跨年发票检测")->click();
    EXPECT_FALSE(page.monthList()->isEnabled());
    page.saveButton()->click();

    EXPECT_EQ(Sent("/setups/updVerInvoiceSetups", "checkCrossYear"), "");
    EXPECT_EQ(theConfig.m_InvoiceSetups.checkCrossYear, 0);
    EXPECT_TRUE(theConfig.m_InvoiceSetups.checkCrossYearText.isEmpty());
    // Fills the page again from the record, whose text is now empty: that must not clear the
    // lists' selection.
    page.ShowCheckSettings();
    EXPECT_FALSE(page.monthList()->isEnabled());
    EXPECT_FALSE(page.dayList()->isEnabled());
    EXPECT_EQ(page.monthList()->currentText(), "01月");
    EXPECT_EQ(page.dayList()->currentText(), "31日");
}

TEST_F(CheckSettingsPage, DayListFollowsTheMonthAndTheLeapYearOfTheProgramClock)
{
    struct Case
    {
        int year;
        const char* cutOff;   // held before the page starts
        const char* month;    // chosen afterwards
        int days;
        // The held day if the new month has it, otherwise the month's last: 31 becomes 28 in
        // February 2025, while 10 stays 10 in April.
        const char* selected;
    };
    const Case cases[] = {
        {2025, "01-31", "02月", 28, "28日"},
        {2024, "01-31", "02月", 29, "29日"},
        {2100, "03-31", "02月", 28, "28日"},  // divisible by 100, not by 400
        {2000, "03-31", "02月", 29, "29日"},
        {2025, "02-10", "04月", 30, "10日"},  // appends the 29th and the 30th
        {2025, "05-31", "06月", 30, "30日"},
        {2025, "06-15", "12月", 31, "15日"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + " " + c.cutOff + " -> " + c.month);
        clock.set(QDateTime(QDate(c.year, 3, 1), QTime(8, 0)));
        theConfig.m_InvoiceSetups.checkCrossYear = 1;
        theConfig.m_InvoiceSetups.checkCrossYearText = QString::fromUtf8(c.cutOff);
        CPageSysManageBillCheckSet page;
        QComboBox* months = page.monthList();
        months->setCurrentIndex(months->findText(QString::fromUtf8(c.month)));
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it to act out the pick.
        emit months->activated(months->currentIndex());
        EXPECT_EQ(page.dayList()->count(), c.days);
        EXPECT_EQ(page.dayList()->currentText(), QString::fromUtf8(c.selected));
        EXPECT_EQ(page.dayList()->itemText(page.dayList()->count() - 1), QStringLiteral("%1日").arg(c.days));
    }
}

TEST_F(CheckSettingsPage, StoredCutOffsRoundTripAndTextsTheListsCannotShowGoBackUnchanged)
{
    struct Case
    {
        const char* stored;
        const char* month;  // "" for no selection
        const char* day;
        // Differs from stored only for 3-5, which both lists can show and which is rebuilt with
        // two digits each. Where a list has no selection, the stored text is sent back.
        const char* sent;
    };
    // 13-01 leaves both lists empty although 01 is a valid day: without a valid month no day is
    // chosen. 02-29 and 04-31 keep the month and lose only the day.
    const Case cases[] = {
        {"12-31", "12月", "31日", "12-31"},
        {"3-5", "03月", "05日", "03-05"},
        {"02-29", "02月", "", "02-29"},  // 2025 has no 29 February
        {"13-01", "", "", "13-01"},
        {"1231", "", "", "1231"},
        {"-", "", "", "-"},
        {"04-31", "04月", "", "04-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        theConfig.m_InvoiceSetups.checkCrossYear = 1;
        theConfig.m_InvoiceSetups.checkCrossYearText = QString::fromUtf8(c.stored);
        CPageSysManageBillCheckSet page;
        EXPECT_EQ(page.monthList()->currentText(), QString::fromUtf8(c.month));
        EXPECT_EQ(page.dayList()->currentText(), QString::fromUtf8(c.day));
        server.clearRequests();
        page.saveButton()->click();
        EXPECT_EQ(Sent("/setups/updVerInvoiceSetups", "checkCrossYear"), c.sent);
        EXPECT_EQ(theConfig.m_InvoiceSetups.checkCrossYearText, QString::fromUtf8(c.sent));
    }
}

TEST_F(CheckSettingsPage, ARefusedFirstStepSendsNoSecondAndStoresNothing)
{
    server.setAnswer("/setups/updVerInvoiceSetups", standin::ScriptedAnswer::Json(R"({"code":1020,"msg":"设置保存失败"})"));
    const InvoiceSetups before = theConfig.m_InvoiceSetups;
    CPageSysManageBillCheckSet page;
    Box(page, "重复录入检测")->click();
    page.saveButton()->click();
    EXPECT_TRUE(server.requestsFor("/setups/updInputInvoiceSetups").empty());
    EXPECT_EQ(boxes.texts(), QStringList{"设置保存失败"});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconError);
    EXPECT_EQ(theConfig.m_InvoiceSetups.repeatEntry, before.repeatEntry);

    // A refused second step keeps what the first stored.
    server.clearAnswers();
    server.setAnswer("/setups/updInputInvoiceSetups", standin::ScriptedAnswer::Json(R"({"code":1021,"msg":"发票设置失败"})"));
    Box(page, "生成查验凭证")->click();
    page.saveButton()->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"设置保存失败", "发票设置失败"}));
    // The box was not clicked again: it kept its state through the refused save, so this save
    // stores the opposite of before. returnVoucher belongs to the refused second step and stays as
    // it was.
    EXPECT_EQ(theConfig.m_InvoiceSetups.repeatEntry, before.repeatEntry ? 0 : 1);
    EXPECT_EQ(theConfig.m_InvoiceSetups.returnVoucher, before.returnVoucher);
}
