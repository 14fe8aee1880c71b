// "报销单打印界面" against the stand-in: the rows of a bill's records with their vouchers, the
// category boxes and the select-all box, the answer of the dialog and the preview of the
// selected record's picture.

#include "ReimburseTestBills.h"

#include "foundation/CCommonTool.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "invoiceface/InvoiceListedText.h"
#include "reimburse/CDlgReimbursePrint.h"
#include "standin/MinimalPdf.h"
#include "support/CaptionContrast.h"
#include "support/DrawnFace.h"
#include "support/JpegBytes.h"
#include "support/TextFit.h"
#include "support/Waits.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListDelegate.h"
#include "uikit/ReportListModel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using namespace reimbtest;
using standin::ScriptedAnswer;

namespace {

TitleFieldInfo Column(const char* key, const char* title, int order, int bShow = 4)
{
    TitleFieldInfo entry;
    entry.FieldNameEN = QString::fromUtf8(key);
    entry.FieldNameCN = QString::fromUtf8(title);
    entry.bShow = bShow;  // bit 2: shown in view 3
    entry.bVisible = 31;
    entry.strVisible = QStringLiteral("11111");
    entry.OrderIndex = QStringLiteral("000000%1").arg(order, 3, 10, QLatin1Char('0'));
    return entry;
}

InvFieldInfo Field(const char* key, const QString& value)
{
    InvFieldInfo field;
    field.CloudName = QString::fromUtf8(key);
    field.strValue = value;
    return field;
}

InvoiceInfo Record(int invId, int type, const QString& imgPath)
{
    InvoiceInfo record;
    record.invId = invId;
    record.invoiceTypeCode = type;
    record.imgPath = imgPath;
    record.invoiceTexts[InvoiceText::invoiceNumber] = QStringLiteral("N%1").arg(invId);
    record.invoiceTexts[InvoiceText::invoiceCode] = QStringLiteral("C%1").arg(invId);
    record.invoiceTexts[InvoiceText::totalAmount] = QStringLiteral("%1.00").arg(invId);
    record.val = {Field("invoiceNumber", QStringLiteral("N%1").arg(invId)),
                  Field("invoiceLists", QStringLiteral("name:纸%1").arg(invId))};
    record.cause = QStringLiteral("事由%1").arg(invId);
    return record;
}

// Rows: 0 an invoice with a voucher (row 1) and an attachment id, whose check failed; 2 to 4
// attachments, the first of a rejected record; 5 and 6 electronic invoices (a PDF and an OFD).
std::vector<InvoiceInfo> BillRecords()
{
    InvoiceInfo invoice = Record(1, 1, QStringLiteral("img/1.jpg"));
    invoice.voucherPath = QStringLiteral("voucher/1.jpg");
    invoice.annexid = QStringLiteral("7,8");
    invoice.examineStateCode = 1;
    invoice.examineStateText = QStringLiteral("审核失败");
    InvoiceInfo rejected = Record(2, 101, QStringLiteral("annex/2.jpg"));
    rejected.reimbursementStateCode = 3;
    rejected.reimbursementStateText = QStringLiteral("被驳回");
    rejected.examineStateText = QStringLiteral("审核成功");
    rejected.annexid = QStringLiteral("2");
    return {invoice,
            rejected,
            Record(3, 101, QStringLiteral("annex/3.pdf")),
            Record(4, 101, QStringLiteral("annex/4.jpg")),
            Record(5, 10, QStringLiteral("img/5.pdf")),
            Record(6, 10, QStringLiteral("img/6.ofd,img/6.jpg"))};
}

class PrintChoiceTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        m_savedColumns = theConfig.m_vecTitleField;
        theConfig.m_vecTitleField = {Column("invoiceType", "发票类型", 1),   Column("index", "序号", 2),
                                     Column("invoiceNumber", "发票号码", 3), Column("examineState", "审核状态", 4),
                                     Column("totalAmount", "金额", 5),        Column("cause", "事由", 6),
                                     Column("reimbursementState", "报销状态", 7), Column("invoiceLists", "货物明细", 8),
                                     Column("salesName", "销方名称", 9, 0)};
        theConfig.m_InvoiceSetups.returnVoucher = 1;
    }
    void TearDown() override
    {
        dialog.reset();
        theConfig.m_vecTitleField = m_savedColumns;
        ReimburseFixture::TearDown();
    }

    void open(std::vector<InvoiceInfo> records = BillRecords())
    {
        dialog = std::make_unique<CDlgReimbursePrint>();
        dialog->SetInvoices(std::move(records), {});
        dialog->show();
    }
    CListCtrlCl* list() const { return dialog->List(); }
    QCheckBox* box(CDlgReimbursePrint::Category category) const { return dialog->CategoryBox(category); }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < list()->GetItemCount(); ++row) texts << list()->GetItemText(row, c);
        return texts;
    }
    QList<bool> checks() const
    {
        QList<bool> rows;
        for (int row = 0; row < list()->GetItemCount(); ++row) rows << list()->GetCheck(row);
        return rows;
    }
    // A click on the row's own check box.
    void clickRowBox(int row)
    {
        const QRect box = ReportListDelegate::CheckBoxRect(list()->GetSubItemRect(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
    void clickSelectAll()
    {
        QHeaderView* header = list()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    }
    // Waits for the picture of the selection and gives its size on the preview page.
    QSize previewedSize(QSignalSpy& shown)
    {
        if (shown.isEmpty() && !shown.wait(testsupport::kPatientMs)) return {};
        const CRawImage* image = dialog->PreviewPage()->GetImage();
        return image ? QSize(image->GetWidth(), image->GetHeight()) : QSize();
    }

    std::unique_ptr<CDlgReimbursePrint> dialog;

private:
    std::vector<TitleFieldInfo> m_savedColumns;
};

TEST_F(PrintChoiceTest, RowsListVouchersAfterTheirInvoicesAndAttachmentsWithTheirOwnCells)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("报销单打印界面"));
    QStringList titles;
    for (int c = 2; c < list()->GetColumnCount(); ++c) titles << list()->GetColumnTitle(c);
    EXPECT_EQ(titles, (QStringList{"发票类型", "序号", "发票号码", "审核状态", "金额", "事由", "报销状态", "货物明细"}));

    ASSERT_EQ(list()->GetItemCount(), 7);
    EXPECT_EQ(list()->GetItemText(1, 2), QStringLiteral("查验凭证"));
    EXPECT_EQ(list()->GetItemText(0, 2), theCommonTool.GetInvoiceTypeName(1));
    EXPECT_EQ(column(3), (QStringList{"1", "2", "", "", "", "6", "7"}));
    EXPECT_EQ(column(4), (QStringList{"N1", "N1", "", "", "", "N5", "N6"}));
    EXPECT_EQ(column(5), (QStringList{"审核失败", "", "", "", "", "", ""}));
    EXPECT_EQ(column(6), (QStringList{"1.00", "", "", "", "", "5.00", "6.00"}));
    EXPECT_EQ(column(7), (QStringList{"事由1", "", "事由2", "事由3", "事由4", "事由5", "事由6"}));
    EXPECT_EQ(column(8), (QStringList{"", "", "被驳回", "", "", "", ""}));
    // The goods summary shows for attachments too, and for the voucher from its invoice's fields.
    EXPECT_EQ(column(9), (QStringList{"name:纸1", "name:纸1", "name:纸2", "name:纸3", "name:纸4", "name:纸5", "name:纸6"}));
    const InvoiceInfo& voucher = dialog->Records()[1];
    EXPECT_EQ(voucher.invoiceTexts[InvoiceText::invoiceCode], QStringLiteral("C1"));
    EXPECT_EQ(voucher.imgPath, QStringLiteral("voucher/1.jpg"));
    EXPECT_EQ(voucher.invId, 0);

    // The clip of an invoice with attachments (grey, white while selected), none on an
    // attachment; a rejected record red throughout, a failed check red in its cell.
    const auto* model = static_cast<const ReportListModel*>(list()->model());
    ASSERT_TRUE(model->Pictures(0, 1).has_value());
    EXPECT_EQ(model->Pictures(0, 1)->normal, 1);
    EXPECT_EQ(model->Pictures(0, 1)->selected, 2);
    EXPECT_FALSE(model->Pictures(2, 1).has_value());
    for (int c = 2; c <= 9; ++c) {
        EXPECT_EQ(model->TextColour(2, c), QColor(255, 0, 0)) << c;
        EXPECT_EQ(model->TextColour(0, c).has_value(), c == 5) << c;
    }
    EXPECT_EQ(model->TextColour(0, 5), QColor(255, 0, 0));

    EXPECT_EQ(dialog->CategorySize(CDlgReimbursePrint::Annex), 3);
    EXPECT_EQ(dialog->CategorySize(CDlgReimbursePrint::EInvoice), 2);
    EXPECT_EQ(dialog->CategorySize(CDlgReimbursePrint::Voucher), 1);
    EXPECT_TRUE(dialog->BillTableBox()->isChecked());
    EXPECT_TRUE(dialog->DetailTableBox()->isChecked());
    EXPECT_EQ(list()->GetSelectedItem(), 0);
}

