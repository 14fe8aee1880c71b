// The invoice review dialog driven by the invoice list under review, on the offscreen platform
// against the stand-in: the invoice and its attachments in the viewer, paging through images and
// invoices, quarter turns stored on the service, the check results, the decisions on an invoice
// and its keys.

#include "ReviewColumns.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "invoicemanage/ModalDialogAnswer.h"
#include "review/CDlgExpenseManageInvoiceReject.h"
#include "review/CViewExpenseManageList.h"
#include "foundation/BillStates.h"
#include "support/KeyboardBackOnList.h"
#include "support/ButtonCaptionLook.h"
#include "support/DrawnFace.h"
#include "support/FetchesEnded.h"
#include "support/HaruPdfBytes.h"
#include "support/JpegBytes.h"
#include "support/PdfPrintout.h"
#include "support/ScopedResponders.h"
#include "support/TextFit.h"
#include "support/Waits.h"
#include "uikit/CGdipButton.h"
#include "uikit/CImageButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/CheckResultPanel.h"
#include "webservice/TransferLimits.h"
#include "webservice/WebServiceFixture.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QRegularExpression>
#include <QScreen>
#include <QPushButton>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>
#include <QTemporaryDir>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <map>
#include <set>

using standin::ScriptedAnswer;
using Dialog = CDlgExpenseManageInvoiceReject;

namespace {

InvoiceInfo Record(int invId, const char* imgPath, int state = billstate::kWaitingState)
{
    InvoiceInfo record;
    record.invId = invId;
    record.bid = 7;
    record.imgPath = QString::fromUtf8(imgPath);
    record.reimbursementStateCode = state;
    record.cause = QStringLiteral("事由%1").arg(invId);
    return record;
}

CheckInfo Check(int code, const char* name, const char* msg = "")
{
    CheckInfo check;
    check.code = code;
    check.name = QString::fromUtf8(name);
    check.msg = QString::fromUtf8(msg);
    return check;
}

std::vector<int> Ids(const std::vector<InvoiceInfo>& records)
{
    std::vector<int> ids;
    for (const InvoiceInfo& record : records) ids.push_back(record.invId);
    return ids;
}

std::string OnePagePdf()
{
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, 420);
    HPDF_Page_SetHeight(page, 298);
    return testsupport::SavedPdf(doc);
}

QStringList TempFiles()
{
    return QDir(theCommonTool.GetTempWorkPath()).entryList(QDir::Files);
}

void Press(QWidget* target, Qt::Key key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

}  // namespace

class InvoiceReviewDialogTest : public WebServiceFixture
{
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        m_savedColumns = theConfig.m_vecTitleField;
        theConfig.m_vecTitleField = {reimbtest::ReviewColumn("index", "序号", 1), reimbtest::ReviewColumn("reimbursementState", "报销状态", 2),
                                     reimbtest::ReviewColumn("rejectInfo", "驳回原因", 3)};
        theCurrentUser.uid = 1002;
        server.context().files.put("/img/a.jpg", testsupport::JpegBytes(300, 200), true);
        server.context().files.put("/img/b.jpg", testsupport::JpegBytes(120, 240), true);
        server.context().files.put("/img/c.jpg", testsupport::JpegBytes(50, 80), true);
        server.context().files.put("/img/p.pdf", OnePagePdf(), true);
        server.setAnswer("/agent/bill/invoice/changeAngle", ScriptedAnswer::Json(R"({"code":0,"msg":""})"));
        list = std::make_unique<CViewExpenseManageList>();
        list->resize(600, 300);
        list->show();
        auto owned = std::make_unique<Dialog>(list.get());
        dialog = owned.get();
        list->SetReviewDialog(std::move(owned));
    }
    void TearDown() override
    {
        list.reset();
        theConfig.m_vecTitleField = m_savedColumns;
        WebServiceFixture::TearDown();
    }

    // The bill with these invoice rows (and attachment records) in browse review.
    void open(std::vector<InvoiceInfo> rows, std::vector<InvoiceInfo> all = {})
    {
        ReimbBillInfo bill;
        bill.bid = 7;
        bill.userName = QStringLiteral("赵磊");
        bill.reimbursementStateCode = billstate::kWaitingState;
        bill.invoices = std::move(rows);
        if (all.empty()) all = bill.invoices;
        list->SetBill(bill, all);
        list->OnStartBrowseReview();
        waitForImage();
    }
    void waitForImage() { ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->IsFetching(); })); }
    QSize shownSize() const
    {
        const CRawImage* image = dialog->Viewer()->GetImage();
        return image && !image->IsEmpty() ? QSize(image->GetWidth(), image->GetHeight()) : QSize();
    }
    bool enabled(int control) const { return dialog->Widget(control)->isEnabled(); }
    QString text(int control) const
    {
        QWidget* widget = dialog->Widget(control);
        if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return plain->toPlainText();
        return qobject_cast<QPushButton*>(widget)->text();
    }
    int column(const char* title) const
    {
        for (int c = 0; c < list->List()->GetColumnCount(); ++c)
            if (list->List()->GetColumnTitle(c) == QString::fromUtf8(title)) return c;
        return -1;
    }
    QLineEdit* reasonEdit() const { return qobject_cast<QLineEdit*>(dialog->Widget(Dialog::ReasonEdit)); }
    std::vector<std::string> sent(const std::string& path, const std::string& field) const
    {
        std::vector<std::string> values;
        for (const auto& request : server.requestsFor(path))
            values.push_back(request.text(field).value_or("<none>"));
        return values;
    }

    std::unique_ptr<CViewExpenseManageList> list;
    Dialog* dialog = nullptr;

private:
    std::vector<TitleFieldInfo> m_savedColumns;
};

