#include "invoicecapture/CDlgBillInputModify.h"

#include "CorrectionFixture.h"
#include "support/ButtonCaptionLook.h"
#include "support/DialogOnScreen.h"
#include "support/DrawnFace.h"
#include "support/EnlargedPicture.h"
#include "foundation/InvoiceKindCodes.h"
#include "invoiceface/CPageBillInputShowVirtualImage.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "invoicecapture/CDlgBillInputModifyEdit.h"
#include "invoicecapture/CDlgEditAnnex.h"
#include "standin/model/ReferenceData.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CheckResultPanel.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

using namespace correctiontest;
using standin::ScriptedAnswer;

namespace {

QStringList Captions(const CDlgBillInputModify& dialog)
{
    QStringList captions;
    for (int i = 0; i < dialog.Tabs()->count(); ++i) captions << dialog.Tabs()->tabText(i);
    return captions;
}

bool Settled(const CDlgBillInputModify& dialog)
{
    return testsupport::WaitUntil([&] { return dialog.PendingPictures() == 0; });
}

int PictureWidth(CPageBillInputShowImage* page)
{
    return page && page->GetImage() ? page->GetImage()->GetWidth() : 0;
}

void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

}  // namespace

class CorrectionDialog : public CorrectionFixture {
protected:
    // A purchase invoice with a picture of the given width.
    int purchase(int width, const std::function<void(Invoice&)>& more = {})
    {
        const std::string path = "invoiceimg/p" + std::to_string(width) + ".jpg";
        picture(path, width);
        return add([&](Invoice& invoice) {
            invoice.imgPath = path;
            if (more) more(invoice);
        });
    }
};

TEST_F(CorrectionDialog, TabsOfBothModes)
{
    const int first = addAttachment("annex/a1.jpg", 111);
    const int second = addAttachment("annex/a2.ofd,annex/a2.jpg", 122);
    picture("voucher/v.jpg", 133);
    const QString annexIds = QStringLiteral("%1,%2").arg(first).arg(second);

    // Mode 1: the attachments' files are asked for by id, the voucher comes with the switch.
    const int invoice = purchase(300, [&](Invoice& i) {
        i.voucherPath = "voucher/v.jpg";
        i.annexid = annexIds.toStdString();
    });
    {
        CDlgBillInputModify dialog;
        dialog.m_invoice = record(invoice);
        dialog.m_vecInvoices = {dialog.m_invoice};
        server.clearRequests();
        dialog.show();
        ASSERT_TRUE(Settled(dialog));
        EXPECT_EQ(Captions(dialog), (QStringList{"原始图片", "虚拟图片", "查验凭证", "附件1", "附件2", "添加附件"}));
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
        EXPECT_EQ(PictureWidth(dialog.ImagePage()), 300);
        EXPECT_EQ(PictureWidth(dialog.AnnexPage("查验凭证")), 133);
        EXPECT_EQ(PictureWidth(dialog.AnnexPage("附件1")), 111);
        EXPECT_EQ(PictureWidth(dialog.AnnexPage("附件2")), 122);  // the picture of the OFD pair
        EXPECT_EQ(requestsOf("/invoicepur/getInvoicePurById"), 2u);
        // One record: nowhere to walk.
        EXPECT_FALSE(dialog.Button(CDlgBillInputModify::PrevPage)->isEnabled());
        EXPECT_FALSE(dialog.Button(CDlgBillInputModify::NextPage)->isEnabled());
        EXPECT_TRUE(dialog.Button(CDlgBillInputModify::Rotate180)->isHidden());
    }

    // Mode 2: the attachments are found among the bill's records; without the switch no voucher;
    // an attachment record itself offers no "添加附件".
    theConfig.m_InvoiceSetups.returnVoucher = 0;
    for (const int type : {25, 101}) {
        CDlgBillInputModify dialog;
        dialog.m_nMode = CDlgBillInputModify::BillInvoiceList;
        dialog.m_invoice = record(invoice);
        dialog.m_invoice.invoiceTypeCode = type;
        dialog.m_vecInvoices = records({invoice, second, first});
        dialog.m_vecListInvoices = {dialog.m_invoice};
        server.clearRequests();
        dialog.show();
        ASSERT_TRUE(Settled(dialog));
        QStringList expected{"原始图片", "虚拟图片", "附件1", "附件2"};
        if (type != 101) expected << "添加附件";
        EXPECT_EQ(Captions(dialog), expected);
        EXPECT_EQ(PictureWidth(dialog.AnnexPage("附件1")), 111);
        EXPECT_EQ(requestsOf("/invoicepur/getInvoicePurById"), 0u);
    }
}

// A picture or attachment that cannot be shown is named in its tab as the user added the file,
// as 发票详情 and 浏览审核 name it, in both modes; it was named by the service's number ("40.ofd").
TEST_F(CorrectionDialog, AFileThatCannotBeShownIsNamedAsTheUserAddedIt)
{
    server.context().files.put("annex/40.ofd", "OFD demo attachment 40", true);
    const int annex = add([](Invoice& a) {
        a.invoiceType = invoicekind::kAttachment;
        a.annexType = 3;
        a.imgPath = "annex/40.ofd";
        a.origFileName = "购销合同.ofd";
    });
    server.context().files.put("invoiceimg/41.jpg", "\xFF\xD8\xFF\xE0 cut short", true);
    const int invoice = add([&](Invoice& i) {
        i.imgPath = "invoiceimg/41.jpg";
        i.origFileName = "出租车票.jpg";
        i.annexid = std::to_string(annex);
    });
    for (const auto mode : {CDlgBillInputModify::PurchasePage, CDlgBillInputModify::BillInvoiceList}) {
        SCOPED_TRACE(int(mode));
        CDlgBillInputModify dialog;
        dialog.m_nMode = mode;
        dialog.m_invoice = record(invoice);
        dialog.m_vecInvoices = records({invoice, annex});
        dialog.m_vecListInvoices = {dialog.m_invoice};
        dialog.show();
        ASSERT_TRUE(Settled(dialog));
        ASSERT_EQ(Captions(dialog).value(2), QStringLiteral("附件1"));
        EXPECT_EQ(testsupport::HeldPicture(*dialog.AnnexPage(QStringLiteral("附件1"))),
                  CImageViewerPage::CannotShowPicture(QStringLiteral("文件“购销合同.ofd”已损坏或不是图片，无法显示。"))
                      .convertToFormat(QImage::Format_BGR888));
        EXPECT_EQ(testsupport::HeldPicture(*dialog.ImagePage()),
                  CImageViewerPage::CannotShowPicture(QStringLiteral("图片“出租车票.jpg”已损坏或不是图片，无法显示。"))
                      .convertToFormat(QImage::Format_BGR888));
    }
}

