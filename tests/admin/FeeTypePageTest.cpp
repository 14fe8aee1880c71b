// The fee-type tab against the stand-in's demo agency: the list text and its round trip through
// the settings set, the name dialog, the tree's add, rename, delete and apply with what they
// send, and the rule editor's blocks.
#include "SettingsFixture.h"

#include "admin/CDlgSysMgrFeeTypeFeeAdd.h"
#include "admin/CPageSysManageFeeType.h"
#include "admin/CViewSysMgrFeeTypeList.h"
#include "admin/CViewSysMgrFeeTypeTree.h"
#include "uikit/CGdipButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Order matters here: tests index the parsed list by position, so 交通费 must stay at [2] and 办公费 at
// [3]. The text has no spaces between tokens because it is compared byte for byte with what the
// client sends.
const QString kBuiltInsList = QStringLiteral(
    R"([{"key":"异地交通费","value":[]},{"key":"差旅补贴","value":[]},)"
    R"({"key":"交通费","value":[{"name":"发票类型","fieldKey":"invoiceType","fieldValue":"20#27"}]},)"
    R"({"key":"办公费","value":[{"name":"销方名称","fieldKey":"","fieldValue":"文具#耗材"}]}])");

// Each test starts from the same stored list. The types, fields and fee types live in the global
// theConfig, which the page, the tree and the editor read, so a test may change them directly
// before building a widget.
class FeeTypes : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        QString version;
        // The invoice types and the columns come first because the editor builds its checkboxes
        // and its field list from them.
        ASSERT_EQ(theWebClient.GetInvoiceField(QString(), theConfig.m_vecInvType, version), 0);
        ASSERT_EQ(theWebClient.GetTitle(QString(), theConfig.m_vecTitleField, version), 0);
        Store(kBuiltInsList);
        // Drops the requests made by the setup itself, so counts and paths in a test cover just
        // what that test caused.
        server.clearRequests();
    }
    void TearDown() override
    {
        // theConfig outlives the test, so whatever a test resized or appended is emptied here
        // before the next one loads its own.
        theConfig.m_vecInvType.clear();
        theConfig.m_vecTitleField.clear();
        theConfig.m_vecFeeType.clear();
        SettingsFixture::TearDown();
    }

    // Puts the list on the service and reads the settings set back as the page does.
    void Store(const QString& list)
    {
        // The first read supplies the setId that the update needs; the second one, after the
        // update, fills m_vecFeeType from the stored text. A failing ASSERT leaves this helper but
        // not the calling test.
        ASSERT_EQ(theWebClient.SelInvoiceSetups(theCurrentUser.orgId), 0);
        ASSERT_EQ(theWebClient.UpdFeeTypeList(theConfig.m_InvoiceSetups.setId, theCurrentUser.uid, list), 0);
        ASSERT_EQ(theWebClient.SelInvoiceSetups(theCurrentUser.orgId), 0);
    }
    static QStringList Names()
    {
        QStringList names;
        for (const FeeTypeInfo& feeType : theConfig.m_vecFeeType)
            names << feeType.name;
        return names;
    }
    static QStringList TreeNames(const CViewSysMgrFeeTypeTree& tree)
    {
        QStringList names;
        QTreeWidgetItem* root = tree.tree()->topLevelItem(0);
        // The root item is the caption 费用类型 and its children are the fee types. A tree with no
        // root gives an empty list instead of a crash.
        for (int i = 0; root && i < root->childCount(); ++i)
            names << root->child(i)->text(0);
        return names;
    }
    // Answers the next name dialog with that text (then 取消 when it stays open).
    static void AnswerName(const QString& text, QString* shown = nullptr)
    {
        // Must be called before the action that opens the dialog, since the modal loop blocks the
        // test until this callback has run. The string behind shown has to live until then.
        shelltest::WhenModalShows<CDlgSysMgrFeeTypeFeeAdd>([text, shown](CDlgSysMgrFeeTypeFeeAdd* dialog) {
            // Read before the text is replaced: this is the name the dialog was opened with, which
            // a rename fills in.
            if (shown)
                *shown = dialog->nameEdit()->text();
            dialog->nameEdit()->setText(text);
            dialog->okButton()->click();
            // A refused name leaves the dialog open; without the reject its modal loop would never
            // return and the test would hang.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    // Keeps the order of sending, so a test can check both which calls were made and which came
    // first.
    std::vector<std::string> PathsSent() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests())
            paths.push_back(standin::NormalisedPath(request.path));
        return paths;
    }
    static void Choose(CViewSysMgrFeeTypeTree& tree, const QString& name)
    {
        // The root is not a fee type, so it is chosen through its item and the others by name.
        if (name == QStringLiteral("费用类型"))
            tree.tree()->setCurrentItem(tree.tree()->topLevelItem(0));
        else
            ASSERT_TRUE(tree.SelectFeeType(name)) << name.toStdString();
    }
};

}  // namespace

