// The invoice list under review on its own, on the offscreen platform: the rows it writes for each
// column key, the invoice review dialog it drives (a recording double) and the column choice of
// view 4 of the dictionary.

#include "reimburse/ReimburseTestBills.h"
#include "ReviewColumns.h"
#include "ReviewDoubles.h"

#include "foundation/CGlobalConfig.h"
#include "review/CViewExpenseManageList.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListModel.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

using namespace reimbtest;

namespace {

QString ViewOrder(const char* key)
{
    for (const TitleFieldInfo& entry : theConfig.m_vecTitleField)
        if (entry.FieldNameEN == QString::fromUtf8(key)) return entry.OrderIndex.mid(9, 3);
    return QStringLiteral("<none>");
}

InvFieldInfo Field(const char* key, const QString& value)
{
    InvFieldInfo field;
    field.CloudName = QString::fromUtf8(key);
    field.strValue = value;
    return field;
}

InvoiceInfo Record(int invId, int reimbursementState)
{
    InvoiceInfo record = Invoice(QStringLiteral("办公费"), QStringLiteral("9.00"), invId);
    record.reimbursementStateCode = reimbursementState;
    return record;
}

class ReviewListTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        m_savedColumns = theConfig.m_vecTitleField;
        m_savedTypes = theConfig.m_vecInvType;
        theConfig.m_vecTitleField = {
            ReviewColumn("index", "序号", 1),           ReviewColumn("examineState", "审核状态", 2),
            ReviewColumn("costType", "费用类型", 3),    ReviewColumn("totalAmount", "金额", 4),
            ReviewColumn("trueAmount", "实报金额", 5),  ReviewColumn("cause", "事由", 6),
            ReviewColumn("reimbursementState", "报销状态", 7), ReviewColumn("rejectInfo", "驳回原因", 8),
            ReviewColumn("rejectInfoOld", "历史驳回原因", 9), ReviewColumn("invoiceType", "发票类型", 10),
            ReviewColumn("collectionType", "采集方式", 11), ReviewColumn("salesName", "销方名称", 12),
            ReviewColumn("invoiceLists", "货物", 13),   ReviewColumn("hidden", "隐藏", 14, false),
        };
        InvTypeInfo vat;
        vat.InvoiceTypeName = QStringLiteral("增值税普通发票");
        vat.InvoiceTypeIndex = invoicekind::kVatSpecial;
        InvFieldInfo goods;
        goods.CloudName = QStringLiteral("invoiceLists");
        InvFieldDetail name;
        name.CloudName = QStringLiteral("name");
        name.FieldName = QStringLiteral("货物名称");
        InvFieldDetail time;
        time.CloudName = QStringLiteral("leaveTime");
        time.FieldName = QStringLiteral("出发时间");
        goods.vecDetail = {name, time};
        vat.vecField = {goods};
        theConfig.m_vecInvType = {vat};
        list = std::make_unique<CViewExpenseManageList>();
        auto recording = std::make_unique<RecordingReviewDialog>();
        dialog = recording.get();
        list->SetReviewDialog(std::move(recording));
        list->resize(900, 400);
        list->show();
    }
    void TearDown() override
    {
        list.reset();
        theConfig.m_vecTitleField = m_savedColumns;
        theConfig.m_vecInvType = m_savedTypes;
        ReimburseFixture::TearDown();
    }

    void setBill(int state, std::vector<InvoiceInfo> records)
    {
        ReimbBillInfo bill = Bill(2, state);
        bill.invoices = records;
        list->SetBill(bill, records);
    }
    CListCtrlCl& rows() const { return *list->List(); }
    int column(const QString& title) const
    {
        for (int c = 0; c < rows().GetColumnCount(); ++c)
            if (rows().GetColumnTitle(c) == title) return c;
        return -1;
    }
    QString cell(int row, const char* title) const { return rows().GetItemText(row, column(QString::fromUtf8(title))); }
    std::optional<QColor> colour(int row, const char* title) const
    {
        return static_cast<const ReportListModel*>(rows().model())->TextColour(row, column(QString::fromUtf8(title)));
    }
    void clickRow(int row)
    {
        QTest::mouseClick(rows().viewport(), Qt::LeftButton, Qt::NoModifier, rows().GetSubItemRect(row, 1).center());
    }

    std::unique_ptr<CViewExpenseManageList> list;
    RecordingReviewDialog* dialog = nullptr;

