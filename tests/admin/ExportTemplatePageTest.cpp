// The export template page against the stand-in's demo agency: what it shows of a template,
// the candidates it offers, the arrows, the goods filter, and what a save and a deletion send.
#include "SettingsFixture.h"

#include "PageHelpers.h"
#include "admin/CDlgListCellEdit.h"
#include "admin/CPageSysManageFieldExportSet.h"
#include "uikit/CListCtrlCl.h"
#include "webservice/ReferenceDataLoading.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

namespace {

using admintest::ColumnTexts;
using Fields = std::vector<std::pair<std::string, std::string>>;

const QStringList kCatalogueKeys = {"collectionType", "inputType", "createTime", "costType",   "checkCode",
                                    "inputer",        "cause",     "trueAmount", "userName",   "operator",
                                    "inputTime",      "orgName",   "department", "billTime",   "billName"};

class ExportTemplatePage : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        QString version;
        QString msg;
        ASSERT_EQ(theWebClient.GetInvoiceField(QString(), theConfig.m_vecInvType, version), 0);
        ASSERT_EQ(theWebClient.GetTaxRate(theConfig.m_vecTaxRate, msg), 0);
        webservice::LoadExportTemplates();
        // The agency's own two templates, then the one every company is offered.
        ASSERT_EQ(theConfig.m_vecExportMod.size(), 3u);
        server.clearRequests();
    }
    void TearDown() override
    {
        theConfig.m_vecInvType.clear();
        theConfig.m_vecTaxRate.clear();
        theConfig.m_vecTaxField.clear();
        theConfig.m_vecExportMod.clear();
        theConfig.m_vecExportField.clear();
        SettingsFixture::TearDown();
    }

    static QStringList WorkingKeys()
    {
        QStringList keys;
        for (const InvFieldInfo& field : theConfig.m_vecExportField)
            keys << field.CloudName + QLatin1Char('#') + field.strOtherName;
        return keys;
    }
    static QStringList CandidateKeys(const CPageSysManageFieldExportSet& page)
    {
        return ColumnTexts(*page.candidateList(), 0);
    }
    // Ticks the invoice type row as a click in its box does.
    static void Tick(CPageSysManageFieldExportSet& page, const QString& code, bool on = true)
    {
        CListCtrlCl* list = page.invTypeList();
        const int row = admintest::RowOf(*list, 1, code);
        ASSERT_GE(row, 0) << code.toStdString();
        list->SetCheck(row, on);
        page.OnInvTypeChecked(row, on);
    }
    static void Choose(CPageSysManageFieldExportSet& page, const QString& key)
    {
        const int row = admintest::RowOf(*page.candidateList(), 0, key);
        ASSERT_GE(row, 0) << key.toStdString();
        page.candidateList()->SetSelectedItem(row);
        page.OnMoveRight();
    }
    // Answers the next cell edit dialog with that text; 确定 once, then Escape when it stays open.
    static void AnswerCellEdit(const QString& text, QString* shown = nullptr)
    {
        shelltest::WhenModalShows<CDlgListCellEdit>([text, shown](CDlgListCellEdit* dialog) {
            if (shown)
                *shown = dialog->edit()->text();
            dialog->edit()->setText(text);
            dialog->okButton()->click();
            if (dialog->isVisible())
                dialog->reject();
        });
    }
};

}  // namespace

