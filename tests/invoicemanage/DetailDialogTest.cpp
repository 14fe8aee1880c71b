#include "invoicemanage/CCDlgBillManageModify.h"

#include "ModalDialogAnswer.h"
#include "export/CDlgBillManageModifySelect.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceKindCodes.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CPageBillManageShowImage.h"
#include "imaging/CRawImage.h"
#include "uikit/CGdipButton.h"
#include "support/JpegBytes.h"
#include "support/ButtonCaptionLook.h"
#include "support/DrawnFace.h"
#include "support/ShownPixels.h"
#include "support/TextFit.h"
#include "support/ValidJpegs.h"
#include "webservice/WebServiceFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QTextEdit>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QFontMetricsF>

#include <memory>

using standin::ScriptedAnswer;

namespace {

InvoiceInfo Invoice(int invId, const char* imgPath)
{
    InvoiceInfo invoice;
    invoice.invId = invId;
    invoice.bid = 5;
    invoice.imgPath = QString::fromUtf8(imgPath);
    invoice.trueAmount = QStringLiteral("88.00");
    invoice.costType = QStringLiteral("办公费");
    invoice.cause = QStringLiteral("采购");
    InvFieldInfo number;
    number.CloudName = QStringLiteral("invoiceNumber");
    number.FieldName = QStringLiteral("发票号码");
    number.strValue = QString::number(invId);
    invoice.val.push_back(number);
    return invoice;
}

bool WaitForPictures(const CCDlgBillManageModify& dialog)
{
    QElapsedTimer clock;
    clock.start();
    while (dialog.PendingPictures() > 0 && clock.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return dialog.PendingPictures() == 0;
}

void Press(Qt::Key key, bool repeat = false)
{
    QWidget* target = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(target, &press);
}

const std::string kBillAnswer =
    R"({"code":0,"msg":"","data":{"bid":5,"billName":"三月差旅","userName":"张三","orgName":"甲公司"}})";

}  // namespace

class DetailDialog : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        server.context().files.put("/img/a.jpg", testsupport::JpegBytes(300, 200), true);
        server.context().files.put("/img/b.jpg", testsupport::JpegBytes(120, 240), true);
        server.context().files.put("/img/v.jpg", testsupport::JpegBytes(50, 50), true);
        server.setAnswer("/agent/invoice/getInvToReimbill", ScriptedAnswer::Json(kBillAnswer));
        server.setAnswer("/agent/bill/invoice/changeAngle", ScriptedAnswer::Json(R"({"code":0,"msg":""})"));
        savedSetups = theConfig.m_InvoiceSetups;
    }
    void TearDown() override
    {
        theConfig.m_InvoiceSetups = savedSetups;
        WebServiceFixture::TearDown();
    }
    InvoiceSetups savedSetups;
};

TEST_F(DetailDialog, OpensOnTheImageWithBillTextAndAttachmentTabs)
{
    theConfig.m_InvoiceSetups.returnVoucher = 1;
    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
    dialog.m_invoice = Invoice(1, "/img/a.jpg");
    dialog.m_invoice.voucherPath = QStringLiteral("/img/v.jpg");
    dialog.m_invoice.annexid = QStringLiteral("7,9");
    dialog.m_invoice.veragainStateCode = 2;
    dialog.m_invoice.veragainStateText = QStringLiteral("重审通过");
    dialog.m_vecAllInvoices = {Invoice(9, "/img/b.jpg"), Invoice(7, "/img/v.jpg")};
    dialog.m_vecNavInvoices = {dialog.m_invoice};
    dialog.show();
    ASSERT_TRUE(WaitForPictures(dialog));

    QStringList captions;
    for (int i = 0; i < dialog.Tabs()->count(); ++i) captions << dialog.Tabs()->tabText(i);
    EXPECT_EQ(captions, (QStringList{"原始图片", "虚拟图片", "查验凭证", "附件1", "附件2"}));
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
    EXPECT_TRUE(dialog.Button(1410)->isEnabled());
    ASSERT_NE(dialog.ImagePage()->GetImage(), nullptr);
    EXPECT_EQ(dialog.ImagePage()->GetImage()->GetWidth(), 300);
    ASSERT_NE(dialog.AnnexPage(QStringLiteral("附件2"))->GetImage(), nullptr);
    EXPECT_EQ(dialog.AnnexPage(QStringLiteral("附件2"))->GetImage()->GetWidth(), 120);  // the record with invId 9

    EXPECT_EQ(dialog.BillNameShown(), QStringLiteral("三月差旅"));
    EXPECT_EQ(dialog.BillTextShown(),
              QStringLiteral("公司名称:甲公司\n报销人:张三\n报销单名称:三月差旅\n实报金额:88.00\n费用类型:办公费\n事由:采购\n"));
    EXPECT_EQ(dialog.RecheckTextShown(), QStringLiteral("重审结果:重审通过"));
    EXPECT_TRUE(dialog.DetailTextShown().startsWith(QStringLiteral("发票号码:1")));
    // One record: both paging buttons off.
    EXPECT_FALSE(dialog.Button(1515)->isEnabled());
    EXPECT_FALSE(dialog.Button(1516)->isEnabled());
    // The fetched files are gone once shown.
    EXPECT_TRUE(QDir(theCommonTool.GetTempWorkPath()).entryList({"fetched-*"}, QDir::Files).isEmpty());
}