TEST_F(FeeTypes, ListTextIsCompactInMemberOrderAndReadsBackThroughTheSettingsSet)
{
    struct Case
    {
        std::vector<FeeTypeInfo> feeTypes;
        const char* text;
    };
    // From the top: an empty list, a fee type without rules, a quote and a backslash that JSON
    // must escape, and empty values around a filled one. In the last case {"", "b", ""} joins to
    // "#b#", so each empty value still leaves its separator.
    const Case cases[] = {
        {{}, "[]"},
        {{{"餐费", {}}}, R"([{"key":"餐费","value":[]}])"},
        {{{"办\"公\\费", {{"发票类型", "invoiceType", {"1", "4", "10"}}, {"销方名称", "", {}}}}},
         R"([{"key":"办\"公\\费","value":[{"name":"发票类型","fieldKey":"invoiceType","fieldValue":"1#4#10"},)"
         R"({"name":"销方名称","fieldKey":"","fieldValue":""}]}])"},
        {{{"a", {{"x", "k", {"", "b", ""}}}}, {"b", {}}},
         R"([{"key":"a","value":[{"name":"x","fieldKey":"k","fieldValue":"#b#"}]},{"key":"b","value":[]}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text;
        ASSERT_TRUE(CWebServiceClient::FeeTypeListText(c.feeTypes, &text, nullptr));
        EXPECT_EQ(text.toStdString(), c.text);
        // Sends the text through the service and parses it back into theConfig, so writer and
        // reader are checked against each other and not just against the literal.
        Store(text);
        ASSERT_EQ(theConfig.m_vecFeeType.size(), c.feeTypes.size());
        for (size_t i = 0; i < c.feeTypes.size(); ++i) {
            EXPECT_EQ(theConfig.m_vecFeeType[i].name, c.feeTypes[i].name);
            ASSERT_EQ(theConfig.m_vecFeeType[i].rules.size(), c.feeTypes[i].rules.size());
            for (size_t r = 0; r < c.feeTypes[i].rules.size(); ++r) {
                const FeeRuleInfo& sent = c.feeTypes[i].rules[r];
                const FeeRuleInfo& read = theConfig.m_vecFeeType[i].rules[r];
                EXPECT_EQ(read.name, sent.name);
                EXPECT_EQ(read.fieldKey, sent.fieldKey);
                // An empty last value does not come back.
                std::vector<QString> expected = sent.fieldValue;
                // {"", "b", ""} goes out as "#b#" and is read as {"", "b"}: the leading empty
                // value survives, the trailing one is lost. A rule with no values goes out as ""
                // and stays empty.
                if (!expected.empty() && expected.back().isEmpty())
                    expected.pop_back();
                EXPECT_EQ(read.fieldValue, expected);
            }
        }
    }

    // A value holding the separator would come back split: refused before anything is sent.
    QString refusal;
    // The text pointer may be null when just the refusal is wanted. The message quotes the
    // offending value so the user can find it.
    EXPECT_FALSE(CWebServiceClient::FeeTypeListText({{"a", {{"x", "", {"1#2"}}}}}, nullptr, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("“1#2”"))) << refusal.toStdString();
}

TEST_F(FeeTypes, NameDialogRefusesEmptyReservedAndExistingNamesInItsRedLine)
{
    // Spaces are dropped before the checks, inside the name as well as around it: "总 额" is caught
    // as the reserved 总额, " 差旅 补贴" as the existing 差旅补贴, and three spaces count as empty.
    const std::pair<const char*, const char*> cases[] = {
        {"", "费用类型为空!"},        {"   ", "费用类型为空!"},
        {"总 额", "总额、其他、其他费不可添加!"}, {"其他", "总额、其他、其他费不可添加!"},
        {"其他费", "总额、其他、其他费不可添加!"}, {"交通费", "费用类型名称已存在!"},
        {" 差旅 补贴", "费用类型名称已存在!"},
    };
    for (const auto& [typed, message] : cases) {
        CDlgSysMgrFeeTypeFeeAdd dialog;
        dialog.nameEdit()->setText(QString::fromUtf8(typed));
        // OnOK is called without running the dialog, so its result keeps Qt's initial Rejected
        // unless OnOK accepts.
        dialog.OnOK();
        EXPECT_EQ(dialog.messageText(), QString::fromUtf8(message)) << typed;
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Any new text clears the red line, so an old message never stands beside a name it was
        // not about.
        dialog.nameEdit()->setText(QStringLiteral("x"));
        EXPECT_TRUE(dialog.messageText().isEmpty());
    }
    CDlgSysMgrFeeTypeFeeAdd dialog;
    dialog.nameEdit()->setText(QStringLiteral(" 餐 费 "));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The caller gets the name with its spaces removed, the same form that was checked for
    // duplicates.
    EXPECT_EQ(dialog.name, "餐费");
}

TEST_F(FeeTypes, BuiltInsAndTheRootCanBeNeitherRenamedNorDeleted)
{
    // Built after the fixture stored the list, so the tree can show the names already in
    // theConfig.
    CPageSysManageFeeType page;
    CViewSysMgrFeeTypeTree& tree = *page.tree();
    EXPECT_EQ(TreeNames(tree), Names());
    EXPECT_TRUE(tree.tree()->topLevelItem(0)->isExpanded());
    // Two built-ins and the root are locked; 交通费 is the ordinary fee type that proves the buttons
    // do come on.
    const std::pair<const char*, bool> cases[] = {
        {"异地交通费", false}, {"差旅补贴", false}, {"费用类型", false}, {"交通费", true}};
    for (const auto& [name, changeable] : cases) {
        Choose(tree, QString::fromUtf8(name));
        EXPECT_EQ(tree.modifyButton()->isEnabled(), changeable) << name;
        EXPECT_EQ(tree.deleteButton()->isEnabled(), changeable) << name;
    }
    // A click that gets through anyway does nothing.
    Choose(tree, QStringLiteral("差旅补贴"));
    // Calling the handlers directly bypasses the disabled buttons, so the handlers' own guard is
    // what is tested here.
    tree.OnModify();
    tree.OnDelete();
    Choose(tree, QStringLiteral("费用类型"));
    tree.OnModify();
    tree.OnDelete();
    // No box means that not even the delete question appeared. The zero requests also show that
    // choosing items sends nothing.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(server.requestCount(), 0u);
    // A built-in's rules can still be edited: choosing it loads it into the editor.
    Choose(tree, QStringLiteral("差旅补贴"));
    EXPECT_EQ(page.ruleEditor()->feeType().name, "差旅补贴");
}

TEST_F(FeeTypes, AddRenameAndDeleteSendTheWholeListAndFollowTheService)
{
    CPageSysManageFeeType page;
    CViewSysMgrFeeTypeTree& tree = *page.tree();
    const std::string setId = std::to_string(theConfig.m_InvoiceSetups.setId);
    const std::string uid = std::to_string(theCurrentUser.uid);

    AnswerName(QStringLiteral("餐 费"));
    tree.OnAdd();
    // The whole list is sent, not the one new entry: the expected text is the stored list without
    // its closing bracket, then the new fee type and the bracket again. The typed 餐 费 arrives as
    // 餐费.
    EXPECT_EQ(FieldsSentTo("/setups/updfeeTypelist"),
              (Fields{{"setId", setId}, {"uid", uid},
                      {"feeTypelist", kBuiltInsList.chopped(1).toStdString() + R"(,{"key":"餐费","value":[]}])"},
                      {"mome", "''"}, {"format", "json"}}));
    // The config, the tree and the selection all follow the list read back from the service.
    EXPECT_EQ(Names().back(), "餐费");
    EXPECT_EQ(TreeNames(tree), Names());
    EXPECT_EQ(tree.tree()->currentItem()->text(0), "餐费");

    // Rename: the list first, then the service's own rename, only once the list was taken.
    server.clearRequests();
    QString shown;
    AnswerName(QStringLiteral("餐饮费"), &shown);
    tree.OnModify();
    EXPECT_EQ(shown, "餐费");
    // The order is the point: the new list is stored, the settings are read back, and then the
    // service is told the old and the new name.
    EXPECT_EQ(PathsSent(), (std::vector<std::string>{"/setups/updfeeTypelist", "/setups/selInvoiceSetups",
                                                    "/setups/updateFeeType"}));
    EXPECT_EQ(FieldsSentTo("/setups/updateFeeType"),
              (Fields{{"uid", uid}, {"oldName", "餐费"}, {"newName", "餐饮费"}, {"mome", "''"}, {"format", "json"}}));
    EXPECT_EQ(TreeNames(tree).back(), "餐饮费");
    EXPECT_EQ(tree.tree()->currentItem()->text(0), "餐饮费");

    // A refused rename stores nothing and sends no rename.
    server.clearRequests();
    // A queued answer serves one request to that path; later ones get the normal answer again.
    server.queueAnswer("/setups/updfeeTypelist", standin::ScriptedAnswer::Json(R"({"code":1,"msg":"失败"})"));
    AnswerName(QStringLiteral("伙食费"));
    tree.OnModify();
    // The refused update ends the sequence: neither the read back nor the rename follows, so tree
    // and config keep the former name.
    EXPECT_EQ(PathsSent(), std::vector<std::string>{"/setups/updfeeTypelist"});
    EXPECT_EQ(TreeNames(tree).back(), "餐饮费");
    EXPECT_EQ(Names().back(), "餐饮费");
    EXPECT_EQ(boxes.count(), 0);

    // Delete: asked first; a refusal keeps the item, an acceptance removes it.
    server.clearRequests();
    boxes.queueAnswer(platform::AnswerCancel);
    tree.OnDelete();
    EXPECT_EQ(server.requestCount(), 0u);
    server.queueAnswer("/setups/updfeeTypelist", standin::ScriptedAnswer::Json(R"({"code":1,"msg":"失败"})"));
    // With no answer queued the question counts as agreed, so this deletion goes as far as the
    // service and is refused there.
    tree.OnDelete();
    EXPECT_EQ(TreeNames(tree).back(), "餐饮费");
    server.clearRequests();
    tree.OnDelete();
    // Deleting the one added entry must give back the starting text exactly, which shows the other
    // fee types and their rules were sent unchanged.
    EXPECT_EQ(Sent("/setups/updfeeTypelist", "feeTypelist"), kBuiltInsList.toStdString());
    // Three attempts, three questions and nothing else: the refused deletion adds no message of
    // its own.
    EXPECT_EQ(boxes.texts(), (QStringList{"确认是否进行删除操作!", "确认是否进行删除操作!", "确认是否进行删除操作!"}));
    EXPECT_FALSE(TreeNames(tree).contains("餐饮费"));
    EXPECT_FALSE(Names().contains("餐饮费"));
}

TEST_F(FeeTypes, ApplyStoresTheEditedRulesOrRestoresTheListOnARefusal)
{
    CPageSysManageFeeType page;
    page.resize(1200, 700);
    page.show();
    CViewSysMgrFeeTypeTree& tree = *page.tree();
    CViewSysMgrFeeTypeList& editor = *page.ruleEditor();
    Choose(tree, QStringLiteral("办公费"));
    ASSERT_EQ(editor.blocks().size(), 1u);
    ASSERT_NE(editor.blocks()[0].edit, nullptr);
    // Values are stored with "#" between them but shown and typed with commas.
    EXPECT_EQ(editor.blocks()[0].edit->text(), "文具,耗材");

    // Two commas in a row keep an empty value, a final comma adds none.
    editor.blocks()[0].edit->setText(QStringLiteral("纸,,墨,"));
    editor.OnApply();
    EXPECT_EQ(boxes.texts(), QStringList{"更新已完成！"});
    // 纸,,墨, becomes 纸##墨: the empty value between the commas is kept, the final comma is dropped.
    // The rest of the list must be unchanged, so the expected text swaps just that value.
    EXPECT_EQ(Sent("/setups/updfeeTypelist", "feeTypelist"),
              kBuiltInsList.toStdString().replace(kBuiltInsList.toStdString().find("文具#耗材"), std::string("文具#耗材").size(),
                                                  "纸##墨"));
    EXPECT_EQ(theConfig.m_vecFeeType[3].rules[0].fieldValue, (std::vector<QString>{"纸", "", "墨"}));
    // Applying reads the list back, and the chosen fee type must still be the current one
    // afterwards.
    EXPECT_EQ(tree.tree()->currentItem()->text(0), "办公费");

    // Ticked invoice types are sent as their codes in dictionary order.
    Choose(tree, QStringLiteral("交通费"));
    // A reference into the editor's current block, so it holds only until the blocks are rebuilt;
    // it is not used after OnApply below.
    const std::vector<QCheckBox*>& boxesOfTypes = editor.blocks()[0].boxes;
    ASSERT_EQ(boxesOfTypes.size(), theConfig.m_vecInvType.size());
    for (size_t i = 0; i < boxesOfTypes.size(); ++i) {
        // Box i belongs to entry i of the type dictionary. The stored value 20#27 must tick
        // exactly those two codes.
        const int code = theConfig.m_vecInvType[i].InvoiceTypeIndex;
        EXPECT_EQ(boxesOfTypes[i]->isChecked(), code == 20 || code == 27) << code;
    }
    boxesOfTypes[0]->click();
    server.clearRequests();
    server.queueAnswer("/setups/updfeeTypelist", standin::ScriptedAnswer::Json(R"({"code":1,"msg":"失败"})"));
    // A copy, because the apply works on the global list and the comparison needs the rules from
    // before it.
    const std::vector<FeeTypeInfo> before = theConfig.m_vecFeeType;
    editor.OnApply();
    // The newly ticked code 1 comes first although it was ticked last, as the codes follow the
    // boxes and not the clicks.
    EXPECT_NE(Sent("/setups/updfeeTypelist", "feeTypelist").find(R"("fieldValue":"1#20#27")"), std::string::npos);
    EXPECT_EQ(boxes.texts().back(), "更新失败,请重试！");
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconInformation);
    // After the refusal the config holds 20#27 again, so it never claims a rule the service did
    // not take.
    EXPECT_EQ(theConfig.m_vecFeeType[2].rules[0].fieldValue, before[2].rules[0].fieldValue);

    // A value holding "#" is refused before anything is sent.
    Choose(tree, QStringLiteral("办公费"));
    editor.blocks()[0].edit->setText(QStringLiteral("纸#墨"));
    server.clearRequests();
    editor.OnApply();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("“纸#墨”")));
}