// A quota invoice has no date on its face: its date of issue comes from the record, as the
// detail table and the management page show it; a railway ticket's in the same form.
TEST_F(PrintChoiceTest, EveryKindShowsItsDateOfIssueAsTheOtherListsDo)
{
    theConfig.m_vecTitleField.push_back(Column("billingDate", "开票日期", 10));
    InvoiceInfo quota = Record(1, 23, QStringLiteral("img/1.jpg"));
    quota.invoiceTexts[InvoiceText::invoiceNumber] = QStringLiteral("038563244270");
    quota.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2026-10-16");
    InvoiceInfo railway = Record(2, 20, QStringLiteral("img/2.jpg"));
    railway.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2026年10月19日");
    railway.val.push_back(Field("billingDate", QStringLiteral("2026年10月19日")));
    InvoiceInfo vat = Record(3, 10, QStringLiteral("img/3.jpg"));
    vat.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2026-10-20");
    vat.val.push_back(Field("billingDate", QStringLiteral("2026-10-20")));
    open({quota, railway, vat});
    int dateColumn = -1;
    for (int c = 2; c < list()->GetColumnCount(); ++c)
        if (list()->GetColumnTitle(c) == QStringLiteral("开票日期"))
            dateColumn = c;
    ASSERT_GE(dateColumn, 0);
    EXPECT_EQ(column(dateColumn), (QStringList{"2026-10-16", "2026-10-19", "2026-10-20"}));
}