TEST_F(DetailDialog, OpensOnTheFaceWithoutImageOrBill)
{
    struct Case {
        const char* imgPath;
        bool billFails;
        int returnVoucher;
        int inputType;
    };
    for (const Case& c : {Case{"", false, 0, 0}, Case{"/img/a.jpg", true, 1, 1}}) {
        theConfig.m_InvoiceSetups.returnVoucher = c.returnVoucher;
        if (c.billFails)
            server.setAnswer("/agent/invoice/getInvToReimbill", ScriptedAnswer::Json(R"({"code":-3,"msg":"无"})"));
        CCDlgBillManageModify dialog;
        dialog.m_invoice = Invoice(1, c.imgPath);
        dialog.m_invoice.voucherPath = QStringLiteral("/img/v.jpg");
        dialog.m_invoice.inputType = c.inputType;
        dialog.m_vecNavInvoices = {dialog.m_invoice};
        dialog.show();
        ASSERT_TRUE(WaitForPictures(dialog));
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 1) << c.imgPath;
        for (int id : {1410, 1411, 1618, 1619, 1620}) EXPECT_FALSE(dialog.Button(id)->isEnabled()) << id;
        EXPECT_EQ(dialog.Tabs()->count(), 2 + c.returnVoucher);  // the voucher only with the switch
        EXPECT_EQ(dialog.BillTextVisible(), c.inputType != 1);
        if (c.billFails) {
            EXPECT_TRUE(dialog.BillNameShown().isEmpty());
            EXPECT_EQ(dialog.ImagePage()->GetImage()->GetWidth(), 300);  // the image is still on tab 0
        }
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
}

// An invoice entered by hand has no picture: 原始图片 shows its face drawn from its fields as well
// (the dialog opens on 虚拟图片 anyway) and nothing is asked of the service; 图片下载失败 stays
// for a picture whose download failed.
// An invoice entered by hand shows its face; a picture the service does not give says so in its
// place, and a click on the words asks again.
TEST_F(DetailDialog, AnInvoiceEnteredByHandShowsItsFaceAndAFailedDownloadSaysWhy)
{
    for (const char* imgPath : {"", "/img/none.jpg"}) {
        SCOPED_TRACE(imgPath);
        const bool byHand = imgPath[0] == '\0';
        server.clearRequests();
        CCDlgBillManageModify dialog;
        dialog.m_invoice = Invoice(1, imgPath);
        dialog.m_invoice.collectionTypeCode = byHand ? 4 : 1;
        dialog.m_vecNavInvoices = {dialog.m_invoice};
        dialog.show();
        ASSERT_TRUE(WaitForPictures(dialog));
        dialog.Tabs()->setCurrentIndex(0);
        CPageBillManageShowImage& page = *dialog.ImagePage();
        const int crossPixels = testsupport::FailureCrossPixels(page.grab().toImage());
        if (byHand) {
            const QImage face = testsupport::DrawnFace(dialog.m_invoice);
            ASSERT_FALSE(face.isNull());
            EXPECT_EQ(testsupport::HeldPicture(page), face);
            EXPECT_EQ(crossPixels, 0);
            EXPECT_EQ(server.requestsFor("/download/downloadImg").size(), 0u);
        } else {
            ImageFetcher::Result refused;
            refused.refused = true;
            EXPECT_EQ(testsupport::HeldPicture(page),
                      CImageViewerPage::CannotShowPicture(CImageViewerPage::NotFetchedText(refused, QStringLiteral("none.jpg")))
                          .convertToFormat(QImage::Format_BGR888));
            EXPECT_EQ(crossPixels, 0);
            EXPECT_TRUE(page.AsksAgainOnClick());
        }
    }
}