TEST_F(InvoiceReviewDialogTest, PagesThroughTheInvoiceItsAttachmentsAndTheBill)
{
    InvoiceInfo first = Record(1, "/img/a.jpg");
    first.annexid = QStringLiteral("21,99,22");  // 99 names no record of the bill
    InvoiceInfo annexB = Record(21, "/img/b.jpg", 0);
    annexB.invoiceTypeCode = invoicekind::kAttachment;
    InvoiceInfo annexC = Record(22, "/img/c.jpg", 0);
    annexC.invoiceTypeCode = invoicekind::kAttachment;
    const std::vector<InvoiceInfo> rows = {first, Record(2, "/img/b.jpg"), Record(3, "/img/c.jpg")};
    open(rows, {rows[0], annexC, rows[1], annexB, rows[2]});

    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(list->IsReviewDialogShown());
    EXPECT_EQ(dialog->ReviewMode(), Dialog::kBrowseReview);
    EXPECT_EQ(text(Dialog::CountLabel), QStringLiteral("第1张,共3张"));
    EXPECT_FALSE(enabled(Dialog::PrevInvoice));
    EXPECT_TRUE(enabled(Dialog::NextInvoice));
    EXPECT_EQ(Ids(dialog->ImageGroup()), (std::vector<int>{1, 21, 22}));
    EXPECT_EQ(shownSize(), QSize(300, 200));
    EXPECT_FALSE(enabled(Dialog::PrevImage));
    EXPECT_TRUE(enabled(Dialog::NextImage));
    EXPECT_TRUE(enabled(Dialog::RotateLeft));

    // Right and Left step through the images; an attachment cannot be turned.
    Press(dialog, Qt::Key_Right);
    waitForImage();
    EXPECT_EQ(dialog->CurrentImage(), 1);
    EXPECT_EQ(shownSize(), QSize(120, 240));
    EXPECT_FALSE(enabled(Dialog::RotateLeft));
    EXPECT_FALSE(enabled(Dialog::RotateRight));
    dialog->OnBnClickedNextImage();
    waitForImage();
    EXPECT_EQ(shownSize(), QSize(50, 80));
    EXPECT_FALSE(enabled(Dialog::NextImage));
    dialog->OnBnClickedNextImage();  // past the end: nothing
    EXPECT_EQ(dialog->CurrentImage(), 2);
    Press(dialog, Qt::Key_Left);
    waitForImage();
    EXPECT_EQ(dialog->CurrentImage(), 1);
    // Every fetched file is gone once shown.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();

    // PgDn moves the list, and the list shows its invoice here, from its own image.
    Press(dialog, Qt::Key_PageDown);
    waitForImage();
    EXPECT_EQ(list->List()->GetSelectedItem(), 1);
    EXPECT_EQ(dialog->CurrentInvoice().invId, 2);
    EXPECT_EQ(dialog->CurrentImage(), 0);
    EXPECT_EQ(text(Dialog::CountLabel), QStringLiteral("第2张,共3张"));
    EXPECT_TRUE(enabled(Dialog::PrevInvoice));
    EXPECT_TRUE(enabled(Dialog::NextInvoice));
    // Without attachments both image steps are off.
    EXPECT_FALSE(enabled(Dialog::PrevImage));
    EXPECT_FALSE(enabled(Dialog::NextImage));

    dialog->OnBnClickedNextInvoice();
    waitForImage();
    EXPECT_EQ(dialog->CurrentInvoice().invId, 3);
    EXPECT_FALSE(enabled(Dialog::NextInvoice));
    Press(dialog, Qt::Key_PageDown);  // the last row: nothing
    EXPECT_EQ(list->List()->GetSelectedItem(), 2);
    Press(dialog, Qt::Key_PageUp);
    Press(dialog, Qt::Key_PageUp);
    waitForImage();
    EXPECT_EQ(dialog->CurrentInvoice().invId, 1);
    EXPECT_FALSE(enabled(Dialog::PrevInvoice));
}

TEST_F(InvoiceReviewDialogTest, PdfAndOfdImagesAndFailedDownloads)
{
    InvoiceInfo missing = Record(3, "/img/missing.jpg");
    missing.annexid = QStringLiteral("30");
    const InvoiceInfo brokenAnnex = Record(30, "/img/gone.jpg", 0);
    const std::vector<InvoiceInfo> rows = {Record(1, "/img/p.pdf"), Record(2, "/x/2.ofd,/img/b.jpg"), missing};
    open(rows, {rows[0], rows[1], rows[2], brokenAnnex});

    // The PDF shows its first page, and the downloaded PDF is gone.
    EXPECT_GT(shownSize().width(), shownSize().height());
    EXPECT_FALSE(shownSize().isEmpty());
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();

    dialog->OnBnClickedNextInvoice();
    waitForImage();
    EXPECT_EQ(server.requestsFor("/download/downloadImg").back().field("fileName")->value, "/img/b.jpg");
    EXPECT_EQ(shownSize(), QSize(120, 240));

    // An invoice image, or after 》 an attachment's, that the service does not give says so where
    // it would stand.
    dialog->OnBnClickedNextInvoice();
    waitForImage();
    ASSERT_EQ(dialog->CurrentInvoice().invId, 3);
    ImageFetcher::Result refused;
    refused.refused = true;
    EXPECT_EQ(testsupport::HeldPicture(*dialog->Viewer()),
              CImageViewerPage::CannotShowPicture(CImageViewerPage::NotFetchedText(refused, QStringLiteral("missing.jpg")))
                  .convertToFormat(QImage::Format_BGR888));
    dialog->OnBnClickedNextImage();
    waitForImage();
    EXPECT_EQ(testsupport::HeldPicture(*dialog->Viewer()),
              CImageViewerPage::CannotShowPicture(CImageViewerPage::NotFetchedText(refused, QStringLiteral("gone.jpg")))
                  .convertToFormat(QImage::Format_BGR888));
}

// A picture the service does not answer for says why where it would stand, and a decision on an
// invoice whose picture never showed asks first: 否 leaves the invoice waiting, 是 decides it.
// Once the service answers, the next invoice's picture comes by itself and its decision asks nothing.
TEST_F(InvoiceReviewDialogTest, ADecisionOnAnInvoiceWhosePictureNeverShowedAsksFirst)
{
    using namespace std::chrono_literals;
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    webservice::TransferLimits shortWait = limits;
    shortWait.slowDownloadTime = 1s;
    webservice::SetTransferLimits(shortWait);
    server.setAnswer("/download/downloadImg", ScriptedAnswer::PassThrough().after(5s));
    for (ImageFetcher* fetcher : dialog->findChildren<ImageFetcher*>()) fetcher->SetRetryPauses(200, 200);
    open({Record(1, "/img/a.jpg"), Record(2, "/img/b.jpg")});
    ImageFetcher::Result hung;
    hung.unanswered = hung.noAnswerInTime = true;
    const QString words = CImageViewerPage::NotFetchedText(hung, QStringLiteral("a.jpg"));
    EXPECT_EQ(testsupport::HeldPicture(*dialog->Viewer()), CImageViewerPage::CannotShowPicture(words).convertToFormat(QImage::Format_BGR888));

    // 通过 (the box's default answer is no 是).
    const int before = boxes.count();
    dialog->OnBnClickedPass();
    ASSERT_EQ(boxes.count(), before + 1);
    const QString question = boxes.texts().back();
    EXPECT_TRUE(question.contains(QStringLiteral("图片尚未显示")) && question.contains(QStringLiteral("服务没有及时应答")) &&
                question.contains(QStringLiteral("通过")))
        << question.toStdString();
    EXPECT_EQ(boxes.requests().back().flags & platform::MsgButtonMask, static_cast<unsigned>(platform::MsgYesNo));
    EXPECT_EQ(list->Records()[0].reimbursementStateCode, billstate::kWaitingState);
    EXPECT_EQ(dialog->CurrentInvoice().invId, 1);

    // 驳回 asks too; 是 decides.
    boxes.queueAnswer(platform::AnswerYes);
    reasonEdit()->setText(QStringLiteral("图片看不到"));
    dialog->OnBnClickedReject();
    ASSERT_EQ(boxes.count(), before + 2);
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("驳回"))) << boxes.texts().back().toStdString();
    EXPECT_EQ(list->Records()[0].reimbursementStateCode, billstate::kRejectedState);
    ASSERT_EQ(dialog->CurrentInvoice().invId, 2);

    // The service answers again: the picture comes without a click, and 通过 asks nothing.
    webservice::SetTransferLimits(limits);
    server.clearAnswers("/download/downloadImg");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shownSize() == QSize(120, 240); }));
    dialog->OnBnClickedPass();
    EXPECT_EQ(boxes.count(), before + 2) << boxes.texts().back().toStdString();
    EXPECT_EQ(list->Records()[1].reimbursementStateCode, billstate::kPassedState);
}