TEST_F(CorrectionDialog, CorrectionAndSaveButtonRules)
{
    struct Case {
        int mode;
        int type;
        std::vector<std::pair<int, const char*>> checks;
        int state;
        bool canModify;
        bool saveEnabled;
    };
    const Case cases[] = {
        {1, 25, {}, 2, true, true},                       // a type outside the verified set
        {1, 21, {{1, "自动查验"}}, 2, false, true},        // blockchain: save with every check passed
        {1, 1, {{1, "自动查验"}}, 2, false, false},
        {1, 1, {{2, "红章检测"}}, 1, true, true},          // a failed recognition check
        {1, 1, {{2, "黑名单"}}, 1, false, false},
        {1, 4, {}, 3, true, true},                        // manual review
        {2, 1, {{1, "自动查验"}}, 2, false, true},         // the bill's list may always save
    };
    for (const Case& c : cases) {
        CDlgBillInputModify dialog;
        dialog.m_nMode = c.mode;
        dialog.m_invoice.invId = 1;
        dialog.m_invoice.invoiceTypeCode = c.type;
        dialog.m_invoice.examineStateCode = c.state;
        for (const auto& [code, name] : c.checks) dialog.m_invoice.linkInfo.push_back({code, QString::fromUtf8(name), {}, {}});
        dialog.show();
        EXPECT_EQ(dialog.m_bCanModify != 0, c.canModify) << c.type << " " << c.mode;
        EXPECT_EQ(dialog.Button(CDlgBillInputModify::SaveAndVerify)->isEnabled(), c.saveEnabled) << c.type << " " << c.mode;
    }
}

TEST_F(CorrectionDialog, StartingTabByStateAndPicture)
{
    const int checking = purchase(300, [](Invoice& i) { i.examineState = standin::model::kChecking; });
    const int bare = add([](Invoice&) {});
    {
        CDlgBillInputModify dialog;
        dialog.m_invoice = record(checking);
        dialog.m_invoice.examineStateCode = 4;
        dialog.show();
        EXPECT_EQ(dialog.PendingPictures(), 0);
        EXPECT_EQ(requestsOf("/download/downloadImg"), 0u);
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
        EXPECT_TRUE(dialog.Button(CDlgBillInputModify::ZoomIn)->isEnabled());
    }
    for (const bool missingFile : {false, true}) {
        CDlgBillInputModify dialog;
        dialog.m_invoice = record(bare);
        if (missingFile) dialog.m_invoice.imgPath = QStringLiteral("invoiceimg/none.jpg");
        dialog.show();
        ASSERT_TRUE(Settled(dialog));
        // No picture: the face, without the view group.
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 1) << missingFile;
        for (int id : {CDlgBillInputModify::RotateRight, CDlgBillInputModify::RotateLeft, CDlgBillInputModify::ZoomIn,
                       CDlgBillInputModify::ZoomOut, CDlgBillInputModify::Reset})
            EXPECT_FALSE(dialog.Button(id)->isEnabled()) << id;
    }
}

// Beside the fields a laptop's dialog writes the invoice's text small: a click on its picture, and
// on the face drawn for an invoice without one, shows it on nearly the whole screen. A click on
// the drawn face did nothing.
TEST_F(CorrectionDialog, AClickOnThePictureOrTheDrawnFaceShowsItLarger)
{
    const int scanned = purchase(300);
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(scanned);
    dialog.show();
    ASSERT_TRUE(Settled(dialog));
    auto openedBy = [&](QWidget& clicked, QPoint at) -> EnlargedPictureWindow* {
        QTest::mouseClick(&clicked, Qt::LeftButton, Qt::NoModifier, at);
        EnlargedPictureWindow* opened = nullptr;
        testsupport::WaitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<EnlargedPictureWindow*>(window); shown && shown->isVisible()) opened = shown;
            return opened != nullptr;
        });
        return opened;
    };
    dialog.Tabs()->setCurrentIndex(0);
    CPageBillInputShowImage& picture = *dialog.ImagePage();
    EnlargedPictureWindow* enlarged = openedBy(picture, picture.GetImageRect().center());
    ASSERT_NE(enlarged, nullptr) << "a click on the picture opened nothing";
    EXPECT_GT(enlarged->Page().GetImageRect().width(), picture.GetImageRect().width());
    enlarged->close();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !enlarged->isVisible(); }));

    // An air ticket's wide face, as the walk met it.
    CPageBillInputShowVirtualImage& face = *dialog.FacePage();
    InvoiceInfo ticket = dialog.m_invoice;
    ticket.invoiceTypeCode = invoicekind::kAirItinerary;
    face.SetInvoiceInfo(ticket);
    dialog.Tabs()->setCurrentWidget(&face);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return face.isVisible(); }));
    enlarged = openedBy(face, face.rect().center());
    ASSERT_NE(enlarged, nullptr) << "a click on the drawn face opened nothing";
    EXPECT_GT(enlarged->Page().GetImageRect().width(), face.width() * 1.2);
    enlarged->close();
}