// A 通用定额发票 whose attachment cannot be shown: an OFD file, which no picture reader opens, or a
// damaged .jpg. Its tab says in place, in the words the program uses for a file it cannot show,
// that the file cannot be shown, calling a document a 文件 and naming the file as the user added
// it (not by the service's number), and no message box pops up unasked. It said "图片下载失败",
// though the file had arrived, later "图片“40.ofd”…".
TEST_F(DetailDialog, AnAttachmentThatCannotBeShownSaysSoOnItsTabWithoutAMessage)
{
    struct Case {
        const char* stored;
        const char* bytes;
        const char* addedAs;
        const char* words;
    };
    const Case cases[] = {
        {"/annex/40.ofd", "OFD demo attachment 40", "购销合同.ofd", "文件“购销合同.ofd”已损坏或不是图片，无法显示。"},
        {"/annex/41.jpg", "\xFF\xD8\xFF\xE0 cut short", "损坏的图片.jpg", "图片“损坏的图片.jpg”已损坏或不是图片，无法显示。"},
        {"/annex/42.ofd", "OFD demo attachment 42", "", "文件“42.ofd”已损坏或不是图片，无法显示。"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.words);
        server.context().files.put(entry.stored, entry.bytes, true);
        CCDlgBillManageModify dialog;
        dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
        dialog.m_invoice = Invoice(1, "/img/a.jpg");
        dialog.m_invoice.invoiceTypeCode = invoicekind::kQuota;
        dialog.m_invoice.annexid = QStringLiteral("40");
        InvoiceInfo annex = Invoice(40, entry.stored);
        annex.annexTexts[AnnexText::origFileName] = QString::fromUtf8(entry.addedAs);
        dialog.m_vecAllInvoices = {annex};
        dialog.m_vecNavInvoices = {dialog.m_invoice};
        dialog.show();
        ASSERT_TRUE(WaitForPictures(dialog));
        dialog.Tabs()->setCurrentIndex(2);
        ASSERT_EQ(dialog.Tabs()->tabText(2), QStringLiteral("附件1"));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        CPageBillInputShowImage& page = *dialog.AnnexPage(QStringLiteral("附件1"));
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
        EXPECT_EQ(testsupport::HeldPicture(page),
                  CImageViewerPage::CannotShowPicture(QString::fromUtf8(entry.words)).convertToFormat(QImage::Format_BGR888));
        EXPECT_EQ(testsupport::FailureCrossPixels(page.grab().toImage()), 0);
        EXPECT_EQ(testsupport::HeldPicture(*dialog.ImagePage()).width(), 300);
    }
}

// Progressive JPEGs, as phones, cameras and tools write them, are shown as the pictures they are.
TEST_F(DetailDialog, ShowsProgressiveJpegsAsTheirPictures)
{
    const QStringList fixtures = testsupport::ProgressiveJpegFixtures();
    ASSERT_GE(fixtures.size(), 3);
    for (const QString& fixture : fixtures) {
        SCOPED_TRACE(fixture.toStdString());
        QFile file(fixture);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        server.context().files.put("/img/progressive.jpg", file.readAll().toStdString(), true);
        CCDlgBillManageModify dialog;
        dialog.m_invoice = Invoice(1, "/img/progressive.jpg");
        dialog.m_invoice.collectionTypeCode = 5;
        dialog.m_vecNavInvoices = {dialog.m_invoice};
        dialog.show();
        ASSERT_TRUE(WaitForPictures(dialog));
        dialog.Tabs()->setCurrentIndex(0);
        CPageBillManageShowImage& page = *dialog.ImagePage();
        EXPECT_EQ(testsupport::HeldPicture(page), testsupport::LoadedPicture(fixture));
        EXPECT_FALSE(testsupport::LoadedPicture(fixture).isNull());
    }
}