// An attachment the service keeps as an OFD file, which no picture reader opens, says so in place,
// calling it a file and naming it as the user added it (not by the service's number), without a
// message box the user did not ask for; not the download-failed picture, as the file did arrive.
TEST_F(InvoiceReviewDialogTest, AnAttachmentThatIsNoPictureSaysSoInPlace)
{
    testsupport::ScopedMessageResponder messages;
    server.context().files.put("/annex/40.ofd", "OFD demo attachment 40", true);
    InvoiceInfo owner = Record(1, "/img/a.jpg");
    owner.annexid = QStringLiteral("40");
    InvoiceInfo annex = Record(40, "/annex/40.ofd", 0);
    annex.invoiceTypeCode = invoicekind::kAttachment;
    annex.annexTexts[AnnexText::origFileName] = QStringLiteral("购销合同.ofd");
    open({owner}, {owner, annex});

    dialog->OnBnClickedNextImage();
    waitForImage();
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::HeldPicture(*dialog->Viewer()),
              CImageViewerPage::CannotShowPicture(QStringLiteral("文件“购销合同.ofd”已损坏或不是图片，无法显示。"))
                  .convertToFormat(QImage::Format_BGR888));
    EXPECT_EQ(testsupport::FailureCrossPixels(dialog->Viewer()->grab().toImage()), 0);
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(' ').toStdString();
}

// An invoice entered by hand has no picture: browse review shows its face drawn from its fields,
// and asks the service for nothing; an invoice whose picture cannot be fetched still shows the
// failure picture after a step (above).
TEST_F(InvoiceReviewDialogTest, AnInvoiceEnteredByHandShowsItsFace)
{
    InvoiceInfo byHand = Record(1, "");
    byHand.collectionTypeCode = 4;
    byHand.invoiceTypeCode = invoicekind::kVatSpecial;
    open({byHand, Record(2, "/img/a.jpg")});
    const QImage face = testsupport::DrawnFace(dialog->CurrentInvoice());
    ASSERT_FALSE(face.isNull());
    EXPECT_EQ(testsupport::HeldPicture(*dialog->Viewer()), face);
    EXPECT_EQ(testsupport::FailureCrossPixels(dialog->Viewer()->grab().toImage()), 0);
    EXPECT_EQ(server.requestsFor("/download/downloadImg").size(), 0u);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();

    // The next invoice shows its own picture, and the one entered by hand its face again.
    dialog->OnBnClickedNextInvoice();
    waitForImage();
    EXPECT_EQ(shownSize(), QSize(300, 200));
    dialog->OnBnClickedPrevInvoice();
    waitForImage();
    EXPECT_EQ(testsupport::HeldPicture(*dialog->Viewer()), face);
}

TEST_F(InvoiceReviewDialogTest, ASlowImageOvertakenByTheNextInvoiceNeverShows)
{
    open({Record(1, "/img/a.jpg"), Record(2, "/img/slow.jpg"), Record(3, "/img/c.jpg")});
    // Held long enough for the next invoice to be chosen while it is out.
    server.queueAnswer("/download/downloadImg",
                       ScriptedAnswer::Raw(testsupport::JpegBytes(90, 90)).after(std::chrono::seconds(2)));
    const size_t before = server.requestsFor("/download/downloadImg").size();
    const size_t sent = server.answersSentFor("/download/downloadImg");
    dialog->OnBnClickedNextInvoice();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.requestsFor("/download/downloadImg").size() > before; }));
    dialog->OnBnClickedNextInvoice();
    waitForImage();
    EXPECT_EQ(dialog->CurrentInvoice().invId, 3);
    EXPECT_EQ(shownSize(), QSize(50, 80));
    // The slow picture has gone out and no download is left running.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return server.answersSentFor("/download/downloadImg") >= sent + 2 && testsupport::FetchesEnded(*dialog); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownSize(), QSize(50, 80));
}

TEST_F(InvoiceReviewDialogTest, TurnsAreStoredForTheInvoiceAndARefusedTurnChangesNothing)
{
    InvoiceInfo first = Record(1, "/img/a.jpg");
    first.angle = -90;  // counts as 0
    open({first});

    dialog->OnBnClickedRotateLeft();
    dialog->OnBnClickedRotateLeft();
    EXPECT_EQ(sent("/agent/bill/invoice/changeAngle", "angle"), (std::vector<std::string>{"90", "180"}));
    EXPECT_EQ(sent("/agent/bill/invoice/changeAngle", "inputType"), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(sent("/agent/bill/invoice/changeAngle", "invId").back(), "1");
    EXPECT_EQ(dialog->CurrentInvoice().angle, 180);
    dialog->OnBnClickedRotateRight();
    EXPECT_EQ(sent("/agent/bill/invoice/changeAngle", "angle").back(), "90");
    EXPECT_EQ(dialog->CurrentInvoice().angle, 90);
    EXPECT_EQ(shownSize(), QSize(200, 300));
    // The list's record turned with it, so the invoice comes back turned.
    EXPECT_EQ(list->Records()[0].angle, 90);

    server.setAnswer("/agent/bill/invoice/changeAngle", ScriptedAnswer::Json(R"({"code":-1,"msg":"失败"})"));
    dialog->OnBnClickedRotateLeft();
    EXPECT_EQ(dialog->CurrentInvoice().angle, 90);
    EXPECT_EQ(shownSize(), QSize(200, 300));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(InvoiceReviewDialogTest, CheckResultsTakeARowEachAndTheReasonFollowsTheFirstFailure)
{
    InvoiceInfo first = Record(1, "/img/a.jpg");
    first.linkInfo = {Check(0, "无关"), Check(1, "查重"),         Check(5, "黑名单"), Check(6, "限额", "超标，300元，200元"),
                      Check(2, "查验", "查验失败"), Check(3, "跨年"), Check(9, "其他"), Check(6, "金额", "再超标")};
    InvoiceInfo second = Record(2, "/img/b.jpg");
    second.linkInfo = {Check(6, "限额", "甲"), Check(1, "查重"),
                       Check(6, "金额", "住宿费超标，实报300元，限额200元。")};
    InvoiceInfo third = Record(3, "/img/c.jpg");
    third.linkInfo = {Check(6, "金额", "金额超标，请核对")};
    open({first, second, third});

    // Code 0 takes no row, an unknown code an empty one; the ids count every result.
    const auto& lines = dialog->CheckPanel().Buttons();
    ASSERT_EQ(lines.size(), 6u);
    const int r = dialog->CheckPanel().RowHeight();
    const int top = dialog->CheckPanel().Area().top();
    const struct { int id; int status; int row; } expected[] = {
        {54201, 0, 0}, {54202, 0, 1}, {54203, 3, 2}, {54204, 1, 3}, {54205, 2, 4}, {54207, 3, 6}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]->Id(), expected[i].id);
        EXPECT_EQ(lines[i]->Status(), expected[i].status) << i;
        EXPECT_EQ(lines[i]->y(), top + expected[i].row * r) << i;
    }
    EXPECT_EQ(lines[2]->toolTip(), QStringLiteral("超标，300元，200元"));
    // The failure wins over the warnings around it, and cannot be ignored.
    EXPECT_EQ(text(Dialog::FailureReason), QStringLiteral("查验失败"));
    EXPECT_TRUE(dialog->Widget(Dialog::IgnoreLink)->isHidden());

    // The last of two warnings, in three lines, with 忽略 in browse review.
    dialog->OnBnClickedNextInvoice();
    EXPECT_EQ(text(Dialog::FailureReason), QStringLiteral("住宿费超标\n实报300元\n限额200元"));
    EXPECT_FALSE(dialog->Widget(Dialog::IgnoreLink)->isHidden());
    // A warning without "元" stays as it is.
    dialog->OnBnClickedNextInvoice();
    EXPECT_EQ(text(Dialog::FailureReason), QStringLiteral("金额超标，请核对"));

    // Outside browse review a warning cannot be ignored; no results: no line, no reason.
    Dialog other(list.get());
    other.BuildCheckResultPanel(third.linkInfo);
    EXPECT_TRUE(other.Widget(Dialog::IgnoreLink)->isHidden());
    other.BuildCheckResultPanel({Check(0, "无关"), Check(0, "无关")});
    EXPECT_TRUE(other.CheckPanel().Buttons().empty());
    EXPECT_TRUE(qobject_cast<QLabel*>(other.Widget(Dialog::FailureReason))->text().isEmpty());
}