TEST_F(ExportTemplatePage, InitialisationShowsTheFirstTemplateWithItsTypesCandidatesFieldsAndFilter)
{
    CPageSysManageFieldExportSet page;
    EXPECT_EQ(page.nameBox()->currentText(), "标准导出模板");
    EXPECT_EQ(page.nameBox()->count(), 3);
    EXPECT_EQ(page.editMode(), 2);
    EXPECT_EQ(page.modId(), theConfig.m_vecExportMod[0].id);

    // Every dictionary type, the template's three ticked.
    CListCtrlCl* types = page.invTypeList();
    ASSERT_EQ(types->GetItemCount(), static_cast<int>(theConfig.m_vecInvType.size()));
    QStringList ticked;
    for (int row = 0; row < types->GetItemCount(); ++row)
        if (types->GetCheck(row))
            ticked << types->GetItemText(row, 1);
    EXPECT_EQ(ticked, (QStringList{"1", "4", "10"}));

    // The catalogue, then the VAT fields once each with the goods-line columns in place of the
    // goods list, then the tax fields (the VAT types have tax rates).
    QStringList keys;
    for (const InvFieldInfo& field : page.candidateFields())
        keys << field.CloudName;
    EXPECT_EQ(keys.mid(0, 15), kCatalogueKeys);
    EXPECT_EQ(keys.mid(15, 3), (QStringList{"invoiceCode", "invoiceNumber", "billingDate"}));
    EXPECT_FALSE(keys.contains("invoiceLists"));
    EXPECT_TRUE(keys.contains("commodityName"));
    EXPECT_EQ(keys.count("checkCode"), 1);  // the catalogue's, not again from the dictionary
    EXPECT_EQ(keys.mid(keys.size() - 2), (QStringList{"proportion", "deductionTax"}));
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());

    EXPECT_EQ(ColumnTexts(*page.selectedList(), 1),
              (QStringList{"发票代码", "发票号码", "开票日期", "销方名称", "价税合计", "货物明细"}));
    // The candidate list offers the others, in the same order: a chosen field is not offered twice.
    QStringList offered = keys;
    for (const QString& chosen : ColumnTexts(*page.selectedList(), 0))
        offered.removeAll(chosen);
    EXPECT_EQ(CandidateKeys(page), offered);
    EXPECT_EQ(ColumnTexts(*page.goodsFilterList(), 0), (QStringList{"办公用品", "耗材"}));
    EXPECT_TRUE(page.byInvoiceRadio()->isChecked());
    EXPECT_TRUE(page.saveButton()->isEnabled());

    // The working list follows the template; the goods list carries its line columns.
    ASSERT_EQ(theConfig.m_vecExportField.size(), 6u);
    EXPECT_EQ(theConfig.m_vecExportField.back().CloudName, "invoiceLists");
    EXPECT_FALSE(theConfig.m_vecExportField.back().vecDetail.empty());
    EXPECT_TRUE(theConfig.m_vecExportField.front().vecDetail.empty());
}

TEST_F(ExportTemplatePage, TwoTypesSharingKeysOfferEachKeyOnceUnderTheFirstName)
{
    // The quota invoice without a tax rate here, so the tax fields follow the VAT type alone.
    std::erase_if(theConfig.m_vecTaxRate, [](const TaxRateItem& rate) { return rate.invoiceType == 23; });
    CPageSysManageFieldExportSet page;
    page.OnAdd();
    EXPECT_EQ(page.candidateList()->GetItemCount(), 0);
    Tick(page, "23");  // quota: "面额" under amountTax
    EXPECT_EQ(CandidateKeys(page).back(), "amountTax");
    Tick(page, "1");   // VAT: amountTax again, as "价税合计"
    const std::vector<InvFieldInfo>& candidates = page.candidateFields();
    int amountTax = 0;
    for (const InvFieldInfo& field : candidates)
        if (field.CloudName == "amountTax") {
            ++amountTax;
            EXPECT_EQ(field.FieldName, "面额");
        }
    EXPECT_EQ(amountTax, 1);
    EXPECT_EQ(candidates.back().CloudName, "deductionTax");

    Tick(page, "1", false);
    EXPECT_EQ(CandidateKeys(page).back(), "amountTax");
    Tick(page, "23", false);
    EXPECT_EQ(CandidateKeys(page), kCatalogueKeys);
    EXPECT_FALSE(page.invTypeList()->GetHeaderCheck());

    // The header box ticks every type, then none.
    page.OnInvTypeHeaderClick(2);
    EXPECT_FALSE(page.invTypeList()->GetHeaderCheck());
    page.OnInvTypeHeaderClick(0);
    EXPECT_TRUE(page.invTypeList()->GetHeaderCheck());
    EXPECT_TRUE(page.invTypeList()->GetCheck(page.invTypeList()->GetItemCount() - 1));
    EXPECT_GT(page.candidateList()->GetItemCount(), 60);
    page.OnInvTypeHeaderClick(0);
    EXPECT_FALSE(page.invTypeList()->GetCheck(0));
    EXPECT_EQ(CandidateKeys(page), kCatalogueKeys);
}