TEST_F(DetailDialog, PagesThroughTheListAndStopsAtItsEnds)
{
    CCDlgBillManageModify dialog;
    dialog.m_vecNavInvoices = {Invoice(1, "/img/a.jpg"), Invoice(2, "/img/b.jpg"), Invoice(3, "")};
    dialog.m_invoice = dialog.m_vecNavInvoices[0];
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(WaitForPictures(dialog));
    EXPECT_FALSE(dialog.Button(1515)->isEnabled());
    EXPECT_TRUE(dialog.Button(1516)->isEnabled());

    Press(Qt::Key_PageUp);  // at the start: nothing
    EXPECT_EQ(dialog.m_invoice.invId, 1);
    Press(Qt::Key_PageDown);
    Press(Qt::Key_PageDown, true);  // held: one page only
    Press(Qt::Key_PageDown, true);
    ASSERT_TRUE(WaitForPictures(dialog));
    EXPECT_EQ(dialog.m_invoice.invId, 2);
    EXPECT_TRUE(dialog.DetailTextShown().startsWith(QStringLiteral("发票号码:2")));
    EXPECT_EQ(dialog.ImagePage()->GetImage()->GetWidth(), 120);
    EXPECT_TRUE(dialog.Button(1515)->isEnabled());

    dialog.OnBnClickedNextPage();
    ASSERT_TRUE(WaitForPictures(dialog));
    EXPECT_EQ(dialog.m_invoice.invId, 3);
    EXPECT_FALSE(dialog.Button(1516)->isEnabled());
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 1);  // no image: the face
    Press(Qt::Key_PageDown);
    EXPECT_EQ(dialog.m_invoice.invId, 3);
    dialog.OnBnClickedPrevPage();
    ASSERT_TRUE(WaitForPictures(dialog));
    EXPECT_EQ(dialog.m_invoice.invId, 2);
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
    EXPECT_TRUE(dialog.Button(1410)->isEnabled());

    // An empty list: paging does nothing.
    dialog.m_vecNavInvoices.clear();
    dialog.OnBnClickedNextPage();
    Press(Qt::Key_PageUp);
    EXPECT_EQ(dialog.m_invoice.invId, 2);
}

TEST_F(DetailDialog, TurnsAreStoredOnTheServiceAndARefusedTurnChangesNothing)
{
    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::InvoiceManagementList;
    dialog.m_vecNavInvoices = {Invoice(1, "/img/a.jpg"), Invoice(2, "/img/b.jpg")};
    dialog.m_invoice = dialog.m_vecNavInvoices[0];
    dialog.show();
    ASSERT_TRUE(WaitForPictures(dialog));

    dialog.OnBnClickedRotateRight();
    const auto request = server.requestsFor("/agent/bill/invoice/changeAngle").back();
    EXPECT_EQ(request.text("angle").value_or(""), "270");
    EXPECT_EQ(request.text("inputType").value_or(""), "0");
    EXPECT_EQ(request.text("invId").value_or(""), "1");
    EXPECT_EQ(dialog.m_invoice.angle, 270);
    EXPECT_EQ(dialog.m_vecNavInvoices[0].angle, 270);  // paging back shows the new angle
    EXPECT_EQ(dialog.ImagePage()->GetImage()->GetWidth(), 200);  // turned a quarter

    server.setAnswer("/agent/bill/invoice/changeAngle", ScriptedAnswer::Json(R"({"code":-20001,"msg":""})"));
    dialog.OnBnClickedRotateLeft();
    EXPECT_EQ(dialog.m_invoice.angle, 270);
    EXPECT_EQ(dialog.ImagePage()->GetImage()->GetWidth(), 200);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(), theCommonTool.GetErrorMessage(-20001));

    // On the face nothing turns and nothing is sent.
    const size_t sent = server.requestsFor("/agent/bill/invoice/changeAngle").size();
    dialog.Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(dialog.Button(1411)->isEnabled());
    dialog.OnBnClickedRotateLeft();
    EXPECT_EQ(server.requestsFor("/agent/bill/invoice/changeAngle").size(), sent);
}