TEST_F(InvoiceReviewDialogTest, IgnoringAWarningShowsTheNewResultsInDialogAndList)
{
    InvoiceInfo warned = Record(1, "/img/a.jpg");
    warned.examineStateCode = 5;
    warned.linkInfo = {Check(6, "防伪", "疑似，1元，2元")};
    open({warned});

    server.setAnswer("/agent/bill/invoice/IgnoreWarning", ScriptedAnswer::Json(R"({"code":-3,"msg":"已审核"})"));
    dialog->OnIgnoreWarning();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已审核")});
    EXPECT_EQ(dialog->CurrentInvoice().examineStateCode, 5);
    EXPECT_FALSE(dialog->IsChanged());

    server.setAnswer("/agent/bill/invoice/IgnoreWarning",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"","data":{"linkInfo":"{\"falsePrint\":{\"code\":5,\"msg\":\"\"}}"}})"));
    dialog->OnIgnoreWarning();
    EXPECT_EQ(sent("/agent/bill/invoice/IgnoreWarning", "uid").back(), "1002");
    EXPECT_EQ(sent("/agent/bill/invoice/IgnoreWarning", "invId").back(), "1");
    bool ignoredShown = false;
    for (const auto& line : dialog->CheckPanel().Buttons())
        ignoredShown = ignoredShown || line->text().endsWith(QStringLiteral("[已忽略]"));
    EXPECT_TRUE(ignoredShown);
    for (const InvoiceInfo* record : {&dialog->CurrentInvoice(), static_cast<const InvoiceInfo*>(&list->Records()[0])}) {
        EXPECT_EQ(record->examineStateCode, 2);
        EXPECT_EQ(record->examineStateText, QStringLiteral("查验成功"));
    }
    EXPECT_TRUE(dialog->IsChanged());
    EXPECT_TRUE(dialog->Widget(Dialog::IgnoreLink)->isHidden());

    // 退出 hides the dialog and tells the list.
    dialog->OnBnClickedClose();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(list->IsReviewDialogShown());
}

TEST_F(InvoiceReviewDialogTest, DecisionsGoIntoTheListAndMoveToTheNextWaitingInvoice)
{
    InvoiceInfo earlier = Record(1, "/img/a.jpg");
    earlier.rejectInfoOld = QStringLiteral("上次的原因");
    open({earlier, Record(2, "/img/b.jpg", billstate::kPassedState), Record(3, "/img/c.jpg"),
          Record(4, "/img/a.jpg")});
    EXPECT_EQ(text(Dialog::EarlierReasonEdit), QStringLiteral("上次的原因"));
    EXPECT_TRUE(enabled(Dialog::Pass));
    EXPECT_FALSE(enabled(Dialog::Reject));

    // Blanks count for the buttons but not as a reason.
    reasonEdit()->setText(QStringLiteral("   "));
    EXPECT_TRUE(enabled(Dialog::Reject));
    EXPECT_FALSE(enabled(Dialog::Pass));
    dialog->OnBnClickedReject();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入驳回原因")});
    EXPECT_EQ(list->Records()[0].reimbursementStateCode, billstate::kWaitingState);

    // A reason is kept as typed: blanks, quotes, backslashes, + and /.
    const QString typed = QStringLiteral("A\"B\\C 1+1/2 缺 发票");
    reasonEdit()->setText(typed);
    dialog->OnBnClickedReject();
    const InvoiceInfo& rejected = list->Records()[0];
    EXPECT_EQ(rejected.reimbursementStateCode, billstate::kRejectedState);
    EXPECT_EQ(rejected.reimbursementStateText, QStringLiteral("被驳回"));
    EXPECT_EQ(rejected.rejectInfo, typed);
    EXPECT_EQ(list->List()->GetItemText(0, column("驳回原因")), typed);
    // The passed invoice is skipped.
    EXPECT_EQ(dialog->CurrentInvoice().invId, 3);
    EXPECT_EQ(list->List()->GetSelectedItem(), 2);
    EXPECT_TRUE(text(Dialog::ReasonEdit).isEmpty());
    waitForImage();

    // Enter passes while a reason is typed, and the pass empties the reason.
    QApplication::setActiveWindow(dialog);
    reasonEdit()->setFocus();
    QTest::keyClicks(reasonEdit(), QStringLiteral("abc"));
    EXPECT_FALSE(enabled(Dialog::Pass));
    Press(reasonEdit(), Qt::Key_Return);
    EXPECT_EQ(list->Records()[2].reimbursementStateCode, billstate::kPassedState);
    EXPECT_EQ(list->Records()[2].reimbursementStateText, QStringLiteral("审核通过"));
    EXPECT_TRUE(list->Records()[2].rejectInfo.isEmpty());
    ASSERT_EQ(dialog->CurrentInvoice().invId, 4);
    waitForImage();

    // The reason box keeps its editing keys.
    QApplication::setActiveWindow(dialog);
    reasonEdit()->setFocus();
    reasonEdit()->setText(QStringLiteral("xyz"));
    Press(reasonEdit(), Qt::Key_Left);
    Press(reasonEdit(), Qt::Key_Delete);
    EXPECT_EQ(reasonEdit()->text(), QStringLiteral("xy"));
    Press(reasonEdit(), Qt::Key_Home);
    Press(reasonEdit(), Qt::Key_Delete);
    EXPECT_EQ(reasonEdit()->text(), QStringLiteral("y"));

    // Deciding the last waiting invoice hides the dialog.
    reasonEdit()->clear();
    dialog->OnBnClickedPass();
    EXPECT_EQ(list->Records()[3].reimbursementStateCode, billstate::kPassedState);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(list->IsReviewDialogShown());
}