TEST_F(FeeTypes, LeavingAFeeTypeWithUnappliedEditsAsksFirst)
{
    CPageSysManageFeeType page;
    page.resize(1200, 700);
    page.show();
    CViewSysMgrFeeTypeTree& tree = *page.tree();
    CViewSysMgrFeeTypeList& editor = *page.ruleEditor();
    const QString question = QStringLiteral("费用类型“办公费”的规则修改尚未点击“应用”，是否应用？");
    // Reads the current item at each call, since the tree may put the selection back during a
    // change.
    const auto shown = [&] { return tree.tree()->currentItem()->text(0); };

    // Looking through the fee types asks nothing.
    Choose(tree, QStringLiteral("办公费"));
    Choose(tree, QStringLiteral("交通费"));
    Choose(tree, QStringLiteral("办公费"));
    // Loading a fee type fills its fields by code, and that must not count as an edit.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();

    // Cancel: the tree and the editor stay on the typing, nothing is sent.
    editor.blocks()[0].edit->setText(QStringLiteral("纸"));
    server.clearRequests();
    boxes.queueAnswer(platform::AnswerCancel);
    Choose(tree, QStringLiteral("交通费"));
    EXPECT_EQ(boxes.texts(), QStringList{question});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgYesNoCancel | platform::MsgIconQuestion);
    // The editor and the tree must agree again after Cancel, or the next apply would seem to
    // belong to another fee type.
    EXPECT_EQ(shown(), QStringLiteral("办公费"));
    EXPECT_EQ(editor.feeType().name, QStringLiteral("办公费"));
    EXPECT_EQ(editor.blocks()[0].edit->text(), QStringLiteral("纸"));
    EXPECT_EQ(server.requestCount(), 0u);

    // No: the typing is dropped as the user chose, and the other fee type shows.
    boxes.queueAnswer(platform::AnswerNo);
    Choose(tree, QStringLiteral("交通费"));
    EXPECT_EQ(editor.feeType().name, QStringLiteral("交通费"));
    Choose(tree, QStringLiteral("办公费"));
    EXPECT_EQ(editor.blocks()[0].edit->text(), "文具,耗材");

    // Yes: a rule added without 应用 is stored before the other fee type shows.
    editor.fieldList()->setCurrentIndex(editor.fieldList()->findText(QStringLiteral("销方名称")) == 0 ? 1 : 0);
    editor.OnAddRule();
    ASSERT_EQ(editor.blocks().size(), 2u);
    // Copied out now, because choosing another fee type replaces the editor's rules.
    const std::string added = editor.feeType().rules.back().name.toStdString();
    boxes.queueAnswer(platform::AnswerYes);
    Choose(tree, QStringLiteral("交通费"));
    // The three boxes are the questions answered Cancel, No and Yes. Storing on the way out
    // therefore shows no completion message, unlike the apply button.
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(editor.feeType().name, QStringLiteral("交通费"));
    EXPECT_NE(Sent("/setups/updfeeTypelist", "feeTypelist").find(added), std::string::npos);
    Choose(tree, QStringLiteral("办公费"));
    EXPECT_EQ(editor.blocks().size(), 2u);

    // An applied edit asks nothing.
    editor.blocks()[0].edit->setText(QStringLiteral("纸,墨"));
    editor.OnApply();
    Choose(tree, QStringLiteral("交通费"));
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("更新已完成！"));
    // The fourth box is the completion message from OnApply; changing the fee type after it added
    // none.
    EXPECT_EQ(boxes.count(), 4);
}