TEST_F(DetailDialog, KeysOfTheWindow)
{
    CCDlgBillManageModify dialog;
    dialog.m_vecNavInvoices = {Invoice(1, ""), Invoice(2, "")};
    dialog.m_invoice = dialog.m_vecNavInvoices[0];
    int saves = 0;
    int prints = 0;
    QObject::connect(&dialog, &CCDlgBillManageModify::saveAsRequested, [&] { ++saves; });
    QObject::connect(&dialog, &CCDlgBillManageModify::printRequested, [&] { ++prints; });
    QLineEdit probe(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    probe.setText(QStringLiteral("abc"));
    probe.setFocus();
    probe.setCursorPosition(1);
    Press(Qt::Key_Right);  // a text input keeps its arrows
    EXPECT_EQ(probe.cursorPosition(), 2);
    // Each key opens the choice of files, closed here unanswered.
    auto cancelChoice = [](CDlgBillManageModifySelect& choice) { choice.reject(); };
    AnswerNextModal<CDlgBillManageModifySelect>(cancelChoice);
    QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(&probe, &save);
    AnswerNextModal<CDlgBillManageModifySelect>(cancelChoice);
    QKeyEvent print(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    QApplication::sendEvent(&probe, &print);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(dialog.Button(1574)->toolTip(), QStringLiteral("Ctrl + S"));
    EXPECT_EQ(dialog.Button(1248)->toolTip(), QStringLiteral("ESC"));
}

TEST_F(DetailDialog, ClosesOnAnAttachmentTab)
{
    theConfig.m_InvoiceSetups.returnVoucher = 1;
    // The pages leave the tabs as the dialog goes, which moves the shown tab under a half-gone
    // dialog.
    for (const QString& tab : {QStringLiteral("查验凭证"), QStringLiteral("附件1"), QStringLiteral("附件2")}) {
        auto dialog = std::make_unique<CCDlgBillManageModify>();
        dialog->m_nMode = CCDlgBillManageModify::BillInvoiceList;
        dialog->m_invoice = Invoice(1, "/img/a.jpg");
        dialog->m_invoice.voucherPath = QStringLiteral("/img/v.jpg");
        dialog->m_invoice.annexid = QStringLiteral("7,9");
        dialog->m_vecAllInvoices = {Invoice(9, "/img/b.jpg"), Invoice(7, "/img/v.jpg")};
        dialog->m_vecNavInvoices = {dialog->m_invoice};
        dialog->show();
        ASSERT_TRUE(WaitForPictures(*dialog));
        int index = 0;
        while (index < dialog->Tabs()->count() && dialog->Tabs()->tabText(index) != tab) ++index;
        dialog->Tabs()->setCurrentIndex(index);
        ASSERT_EQ(dialog->Tabs()->tabText(dialog->Tabs()->currentIndex()), tab);
        dialog->reject();
        dialog.reset();
        QCoreApplication::processEvents();  // anything the closing queued runs now
    }
}

TEST_F(DetailDialog, EveryTextOfTheDialogFitsItsControl)
{
    theConfig.m_InvoiceSetups.returnVoucher = 1;
    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
    dialog.m_invoice = Invoice(1, "/img/a.jpg");
    dialog.m_invoice.voucherPath = QStringLiteral("/img/v.jpg");
    dialog.m_vecAllInvoices = {dialog.m_invoice};
    dialog.m_vecNavInvoices = {dialog.m_invoice};
    dialog.show();
    ASSERT_TRUE(WaitForPictures(dialog));
    const QStringList cut = testsupport::CutTexts(&dialog);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// 关闭 is drawn like the working buttons of its row (打印, 另存为): a face as bright and as
// coloured, a caption as high and as clear, not the washed-out look of a disabled button.
TEST_F(DetailDialog, CloseLooksLikeTheWorkingButtonsBesideIt)
{
    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
    dialog.m_invoice = Invoice(1, "/img/a.jpg");
    dialog.m_vecAllInvoices = {dialog.m_invoice};
    dialog.m_vecNavInvoices = {dialog.m_invoice};
    dialog.show();
    ASSERT_TRUE(WaitForPictures(dialog));
    QCoreApplication::processEvents();
    const auto close = testsupport::MeasureButtonCaption(*dialog.Button(1248));
    for (const int neighbourId : {1249, 1574}) {
        EXPECT_TRUE(testsupport::LooksLikeItsWorkingNeighbour(close, testsupport::MeasureButtonCaption(*dialog.Button(neighbourId))))
            << "关闭 beside " << neighbourId;
    }
}

namespace {

// The rows of the area that hold ink darker than the light background around it.
int InkHeight(const QImage& shown, const QRect& area)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(shown.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    return ink.height();
}

}  // namespace

// The detail text is the dialog's main reading, mostly figures: a line of it is drawn as tall as
// the label 审核状态 beside it (its Chinese at least as tall, its digits at least three quarters
// of that, as a Chinese face draws its digits), not in small grey strokes that read as 9 pixels.
TEST_F(DetailDialog, TheDetailTextReadsAtTheHeightOfTheLabelsBesideIt)
{
    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
    dialog.m_invoice = Invoice(1, "/img/a.jpg");
    dialog.m_invoice.val.front().strValue = QStringLiteral("042758963560");
    dialog.m_vecAllInvoices = {dialog.m_invoice};
    dialog.m_vecNavInvoices = {dialog.m_invoice};
    dialog.show();
    ASSERT_TRUE(WaitForPictures(dialog));
    QCoreApplication::processEvents();

    const QGroupBox* group = dialog.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->title(), QStringLiteral("审核状态"));
    const QImage groupShown = testsupport::ShownPixels(*group).convertToFormat(QImage::Format_RGB32);
    const int labelHeight = InkHeight(groupShown, QRect(0, 0, group->width() / 2, group->fontMetrics().height() + 2));
    ASSERT_GT(labelHeight, 0);

    const QTextEdit& box = dialog.DetailTextBox();
    const QImage boxShown = testsupport::ShownPixels(*box.viewport()).convertToFormat(QImage::Format_RGB32);
    const QFontMetrics metrics(box.font());
    // The first line, "发票号码:042758963560": its name, then its figures.
    const QRect line(0, 0, boxShown.width(), metrics.height() + int(box.document()->documentMargin()));
    QRect ink;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x)
            if (qGray(boxShown.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    const int nameWidth = metrics.horizontalAdvance(QStringLiteral("发票号码"));
    const int figuresStart = ink.left() + metrics.horizontalAdvance(QStringLiteral("发票号码:"));
    const int nameHeight = InkHeight(boxShown, QRect(ink.left(), line.top(), nameWidth, line.height()));
    const int figuresHeight = InkHeight(boxShown, QRect(figuresStart, line.top(), ink.right() - figuresStart + 1, line.height()));
    EXPECT_GE(nameHeight, labelHeight) << "发票号码 beside 审核状态";
    EXPECT_GE(figuresHeight * 4, labelHeight * 3) << "figures " << figuresHeight << " px beside 审核状态's " << labelHeight << " px";
}

// The dashed separators of the detail text stay one line, whatever width the dialog gives the box:
// the whole one wrapped into a stray second line of dashes on a 1366-pixel screen.
TEST_F(DetailDialog, EverySeparatorOfTheDetailTextIsOneLineOfItsBox)
{
    CCDlgBillManageModify dialog;
    dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
    dialog.m_invoice = Invoice(1, "/img/a.jpg");
    for (int field = 1; field <= 11; ++field) {
        InvFieldInfo extra;
        extra.CloudName = QStringLiteral("field%1").arg(field);
        extra.FieldName = QStringLiteral("字段%1").arg(field);
        extra.strValue = QString::number(field);
        dialog.m_invoice.val.push_back(extra);
    }
    dialog.m_vecAllInvoices = {dialog.m_invoice};
    dialog.m_vecNavInvoices = {dialog.m_invoice};
    dialog.show();
    ASSERT_TRUE(WaitForPictures(dialog));
    for (const int width : {1366 * 7 / 10, 1600 * 7 / 10, 1920 * 7 / 10, 600}) {
        dialog.resize(width, dialog.height());
        QCoreApplication::processEvents();
        const QTextEdit& box = dialog.DetailTextBox();
        const qreal room = box.viewport()->width() - 2 * box.document()->documentMargin();
        int separators = 0;
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            if (!block.text().startsWith(QStringLiteral("- -")))
                continue;
            ++separators;
            ASSERT_NE(block.layout(), nullptr);
            EXPECT_EQ(block.layout()->lineCount(), 1) << "dialog " << width << " wide";
            // Not cut shorter than it needs: it still spans most of the line.
            EXPECT_GT(QFontMetricsF(box.font()).horizontalAdvance(block.text()), room * 0.8) << "dialog " << width << " wide";
        }
        EXPECT_EQ(separators, 2) << "dialog " << width << " wide";
    }
}