TEST_F(InvoiceReviewDialogTest, PassingASuspectedInvoiceReleasesItsWarningFirst)
{
    InvoiceInfo suspected = Record(1, "/img/a.jpg");
    suspected.examineStateCode = 5;
    open({suspected, Record(2, "/img/b.jpg")});

    boxes.queueAnswer(platform::AnswerCancel);
    dialog->OnBnClickedPass();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该发票为疑似错票，是否通过！")});
    EXPECT_TRUE(server.requestsFor("/agent/bill/invoice/IgnoreWarning").empty());
    EXPECT_EQ(list->Records()[0].reimbursementStateCode, billstate::kWaitingState);

    server.setAnswer("/agent/bill/invoice/IgnoreWarning", ScriptedAnswer::Json(R"({"code":-1,"msg":"拒绝"})"));
    dialog->OnBnClickedPass();
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("拒绝"));
    EXPECT_EQ(list->Records()[0].reimbursementStateCode, billstate::kWaitingState);

    server.setAnswer("/agent/bill/invoice/IgnoreWarning", ScriptedAnswer::Json(R"({"code":0,"msg":"","data":{"linkInfo":"{}"}})"));
    dialog->OnBnClickedPass();
    EXPECT_EQ(list->Records()[0].reimbursementStateCode, billstate::kPassedState);
    EXPECT_EQ(list->Records()[0].examineStateCode, 2);
    EXPECT_EQ(dialog->CurrentInvoice().invId, 2);
}

TEST_F(InvoiceReviewDialogTest, TheReasonCaptionsShowWholeAndTheDetailTextSwitchesBetweenItsTwoForms)
{
    InvoiceInfo first = Record(1, "/img/a.jpg");
    first.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2024-05-01");
    first.invoiceTypeText = QStringLiteral("增值税普通发票");
    open({first, Record(2, "/img/b.jpg")});
    // The reason captions show whole and end where their edits begin.
    for (const auto& [label, edit] : {std::pair{Dialog::EarlierReasonLabel, Dialog::EarlierReasonEdit},
                                      std::pair{Dialog::ReasonLabel, Dialog::ReasonEdit}}) {
        const auto* caption = qobject_cast<QLabel*>(dialog->Widget(label));
        ASSERT_NE(caption, nullptr);
        const int textWidth = caption->fontMetrics().horizontalAdvance(caption->text());
        EXPECT_LE(caption->geometry().left() + caption->contentsRect().left() + textWidth,
                  dialog->Widget(edit)->geometry().left())
            << caption->text().toStdString();
        EXPECT_LE(textWidth, caption->contentsRect().width());
        EXPECT_GE(caption->contentsRect().height(), caption->fontMetrics().height());
    }
    // A line too wide for the box breaks after its caption (the box of the suite's small screen).
    const auto detailText = [&] { return text(Dialog::DetailEdit).replace(QStringLiteral(":\n"), QStringLiteral(": ")); };
    EXPECT_EQ(detailText(), QStringLiteral("开票日期: 2024-05-01\n\n实报金额: \n\n票面金额: \n\n事由: 事由1"));
    // A text its box holds whole shows no scroll bar beside it.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isVisible(); }));
    auto* detail = qobject_cast<QPlainTextEdit*>(dialog->Widget(Dialog::DetailEdit));
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->verticalScrollBar()->isVisible());
    EXPECT_EQ(text(Dialog::MoreInfo), QStringLiteral("更多信息"));
    const int shortHeight = dialog->Widget(Dialog::DetailEdit)->height();

    dialog->OnMoreInfo();
    EXPECT_TRUE(detailText().startsWith(QStringLiteral("发票类型: 增值税普通发票\n\n开票日期: 2024-05-01")));
    EXPECT_EQ(text(Dialog::MoreInfo), QStringLiteral("收  起"));
    EXPECT_GT(dialog->Widget(Dialog::DetailEdit)->height(), shortHeight);
    // The form stays for the next invoice.
    dialog->OnBnClickedNextInvoice();
    EXPECT_TRUE(detailText().startsWith(QStringLiteral("发票类型: ")));
    dialog->OnMoreInfo();
    EXPECT_EQ(text(Dialog::MoreInfo), QStringLiteral("更多信息"));
    EXPECT_EQ(dialog->Widget(Dialog::DetailEdit)->height(), shortHeight);
}

TEST_F(InvoiceReviewDialogTest, SaveAsTakesTheShownInvoiceWithItsAttachmentsInTheBrowseReview)
{
    server.setAnswer("/agent/bill/invoice/selAnnex",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"","data":[{"imgPath":"/img/c.jpg","origFileName":"单据.jpg"}]})"));
    InvoiceInfo second = Record(2, "/img/b.jpg");
    second.annexid = QStringLiteral("21");
    open({Record(1, "/img/a.jpg"), second});
    dialog->OnBnClickedNextInvoice();
    waitForImage();

    QTemporaryDir folder;
    testsupport::ScopedFilePicker pickers;
    pickers.queueFolder(folder.path());
    ChooseFiles(false);
    dialog->Button(Dialog::SaveAs)->click();
    const QStringList saved = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_TRUE(saved.contains(QFileInfo(saved.front()).completeBaseName() + QStringLiteral("_附件_单据.jpg")));
    EXPECT_TRUE(dialog->isEnabled());
}

// The dialog takes seven tenths of the screen's width, so its texts are judged on the program's
// screens: tests/CMakeLists.txt runs this on a 1920 pixel wide screen, on a 1366 x 768 laptop
// screen at 100, 150 and 200 % and on a 1600 x 1000 screen at 100 and 200 %; it skips on the
// suite's 800 pixel screen, where the dialog leaves its detail column no room. The detail text
// wraps at its blanks; a word split across two lines ("开票日" over "期:") counts as cut.
TEST_F(InvoiceReviewDialogTest, EveryTextOfTheDialogFitsItsControlOnTheProgramsScreen)
{
    const QScreen* screen = dialog->screen();
    if (screen->size().width() * screen->devicePixelRatio() < 1366)
        GTEST_SKIP() << "the screen is " << screen->size().width() * screen->devicePixelRatio() << " pixels wide";
    SCOPED_TRACE(std::to_string(screen->size().width()) + " x " + std::to_string(screen->size().height()) + " at "
                 + std::to_string(int(screen->devicePixelRatio() * 100)) + " %");
    InvoiceInfo first = Record(1, "/img/a.jpg");
    first.rejectInfoOld = QStringLiteral("发票抬头与报销单位不一致");
    first.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2026-10-16");
    first.invoiceTexts[InvoiceText::amountTax] = QStringLiteral("1263.17");
    first.trueAmount = QStringLiteral("1263.17");
    first.linkInfo = {Check(2, "红章", "发票未加盖销售方发票专用章"), Check(4, "重复录入", "该发票已在其他报销单中录入")};
    open({first, Record(2, "/img/b.jpg"), Record(3, "/img/c.jpg")});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(text(Dialog::CountLabel), QStringLiteral("第1张,共3张"));
    auto* detail = qobject_cast<QPlainTextEdit*>(dialog->Widget(Dialog::DetailEdit));
    ASSERT_NE(detail, nullptr);
    for (const bool more : {false, true}) {
        if (more) dialog->OnMoreInfo();
        SCOPED_TRACE(more ? "more information" : "less information");
        const QStringList cut = testsupport::CutTexts(dialog);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        const int line = detail->viewport()->width() - 2 * int(std::ceil(detail->document()->documentMargin()));
        for (const QString& word : detail->toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            EXPECT_LE(detail->fontMetrics().horizontalAdvance(word), line) << word.toStdString() << " is split across lines";
    }
}

TEST_F(InvoiceReviewDialogTest, ExitLooksLikeSaveAsAndPrintBesideIt)
{
    // 退出 ends the row of 上一页, 下一页, 打印 and 另存为: the same face, words of the same size and
    // as crisp, not a glyph and words half as high again.
    open({Record(1, "/img/a.jpg"), Record(2, "/img/b.jpg")});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isVisible(); }));
    dialog->Button(Dialog::PrevInvoice)->setFocus();
    QCoreApplication::processEvents();
    const auto exit = testsupport::MeasureButtonCaption(*dialog->Button(Dialog::Exit));
    for (const auto control : {Dialog::SaveAs, Dialog::Print}) {
        const auto neighbour = testsupport::MeasureButtonCaption(*dialog->Button(control));
        EXPECT_TRUE(testsupport::LooksLikeItsWorkingNeighbour(exit, neighbour));
    }
    EXPECT_EQ(dialog->Button(Dialog::Exit)->height(), dialog->Button(Dialog::SaveAs)->height());
}