TEST_F(ExportTemplatePage, GoodsFilterKeepsEmptyPiecesAndNothingAfterAFinalSeparator)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"", {}}, {"#", {""}}, {"a##b", {"a", "", "b"}}, {"a#b#", {"a", "b"}}, {"#a", {"", "a"}}};
    CPageSysManageFieldExportSet page;
    for (const auto& [rules, rows] : cases) {
        SCOPED_TRACE(rules);
        theConfig.m_vecExportMod[0].exportRules = QString::fromUtf8(rules);
        page.RefreshPage();
        EXPECT_EQ(ColumnTexts(*page.goodsFilterList(), 0), rows);
    }
}

TEST_F(ExportTemplatePage, ASharedTemplateIsReadOnlyWhileAddingStillWorks)
{
    CPageSysManageFieldExportSet page;
    page.nameBox()->setCurrentIndex(2);
    page.OnSelectTemplate(2);
    EXPECT_EQ(page.nameBox()->currentText(), "通用发票导出模板");
    for (QWidget* control : std::initializer_list<QWidget*>{page.saveButton(), page.editButton(), page.deleteButton(),
                                                            page.invTypeList(), page.selectedList(), page.goodsFilterList(),
                                                            page.byGoodsRadio()})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(page.addButton()->isEnabled());
    EXPECT_EQ(page.GoodsFilterMenu(-1), nullptr);
    EXPECT_EQ(ColumnTexts(*page.selectedList(), 0), (QStringList{"invoiceCode", "invoiceNumber", "billingDate", "amountTax"}));

    page.OnAdd();
    EXPECT_TRUE(page.nameBox()->isEditable());
    EXPECT_TRUE(page.nameBox()->currentText().isEmpty());
    EXPECT_TRUE(page.saveButton()->isEnabled());
    EXPECT_FALSE(page.editButton()->isEnabled());
    EXPECT_TRUE(page.invTypeList()->isEnabled());
    const std::unique_ptr<QMenu> below = page.GoodsFilterMenu(-1);
    ASSERT_NE(below, nullptr);
    ASSERT_EQ(below->actions().size(), 1);
    EXPECT_EQ(below->actions()[0]->text(), "添加");
    EXPECT_TRUE(theConfig.m_vecExportField.empty());

    // The own template again: its filter has the full menu on a row.
    page.OnSelectTemplate(0);
    EXPECT_FALSE(page.nameBox()->isEditable());
    const std::unique_ptr<QMenu> onRow = page.GoodsFilterMenu(0);
    ASSERT_NE(onRow, nullptr);
    EXPECT_EQ(onRow->actions().size(), 3);
}