TEST_F(CorrectionDialog, WalksTheListAndStopsAtItsEnds)
{
    const int a = purchase(100);
    const int b = purchase(200);
    const int c = purchase(300);
    CDlgBillInputModify dialog;
    dialog.m_nMode = CDlgBillInputModify::BillInvoiceList;
    dialog.m_vecListInvoices = records({a, b, c});
    dialog.m_vecInvoices = dialog.m_vecListInvoices;
    dialog.m_invoice = dialog.m_vecListInvoices[0];
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(Settled(dialog));
    EXPECT_FALSE(dialog.Button(CDlgBillInputModify::PrevPage)->isEnabled());

    Press(dialog.Tabs(), Qt::Key_PageUp);  // at the start: nothing
    EXPECT_EQ(dialog.m_invoice.invId, a);
    Press(dialog.Tabs(), Qt::Key_PageDown);
    ASSERT_TRUE(Settled(dialog));
    EXPECT_EQ(dialog.m_invoice.invId, b);
    EXPECT_EQ(PictureWidth(dialog.ImagePage()), 200);
    dialog.OnBnClickedNext();
    ASSERT_TRUE(Settled(dialog));
    EXPECT_EQ(dialog.m_invoice.invId, c);
    EXPECT_FALSE(dialog.Button(CDlgBillInputModify::NextPage)->isEnabled());
    dialog.OnBnClickedNext();
    // The editor hands its keys on.
    emit dialog.Editor()->hotKeyRelay(QKeyCombination(Qt::NoModifier, Qt::Key_PageDown));
    EXPECT_EQ(dialog.m_invoice.invId, c);
    emit dialog.Editor()->hotKeyRelay(QKeyCombination(Qt::NoModifier, Qt::Key_PageUp));
    ASSERT_TRUE(Settled(dialog));
    EXPECT_EQ(dialog.m_invoice.invId, b);
    EXPECT_EQ(PictureWidth(dialog.ImagePage()), 200);
    EXPECT_TRUE(dialog.Button(CDlgBillInputModify::PrevPage)->isEnabled());
    EXPECT_TRUE(dialog.Button(CDlgBillInputModify::NextPage)->isEnabled());
    // Esc from the editor closes.
    emit dialog.Editor()->hotKeyRelay(QKeyCombination(Qt::NoModifier, Qt::Key_Escape));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(CorrectionDialog, QuarterTurnsAreStoredAndARefusedTurnChangesNothing)
{
    const int invoice = purchase(300);
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(invoice);
    dialog.m_vecInvoices = {dialog.m_invoice};
    dialog.show();
    ASSERT_TRUE(Settled(dialog));

    dialog.OnBnClickedRotateRight();
    EXPECT_EQ(dialog.m_invoice.angle, 270);
    EXPECT_EQ(dialog.m_vecInvoices[0].angle, 270);
    EXPECT_EQ(stored(invoice).angle, 270);
    EXPECT_EQ(sent("/agent/bill/invoice/changeAngle", "angle"), std::vector<std::string>{"270"});
    EXPECT_EQ(sent("/agent/bill/invoice/changeAngle", "inputType"), std::vector<std::string>{"1"});
    EXPECT_EQ(dialog.ImagePage()->GetImage()->GetWidth(), 100);  // turned on the page
    dialog.OnBnClickedRotateLeft();
    EXPECT_EQ(dialog.m_invoice.angle, 0);
    EXPECT_EQ(stored(invoice).angle, 0);

    server.setAnswer("/agent/bill/invoice/changeAngle", ScriptedAnswer::Json(R"({"code":-9,"msg":"不能旋转"})"));
    dialog.OnBnClickedRotateRight();
    EXPECT_EQ(dialog.m_invoice.angle, 0);
    EXPECT_EQ(stored(invoice).angle, 0);
    EXPECT_EQ(dialog.ImagePage()->GetImage()->GetWidth(), 300);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(CorrectionDialog, IgnoringAWarningUpdatesThePanelAndTheListEntry)
{
    const int invoice = purchase(300, [](Invoice& i) {
        i.examineState = standin::model::kManualReview;
        i.checks = {{"redChapter", standin::model::kCheckWarning}};
        i.checkMessages = {{"redChapter", "印章不清"}};
    });
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(invoice);
    dialog.m_invoice.linkInfo = {{6, QStringLiteral("红章检测"), QStringLiteral("redChapter"), QStringLiteral("印章不清")}};
    dialog.m_vecInvoices = {dialog.m_invoice};
    dialog.show();
    ASSERT_TRUE(Settled(dialog));
    EXPECT_EQ(dialog.ReasonShown(), QStringLiteral("印章不清"));
    EXPECT_FALSE(dialog.Button(CDlgBillInputModify::IgnoreWarning)->isHidden());

    dialog.OnBnClickedIgnoreWarning();
    EXPECT_TRUE(boxes.texts().isEmpty());
    for (const InvoiceInfo* entry : {&dialog.m_invoice, &dialog.m_vecInvoices[0]}) {
        EXPECT_EQ(entry->examineStateCode, 2);
        EXPECT_EQ(entry->examineStateText, QStringLiteral("查验成功"));
        const auto red = std::find_if(entry->linkInfo.begin(), entry->linkInfo.end(),
                                      [](const CheckInfo& check) { return check.key == QStringLiteral("redChapter"); });
        ASSERT_NE(red, entry->linkInfo.end());
        EXPECT_EQ(red->code, 5);
    }
    EXPECT_GE(dialog.CheckPanel().Buttons().size(), 1u);
    EXPECT_TRUE(dialog.Button(CDlgBillInputModify::IgnoreWarning)->isHidden());

    // A refusal is shown and changes nothing.
    server.setAnswer("/invoicepur/IgnoreWarning", ScriptedAnswer::Json(R"({"code":-4,"msg":"已入库"})"));
    dialog.m_invoice.examineStateCode = 3;
    dialog.OnBnClickedIgnoreWarning();
    EXPECT_EQ(boxes.texts(), QStringList{"已入库"});
    EXPECT_EQ(dialog.m_invoice.examineStateCode, 3);
}

TEST_F(CorrectionDialog, AddingAttachmentsReloadsTheTabsFromTheOpenersList)
{
    const int attachment = addAttachment("annex/n.jpg", 144);
    const int invoice = purchase(300);
    struct Case {
        int mode;
        const char* listPath;
    };
    for (const Case c : {Case{1, "/invoicepur/getPur"}, Case{2, "/agent/bill/invoice/getReim"}}) {
        change(invoice, [](Invoice& i) { i.annexid.clear(); });
        const int bill = ownBill();
        if (c.mode == 2) {
            change(invoice, [&](Invoice& i) { i.bid = bill; i.purchase = false; });
            change(attachment, [&](Invoice& i) { i.bid = bill; i.purchase = false; });
        }
        CDlgBillInputModify dialog;
        dialog.m_nMode = c.mode;
        dialog.m_nBillId = bill;
        dialog.m_nPageSize = 1000;
        dialog.m_invoice = record(invoice);
        dialog.m_vecInvoices = records({invoice, attachment});
        dialog.m_vecListInvoices = {dialog.m_invoice};
        dialog.show();
        ASSERT_TRUE(Settled(dialog));
        ASSERT_EQ(Captions(dialog).last(), QStringLiteral("添加附件"));
        server.clearRequests();

        // The attachment dialog binds the new attachment. The user's list may also hold other
        // attachments of the demo data (mode 1 reads all of them), so its row is found by id.
        AnswerNextModal<CDlgEditAnnex>([&](CDlgEditAnnex& annex) {
            const auto& listed = annex.Annexes();
            const auto found = std::find_if(listed.begin(), listed.end(),
                                            [&](const InvoiceInfo& a) { return a.invId == attachment; });
            EXPECT_NE(found, listed.end()) << c.mode;
            if (found != listed.end()) annex.List()->SetCheck(int(found - listed.begin()), true);
            annex.OnBnClickedConfirm();
            if (annex.isVisible()) annex.reject();
        });
        dialog.Tabs()->setCurrentIndex(dialog.Tabs()->count() - 1);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !QApplication::activeModalWidget() && requestsOf(c.listPath) > 0; }));
        ASSERT_TRUE(Settled(dialog));
        EXPECT_EQ(dialog.m_invoice.annexid, QString::number(attachment)) << c.mode;
        EXPECT_EQ(Captions(dialog), (QStringList{"原始图片", "虚拟图片", "附件1", "添加附件"})) << c.mode;
        EXPECT_EQ(PictureWidth(dialog.AnnexPage("附件1")), 144);
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
    }
}