// A ticket's 发票号码 is the number its face prints (a railway ticket's 车票号, an itinerary's
// 电子客票号码), whether it was entered by hand (the record gives no number of its own) or read
// (the record's number differs): the printout's list and the captions that name it agree.
TEST_F(PrintChoiceTest, ATicketsNumberIsTheOneItsFacePrints)
{
    InvoiceInfo typed = Record(1, 20, QStringLiteral("img/1.jpg"));
    typed.invoiceTexts[InvoiceText::invoiceNumber].clear();
    typed.val = {Field("number", QStringLiteral("E100001"))};
    InvoiceInfo read = Record(2, 20, QStringLiteral("img/2.jpg"));
    read.invoiceTexts[InvoiceText::invoiceNumber] = QStringLiteral("25117000000002");
    read.val = {Field("number", QStringLiteral("E100002"))};
    InvoiceInfo air = Record(3, 27, QStringLiteral("img/3.jpg"));
    air.val = {Field("eticketNumber", QStringLiteral("999-8979044071"))};
    const InvoiceInfo vat = Record(4, 10, QStringLiteral("img/4.jpg"));  // 发票号码 N4
    const QStringList numbers = {"E100001", "E100002", "999-8979044071", "N4"};
    open({typed, read, air, vat});
    int numberColumn = -1;
    for (int c = 2; c < list()->GetColumnCount(); ++c)
        if (list()->GetColumnTitle(c) == QStringLiteral("发票号码"))
            numberColumn = c;
    ASSERT_GE(numberColumn, 0);
    EXPECT_EQ(column(numberColumn), numbers);
    const InvoiceInfo records[] = {typed, read, air, vat};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ListedInvoiceNumber(records[i]), numbers[i]) << i;
}