TEST_F(ExportTemplatePage, ArrowsMoveAndRemoveChosenFieldsAndStopAtTheEdges)
{
    CPageSysManageFieldExportSet page;
    CListCtrlCl* selected = page.selectedList();
    const QStringList before = ColumnTexts(*selected, 0);

    // ← with nothing selected only selects the first row.
    selected->SetSelectedItem(-1);
    page.OnMoveLeft();
    EXPECT_EQ(selected->GetSelectedItem(), 0);
    EXPECT_EQ(ColumnTexts(*selected, 0), before);
    // ↑ on the first row and ↓ on the last change nothing.
    page.OnMoveUp();
    EXPECT_EQ(ColumnTexts(*selected, 0), before);
    selected->SetSelectedItem(5);
    page.OnMoveDown();
    EXPECT_EQ(ColumnTexts(*selected, 0), before);
    EXPECT_EQ(selected->GetSelectedItem(), 5);
    // ↑ moves both texts and keeps the row selected.
    page.OnMoveUp();
    EXPECT_EQ(admintest::RowTexts(*selected, 4), (QStringList{"invoiceLists", "货物明细"}));
    EXPECT_EQ(selected->GetSelectedItem(), 4);

    // A field already chosen is not offered; → of a new one appends and selects it, and it
    // leaves the candidates, its next one chosen there in its place.
    EXPECT_FALSE(CandidateKeys(page).contains("billingDate"));
    const int offeredAt = admintest::RowOf(*page.candidateList(), 0, "inputer");
    const QString nextOffered = page.candidateList()->GetItemText(offeredAt + 1, 0);
    Choose(page, "inputer");
    EXPECT_EQ(admintest::RowTexts(*selected, 6), (QStringList{"inputer", "录入人"}));
    EXPECT_EQ(selected->GetSelectedItem(), 6);
    EXPECT_EQ(WorkingKeys().back(), "inputer#录入人");
    EXPECT_FALSE(CandidateKeys(page).contains("inputer"));
    EXPECT_EQ(page.candidateList()->GetSelectedItem(), offeredAt);
    EXPECT_EQ(page.candidateList()->GetItemText(offeredAt, 0), nextOffered);
    // A second → there adds the next field, never the first again.
    page.OnMoveRight();
    EXPECT_EQ(selected->GetItemCount(), 8);
    EXPECT_EQ(ColumnTexts(*selected, 0).count("inputer"), 1);
    page.OnMoveLeft();

    // ← on the last row removes it and every working entry of its key, then selects the new last;
    // the field is offered again where it stood.
    page.OnMoveLeft();
    EXPECT_EQ(selected->GetItemCount(), 6);
    EXPECT_EQ(selected->GetSelectedItem(), 5);
    EXPECT_FALSE(WorkingKeys().contains("inputer#录入人"));
    EXPECT_EQ(admintest::RowOf(*page.candidateList(), 0, "inputer"), offeredAt);
    // ← in the middle selects the row that took its place.
    selected->SetSelectedItem(1);
    page.OnMoveLeft();
    EXPECT_EQ(selected->GetItemText(1, 0), "billingDate");
    EXPECT_EQ(selected->GetSelectedItem(), 1);
    EXPECT_TRUE(CandidateKeys(page).contains("invoiceNumber"));
}

TEST_F(ExportTemplatePage, AddingSendsTheExactTextsSelectsTheNewTemplateAndRefusesASecondSave)
{
    CPageSysManageFieldExportSet page;
    page.OnAdd();
    page.OnSave();
    EXPECT_EQ(boxes.texts(), QStringList{"模板名称不能为空!"});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconWarning);
    page.nameBox()->setEditText(QStringLiteral("标准 导出模板"));
    page.OnSave();
    EXPECT_EQ(boxes.texts().back(), "模版已存在!");
    EXPECT_TRUE(server.requestsFor("/setups/updateExpTemplate").empty());

    page.nameBox()->setEditText(QStringLiteral(" 差旅 发票 "));
    Tick(page, "10");
    Tick(page, "1");
    Choose(page, "invoiceNumber");
    Choose(page, "commodityName");
    page.byGoodsRadio()->setChecked(true);
    AnswerCellEdit(QStringLiteral("机 票"));
    page.OnAddGoodsFilter();
    AnswerCellEdit(QStringLiteral("火车票"));
    page.OnAddGoodsFilter();
    page.OnSave();

    const std::string uid = std::to_string(theCurrentUser.uid);
    EXPECT_EQ(FieldsSentTo("/setups/updateExpTemplate"),
              (Fields{{"uid", uid}, {"orgId", "100"}, {"id", ""}, {"isWhat", "1"}, {"name", "差旅发票"},
                      {"invTypeList", "1,10"}, {"template", "invoiceNumber#发票号码,commodityName#货物或应税劳务、服务名称"},
                      {"isByGoodsExport", "1"}, {"exportRules", "机票#火车票"}, {"mome", "''"}, {"format", "json"}}));
    EXPECT_EQ(boxes.texts().back(), "更新已完成！");
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconInformation);
    ASSERT_EQ(theConfig.m_vecExportMod.size(), 4u);
    EXPECT_EQ(page.nameBox()->currentText(), "差旅发票");  // the re-read list's last
    EXPECT_EQ(page.nameBox()->currentIndex(), 3);
    EXPECT_FALSE(page.nameBox()->isEditable());
    EXPECT_EQ(WorkingKeys(), (QStringList{"invoiceNumber#发票号码", "commodityName#货物或应税劳务、服务名称"}));

    // Still adding: the same name is now taken.
    page.OnSave();
    EXPECT_EQ(boxes.texts().back(), "模版已存在!");
    EXPECT_EQ(server.requestsFor("/setups/updateExpTemplate").size(), 1u);
}