namespace {

// Where the page shows the stand-in's dark cyan picture.
QRect DrawnPicture(QWidget* page)
{
    const QImage shot = page->grab().toImage();
    QRect drawn;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() < 40 && std::abs(c.green() - 128) < 30 && std::abs(c.blue() - 128) < 30)
                drawn |= QRect(x, y, 1, 1);
        }
    return drawn;
}

// The bounds of the pixels a picture button's caption adds to its face: the button drawn with
// its caption against the same button drawn without.
QRect CaptionInk(CGdipButton* button)
{
    const QImage withCaption = button->grab().toImage();
    const QString words = button->text();
    button->setText(QString());
    const QImage face = button->grab().toImage();
    button->setText(words);
    QRect ink;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (face.pixel(x, y) != withCaption.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    return ink;
}

}  // namespace

TEST_F(CorrectionDialog, ButtonsReadTheirCaptionsAndAnAttachmentIsFittedAndCentred)
{
    const int annex = addAttachment("annex/wide.jpg", 400);
    const int invoice = purchase(300, [&](Invoice& i) { i.annexid = std::to_string(annex); });
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(invoice);
    dialog.m_vecInvoices = {dialog.m_invoice};
    dialog.show();
    ASSERT_TRUE(Settled(dialog));

    // 取消 and 保存并审核 are written on their faces, whole and in the middle: as wide as their
    // characters in the caption's font.
    for (const auto& [id, caption] : {std::pair{int(CDlgBillInputModify::Cancel), QStringLiteral("取消")},
                                      std::pair{int(CDlgBillInputModify::SaveAndVerify), QStringLiteral("保存并审核")}}) {
        SCOPED_TRACE(caption.toStdString());
        auto* button = static_cast<CGdipButton*>(dialog.Button(id));
        EXPECT_EQ(button->Caption(), caption);
        const QRect ink = CaptionInk(button);
        const QRect text = QFontMetrics(button->CaptionFont()).tightBoundingRect(caption);
        EXPECT_NEAR(ink.width(), text.width(), 3) << "drawn " << ink.width() << " px wide";
        EXPECT_NEAR(ink.center().x(), button->width() / 2, 3);
        EXPECT_NEAR(ink.center().y(), button->height() / 2, 3);
    }

    dialog.Tabs()->setCurrentIndex(Captions(dialog).indexOf(QStringLiteral("附件1")));
    CPageBillInputShowImage* page = dialog.AnnexPage(QStringLiteral("附件1"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->isVisible(); }));
    const QRect drawn = DrawnPicture(page);
    ASSERT_FALSE(drawn.isEmpty());
    // A wide picture fills the page's width (within the page's frame) and sits in the middle
    // of its height.
    EXPECT_LE(drawn.left(), 6);
    EXPECT_LE(std::abs(drawn.left() - (page->width() - 1 - drawn.right())), 3)
        << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height() << " in "
        << page->width() << "x" << page->height();
    EXPECT_LE(std::abs(drawn.top() - (page->height() - 1 - drawn.bottom())), 4)
        << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height() << " in "
        << page->width() << "x" << page->height();
}

TEST_F(CorrectionDialog, ClosesOnAnAttachmentTab)
{
    const int first = addAttachment("annex/close1.jpg", 111);
    const int second = addAttachment("annex/close2.jpg", 122);
    const int invoice = purchase(300, [&](Invoice& i) { i.annexid = std::to_string(first) + "," + std::to_string(second); });
    // The pages leave the tabs as the dialog goes, which moves the shown tab under a half-gone
    // dialog; from the last attachment it moves onto "添加附件".
    for (const QString& tab : {QStringLiteral("附件1"), QStringLiteral("附件2")}) {
        auto dialog = std::make_unique<CDlgBillInputModify>();
        dialog->m_invoice = record(invoice);
        dialog->m_vecInvoices = {dialog->m_invoice};
        dialog->show();
        ASSERT_TRUE(Settled(*dialog));
        dialog->Tabs()->setCurrentIndex(Captions(*dialog).indexOf(tab));
        ASSERT_EQ(dialog->Tabs()->tabText(dialog->Tabs()->currentIndex()), tab);
        dialog->reject();
        dialog.reset();
        QCoreApplication::processEvents();  // anything the closing queued runs now
    }
}

// The bottom row is one family: 保存并审核 and 取消 are drawn like 另存为, 上一页 and 下一页 beside
// them (a face as bright and as coloured, a caption as high, as far above its face and as crisp),
// not smaller and paler than their neighbours. 另存为 is the measure: its face carries its own words.
TEST_F(CorrectionDialog, TheBottomRowsButtonsLookAlike)
{
    const int first = purchase(100);
    const int shown = purchase(300);
    const int last = purchase(200);
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(shown);
    dialog.m_vecInvoices = records({first, shown, last});
    dialog.show();
    ASSERT_TRUE(Settled(dialog));
    // As wide as on the program's screens: on the suite's small screen the row reaches over the
    // tabs' pane, whose frame shows through the faces' soft edges.
    dialog.resize(1200, dialog.height());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::ShownPixels(dialog).width() == 1200; }));
    QCoreApplication::processEvents();
    const auto saveAs = testsupport::MeasureButtonCaption(*dialog.Button(CDlgBillInputModify::SaveAs));
    const struct {
        int id;
        const char* caption;
    } row[] = {{CDlgBillInputModify::PrevPage, "上一页"},
               {CDlgBillInputModify::NextPage, "下一页"},
               {CDlgBillInputModify::SaveAndVerify, "保存并审核"},
               {CDlgBillInputModify::Cancel, "取消"}};
    for (const auto& button : row) {
        ASSERT_TRUE(dialog.Button(button.id)->isEnabled()) << button.caption;
        EXPECT_TRUE(testsupport::LooksLikeItsWorkingNeighbour(testsupport::MeasureButtonCaption(*dialog.Button(button.id)), saveAs))
            << button.caption << " beside 另存为";
    }
}