// The bottom row's captions are written at one size on every screen and scale (tests/CMakeLists.txt
// runs this on laptop and desktop screens at 100, 150 and 200 %): 驳回 and 通过 stood half as
// high again beside 上一页 … 退出.
TEST_F(InvoiceReviewDialogTest, TheBottomRowsCaptionsAreOneSize)
{
    open({Record(1, "/img/a.jpg"), Record(2, "/img/b.jpg")});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isVisible(); }));
    // The working buttons' white captions; a greyed button's words fade into its face.
    std::map<int, int> heights;
    for (const auto control : {Dialog::Reject, Dialog::Pass, Dialog::PrevInvoice, Dialog::NextInvoice, Dialog::Print, Dialog::SaveAs,
                               Dialog::Exit}) {
        if (dialog->Button(control)->isEnabled())
            heights[control] = testsupport::WhiteCaptionHeight(*dialog->Button(control));
    }
    ASSERT_GE(heights.size(), 5u);
    const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    });
    std::string all;
    for (const auto& [control, height] : heights) all += std::to_string(control) + ": " + std::to_string(height) + " px; ";
    EXPECT_GE(lowest->second, 8 * dialog->devicePixelRatioF()) << "the captions shrank out of reading size; " << all;
    EXPECT_LE(highest->second - lowest->second, std::max(1, highest->second / 10)) << all;
}

// The reason boxes show a line of their text whole, with its captions beside them and inside the
// dialog; tests/CMakeLists.txt runs this at 150 and 200 %, where they were cut to the font's height.
TEST_F(InvoiceReviewDialogTest, TheReasonBoxesShowTheirLinesWhole)
{
    InvoiceInfo first = Record(1, "/img/a.jpg");
    first.rejectInfoOld = QStringLiteral("发票抬头与报销单位不一致 gjpq");
    open({first});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isVisible(); }));
    reasonEdit()->setText(QStringLiteral("金额有误 gjpq"));
    for (const auto& [label, control] : {std::pair{Dialog::EarlierReasonLabel, Dialog::EarlierReasonEdit}, std::pair{Dialog::ReasonLabel, Dialog::ReasonEdit}}) {
        auto* box = qobject_cast<QLineEdit*>(dialog->Widget(control));
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE(box->text().toStdString());
        // The line within the frame, with the box's own margin above and below it.
        QStyleOptionFrame frame;
        frame.initFrom(box);
        frame.rect = box->contentsRect();
        frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
        const QRect text = box->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box);
        EXPECT_GE(text.height() - 2, box->fontMetrics().height()) << "a box " << box->height() << " pixels high";
        EXPECT_GE(box->height(), box->minimumSizeHint().height());
        EXPECT_TRUE(dialog->rect().contains(box->geometry())) << box->geometry().bottom() << " below " << dialog->height();
        const QWidget* caption = dialog->Widget(label);
        EXPECT_GE(caption->geometry().top(), box->geometry().top());
        EXPECT_LE(caption->geometry().bottom(), box->geometry().bottom());
    }
    EXPECT_FALSE(dialog->Widget(Dialog::EarlierReasonEdit)->geometry().intersects(dialog->Widget(Dialog::ReasonEdit)->geometry()));
}

TEST_F(InvoiceReviewDialogTest, TheReasonHintIsDrawnOnlyWhileTheBoxHasNoFocus)
{
    // On the suite's 800 pixel screen the dialog leaves the reason box no room.
    if (dialog->screen()->size().width() < 1920)
        GTEST_SKIP() << "the screen is " << dialog->screen()->size().width() << " pixels wide";
    open({Record(1, "/img/a.jpg")});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isVisible(); }));
    QLineEdit* reason = reasonEdit();
    ASSERT_TRUE(reason->text().isEmpty());
    // Pixels apart from the box's face, right of where the text cursor blinks.
    const auto ink = [reason] {
        const QImage shot = reason->grab().toImage();
        const int face = qGray(shot.pixel(shot.width() - 4, shot.height() / 2));
        int marked = 0;
        for (int y = 3; y < shot.height() - 3; ++y)
            for (int x = 10; x < shot.width() - 4; ++x) marked += std::abs(qGray(shot.pixel(x, y)) - face) > 30;
        return marked;
    };
    dialog->activateWindow();
    dialog->Button(Dialog::Pass)->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->Button(Dialog::Pass)->hasFocus(); }));
    const int unfocused = ink();
    EXPECT_GT(unfocused, 30) << "no hint drawn in the empty box";
    reason->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return reason->hasFocus(); }));
    EXPECT_LT(ink(), unfocused / 5) << "the hint stays while the box has the focus";
    dialog->Button(Dialog::Pass)->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !reason->hasFocus(); }));
    EXPECT_EQ(ink(), unfocused);
}

TEST_F(InvoiceReviewDialogTest, ItsKeysStillActOnItAfterItsSaveAndPrintDialogsClose)
{
    server.setAnswer("/agent/bill/invoice/selAnnex", ScriptedAnswer::Json(R"({"code":0,"msg":"","data":[]})"));
    open({Record(1, "/img/a.jpg"), Record(2, "/img/b.jpg"), Record(3, "/img/c.jpg"), Record(4, "/img/a.jpg"),
          Record(5, "/img/b.jpg")});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isActiveWindow(); }));
    // A key as the desktop delivers it, once what the closed dialogs left pending has happened:
    // to the window that has the keyboard, else nowhere.
    const auto key = [](Qt::Key pressed) {
        QCoreApplication::processEvents();
        if (QWindow* window = QGuiApplication::focusWindow()) QTest::keyClick(window, pressed);
    };
    QTemporaryDir folder;
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("print.pdf"));
    testsupport::ScopedFilePicker pickers;
    testsupport::ScopedPdfPrinter printer{pdf};
    printer.Use(QSize(588, 840), QPageLayout::Landscape);

    const std::function<void()> commands[] = {
        [&] {  // 另存为 into a folder
            pickers.queueFolder(folder.path());
            ChooseFiles(false);
            dialog->Button(Dialog::SaveAs)->click();
        },
        [&] {  // 另存为 given up in the choice of files
            AnswerNextModal<CDlgBillManageModifySelect>([](CDlgBillManageModifySelect& choice) { choice.reject(); });
            dialog->Button(Dialog::SaveAs)->click();
        },
        [&] {  // 打印
            ChooseFiles(false);
            dialog->Button(Dialog::Print)->click();
        },
    };
    int shown = 1;
    for (const auto& command : commands) {
        SCOPED_TRACE(shown);
        command();
        key(Qt::Key_PageDown);
        ASSERT_EQ(dialog->CurrentInvoice().invId, ++shown) << "PgDn after the command";
        waitForImage();
    }
    EXPECT_TRUE(QFileInfo::exists(pdf)) << "nothing printed";

    commands[0]();
    key(Qt::Key_Return);
    EXPECT_EQ(list->Records()[3].reimbursementStateCode, billstate::kPassedState) << "Enter after 另存为";
    ASSERT_EQ(dialog->CurrentInvoice().invId, 5);
    waitForImage();
    commands[2]();
    key(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << "Esc after 打印";
}


