// Black-list editing against the stand-in: the entry dialogs' checks, and the page's add, change
// and delete that touch the held list only after the service took the new list.
#include "SettingsFixture.h"

#include "admin/BlacklistBlock.h"
#include "admin/CDlgEntBListEntAdd.h"
#include "admin/CDlgGoodsBListGoodAdd.h"
#include "admin/CPageSysManageBillCheckSet.h"
#include "foundation/CCommonTool.h"
#include "uikit/CListCtrlCl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives the entry dialogs and the page's two black-list blocks, comparing three things that can
// differ: the requests the service got, the held lists in theConfig, and the rows on screen.
class Blacklists : public SettingsFixture
{
protected:
    // Answers the next entry dialog: types the text, presses 确定, then 取消 when it stays open.
    void AnswerDialog(const QString& text, QString* status = nullptr)
    {
        // Has to be set up before the page method that opens the dialog, as that call returns only
        // once the dialog is closed.
        shelltest::WhenModalShows<BlacklistEntryDialog>([text, status](BlacklistEntryDialog* dialog) {
            dialog->nameEdit()->setText(text);
            dialog->okButton()->click();
            // Read before the dialog is dismissed, while the text of a refusal is still showing.
            if (status)
                *status = dialog->statusText();
            // A refused entry leaves the dialog open; without the reject the page's call would not
            // return.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    static QStringList Rows(const BlacklistBlock& block)
    {
        // Takes the names from the list control itself, so a test can tell the rows shown from the
        // held list.
        QStringList rows;
        for (int row = 0; row < block.list()->GetItemCount(); ++row)
            rows << block.list()->GetItemText(row, 0);
        return rows;
    }
    size_t ListRequests() const
    {
        return server.requestsFor("/setups/updorgBlacklist").size() + server.requestsFor("/setups/updgoodsBlacklist").size();
    }
};

}  // namespace

TEST_F(Blacklists, EntryDialogRefusesBadNamesInItsRedLineWithoutSending)
{
    struct Case
    {
        bool goods;
        const char* typed;
        const char* oldName;
        const char* status;
    };
    // The three kinds of refusal: a name that is blank once its spaces are gone, one already held,
    // and an edit that keeps the old name. The fourth case has a space inside the name and must
    // still match the held "示例失信企业有限公司".
    const Case cases[] = {
        {false, "", "", "请输入企业名称!"},
        {false, "   ", "", "请输入企业名称!"},
        {true, " ", "", "请输入货物名称!"},
        {false, "示例失信 企业有限公司", "", "该企业已存在!"},
        {true, "酒类", "", "该货物已添加!"},
        {true, "烟草", "烟草", "该货物已添加!"},  // 修改 without a change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::unique_ptr<BlacklistEntryDialog> dialog;
        if (c.goods)
            dialog = std::make_unique<CDlgGoodsBListGoodAdd>();
        else
            dialog = std::make_unique<CDlgEntBListEntAdd>();
        dialog->m_strOldName = QString::fromUtf8(c.oldName);
        dialog->nameEdit()->setText(QString::fromUtf8(c.typed));
        // Called directly, without running the dialog, so result() keeps its initial Rejected
        // unless the entry is accepted.
        dialog->OnOK();
        EXPECT_EQ(dialog->statusText(), QString::fromUtf8(c.status));
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }

    // A name holding the service's separator would come back as two names.
    CDlgGoodsBListGoodAdd dialog;
    dialog.nameEdit()->setText(QStringLiteral("纸,笔"));
    dialog.OnOK();
    QString expected;
    // The expected text comes from the client's own join, given the held names plus the new one,
    // so the test doesn't repeat its wording.
    CWebServiceClient::JoinEntries({"烟草", "酒类", "纸,笔"}, QLatin1Char(','), nullptr, &expected);
    EXPECT_EQ(dialog.statusText(), expected);
    EXPECT_TRUE(dialog.statusText().contains("纸,笔"));
    // Covers the whole test: none of the refused entries, from the table or the comma case, may
    // reach the service.
    EXPECT_EQ(ListRequests(), 0u);
    const QColor red = dialog.findChildren<QLabel*>().back()->palette().color(QPalette::WindowText);
    EXPECT_EQ(red, QColor(255, 0, 0));
}

TEST_F(Blacklists, AddAndChangeReachTheHeldListAndTheRowsOnlyAfterTheServiceTookThem)
{
    CPageSysManageBillCheckSet page;
    BlacklistBlock& org = *page.orgBlock();
    ASSERT_TRUE(org.list()->isEnabled());

    // Refused by the service: the red line names the code's text, nothing changes.
    server.queueAnswer("/setups/updorgBlacklist", standin::ScriptedAnswer::Json(R"({"code":403,"msg":"无权限"})"));
    QString status;
    AnswerDialog(QStringLiteral("新 企业"), &status);
    page.OnAddOrg();
    EXPECT_EQ(status, theCommonTool.GetErrorMessage(403));
    // Both the held list and the rows must still be the single starting name, as the refusal came
    // before either was touched.
    EXPECT_EQ(theConfig.orgBlacklist, std::vector<QString>{"示例失信企业有限公司"});
    EXPECT_EQ(Rows(org), QStringList{"示例失信企业有限公司"});

    // Spaces around and inside the name are dropped, so " 新 企业 " is sent and held as "新企业".
    AnswerDialog(QStringLiteral(" 新 企业 "));
    page.OnAddOrg();
    // The request carries the whole new list joined by commas, not just the added name.
    EXPECT_EQ(Sent("/setups/updorgBlacklist", "orgBlacklist"), "示例失信企业有限公司,新企业");
    EXPECT_EQ(theConfig.orgBlacklist, (std::vector<QString>{"示例失信企业有限公司", "新企业"}));
    EXPECT_EQ(Rows(org), (QStringList{"示例失信企业有限公司", "新企业"}));

    // 修改 needs a chosen row.
    org.list()->SetSelectedItem(-1);
    page.OnEditOrg();
    EXPECT_EQ(boxes.texts().back(), "请选择一条企业信息!");
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk);

    // Row 0 is the starting name. The edit has to replace it in place, keeping "新企业" second.
    org.list()->SetSelectedItem(0);
    AnswerDialog(QStringLiteral("改名企业"));
    page.OnEditOrg();
    EXPECT_EQ(theConfig.orgBlacklist, (std::vector<QString>{"改名企业", "新企业"}));
    EXPECT_EQ(Rows(org), (QStringList{"改名企业", "新企业"}));
    // Loads the settings from the service again, which shows that the edited list was stored there
    // and is not just the local copy.
    ASSERT_EQ(theWebClient.SelInvoiceSetups(kCompany), 0);
    EXPECT_EQ(theConfig.orgBlacklist, (std::vector<QString>{"改名企业", "新企业"}));
}

TEST_F(Blacklists, DeleteAsksFirstRemovesEveryEqualHeldNameAndNamesRefusalsPerList)
{
    // Set before the page is built, so its rows start from this list, with "烟草" at rows 0 and 2.
    theConfig.goodsBlacklist = {"烟草", "酒类", "烟草"};
    CPageSysManageBillCheckSet page;
    BlacklistBlock& goods = *page.goodsBlock();
    goods.switchBox()->click();  // the demo set has the goods check off
    ASSERT_TRUE(goods.deleteButton()->isEnabled());

    // The question comes before the selection test.
    goods.list()->SetSelectedItem(-1);
    // Answers the question with cancel. The single text expected next shows that the missing
    // selection was not even looked at.
    boxes.queueAnswer(platform::AnswerCancel);
    page.OnDeleteGoods();
    EXPECT_EQ(boxes.texts(), QStringList{"确认是否进行删除操作!"});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOkCancel);
    // No answer is queued this time, so the box's default lets the deletion go on, as far as the
    // message about the missing selection.
    page.OnDeleteGoods();
    EXPECT_EQ(boxes.texts().back(), "请选择一条货物信息!");
    EXPECT_EQ(ListRequests(), 0u);