// The correction dialog on the screen the test runs on and (through ctest) on a 1366 x 768 laptop
// screen and a 1600 x 1000 screen at 100, 150 and 200 %: within the work area, its buttons and
// words whole, and no button of the bottom row over the tabs (on a narrow window 另存为 and 上一页
// lay over the third tab).
class DesktopScaleCorrectionDialog : public CorrectionDialog {
protected:
    // An invoice of that kind with those values, its face fields completed as the service does.
    int kind(int type, const char* values)
    {
        const int id = add([&](Invoice& i) {
            i.invoiceType = type;
            i.val = values;
        });
        server.context().model.write(
            [&](standin::model::ModelData& data) { standin::model::CompleteFaceFields(data.reference, *data.invoices.find(id)); });
        return id;
    }
};

TEST_F(DesktopScaleCorrectionDialog, KeepsToTheWorkAreaAndItsBottomRowOffTheTabs)
{
    const int annex = addAttachment("annex/scaled.jpg", 120);
    const int first = purchase(100);
    const int shown = purchase(300, [&](Invoice& i) { i.annexid = std::to_string(annex); });
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(shown);
    dialog.m_vecInvoices = records({first, shown});
    dialog.show();
    ASSERT_TRUE(Settled(dialog));
    testsupport::ExpectDialogFitsTheScreen(dialog, testsupport::SizedBy::Design);
    const QRect tabs = dialog.Tabs()->geometry();
    for (const int id : {CDlgBillInputModify::SaveAs, CDlgBillInputModify::PrevPage, CDlgBillInputModify::NextPage,
                         CDlgBillInputModify::SaveAndVerify, CDlgBillInputModify::Cancel}) {
        const QRect button = dialog.Button(id)->geometry();
        EXPECT_FALSE(button.intersects(tabs)) << id << " at x " << button.x() << " over the tabs ending at x " << tabs.right()
                                               << ", y " << tabs.bottom();
    }
}

// The field editor's values on the screen the test runs on and (through ctest) on both screens at
// 100, 150 and 200 %: the form shows across the editor without scrolling sideways (the fee type
// combo kept its arrow off the view, amounts and account numbers were cut at its edge), every
// value reads whole in its box or, where the box cannot hold it, in the box's tip, and every
// caption, the goods rows' too, reads whole.
TEST_F(DesktopScaleCorrectionDialog, FieldEditorShowsEveryValueWholeAcrossTheEditor)
{
    QString version;
    ASSERT_EQ(theWebClient.GetInvoiceField(QString(), theConfig.m_vecInvType, version), 0);
    const int vat = kind(1, R"({"salesName":"南京嘉木餐饮管理有限公司","amountTax":"1263.17","billingDate":"2026-10-16",)"
                             R"("salesBankAndNo":"农业银行成都武侯区支行 4905564239221715003","totalTax":"343.20",)"
                             R"("invoiceLists":[{"commodityName":"电子元件","specificationModel":"","unit":"个",)"
                             R"("quantity":"16","unitPrice":"26.89","amount":"430.24","taxRate":"13%","tax":"55.93"}]})");
    const int air = kind(27, R"({"name":"张三","fuelSurcharge":"30.00","amountTax":"1280.00","billingDate":"2026-10-16",)"
                             R"("flights":[{"from":"南京禄口","to":"北京首都","carrier":"中国国际航空","flightNumber":"CA1502",)"
                             R"("seat":"Y","date":"2026-10-16","time":"08:30"}]})");
    const int car = kind(3, R"({"amountTax":"86000.00"})");
    for (const int shown : {vat, air, car}) {
        CDlgBillInputModify dialog;
        dialog.m_invoice = record(shown);
        dialog.m_nMode = CDlgBillInputModify::BillInvoiceList;
        dialog.m_vecInvoices = dialog.m_vecListInvoices = records({shown});
        dialog.show();
        ASSERT_TRUE(Settled(dialog));
        CDlgBillInputModifyEdit& editor = *dialog.Editor();
        const QWidget& form = *editor.Content();
        SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()) + " " + editor.GetSelInvoiceType().toStdString());
        ASSERT_FALSE(editor.GetSelInvoiceType().isEmpty());
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return editor.verticalScrollBar()->isVisible() == (editor.verticalScrollBar()->maximum() > 0);
        }));
        // The form shows across the editor, on a 1366-pixel laptop screen at 200 % (683 across)
        // too, where the longest captions stand above their boxes.
        const int viewWidth = editor.viewport()->width();
        int values = 0;
        for (QWidget* box : form.findChildren<QWidget*>()) {
            const auto* edit = qobject_cast<const QLineEdit*>(box);
            const auto* combo = qobject_cast<const QComboBox*>(box);
            if ((!edit && !combo) || !box->isVisibleTo(&form) || box->parentWidget() != &form ||
                qobject_cast<const QAbstractSpinBox*>(box->parentWidget()))
                continue;
            const QString text = edit ? edit->text() : combo->currentText();
            SCOPED_TRACE(text.toStdString());
            ++values;
            EXPECT_LE(box->x() + box->width(), viewWidth) << "box at " << box->x() << ", " << box->width() << " wide";
            int room = box->width() - 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) - 4 - 1;
            if (combo) {
                QStyleOptionComboBox option;
                option.initFrom(box);
                room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
            }
            if (box->fontMetrics().horizontalAdvance(text) > room) {
                EXPECT_EQ(box->toolTip(), text) << "room " << room;
            }
        }
        EXPECT_GE(values, 8);
        if (shown == vat) {
            EXPECT_EQ(editor.m_vecDetailEdit.size(), 1u);
        }
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&form) || label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_FALSE(label->text().contains(QChar(0x2026)));
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
            EXPECT_LE(label->x() + label->width(), viewWidth);
        }
    }
}