// On a laptop screen, and with the desktop scaled to 150 and 200 % (tests/CMakeLists.txt runs
// this on 1366 x 768 and 1600 x 1000 screens), the reason boxes and the buttons from 驳回 to 退出
// lie inside the dialog, apart from each other and from the picture, the boxes wide enough to
// type a reason in and their lines whole, the captions whole on their buttons; and a click on the
// middle of a button as drawn reaches that button. 驳回 once lay left of the dialog's edge.
TEST_F(InvoiceReviewDialogTest, EveryBottomControlLiesInsideTheDialogAndTakesTheClicksOnIt)
{
    server.setAnswer("/agent/bill/invoice/selAnnex", ScriptedAnswer::Json(R"({"code":0,"msg":"","data":[]})"));
    InvoiceInfo first = Record(1, "/img/a.jpg");
    first.rejectInfoOld = QStringLiteral("发票抬头与报销单位不一致");
    open({first, Record(2, "/img/b.jpg"), Record(3, "/img/c.jpg")});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isVisible(); }));
    const QRect screen = dialog->screen()->availableGeometry();
    SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()) + " logical pixels");
    EXPECT_TRUE(screen.contains(dialog->frameGeometry())) << "the dialog leaves the screen";

    const Dialog::Control bottom[] = {Dialog::EarlierReasonLabel, Dialog::EarlierReasonEdit, Dialog::ReasonLabel, Dialog::ReasonEdit,
                                      Dialog::Reject, Dialog::Pass, Dialog::PrevInvoice, Dialog::NextInvoice,
                                      Dialog::Print, Dialog::SaveAs, Dialog::Exit};
    const Dialog::Control above[] = {Dialog::DetailEdit, Dialog::MoreInfo, Dialog::CheckGroup};
    const auto geometry = [&](int control) { return dialog->Widget(control)->geometry(); };
    const auto name = [](int control) { return std::to_string(control); };
    for (const auto control : bottom) {
        SCOPED_TRACE(name(control));
        EXPECT_TRUE(dialog->Widget(control)->isVisible());
        EXPECT_TRUE(dialog->rect().contains(geometry(control))) << "at x " << geometry(control).x() << ", y "
                                                                << geometry(control).y() << " in " << dialog->width() << " x "
                                                                << dialog->height();
        EXPECT_FALSE(geometry(control).intersects(dialog->Viewer()->geometry())) << "over the picture";
        for (const auto other : above) EXPECT_FALSE(geometry(control).intersects(geometry(other))) << "over " << name(other);
        for (const auto other : bottom) {
            if (other == control || !geometry(control).intersects(geometry(other))) continue;
            // A caption reaches under its own box's frame by design; nothing else overlaps.
            const std::set<int> pair{control, other}, earlier{Dialog::EarlierReasonLabel, Dialog::EarlierReasonEdit},
                now{Dialog::ReasonLabel, Dialog::ReasonEdit};
            EXPECT_TRUE(pair == earlier || pair == now) << "over " << name(other);
        }
    }
    for (const auto control : {Dialog::EarlierReasonEdit, Dialog::ReasonEdit}) {
        auto* box = qobject_cast<QLineEdit*>(dialog->Widget(control));
        EXPECT_GE(box->width(), 20 * box->fontMetrics().horizontalAdvance(QChar(0x4E2D))) << name(control) << " is too narrow to type in";
        EXPECT_GE(box->height(), box->minimumSizeHint().height()) << name(control);
    }
    const QStringList cut = testsupport::CutTexts(dialog);
    for (const QString& line : cut)
        for (const char* caption : {"驳回", "通过", "上一页", "下一页", "打印", "另存为", "退出"})
            EXPECT_FALSE(line.contains(QString::fromUtf8(caption))) << line.toStdString();

    // Clicks as the desktop delivers them: to the window, at the button's drawn middle.
    const auto click = [&](int control) {
        QSignalSpy clicked(dialog->Button(control), &QAbstractButton::clicked);
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, geometry(control).center());
        EXPECT_EQ(clicked.count(), 1) << name(control) << " missed";
    };
    click(Dialog::NextInvoice);
    EXPECT_EQ(dialog->CurrentInvoice().invId, 2);
    waitForImage();
    click(Dialog::PrevInvoice);
    EXPECT_EQ(dialog->CurrentInvoice().invId, 1);
    waitForImage();
    for (const auto control : {Dialog::SaveAs, Dialog::Print}) {
        bool offered = false;
        AnswerNextModal<CDlgBillManageModifySelect>([&](CDlgBillManageModifySelect& choice) {
            offered = true;
            choice.reject();
        });
        click(control);
        EXPECT_TRUE(offered) << name(control) << " offered no files";
    }
    reasonEdit()->setText(QStringLiteral("金额有误"));
    click(Dialog::Reject);
    EXPECT_EQ(list->Records()[0].reimbursementStateCode, billstate::kRejectedState);
    waitForImage();
    ASSERT_EQ(dialog->CurrentInvoice().invId, 2);
    click(Dialog::Pass);
    EXPECT_EQ(list->Records()[1].reimbursementStateCode, billstate::kPassedState);
    waitForImage();
    click(Dialog::Exit);
    EXPECT_FALSE(dialog->isVisible());
}