TEST_F(FeeTypes, RuleBlocksStackWithTheBarBelowAndTheFieldListOnItsFourthEntry)
{
    CViewSysMgrFeeTypeList editor;
    editor.resize(1000, 600);
    editor.show();
    // The fields marked for rules in the demo column list.
    ASSERT_EQ(editor.fieldList()->count(), 4);
    EXPECT_EQ(editor.fieldList()->itemText(0), "发票类型");
    // isHidden tests the widget's own flag, so it does not depend on whether a parent is shown.
    // The bar appears once a fee type is loaded.
    EXPECT_TRUE(editor.bar()->isHidden());

    editor.LoadFeeType(theConfig.m_vecFeeType[2]);  // 交通费: one invoice-type rule
    EXPECT_EQ(editor.fieldList()->currentIndex(), 3);
    FeeTypeInfo two = theConfig.m_vecFeeType[2];
    two.rules.push_back({"销方名称", "", {"航空", "铁路"}});
    editor.LoadFeeType(two);
    ASSERT_EQ(editor.blocks().size(), 2u);
    const QRect first = editor.blocks()[0].frame->geometry();
    const QRect second = editor.blocks()[1].frame->geometry();
    EXPECT_EQ(first.top(), 20);
    // QRect::bottom() is top + height - 1, so bottom() + 1 is the first free pixel: a block at 20
    // with height 100 ends at 119 and the next starts at 120, without gap or overlap.
    EXPECT_EQ(second.top(), first.bottom() + 1);
    EXPECT_GT(first.height(), second.height());  // the type grid takes more room
    for (const CViewSysMgrFeeTypeList::RuleBlock& block : editor.blocks()) {
        QStringList texts;
        for (const QLabel* label : block.frame->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains("或"));
        EXPECT_EQ(block.frame->findChildren<QGroupBox*>().size(), 1);
        // The box inside a block just names the rule's field; the field is chosen in the bar's
        // list.
        EXPECT_FALSE(block.frame->findChild<QComboBox*>()->isEnabled());
    }
    EXPECT_EQ(editor.blocks()[1].edit->text(), "航空,铁路");
    EXPECT_FALSE(editor.bar()->isHidden());
    EXPECT_EQ(editor.bar()->geometry().top(), second.bottom() + 1);
    EXPECT_GT(editor.applyButton()->geometry().top(), editor.bar()->geometry().bottom());

    // Adding a rule: nothing for a field that has one; a new block for another.
    editor.fieldList()->setCurrentIndex(1);  // 销方名称
    editor.OnAddRule();
    EXPECT_EQ(editor.blocks().size(), 2u);
    editor.fieldList()->setCurrentIndex(2);  // 货物名称
    editor.OnAddRule();
    ASSERT_EQ(editor.blocks().size(), 3u);
    EXPECT_EQ(editor.feeType().rules.back().name, "货物名称");
    EXPECT_EQ(editor.bar()->geometry().top(), editor.blocks()[2].frame->geometry().bottom() + 1);
    // Removing one asks, then builds the others again.
    editor.fieldList()->setCurrentIndex(1);
    // Deletion goes by the field chosen in the list, here 销方名称, not by a block. The first try is
    // cancelled and keeps all three blocks.
    boxes.queueAnswer(platform::AnswerCancel);
    editor.OnDeleteRule();
    EXPECT_EQ(editor.blocks().size(), 3u);
    editor.OnDeleteRule();
    ASSERT_EQ(editor.blocks().size(), 2u);
    // The middle rule went, so 货物名称 moves from position 2 to 1 and its block closes up below the
    // first.
    EXPECT_EQ(editor.feeType().rules[1].name, "货物名称");
    EXPECT_EQ(editor.blocks()[1].frame->geometry().top(), editor.blocks()[0].frame->geometry().bottom() + 1);

    // With fewer than four fields offered, none is shown.
    theConfig.m_vecTitleField.resize(2);
    CViewSysMgrFeeTypeList few;
    few.LoadFeeType(theConfig.m_vecFeeType[2]);
    EXPECT_EQ(few.fieldList()->currentIndex(), -1);
}