// The field editor of the dialog, for the service's own kinds of invoice, on the screen the test
// runs on and (through ctest) on both screens at 100, 150 and 200 %: every caption shows whole
// within the editor's form, and every box is wide enough to read and type in (its content or
// seven characters, whichever is less, and at least four; a choice box four, with its whole
// choice in its tip) and lies within the form, brought in by the scroll bars
// where the editor is narrower than the form (at 150 % and 200 % the captions were cut on the left
// and the boxes squeezed to a few pixels).
TEST_F(DesktopScaleCorrectionDialog, FieldEditorShowsItsCaptionsWholeAndItsBoxesUsable)
{
    QString version;
    ASSERT_EQ(theWebClient.GetInvoiceField(QString(), theConfig.m_vecInvType, version), 0);
    const int vat = kind(1, R"({"salesName":"南京嘉木餐饮管理有限公司","amountTax":"1263.17","billingDate":"2026-10-16"})");
    const int air = kind(27, R"({"name":"张三","fuelSurcharge":"30.00","amountTax":"1280.00","billingDate":"2026-10-16",)"
                             R"("flights":[{"from":"南京禄口","to":"北京首都","carrier":"中国国际航空","flightNumber":"CA1502",)"
                             R"("seat":"Y","date":"2026-10-16","time":"08:30"}]})");
    const int car = kind(3, R"({"amountTax":"86000.00"})");
    // The last: the VAT invoice on a travel bill as an out-of-town transport fee, with its legs.
    const std::pair<int, bool> cases[] = {{vat, false}, {air, false}, {car, false}, {vat, true}};
    for (const auto& [shown, travel] : cases) {
        CDlgBillInputModify dialog;
        dialog.m_invoice = record(shown);
        dialog.m_nMode = CDlgBillInputModify::BillInvoiceList;
        dialog.m_vecInvoices = dialog.m_vecListInvoices = records({shown});
        if (travel) {
            dialog.m_nReimbType = 1;
            dialog.m_invoice.costType = QStringLiteral("异地交通费");
            TravelAllopatry leg;
            leg.leaveDate = QStringLiteral("2026-10-15");
            leg.from = QStringLiteral("南京");
            leg.arriveDate = QStringLiteral("2026-10-16");
            leg.to = QStringLiteral("北京");
            leg.vehicle = QStringLiteral("飞机");
            dialog.m_invoice.allopatry = {leg};
        }
        dialog.show();
        ASSERT_TRUE(Settled(dialog));
        const CDlgBillInputModifyEdit& editor = *dialog.Editor();
        const QWidget& form = *editor.Content();
        SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()) + " " + editor.GetSelInvoiceType().toStdString() +
                     (travel ? " on a travel bill" : ""));
        ASSERT_FALSE(editor.GetSelInvoiceType().isEmpty());
        if (shown == air) {
            ASSERT_EQ(editor.m_vecDetailEdit.size(), 1u);
        }
        ASSERT_EQ(editor.m_vecTravelEdit.size(), travel ? 1u : 0u);
        // The scroll bars show once the event loop has seen their ranges.
        const auto barsSettled = [&] {
            const QScrollBar* across = editor.horizontalScrollBar();
            const QScrollBar* down = editor.verticalScrollBar();
            const bool acrossWanted = across->maximum() > 0 && editor.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            return across->isVisible() == acrossWanted && down->isVisible() == (down->maximum() > 0);
        };
        ASSERT_TRUE(testsupport::WaitUntil(barsSettled));
        const QRect formRect = form.rect();
        // What the scroll bars bring in: the whole form, or only what the view shows.
        const int reachWidth =
            editor.viewport()->width() + (editor.horizontalScrollBar()->isVisible() ? editor.horizontalScrollBar()->maximum() : 0);
        const int reachHeight = editor.viewport()->height() + editor.verticalScrollBar()->maximum();
        const auto within = [&](const QWidget* control) {
            const QRect rect = control->geometry();
            return formRect.contains(rect) && rect.right() < reachWidth && rect.bottom() < reachHeight;
        };
        int labels = 0;
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&form) || label->text().isEmpty())
                continue;
            ++labels;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_TRUE(within(label)) << label->x() << "," << label->y() << " " << label->width() << " in "
                                       << formRect.width() << "x" << formRect.height();
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
            EXPECT_FALSE(label->text().contains(QChar(0x2026)));
        }
        EXPECT_GE(labels, 4);
        // Seven characters of the form's text, or the content's width where that is less, and
        // never less than four characters: room to read a value and to type one.
        const auto characters = [&](int count) { return form.fontMetrics().horizontalAdvance(QStringLiteral("汉").repeated(count)); };
        int boxes = 0;
        for (QWidget* box : form.findChildren<QWidget*>()) {
            const auto* edit = qobject_cast<const QLineEdit*>(box);
            const auto* combo = qobject_cast<const QComboBox*>(box);
            const auto* spin = qobject_cast<const QAbstractSpinBox*>(box);
            if ((!edit && !combo && !spin) || !box->isVisibleTo(&form) || box->parentWidget() != &form)
                continue;
            ++boxes;
            QString text = edit ? edit->text() : combo ? combo->currentText() : spin->text();
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(within(box)) << box->x() << "," << box->y() << " " << box->width() << " in " << formRect.width()
                                     << "x" << formRect.height();
            // The room for text: the box less its frame and, for a combo or a date, its button.
            int room = box->width() - 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) - 4;
            if (combo) {
                QStyleOptionComboBox option;
                option.initFrom(box);
                room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
            } else if (spin) {
                room -= box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
            }
            // A choice box on a form too narrow for it keeps four characters and its whole choice in
            // its tip.
            const int advance = box->fontMetrics().horizontalAdvance(text);
            EXPECT_GE(room, std::min(characters(combo ? 4 : 7), std::max(characters(4), advance)))
                << "box " << box->width() << " wide";
            if (combo && advance > room) {
                EXPECT_EQ(box->toolTip(), text);
            }
        }
        EXPECT_GE(boxes, 4);
    }
}