// Where the button row leaves the reason boxes room beside it (1600 and 1920 pixel wide screens
// unscaled), every control lies where it lay before narrow screens got a layout of their own; the
// viewer lies between 《 and 》 at the picture area's sides; the turn and zoom pictures are held
// at 发票详情's size, in the middle of their row.
TEST(InvoiceReviewDialogLayout, StaysAsItWasWhereTheReasonBoxesFitBesideTheButtons)
{
    const std::map<int, std::map<int, QRect>> before = {
        {1600,
         {{Dialog::ImageArea, QRect(232, 49, 606, 485)},
          {Dialog::DetailArea, QRect(5, 49, 217, 539)},
          {Dialog::EarlierReasonLabel, QRect(237, 549, 88, 14)},
          {Dialog::ReasonLabel, QRect(237, 575, 88, 14)},
          {Dialog::Reject, QRect(594, 562, 57, 25)},
          {Dialog::Pass, QRect(656, 562, 57, 25)},
          {Dialog::EarlierReasonEdit, QRect(315, 545, 249, 22)},
          {Dialog::Exit, QRect(1058, 562, 57, 25)},
          {Dialog::ReasonEdit, QRect(315, 571, 249, 22)},
          {Dialog::DetailEdit, QRect(5, 54, 222, 534)},
          {Dialog::CountLabel, QRect(5, 5, 222, 44)},
          {Dialog::RotateLeft, QRect(232, 12, 30, 30)},
          {Dialog::RotateRight, QRect(272, 12, 30, 30)},
          {Dialog::NextImage, QRect(812, 267, 24, 48)},
          {Dialog::PrevImage, QRect(234, 267, 24, 48)},
          {Dialog::PictureViewer, QRect(260, 49, 550, 485)},
          {Dialog::ZoomIn, QRect(312, 12, 30, 30)},
          {Dialog::ZoomOut, QRect(352, 12, 30, 30)},
          {Dialog::Reset, QRect(392, 12, 30, 30)},
          {Dialog::CheckGroup, QRect(843, 10, 267, 529)},
          {Dialog::SaveAs, QRect(973, 562, 80, 25)},
          {Dialog::Print, QRect(888, 562, 80, 25)},
          {Dialog::PrevInvoice, QRect(718, 562, 80, 25)},
          {Dialog::NextInvoice, QRect(803, 562, 80, 25)}}},
        {1920,
         {{Dialog::ImageArea, QRect(276, 58, 730, 583)},
          {Dialog::DetailArea, QRect(5, 58, 261, 635)},
          {Dialog::EarlierReasonLabel, QRect(281, 656, 88, 14)},
          {Dialog::ReasonLabel, QRect(281, 682, 88, 14)},
          {Dialog::Reject, QRect(818, 669, 57, 25)},
          {Dialog::Pass, QRect(880, 669, 57, 25)},
          {Dialog::EarlierReasonEdit, QRect(359, 652, 429, 22)},
          {Dialog::Exit, QRect(1282, 669, 57, 25)},
          {Dialog::ReasonEdit, QRect(359, 678, 429, 22)},
          {Dialog::DetailEdit, QRect(5, 63, 266, 630)},
          {Dialog::CountLabel, QRect(5, 5, 266, 53)},
          {Dialog::RotateLeft, QRect(276, 16, 30, 30)},
          {Dialog::RotateRight, QRect(316, 16, 30, 30)},
          {Dialog::NextImage, QRect(980, 325, 24, 48)},
          {Dialog::PrevImage, QRect(278, 325, 24, 48)},
          {Dialog::PictureViewer, QRect(304, 58, 674, 583)},
          {Dialog::ZoomIn, QRect(356, 16, 30, 30)},
          {Dialog::ZoomOut, QRect(396, 16, 30, 30)},
          {Dialog::Reset, QRect(436, 16, 30, 30)},
          {Dialog::CheckGroup, QRect(1011, 10, 323, 636)},
          {Dialog::SaveAs, QRect(1197, 669, 80, 25)},
          {Dialog::Print, QRect(1112, 669, 80, 25)},
          {Dialog::PrevInvoice, QRect(942, 669, 80, 25)},
          {Dialog::NextInvoice, QRect(1027, 669, 80, 25)}}},
    };
    for (const auto& [screen, controls] : before) {
        SCOPED_TRACE(screen);
        const QSize size = Dialog::WindowSize(screen, 1.0);
        const Dialog::Layout layout = Dialog::ComputeLayout(size, 1.0, QSize(88, 14), 22, 240, QSize(24, 48));
        EXPECT_EQ(layout.controls, controls);
        EXPECT_LE(layout.neededHeight, size.height()) << "the window would grow";
    }
}

// A screen too low for the picture at its full height over the stacked reasons and buttons (a
// 1366 x 768 laptop at 200 % with a panel takes 40 of its 384 logical rows): the picture gives up
// the height, the reasons and buttons stay whole inside the window.
TEST(InvoiceReviewDialogLayout, TheReasonsAndButtonsStayInsideAWindowLowerThanThePictureWants)
{
    const int width = Dialog::WindowSize(683, 1.0).width();
    const Dialog::Layout full = Dialog::ComputeLayout(QSize(width, 768), 1.0, QSize(88, 14), 22, 240, QSize(24, 48));
    ASSERT_GT(full.neededHeight, 344);
    const QSize client(width, 344);
    const Dialog::Layout low = Dialog::ComputeLayout(client, 1.0, QSize(88, 14), 22, 240, QSize(24, 48));
    const QRect image = low.controls.at(Dialog::ImageArea);
    EXPECT_LT(image.height(), full.controls.at(Dialog::ImageArea).height());
    EXPECT_EQ(image.width(), full.controls.at(Dialog::ImageArea).width());
    for (const auto control : {Dialog::EarlierReasonEdit, Dialog::ReasonEdit, Dialog::Reject, Dialog::Pass, Dialog::PrevInvoice,
                               Dialog::NextInvoice, Dialog::Print, Dialog::SaveAs, Dialog::Exit}) {
        SCOPED_TRACE(int(control));
        const QRect rect = low.controls.at(control);
        EXPECT_TRUE(QRect(QPoint(), client).contains(rect)) << rect.y() << " + " << rect.height() << " in " << client.height();
        EXPECT_GT(rect.top(), image.bottom());
        EXPECT_FALSE(rect.intersects(low.controls.at(Dialog::CheckGroup)));
    }
    EXPECT_GE(low.controls.at(Dialog::ReasonEdit).width(), 240);
}

// Browse review opened on the third row of the list and closed again gives the keyboard back to
// the list, its cursor on the invoice the dialog showed last (the opened one, or the next waiting
// one after a decision): the next arrow key goes on from there.
TEST_F(InvoiceReviewDialogTest, AfterBrowseReviewClosesTheArrowKeysGoOnFromTheInvoiceItShowed)
{
    for (const bool decided : {false, true}) {
        SCOPED_TRACE(decided ? "one invoice passed" : "closed unchanged");
        ReimbBillInfo bill;
        bill.bid = 7;
        bill.userName = QStringLiteral("赵磊");
        bill.reimbursementStateCode = billstate::kWaitingState;
        bill.invoices = {Record(1, "/img/a.jpg"), Record(2, "/img/b.jpg"), Record(3, "/img/c.jpg"),
                         Record(4, "/img/a.jpg"), Record(5, "/img/b.jpg"), Record(6, "/img/c.jpg")};
        list->SetBill(bill, bill.invoices);
        CListCtrlCl& rows = *list->List();
        list->activateWindow();
        rows.setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return rows.model()->rowCount() == 6 && rows.hasFocus(); }));

        QTest::mouseDClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier, rows.GetSubItemRect(2, 1).center());
        ASSERT_TRUE(dialog->isVisible());
        ASSERT_EQ(dialog->CurrentInvoice().invId, 3);
        waitForImage();
        if (decided) {
            dialog->OnBnClickedPass();
            ASSERT_EQ(dialog->CurrentInvoice().invId, 4);
            waitForImage();
        }
        const int row = decided ? 3 : 2;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isActiveWindow(); }));
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        ASSERT_FALSE(dialog->isVisible());
        testsupport::ExpectKeyboardBackOnRow(rows, row, list->windowHandle());
    }
}