// The field boxes show a field's whole name, the longest included, in the rule blocks and in the bar.
TEST_F(FeeTypes, TheFieldBoxesShowTheLongestFieldNameWhole)
{
    const QString longest = QStringLiteral("货物或应税劳务、服务名称");
    // A field marked for rules like 销方名称, under the longest name a field has.
    const auto seller = std::find_if(theConfig.m_vecTitleField.begin(), theConfig.m_vecTitleField.end(),
                                     [](const TitleFieldInfo& field) { return field.FieldNameCN == QStringLiteral("销方名称"); });
    ASSERT_NE(seller, theConfig.m_vecTitleField.end());
    // A copy keeps the mark that makes the column eligible for rules and leaves the original
    // alone. It also stays valid when push_back reallocates the vector and the iterator does not.
    TitleFieldInfo column = *seller;
    column.FieldNameCN = longest;
    column.FieldNameEN = QStringLiteral("goodsOrServiceName");
    theConfig.m_vecTitleField.push_back(column);
    CViewSysMgrFeeTypeList editor;
    editor.resize(1000, 600);
    editor.show();
    FeeTypeInfo fee = theConfig.m_vecFeeType[2];
    fee.rules.push_back({longest, "", {"咨询服务"}});
    editor.LoadFeeType(fee);
    editor.fieldList()->setCurrentIndex(editor.fieldList()->findText(longest));
    ASSERT_EQ(editor.fieldList()->currentText(), longest);
    std::vector<QComboBox*> boxes{editor.fieldList()};
    for (const CViewSysMgrFeeTypeList::RuleBlock& block : editor.blocks())
        boxes.push_back(block.frame->findChild<QComboBox*>());
    ASSERT_EQ(boxes.size(), 3u);
    for (QComboBox* box : boxes) {
        SCOPED_TRACE(box->currentText().toStdString());
        QStyleOptionComboBox option;
        // initFrom sets just the general widget state, so the editable flag has to be copied by
        // hand before the style is asked for the text area.
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        // The text area, without frame and arrow, must be at least as wide as the text in the
        // box's own font; otherwise the name would be cut off.
        EXPECT_GE(room.width(), box->fontMetrics().horizontalAdvance(box->currentText()));
    }
    // The button beside the bar's box keeps clear of it.
    for (const QPushButton* button : editor.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("添加")) {
            EXPECT_GT(button->geometry().left(), editor.fieldList()->geometry().right());
        }
    }
}