private:
    std::vector<TitleFieldInfo> m_savedColumns;
    std::vector<InvTypeInfo> m_savedTypes;
};

TEST_F(ReviewListTest, RowsShowEachColumnKeyWithItsColours)
{
    FeeTypeInfo travel;
    travel.name = QStringLiteral("交通费");
    travel.rules = {FeeRuleInfo{QStringLiteral("发票类型"), QString(), {QStringLiteral("1")}}};
    theConfig.m_vecFeeType = {travel};

    InvoiceInfo suspect = Record(12, 3);
    suspect.invoiceTypeCode = invoicekind::kVatSpecial;
    suspect.costType.clear();  // the fee-type rules name it
    suspect.annexid = QStringLiteral("7");
    suspect.examineStateCode = 5;
    suspect.examineStateText = QStringLiteral("疑似错票");
    suspect.invoiceTexts[InvoiceText::totalAmount] = QStringLiteral("100.00");
    suspect.trueAmount = QStringLiteral("90.00");
    suspect.cause = QStringLiteral("出差");
    suspect.reimbursementStateText = QStringLiteral("被驳回");
    suspect.rejectInfo = QStringLiteral("抬头错");
    suspect.rejectInfoOld = QStringLiteral("金额不符");
    suspect.collectionTypeText = QStringLiteral("扫描");
    suspect.val = {Field("salesName", QStringLiteral("甲公司")),
                   Field("invoiceLists", QStringLiteral("leaveTime:08:30&0_0&name&&name:纸"))};

    InvoiceInfo attachment = Record(13, 3);
    attachment.invoiceTypeCode = invoicekind::kAttachment;
    attachment.annexid = QStringLiteral("7");
    attachment.cause = QStringLiteral("附件");

    InvoiceInfo looseAttachment = attachment;  // no attachment id: listed, but says little
    looseAttachment.invId = 14;
    looseAttachment.annexid.clear();
    looseAttachment.examineStateText = QStringLiteral("审核成功");
    looseAttachment.costType = QStringLiteral("办公费");
    looseAttachment.trueAmount = QStringLiteral("1.00");

    InvoiceInfo plain = Record(15, 2);
    plain.invoiceTypeCode = 999;
    plain.examineStateCode = 1;
    plain.examineStateText = QStringLiteral("审核失败");
    plain.val = {Field("invoiceLists", QStringLiteral("name:") + QString(200, QLatin1Char('x')))};

    setBill(2, {suspect, attachment, looseAttachment, plain});
    ASSERT_EQ(rows().GetItemCount(), 4);
    EXPECT_EQ(column(QStringLiteral("隐藏")), -1);
    EXPECT_EQ(rows().GetColumnCount(), 14);

    const struct {
        int row;
        const char* title;
        QString text;
    } cells[] = {
        {0, "序号", "1"},
        {0, "审核状态", "疑似错票"},
        {0, "费用类型", "交通费"},
        {0, "金额", "100.00"},
        {0, "实报金额", "90.00"},
        {0, "事由", "出差"},
        {0, "报销状态", "被驳回"},
        {0, "驳回原因", "抬头错"},
        {0, "历史驳回原因", "金额不符"},
        {0, "发票类型", "增值税普通发票"},
        {0, "采集方式", "扫描"},
        {0, "销方名称", "甲公司"},
        {0, "货物", "出发时间:08:30,货物名称: ;货物名称:纸"},
        // An attachment record of an invoice leaves its row empty.
        {1, "序号", ""},
        {1, "事由", ""},
        {1, "发票类型", ""},
        // A type-101 record without attachment id keeps only its own texts, without a number as
        // in its author's list: it is none of the bill's invoices.
        {2, "序号", ""},
        {2, "审核状态", ""},
        {2, "费用类型", ""},
        {2, "实报金额", ""},
        {2, "事由", "附件"},
        {2, "发票类型", "未知发票"},
        {3, "费用类型", "办公费"},
        {3, "发票类型", "未知发票"},
        // A type outside the dictionary names its cells by their keys.
        {3, "货物", "name:" + QString(121, QLatin1Char('x')) + "..."},
    };
    for (const auto& expected : cells)
        EXPECT_EQ(cell(expected.row, expected.title), expected.text) << expected.row << " " << expected.title;

    // Check state 5 colours the whole row orange; reasons stay red; other rows are black.
    const QColor orange(237, 175, 31);
    EXPECT_EQ(colour(0, "审核状态"), orange);
    EXPECT_EQ(colour(0, "事由"), orange);
    EXPECT_EQ(colour(0, "驳回原因"), QColor(255, 0, 0));
    EXPECT_EQ(colour(0, "历史驳回原因"), QColor(255, 0, 0));
    EXPECT_EQ(colour(3, "事由"), QColor(0, 0, 0));
    EXPECT_EQ(colour(3, "驳回原因"), QColor(255, 0, 0));

    // The clip: grey in column 0 of an invoice with attachments, white while selected.
    const auto* model = static_cast<const ReportListModel*>(rows().model());
    ASSERT_TRUE(model->Pictures(0, 0).has_value());
    EXPECT_EQ(model->Pictures(0, 0)->normal, 1);
    EXPECT_EQ(model->Pictures(0, 0)->selected, 2);
    EXPECT_FALSE(model->Pictures(3, 0).has_value());

    // A rewrite keeps the row where it is.
    plain.cause = QStringLiteral("改");
    EXPECT_EQ(list->FillRow(plain, false, 3), 3);
    EXPECT_EQ(rows().GetItemCount(), 4);
    EXPECT_EQ(cell(3, "事由"), QStringLiteral("改"));
}