    // Picks the second "烟草". The request and the held list lose both equal names and keep only
    // "酒类".
    goods.list()->SetSelectedItem(2);
    page.OnDeleteGoods();
    EXPECT_EQ(Sent("/setups/updgoodsBlacklist", "goodsBlacklist"), "酒类");
    EXPECT_EQ(theConfig.goodsBlacklist, std::vector<QString>{"酒类"});
    // On screen only the chosen row goes, so the first "烟草" is still shown although it is no
    // longer held.
    EXPECT_EQ(Rows(goods), (QStringList{"烟草", "酒类"}));

    struct Refusal
    {
        BlacklistBlock* block;
        const char* path;
        QString text;
    };
    // The same 403 answer reads differently per list: the company list shows a fixed text, the
    // goods list the text of the code.
    const Refusal refusals[] = {
        {page.orgBlock(), "/setups/updorgBlacklist", QStringLiteral("删除操作失败，请重试！")},
        {page.goodsBlock(), "/setups/updgoodsBlacklist", theCommonTool.GetErrorMessage(403)},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.path);
        server.queueAnswer(r.path, standin::ScriptedAnswer::Json(R"({"code":403,"msg":"无权限"})"));
        // Taken just before the refused deletion, so the check does not depend on what earlier
        // steps left in the list.
        const QStringList rowsBefore = Rows(*r.block);
        r.block->list()->SetSelectedItem(0);
        r.block->OnDelete();
        EXPECT_EQ(boxes.texts().back(), r.text);
        EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconError);
        EXPECT_EQ(Rows(*r.block), rowsBefore);
    }
    // The refused deletion must leave the held goods list as the earlier successful one made it.
    EXPECT_EQ(theConfig.goodsBlacklist, std::vector<QString>{"酒类"});
}

// Checks each block in both switch positions, whichever one it starts in.
TEST_F(Blacklists, ListAndButtonsFollowTheirSwitch)
{
    CPageSysManageBillCheckSet page;
    for (BlacklistBlock* block : {page.orgBlock(), page.goodsBlock()}) {
        const bool on = block->switchBox()->isChecked();
        // Two rounds with a click at the end of each: the first checks the starting state, the
        // second the opposite one, and the last click brings the switch back.
        for (int round = 0; round < 2; ++round) {
            const bool enabled = block->switchBox()->isChecked();
            EXPECT_EQ(block->list()->isEnabled(), enabled);
            for (QPushButton* button : {block->addButton(), block->editButton(), block->deleteButton()})
                EXPECT_EQ(button->isEnabled(), enabled);
            block->switchBox()->click();
        }
        // An even number of clicks must restore the starting position; a click that did not toggle
        // the switch would show up here.
        EXPECT_EQ(block->switchBox()->isChecked(), on);
    }
}