TEST_F(FeeTypes, TenTypesGiveThreeLinesAndEveryBoxStillTogglesAfterManyRebuilds)
{
    std::vector<InvTypeInfo> ten;
    // Codes run from 1 to 10, so box i stands for code i + 1.
    for (int code = 1; code <= 10; ++code)
        ten.push_back({QStringLiteral("类型%1").arg(code), code, {}});
    theConfig.m_vecInvType = ten;
    CViewSysMgrFeeTypeList editor;
    editor.resize(1000, 600);
    editor.show();
    // "2" and "10" must tick boxes 1 and 9; "x" matches no type and must simply be ignored.
    const FeeTypeInfo feeType{"交通费", {{"发票类型", "invoiceType", {"2", "10", "x"}}}};
    // Each load throws the old blocks away and builds new ones. Repeating it 600 times brings out
    // leftovers that a single load would not show.
    for (int i = 0; i < 600; ++i)
        editor.LoadFeeType(feeType);
    ASSERT_EQ(editor.blocks().size(), 1u);
    const std::vector<QCheckBox*>& boxes = editor.blocks()[0].boxes;
    ASSERT_EQ(boxes.size(), 10u);
    // Two filled lines of five, a third left empty: each cell a third of the grid's height.
    const int cellHeight = boxes[0]->height();
    // Box 5 is the first of the second line, since a line takes five, and it sits exactly one cell
    // lower.
    EXPECT_EQ(boxes[5]->y() - boxes[0]->y(), cellHeight);
    EXPECT_EQ(boxes[4]->y(), boxes[0]->y());
    const QRect group = editor.blocks()[0].frame->findChild<QGroupBox*>()->geometry();
    // Room for a whole empty line must remain under the second one, with 11 pixels allowed for the
    // group's margin and rounding.
    EXPECT_GE(group.bottom() - (boxes[5]->geometry().bottom()), cellHeight - 10 - 1);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->isChecked(), i == 1 || i == 9) << i;
    for (QCheckBox* box : boxes) {
        const bool was = box->isChecked();
        // A real mouse click instead of click(), so the box's hit area counts too. The point 8
        // pixels in, at half height, stays near the tick mark however short the label is.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        EXPECT_NE(box->isChecked(), was) << box->text().toStdString();
    }
    // Counts every checkbox under the content widget: boxes surviving from earlier loads would
    // push this above ten.
    EXPECT_EQ(editor.content()->findChildren<QCheckBox*>().size(), 10);
}