// The field editor's form on the screen the test runs on and (through ctest) on both screens at
// 100, 150 and 200 %, for a VAT invoice with goods lines and long bank and account values, an air
// ticket and a motor-vehicle invoice: scrolled to its start, every caption, required-field star,
// combo arrow, box and goods row delete button lies inside the visible pane, and no sideways
// scrolling is offered (on a narrow editor the form was wider than its pane: the arrows, stars and
// the goods row's X lay right of it). Where the fields go one a line every box starts at one x,
// the combos' and the goods cells' too (the combos started after their own captions, the goods
// boxes right of the fields'); where a goods row's cells go one a line under two columns of
// fields, they start where the fields' first column does. Every text fits its control or, for a
// value or a choice, reads whole in its tip.
TEST_F(DesktopScaleCorrectionDialog, FieldEditorKeepsItsFormInThePaneWithItsBoxesInLine)
{
    QString version;
    ASSERT_EQ(theWebClient.GetInvoiceField(QString(), theConfig.m_vecInvType, version), 0);
    const int vat = kind(1, R"({"salesName":"南京嘉木餐饮管理有限公司","amountTax":"1263.17","billingDate":"2026-10-16",)"
                             R"("purchaserBank":"中国工商银行股份有限公司北京中关村科技园区支行 0200001234567890123",)"
                             R"("salesBankAndNo":"中国农业银行股份有限公司成都武侯区支行 4905564239221715003",)"
                             R"("salesAddressPhone":"四川省成都市武侯区天府大道北段1700号环球中心 028-85512345",)"
                             R"("invoiceLists":[{"commodityName":"*电子元件*贴片电容","specificationModel":"XH-2000",)"
                             R"("unit":"个","quantity":"16","unitPrice":"26.89","amount":"430.24","taxRate":"13%","tax":"55.93"},)"
                             R"({"commodityName":"*信息技术服务*软件维护费","specificationModel":"","unit":"项","quantity":"1",)"
                             R"("unitPrice":"833.93","amount":"833.93","taxRate":"6%","tax":"50.04"}]})");
    const int air = kind(27, R"({"name":"张三","fuelSurcharge":"30.00","amountTax":"1280.00","billingDate":"2026-10-16",)"
                             R"("flights":[{"from":"南京禄口","to":"北京首都","carrier":"中国国际航空","flightNumber":"CA1502",)"
                             R"("seat":"Y","date":"2026-10-16","time":"08:30"}]})");
    const int car = kind(3, R"({"amountTax":"86000.00"})");
    for (const int shown : {vat, air, car}) {
        CDlgBillInputModify dialog;
        dialog.m_invoice = record(shown);
        dialog.m_nMode = CDlgBillInputModify::BillInvoiceList;
        dialog.m_vecInvoices = dialog.m_vecListInvoices = records({shown});
        dialog.show();
        ASSERT_TRUE(Settled(dialog));
        CDlgBillInputModifyEdit& editor = *dialog.Editor();
        const QWidget& form = *editor.Content();
        SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()) + " " + editor.GetSelInvoiceType().toStdString());
        ASSERT_FALSE(editor.GetSelInvoiceType().isEmpty());
        if (shown == vat) {
            ASSERT_EQ(editor.m_vecDetailEdit.size(), 2u);
        }
        const QScrollBar& across = *editor.horizontalScrollBar();
        const QScrollBar& down = *editor.verticalScrollBar();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return down.isVisible() == (down.maximum() > 0); }));
        EXPECT_EQ(across.value(), 0);
        EXPECT_FALSE(across.isVisible()) << "sideways range " << across.maximum();
        // What the editor shows of the form, in the form's coordinates.
        const int paneWidth = editor.viewport()->width();
        const auto inPane = [&](const QRect& rect) { return rect.left() >= 0 && rect.right() < paneWidth; };
        const auto where = [](const QRect& rect) {
            return "from x " + std::to_string(rect.left()) + " to " + std::to_string(rect.right());
        };
        SCOPED_TRACE("pane " + std::to_string(paneWidth) + " wide");

        int captions = 0;
        int stars = 0;
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&form) || label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            ++(label->text() == QLatin1String("*") ? stars : captions);
            EXPECT_TRUE(inPane(label->geometry())) << where(label->geometry());
            EXPECT_FALSE(label->text().contains(QChar(0x2026)));
            if (!label->wordWrap()) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
            } else {
                EXPECT_LE(label->heightForWidth(label->contentsRect().width()), label->contentsRect().height());
            }
        }
        EXPECT_GE(captions, 6);
        EXPECT_GE(stars, 1);

        int deleteButtons = 0;
        for (const QPushButton* button : form.findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(&form) || button->text() != QLatin1String("X"))
                continue;
            ++deleteButtons;
            EXPECT_TRUE(inPane(button->geometry())) << "X " << where(button->geometry());
        }
        EXPECT_EQ(deleteButtons, int(editor.m_vecDetailEdit.size()));

        // Every box within the pane, its text whole in it or in its tip; a combo's arrow too.
        for (QWidget* box : form.findChildren<QWidget*>()) {
            const auto* edit = qobject_cast<const QLineEdit*>(box);
            const auto* combo = qobject_cast<const QComboBox*>(box);
            const auto* spin = qobject_cast<const QAbstractSpinBox*>(box);
            if ((!edit && !combo && !spin) || !box->isVisibleTo(&form) || box->parentWidget() != &form)
                continue;
            const QString text = edit ? edit->text() : combo ? combo->currentText() : spin->text();
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(inPane(box->geometry())) << "box " << where(box->geometry());
            if (spin)
                continue;
            int room = box->width() - 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) - 4 - 1;
            if (combo) {
                QStyleOptionComboBox option;
                option.initFrom(box);
                const QRect arrow =
                    box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).translated(box->pos());
                EXPECT_TRUE(inPane(arrow)) << "arrow " << where(arrow);
                // The choice is drawn a pixel inside its field on either side.
                room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 2;
            }
            if (box->fontMetrics().horizontalAdvance(text) > room) {
                EXPECT_EQ(box->toolTip(), text) << "room " << room;
            }
        }

        // The boxes' left edges.
        std::vector<const QWidget*> fields;
        for (const auto& [key, box] : editor.m_vecEdit)
            if (box->isVisibleTo(&form))
                fields.push_back(box);
        ASSERT_GE(fields.size(), 3u);
        const bool twoColumns = std::any_of(fields.begin(), fields.end(), [&](const QWidget* box) {
            return std::any_of(fields.begin(), fields.end(), [&](const QWidget* other) { return other != box && other->y() == box->y(); });
        });
        const auto leftmost = *std::min_element(fields.begin(), fields.end(),
                                                [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        const int boxesLeft = leftmost->x();
        std::vector<std::pair<std::string, const QWidget*>> inLine;
        if (!twoColumns) {
            for (const QWidget* box : fields)
                inLine.emplace_back("field", box);
            for (const QComboBox* combo : {editor.TypeCombo(), editor.FeeCombo()})
                if (combo->isVisibleTo(&form))
                    inLine.emplace_back(combo->currentText().toStdString() + " combo", combo);
        }
        for (const CDlgBillInputModifyEdit::KeyedControls& row : editor.m_vecDetailEdit)
            for (const auto& [key, cell] : row) {
                const bool alone = std::none_of(row.begin(), row.end(), [&](const CDlgBillInputModifyEdit::KeyedControl& other) {
                    return other.second != cell && other.second->y() == cell->y();
                });
                if (alone)
                    inLine.emplace_back("goods cell " + key.toStdString(), cell);
            }
        for (const auto& [name, box] : inLine) {
            EXPECT_EQ(box->x(), boxesLeft) << name << " out of line with the fields' boxes";
        }
    }
}