TEST_F(ReviewListTest, TheReviewDialogFollowsTheWaitingInvoices)
{
    // The first waiting invoice is selected; the dialog is not shown before a review starts.
    setBill(2, {Record(1, 4), Record(2, 2), Record(3, 2)});
    EXPECT_EQ(rows().GetSelectedItem(), 1);
    EXPECT_TRUE(dialog->shown.empty());

    list->OnStartBrowseReview();
    EXPECT_EQ(dialog->browseStarts, 1);
    ASSERT_EQ(dialog->shown.size(), 1u);
    EXPECT_EQ(dialog->shown[0].invId, 2);
    EXPECT_EQ(dialog->shown[0].number, 2);
    EXPECT_EQ(dialog->shown[0].count, 3);
    EXPECT_EQ(dialog->shown[0].allRecords, 3);
    EXPECT_TRUE(dialog->visible);
    EXPECT_TRUE(list->IsReviewDialogShown());

    // While it is shown a click hands it the row clicked.
    clickRow(2);
    ASSERT_GE(dialog->shown.size(), 2u);
    EXPECT_EQ(dialog->shown.back().invId, 3);
    EXPECT_EQ(dialog->shown.back().number, 3);

    // Nothing waits after the last row: the dialog goes, and clicks leave it alone.
    EXPECT_FALSE(list->SelectNextPending(2));
    EXPECT_FALSE(dialog->visible);
    EXPECT_FALSE(list->IsReviewDialogShown());
    const size_t shownBefore = dialog->shown.size();
    clickRow(0);
    EXPECT_EQ(dialog->shown.size(), shownBefore);
}