TEST_F(ExportTemplatePage, KeysTypedRightAfterAddingArriveWholeInTheNewName)
{
    // The click and the keys go in through the window, as a person's do, with no pause between:
    // whatever 新增 does to the name box must be done before the first key, and nothing after
    // it may take a typed character away.
    CPageSysManageFieldExportSet page;
    page.resize(1200, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QWindow* window = page.windowHandle();
    const QPoint add = page.addButton()->mapTo(&page, page.addButton()->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, add);
    for (const QChar c : QStringLiteral("测试ab模板"))
        QTest::sendKeyEvent(QTest::Click, window, c.isLetter() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_EQ(page.nameBox()->currentText(), "测试ab模板");

    Tick(page, "1");
    page.OnSave();
    EXPECT_EQ(Sent("/setups/updateExpTemplate", "name"), "测试ab模板");
}

TEST_F(ExportTemplatePage, ChangingSendsTheIdAndARefusalLeavesThePageButRebuildsTheWorkingList)
{
    CPageSysManageFieldExportSet page;
    const int id = page.modId();
    page.OnEdit();
    EXPECT_TRUE(page.nameBox()->isEditable());
    EXPECT_EQ(page.nameBox()->currentText(), "标准导出模板");
    page.selectedList()->SetSelectedItem(0);
    page.OnMoveDown();
    server.queueAnswer("/setups/updateExpTemplate", standin::ScriptedAnswer::Json(R"({"code":1019,"msg":"模板不存在"})"));
    page.OnSave();
    EXPECT_EQ(boxes.texts(), QStringList{"模板不存在"});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconError);
    EXPECT_EQ(Sent("/setups/updateExpTemplate", "id"), std::to_string(id));
    EXPECT_TRUE(page.nameBox()->isEditable());
    // The working list follows the selected list's new order even though nothing was stored.
    EXPECT_EQ(WorkingKeys().mid(0, 2), (QStringList{"invoiceNumber#发票号码", "invoiceCode#发票代码"}));

    server.clearRequests();
    page.nameBox()->setEditText(QStringLiteral("标准 模板"));
    page.OnSave();
    EXPECT_EQ(Sent("/setups/updateExpTemplate", "id"), std::to_string(id));
    EXPECT_EQ(Sent("/setups/updateExpTemplate", "name"), "标准模板");
    EXPECT_EQ(Sent("/setups/updateExpTemplate", "template"),
              "invoiceNumber#发票号码,invoiceCode#发票代码,billingDate#开票日期,salesName#销方名称,amountTax#价税合计,"
              "invoiceLists#货物明细");
    EXPECT_EQ(page.nameBox()->currentText(), "标准模板");
    EXPECT_EQ(boxes.texts().back(), "更新已完成！");
}

TEST_F(ExportTemplatePage, CellEditRefusesEmptyUnchangedAndSeparatorTextsAndDropsBlanks)
{
    CDlgListCellEdit dialog;
    dialog.SetText(QStringLiteral("烟草"));
    const std::pair<const char*, const char*> refusals[] = {
        {"", "编辑数据不能为空！"}, {"   ", "编辑数据不能为空！"}, {"烟 草", "编辑数据未修改！"}};
    for (const auto& [typed, message] : refusals) {
        dialog.edit()->setText(QString::fromUtf8(typed));
        dialog.OnOK();
        EXPECT_EQ(boxes.texts().back(), QString::fromUtf8(message)) << typed;
        EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconError);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    dialog.edit()->setText(QStringLiteral("a#b"));
    dialog.OnOK();
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("“a#b”"))) << boxes.texts().back().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.edit()->setText(QStringLiteral(" 酒 类 "));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetText(), "酒类");

    // On the page: changing and deleting need a marked row; a change shows the row's text.
    CPageSysManageFieldExportSet page;
    page.goodsFilterList()->SetSelectedItem(-1);
    const int before = boxes.count();
    page.OnEditGoodsFilter();
    page.OnDeleteGoodsFilter();
    EXPECT_EQ(boxes.texts().mid(before), (QStringList{"请选择数据！", "请选择数据！"}));
    page.goodsFilterList()->SetSelectedItem(1);
    QString shown;
    AnswerCellEdit(QStringLiteral("纸张"), &shown);
    page.OnEditGoodsFilter();
    EXPECT_EQ(shown, "耗材");
    page.goodsFilterList()->SetSelectedItem(0);
    page.OnDeleteGoodsFilter();
    EXPECT_EQ(ColumnTexts(*page.goodsFilterList(), 0), QStringList{"纸张"});
}