TEST_F(FeeTypes, TheWheelScrollsTenPixelsPerNotchWithinTheRules)
{
    CViewSysMgrFeeTypeList editor;
    // Low enough that four rule blocks do not fit, otherwise there would be nothing to scroll.
    editor.resize(800, 300);
    editor.show();
    FeeTypeInfo many{"办公费", {}};
    for (const char* name : {"发票类型", "销方名称", "货物名称", "价税合计"})
        many.rules.push_back({QString::fromUtf8(name), "", {}});
    editor.LoadFeeType(many);
    // Lets pending layout and show events run, so the scroll bar has its final range and
    // visibility before the checks.
    QApplication::processEvents();
    QScrollBar* bar = editor.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Qt reports 120 units per wheel notch, negative when turned towards the user. The event goes
    // to the viewport, where a scroll area receives its wheel events.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(50, 50), editor.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor.viewport(), &event);
    };
    wheel(-120);
    EXPECT_EQ(bar->value(), 10);
    // Three notches at once move 30 pixels, from 10 to 40.
    wheel(-360);
    EXPECT_EQ(bar->value(), 40);
    wheel(60);  // half a notch of a fine wheel
    EXPECT_EQ(bar->value(), 35);
    // Ten notches up would be 100 pixels, from 35 to -65; the bar stops at its minimum.
    wheel(1200);
    EXPECT_EQ(bar->value(), 0);
}