// The invoice-type combo of the field editor on both screens at 100, 150 and 200 %: the chosen
// kind's name whole in the box, whichever kind is chosen ("航空运输电子客票行程单" showed its first
// seven characters at 150 % and 200 %), or, where the box lined up with the fields' boxes already
// reaches to the pane's edge and still cuts it, whole in the box's tip; and every kind's name
// whole in the open list.
TEST_F(DesktopScaleCorrectionDialog, TheTypeComboShowsEveryKindWhole)
{
    QString version;
    ASSERT_EQ(theWebClient.GetInvoiceField(QString(), theConfig.m_vecInvType, version), 0);
    const int shown = purchase(100);
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(shown);
    dialog.m_vecInvoices = records({shown});
    dialog.show();
    ASSERT_TRUE(Settled(dialog));
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    QComboBox& combo = *dialog.Editor()->TypeCombo();
    ASSERT_GE(combo.findText(QStringLiteral("航空运输电子客票行程单")), 0);
    for (int row = 0; row < combo.count(); ++row) {
        SCOPED_TRACE(combo.itemText(row).toStdString());
        combo.setCurrentIndex(row);
        QCoreApplication::processEvents();
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
        const CDlgBillInputModifyEdit& editor = *dialog.Editor();
        if (field.width() < combo.fontMetrics().horizontalAdvance(combo.currentText())) {
            const int paneEdge = editor.contentsRect().width() - editor.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &editor);
            EXPECT_GE(combo.x() + combo.width(), paneEdge - 2) << "box " << combo.width() << " cuts the kind";
            EXPECT_EQ(combo.toolTip(), combo.currentText());
        }
        EXPECT_TRUE(editor.Content()->rect().contains(combo.geometry()));
    }

    combo.showPopup();
    QAbstractItemView& list = *combo.view();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list.isVisible(); }));
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(QRect(list.window()->pos(), list.window()->size())));
    const QFontMetrics metrics(list.font());
    for (int row = 0; row < combo.count(); ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        list.scrollTo(index);
        const QRect item = list.visualRect(index) & list.viewport()->rect();
        SCOPED_TRACE(combo.itemText(row).toStdString());
        // The text with the small margin the list keeps on either side of it.
        EXPECT_GE(item.width(), metrics.horizontalAdvance(combo.itemText(row)) + 4) << "list " << list.width();
    }
    combo.hidePopup();
}

namespace {

// One notch of the wheel turned down over the middle of `control`; true when the control took it.
// One it leaves is handed on to its parents by the application (a desktop's wheel turn is; one
// sent by a test is not, so the test reads whether the field took it).
bool TurnWheelDownOver(QWidget& control)
{
    const QPointF centre = control.rect().center();
    QWheelEvent wheel(centre, control.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&control, &wheel);
    return wheel.isAccepted();
}

}  // namespace

// Scrolling 修改发票信息's fields with the wheel turned the date or the kind that slid under the
// pointer (an air ticket's 到达日期 went from 10-15 to 10-17, unseen): a field without the keyboard
// leaves the wheel to the form, which scrolls.
TEST_F(DesktopScaleCorrectionDialog, TheWheelScrollsTheFieldsAndTurnsNoValueItPassesOver)
{
    const int vat = kind(1, R"({"salesName":"南京嘉木餐饮管理有限公司","amountTax":"1263.17","billingDate":"2026-10-15",)"
                            R"("invoiceLists":[{"commodityName":"电子元件","specificationModel":"","unit":"个",)"
                            R"("quantity":"16","unitPrice":"26.89","amount":"430.24","taxRate":"13%","tax":"55.93"}]})");
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(vat);
    dialog.m_nMode = CDlgBillInputModify::BillInvoiceList;
    dialog.m_vecInvoices = dialog.m_vecListInvoices = records({vat});
    dialog.show();
    ASSERT_TRUE(Settled(dialog));
    CDlgBillInputModifyEdit& editor = *dialog.Editor();
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    QCoreApplication::processEvents();
    std::vector<QWidget*> fields;
    for (auto* date : editor.Content()->findChildren<CDateTimeCtrlEX*>())
        if (date->isVisible()) fields.push_back(date);
    for (auto* combo : editor.Content()->findChildren<QComboBox*>())
        if (combo->isVisible()) fields.push_back(combo);
    ASSERT_GE(fields.size(), 3u) << "the invoice's date and the two combos";
    const auto valueOf = [](QWidget* field) {
        if (auto* date = qobject_cast<CDateTimeCtrlEX*>(field)) return date->GetTime().toString(Qt::ISODate);
        return qobject_cast<QComboBox*>(field)->currentText();
    };
    editor.setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return editor.hasFocus(); }));
    for (QWidget* field : fields) {
        SCOPED_TRACE(field->metaObject()->className() + (" " + valueOf(field).toStdString()));
        const QString before = valueOf(field);
        EXPECT_FALSE(TurnWheelDownOver(*field)) << "the field kept the wheel from the form";
        EXPECT_EQ(valueOf(field), before) << "the wheel turned a field it passed over";
    }
    // The form itself scrolls by it, where it has more than its pane shows.
    QScrollBar& bar = *editor.verticalScrollBar();
    if (bar.maximum() > bar.minimum()) {
        bar.setValue(bar.minimum());
        TurnWheelDownOver(*editor.viewport());
        EXPECT_GT(bar.value(), bar.minimum());
    }
}