TEST_F(ReviewListTest, BrowseReviewStartsAtRowZeroAndNeverOnAPassedBill)
{
    // Nothing waits: nothing is selected, so browse review starts at row 0.
    setBill(2, {Record(1, 4), Record(2, 3)});
    EXPECT_EQ(rows().GetSelectedItem(), -1);
    list->OnStartBrowseReview();
    ASSERT_EQ(dialog->shown.size(), 1u);
    EXPECT_EQ(dialog->shown[0].invId, 1);
    EXPECT_EQ(rows().GetSelectedItem(), 0);

    // A passed bill never shows the dialog, whatever starts it.
    setBill(4, {Record(1, 4), Record(2, 2)});
    dialog->shown.clear();
    list->OnStartBrowseReview();
    clickRow(1);
    list->ShowReviewDialog(true);
    EXPECT_TRUE(dialog->shown.empty());
    EXPECT_FALSE(dialog->visible);

    // No invoice: the dialog is hidden; a bill without claimant shows no list.
    setBill(2, {});
    list->OnStartBrowseReview();
    EXPECT_TRUE(dialog->shown.empty());
    EXPECT_FALSE(dialog->visible);
    ReimbBillInfo nobody;
    list->SetBill(nobody, {});
    EXPECT_FALSE(rows().isVisible());
}

TEST_F(ReviewListTest, ColumnChoiceRenumbersAndDragsCountFromTheAttachmentColumn)
{
    theConfig.m_vecTitleField = {
        ReviewColumn("index", "序号", 1),        ReviewColumn("examineState", "审核状态", 2),
        ReviewColumn("costType", "费用类型", 3), ReviewColumn("cause", "事由", 4),
        ReviewColumn("rejectInfo", "驳回原因", 5), ReviewColumn("trueAmount", "实报金额", 6, false),
        // Shown elsewhere only: never renumbered here.
        ReviewColumn("salesName", "销方名称", 7, true, 1),
    };
    theConfig.m_vecTitleField.back().bShow = 8;
    list->BuildColumns();
    setBill(2, {Record(1, 2)});

    // The check-state column cannot be switched off from the top level.
    const std::unique_ptr<QMenu> menu = list->Chooser().BuildMenu(list.get());
    int costTypeCommand = 0, trueAmountCommand = 0;
    for (QAction* item : menu->actions()) {
        if (item->text() == QStringLiteral("审核状态")) {
            EXPECT_FALSE(item->isEnabled());
        }
        if (item->text() == QStringLiteral("费用类型")) costTypeCommand = item->data().toInt();
        if (item->text() == QStringLiteral("实报金额")) trueAmountCommand = item->data().toInt();
    }
    ASSERT_NE(costTypeCommand, 0);

    // Off at order 3: the later shown columns close the gap, it gets "999".
    list->OnColumnCommand(costTypeCommand);
    EXPECT_EQ(ViewOrder("costType"), QStringLiteral("999"));
    EXPECT_EQ(ViewOrder("cause"), QStringLiteral("003"));
    EXPECT_EQ(ViewOrder("rejectInfo"), QStringLiteral("004"));
    EXPECT_EQ(ViewOrder("salesName"), QStringLiteral("007"));
    EXPECT_EQ(column(QStringLiteral("费用类型")), -1);
    EXPECT_EQ(rows().GetItemCount(), 1);
    EXPECT_EQ(cell(0, "事由"), QStringLiteral(""));

    // On: after every shown column.
    list->Chooser().BuildMenu(list.get());
    list->OnColumnCommand(trueAmountCommand);
    EXPECT_EQ(ViewOrder("trueAmount"), QStringLiteral("008"));
    EXPECT_EQ(rows().GetColumnTitle(rows().GetColumnCount() - 1), QStringLiteral("实报金额"));

    // A drag numbers every header position from 1, the attachment column included.
    QHeaderView* header = rows().horizontalHeader();
    header->moveSection(header->visualIndex(column(QStringLiteral("事由"))), 1);
    QApplication::processEvents();
    EXPECT_EQ(ViewOrder("cause"), QStringLiteral("002"));
    EXPECT_EQ(ViewOrder("index"), QStringLiteral("003"));
    EXPECT_EQ(ViewOrder("examineState"), QStringLiteral("004"));
}

}  // namespace