TEST_F(ExportTemplatePage, DeletingAsksFirstAndTheLastDeletionLeavesTheCatalogueOnly)
{
    // Only the agency's standard template left on the service.
    server.context().model.write([](standin::model::ModelData& data) {
        for (const auto& shared : data.settingsSets.templatesOf(0, 1))
            data.settingsSets.removeTemplate(shared.id);
        for (const auto& own : data.settingsSets.templatesOf(100, 1))
            if (own.name != "标准导出模板")
                data.settingsSets.removeTemplate(own.id);
    });
    webservice::LoadExportTemplates();
    CPageSysManageFieldExportSet page;

    boxes.queueAnswer(platform::AnswerCancel);
    page.OnDelete();
    EXPECT_TRUE(server.requestsFor("/setups/delTemplate").empty());

    page.OnDelete();
    EXPECT_EQ(boxes.texts(), (QStringList{"确认是否进行删除操作!", "确认是否进行删除操作!"}));
    EXPECT_EQ(FieldsSentTo("/setups/delTemplate"),
              (Fields{{"uid", std::to_string(theCurrentUser.uid)}, {"orgId", "100"},
                      {"id", std::to_string(page.modId())}, {"mome", "''"}, {"format", "json"}}));
    EXPECT_TRUE(theConfig.m_vecExportMod.empty());
    EXPECT_EQ(page.nameBox()->count(), 0);
    EXPECT_EQ(page.editMode(), 3);
    CListCtrlCl* types = page.invTypeList();
    EXPECT_EQ(types->GetItemCount(), static_cast<int>(theConfig.m_vecInvType.size()));
    for (int row = 0; row < types->GetItemCount(); ++row)
        EXPECT_FALSE(types->GetCheck(row));
    EXPECT_EQ(CandidateKeys(page), kCatalogueKeys);
    EXPECT_EQ(page.selectedList()->GetItemCount(), 0);
    EXPECT_EQ(page.goodsFilterList()->GetItemCount(), 0);

    // A refused deletion changes nothing.
    server.clearRequests();
    page.OnDelete();
    EXPECT_EQ(boxes.texts().back(), "模板不存在");
}

TEST_F(ExportTemplatePage, TheServiceRefusesToChangeOrDeleteASharedTemplate)
{
    const ExportModInfo shared = theConfig.m_vecExportMod[2];
    ASSERT_EQ(shared.orgId, 0);
    QString msg;
    EXPECT_NE(theWebClient.UpdateExpTemplate(QString::number(theCurrentUser.uid), "100", QString::number(shared.id), "1",
                                             "改名", "", "", 0, "", &msg),
              0);
    EXPECT_NE(theWebClient.DelTemplate(QString::number(theCurrentUser.uid), "0", QString::number(shared.id), &msg), 0);
    webservice::LoadExportTemplates();
    ASSERT_EQ(theConfig.m_vecExportMod.size(), 3u);
    EXPECT_EQ(theConfig.m_vecExportMod[2].name, shared.name);
}