TEST_F(PrintChoiceTest, EmptyCategoriesAreDisabledAndTheVoucherBoxFollowsTheSettings)
{
    for (const int returnVoucher : {0, 1}) {
        theConfig.m_InvoiceSetups.returnVoucher = returnVoucher;
        open({Record(1, 1, QStringLiteral("img/1.jpg")), Record(2, 10, QStringLiteral("img/2.jpg"))});
        for (const auto category : {CDlgReimbursePrint::Annex, CDlgReimbursePrint::EInvoice, CDlgReimbursePrint::Voucher})
            EXPECT_FALSE(box(category)->isEnabled()) << category;
        EXPECT_EQ(box(CDlgReimbursePrint::Voucher)->isHidden(), returnVoucher == 0);
        EXPECT_FALSE(box(CDlgReimbursePrint::Annex)->isHidden());
    }
    // Greyed, their words still read: they stood about 1.6:1 off the dialog's ground.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    for (const auto category : {CDlgReimbursePrint::Annex, CDlgReimbursePrint::EInvoice}) {
        QCheckBox* greyed = box(category);
        QStyleOptionButton option;
        option.initFrom(greyed);
        option.text = greyed->text();
        const QRect words = greyed->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, greyed);
        QImage shown;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            shown = testsupport::ShownPixels(*greyed);
            return testsupport::InkContrast(shown, words, 0) > 0;
        })) << category;
        EXPECT_GE(testsupport::InkContrast(shown, words, 0), 4.5) << category;
    }
}

TEST_F(PrintChoiceTest, CategoryBoxesFollowTheRowsAndFillOrClearTheirCategory)
{
    open();
    clickRowBox(2);
    clickRowBox(3);
    EXPECT_EQ(box(CDlgReimbursePrint::Annex)->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(list()->GetHeaderCheck());
    // A click on the partly filled box fills the category.
    QTest::mouseClick(box(CDlgReimbursePrint::Annex), Qt::LeftButton);
    EXPECT_EQ(checks(), (QList<bool>{false, false, true, true, true, false, false}));
    EXPECT_EQ(box(CDlgReimbursePrint::Annex)->checkState(), Qt::Checked);
    QTest::mouseClick(box(CDlgReimbursePrint::Annex), Qt::LeftButton);
    EXPECT_EQ(checks(), (QList<bool>{false, false, false, false, false, false, false}));
    EXPECT_EQ(box(CDlgReimbursePrint::Annex)->checkState(), Qt::Unchecked);

    // Both electronic invoices by their box; the last row by hand fills the voucher and the rest.
    QTest::mouseClick(box(CDlgReimbursePrint::EInvoice), Qt::LeftButton);
    EXPECT_EQ(checks(), (QList<bool>{false, false, false, false, false, true, true}));
    clickRowBox(6);
    EXPECT_EQ(box(CDlgReimbursePrint::EInvoice)->checkState(), Qt::PartiallyChecked);
    clickRowBox(6);
    EXPECT_EQ(box(CDlgReimbursePrint::EInvoice)->checkState(), Qt::Checked);
    for (const int row : {0, 1, 2, 3, 4}) clickRowBox(row);
    EXPECT_TRUE(list()->GetHeaderCheck());
    EXPECT_EQ(box(CDlgReimbursePrint::Voucher)->checkState(), Qt::Checked);
    EXPECT_EQ(box(CDlgReimbursePrint::Annex)->checkState(), Qt::Checked);
}

TEST_F(PrintChoiceTest, SelectAllTurnsEveryRowAndEveryCategoryBothWaysVouchersIncluded)
{
    open();
    clickRowBox(2);  // a partly filled category and a mixed list
    for (const bool expected : {true, false, true}) {
        clickSelectAll();
        EXPECT_EQ(list()->GetHeaderCheck(), expected);
        EXPECT_EQ(checks(), QList<bool>(7, expected));
        for (const auto category : {CDlgReimbursePrint::Annex, CDlgReimbursePrint::EInvoice, CDlgReimbursePrint::Voucher})
            EXPECT_EQ(box(category)->checkState(), expected ? Qt::Checked : Qt::Unchecked) << category;
    }
    // A box that was never offered stays as it was.
    open({Record(1, 1, QStringLiteral("img/1.jpg"))});
    clickSelectAll();
    EXPECT_EQ(checks(), QList<bool>{true});
    EXPECT_EQ(box(CDlgReimbursePrint::Annex)->checkState(), Qt::Unchecked);
}

TEST_F(PrintChoiceTest, AnEmptyChoiceIsRefusedAndAnAcceptedOneGivesTheRowsInOrder)
{
    open();
    dialog->BillTableBox()->setChecked(false);
    dialog->DetailTableBox()->setChecked(false);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("请选择打印内容!"));
    EXPECT_EQ(boxes.requests()[0].caption, QStringLiteral("Talvorium"));
    EXPECT_EQ(boxes.requests()[0].flags & platform::MsgIconMask, platform::MsgIconError);
    EXPECT_TRUE(dialog->isVisible());

    // Rows alone are enough; a partly filled category counts as chosen.
    for (const int row : {6, 3, 0}) clickRowBox(row);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(dialog->m_bBillTable);
    EXPECT_FALSE(dialog->m_bDetailTable);
    EXPECT_TRUE(dialog->m_bAnnex);
    EXPECT_FALSE(dialog->m_bVoucher);
    std::vector<int> chosen;
    for (const InvoiceInfo& record : dialog->m_vecSelected) chosen.push_back(record.invId);
    EXPECT_EQ(chosen, (std::vector<int>{1, 3, 6}));
}

// An invoice entered by hand has no picture: the preview shows its face drawn from its fields and
// asks the service for nothing; a picture whose download failed still shows 图片下载失败.
TEST_F(PrintChoiceTest, AnInvoiceEnteredByHandPreviewsItsFaceAndAFailedDownloadSaysWhy)
{
    InvoiceInfo byHand = Record(1, 1, QString());
    byHand.collectionTypeCode = 4;
    open({byHand, Record(2, 1, QStringLiteral("img/none.jpg"))});
    QSignalSpy shown(dialog.get(), &CDlgReimbursePrint::previewShown);
    ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
    CPageBillInputShowImage& page = *dialog->PreviewPage();
    const QImage face = testsupport::DrawnFace(dialog->Records().front());
    ASSERT_FALSE(face.isNull());
    EXPECT_EQ(testsupport::HeldPicture(page), face);
    EXPECT_EQ(testsupport::FailureCrossPixels(page.grab().toImage()), 0);
    EXPECT_EQ(server.requestsFor("/download/downloadImg").size(), 0u);

    shown.clear();
    list()->SetSelectedItem(1);
    ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
    ImageFetcher::Result refused;
    refused.refused = true;
    EXPECT_EQ(testsupport::HeldPicture(page),
              CImageViewerPage::CannotShowPicture(CImageViewerPage::NotFetchedText(refused, QStringLiteral("none.jpg")))
                  .convertToFormat(QImage::Format_BGR888));
    EXPECT_TRUE(page.AsksAgainOnClick());
}

TEST_F(PrintChoiceTest, ThePreviewShowsTheSelectedRecordsPictureAndThePlaceholderOnFailure)
{
    server.context().files.put("img/1.jpg", testsupport::JpegBytes(40, 30), true);
    server.context().files.put("voucher/1.jpg", testsupport::JpegBytes(24, 48), true);
    server.context().files.put("img/5.pdf", standin::OnePagePdf("bill"), true);
    server.context().files.put("img/6.jpg", testsupport::JpegBytes(66, 22), true);
    server.context().files.put("annex/3.pdf", "%PDF-1.4 nonsense", true);
    const QSize failure = QImage(ImageFetcher::FailurePicture()).size();
    ASSERT_FALSE(failure.isEmpty());

    open();
    QSignalSpy shown(dialog.get(), &CDlgReimbursePrint::previewShown);
    EXPECT_EQ(previewedSize(shown), QSize(40, 30));  // row 0 is selected at the start
    EXPECT_EQ(dialog->DownloadResult(), 0);

    struct Case {
        int row;
        QSize size;  // empty: the A4 page of the PDF
        int result;
        const char* asked;
    };
    const Case cases[] = {{1, {24, 48}, 0, "voucher/1.jpg"},
                          {6, {66, 22}, 0, "img/6.jpg"},  // the picture of an OFD pair
                          {5, {}, 0, "img/5.pdf"},
                          {2, failure, -1, "annex/2.jpg"},   // not on the service
                          {3, failure, -1, "annex/3.pdf"}};  // a PDF that does not convert
    for (const Case& c : cases) {
        shown.clear();
        list()->SetSelectedItem(c.row);
        const QSize size = previewedSize(shown);
        EXPECT_EQ(dialog->DownloadResult(), c.result) << c.row;
        EXPECT_EQ(server.lastRequest()->field("fileName")->value, c.asked) << c.row;
        if (c.size.isEmpty()) {
            EXPECT_GT(size.height(), size.width()) << "the first page, upright";
        } else {
            EXPECT_EQ(size, c.size) << c.row;
        }
    }
    // Turning the selected row's box fetches its picture again.
    shown.clear();
    const size_t asked = server.requestsFor("/download/downloadImg").size();
    clickRowBox(3);
    EXPECT_EQ(previewedSize(shown), failure);
    EXPECT_EQ(server.requestsFor("/download/downloadImg").size(), asked + 1);
}

TEST_F(PrintChoiceTest, ASlowPictureOvertakenByANewerSelectionNeverShowsAndClosingStopsTheFetch)
{
    server.context().files.put("img/1.jpg", testsupport::JpegBytes(40, 30), true);
    server.context().files.put("img/6.jpg", testsupport::JpegBytes(66, 22), true);
    // The first selection, made at the start, has its answer held back long enough for the next
    // selection to be made while it is out.
    server.queueAnswer("/download/downloadImg", ScriptedAnswer::Raw(testsupport::JpegBytes(90, 90)).after(std::chrono::seconds(2)));
    open({Record(7, 1, QStringLiteral("img/slow.jpg")), Record(1, 1, QStringLiteral("img/1.jpg")),
          Record(6, 1, QStringLiteral("img/6.jpg"))});
    QSignalSpy shown(dialog.get(), &CDlgReimbursePrint::previewShown);
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::milliseconds(testsupport::kPatientMs)));
    list()->SetSelectedItem(1);
    EXPECT_EQ(previewedSize(shown), QSize(40, 30));
    // The slow picture has gone out and no download is left running: it does not follow.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return server.answersSentFor("/download/downloadImg") >= 2 && dialog->Fetcher()->RunningWorkers() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1);

    // Closing while a download runs: the fetch stops at once, before its held answer goes out,
    // and nothing reaches the dialog.
    server.queueAnswer("/download/downloadImg", ScriptedAnswer::Raw(testsupport::JpegBytes(90, 90)).after(std::chrono::minutes(10)));
    shown.clear();
    list()->SetSelectedItem(2);
    ASSERT_TRUE(server.waitForRequests(3, std::chrono::milliseconds(testsupport::kPatientMs)));
    dialog->reject();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return dialog->Fetcher()->RunningWorkers() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty());
    dialog.reset();
}

}  // namespace

TEST_F(PrintChoiceTest, EveryColumnShowsItsTextsWholeAndTheListScrollsSideways)
{
    std::vector<InvoiceInfo> records = BillRecords();
    records[0].invoiceTexts[InvoiceText::totalAmount] = QStringLiteral("129569.00");
    records[0].cause = QStringLiteral("2026年7月赴杭州参加年度客户大会的差旅");
    open(std::move(records));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list()->GetItemCount() > 0 && list()->isVisible(); }));
    const QFontMetrics metrics(list()->Appearance().cellFont);
    for (int column = 2; column < list()->GetColumnCount(); ++column) {
        // Scrolled to the column, each of its texts shows whole where the list puts it.
        list()->scrollTo(list()->model()->index(0, column), QAbstractItemView::PositionAtCenter);
        QCoreApplication::processEvents();
        for (int row = 0; row < list()->GetItemCount(); ++row) {
            const QString text = list()->GetItemText(row, column);
            EXPECT_LE(metrics.horizontalAdvance(text) + 1, list()->GetColumnWidth(column))
                << list()->GetColumnTitle(column).toStdString() << ": " << text.toStdString();
        }
        const QStringList cut = testsupport::CutTexts(dialog.get());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}
