// 浏览审核 on the screen the test runs on and (through ctest) on a 1366 x 768 laptop screen and a
// 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %, showing an invoice whose seller is
// on the company's blacklist. At 200 % the check strip's last rows reached past its frame and the
// first row's background hid the frame's top line; 《 and 》 lay on the words of the invoice's
// picture.

#include "ReviewColumns.h"

#include "foundation/BillStates.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "review/CDlgExpenseManageInvoiceReject.h"
#include "review/CViewExpenseManageList.h"
#include "support/ButtonCaptionLook.h"
#include "support/CaptionContrast.h"
#include "support/DialogOnScreen.h"
#include "support/EnlargedPicture.h"
#include "support/GroupBoxFrame.h"
#include "support/JpegBytes.h"
#include "support/TextInk.h"
#include "support/Waits.h"
#include "uikit/CGdipButton.h"
#include "uikit/CImageButton.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/ReportListSizing.h"
#include "webservice/WebServiceFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QTest>

using Dialog = CDlgExpenseManageInvoiceReject;

namespace {

CheckInfo Check(int code, const char* name, const char* msg = "")
{
    CheckInfo check;
    check.code = code;
    check.name = QString::fromUtf8(name);
    check.msg = QString::fromUtf8(msg);
    return check;
}

// The checks of an invoice whose seller is on the company's blacklist, as the walk met it.
std::vector<CheckInfo> BlacklistedSellerChecks()
{
    return {Check(1, "OCR识别"),        Check(1, "红章检测"),      Check(1, "自动查验"),
            Check(1, "购方名称检测"),   Check(2, "企业黑名单检测", "销方在企业黑名单中"),
            Check(1, "货物黑名单检测"), Check(1, "重复录入检测"),  Check(1, "跨年发票检测"),
            Check(1, "套打发票检测")};
}

// The enlarged picture windows on the screen.
std::vector<EnlargedPictureWindow*> EnlargedWindowsShown()
{
    std::vector<EnlargedPictureWindow*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* enlarged = qobject_cast<EnlargedPictureWindow*>(window); enlarged && enlarged->isVisible())
            shown.push_back(enlarged);
    return shown;
}

QRect PlaceIn(const QWidget* window, const QWidget* widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

}  // namespace

class DesktopScaleReviewDialog : public WebServiceFixture
{
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        m_savedColumns = theConfig.m_vecTitleField;
        theConfig.m_vecTitleField = {reimbtest::ReviewColumn("index", "序号", 1),
                                     reimbtest::ReviewColumn("reimbursementState", "报销状态", 2)};
        theCurrentUser.uid = 1002;
        // A scanned VAT invoice: wider than the picture's area, so it fills its width.
        server.context().files.put("/img/vat.jpg", testsupport::JpegBytes(1200, 700), true);
        server.context().files.put("/img/annex.jpg", testsupport::JpegBytes(700, 1000), true);
        list = std::make_unique<CViewExpenseManageList>();
        list->resize(600, 300);
        list->show();
        auto owned = std::make_unique<Dialog>(list.get());
        dialog = owned.get();
        list->SetReviewDialog(std::move(owned));

        InvoiceInfo invoice;
        invoice.invId = 1;
        invoice.bid = 7;
        invoice.imgPath = QStringLiteral("/img/vat.jpg");
        invoice.reimbursementStateCode = billstate::kWaitingState;
        invoice.annexid = QStringLiteral("21");
        invoice.linkInfo = BlacklistedSellerChecks();
        InvoiceInfo annex;
        annex.invId = 21;
        annex.bid = 7;
        annex.imgPath = QStringLiteral("/img/annex.jpg");
        annex.invoiceTypeCode = invoicekind::kAttachment;
        ReimbBillInfo bill;
        bill.bid = 7;
        bill.userName = QStringLiteral("赵磊");
        bill.reimbursementStateCode = billstate::kWaitingState;
        bill.invoices = {invoice};
        list->SetBill(bill, {invoice, annex});
        list->OnStartBrowseReview();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        waitForImage();
    }
    void TearDown() override
    {
        list.reset();
        theConfig.m_vecTitleField = m_savedColumns;
        WebServiceFixture::TearDown();
    }
    void waitForImage()
    {
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const CRawImage* image = dialog->Viewer()->GetImage();
            return !dialog->IsFetching() && image && !image->IsEmpty();
        }));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<CViewExpenseManageList> list;
    Dialog* dialog = nullptr;

private:
    std::vector<TitleFieldInfo> m_savedColumns;
};

TEST_F(DesktopScaleReviewDialog, EveryCheckRowLiesBetweenTheStripsFrameLinesAndLeavesThemWhole)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog->screen()));
    const auto* strip = qobject_cast<QGroupBox*>(dialog->Widget(Dialog::CheckGroup));
    ASSERT_NE(strip, nullptr);
    const auto lines = testsupport::FrameLinesOf(*strip);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(dialog->CheckPanel().Buttons().size(), 9u);
    for (const auto& button : dialog->CheckPanel().Buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(lines->inside.contains(button->geometry()))
            << button->y() << "+" << button->height() << " between " << lines->inside.top() << " and "
            << lines->inside.bottom();
    }
    // The failure's words under the rows, inside the frame too.
    const QWidget* reason = dialog->Widget(Dialog::FailureReason);
    EXPECT_TRUE(lines->inside.contains(reason->geometry())) << reason->y() << "+" << reason->height();
    EXPECT_GT(reason->y(), dialog->CheckPanel().Buttons().back()->geometry().bottom());
    EXPECT_GE(testsupport::TopLineShownShare(*strip, *dialog, *lines), 0.95);
    // The strip stays inside the window and clear of the controls under it.
    EXPECT_TRUE(dialog->rect().contains(strip->geometry()));
    for (const auto control : {Dialog::EarlierReasonEdit, Dialog::ReasonEdit, Dialog::Reject, Dialog::Pass,
                               Dialog::PrevInvoice, Dialog::NextInvoice, Dialog::Print, Dialog::SaveAs, Dialog::Exit}) {
        SCOPED_TRACE(int(control));
        EXPECT_FALSE(dialog->Widget(control)->geometry().intersects(strip->geometry()));
        EXPECT_TRUE(dialog->rect().contains(dialog->Widget(control)->geometry()));
    }
}

// The walk's suspected wrong invoice: the print check warns, its message read as three lines under
// the check rows beside the link 忽略. At 1366 x 768 and 150 % those lines lay over the last check
// row and 忽略 was written about 6 pixels high: every line of the box stands clear of the others,
// inside the box's frame, and 忽略 is written at least as large as the check rows' words.
TEST_F(DesktopScaleReviewDialog, AWarningsLinesAndItsIgnoreLinkStandClearOfTheCheckRowsAtTheirTextSize)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog->screen()));
    InvoiceInfo warned;
    warned.invId = 3;
    warned.bid = 7;
    warned.imgPath = QStringLiteral("/img/vat.jpg");
    warned.reimbursementStateCode = billstate::kWaitingState;
    warned.examineStateCode = 5;
    warned.linkInfo = BlacklistedSellerChecks();
    warned.linkInfo[4] = Check(1, "企业黑名单检测");
    warned.linkInfo[8] = Check(6, "套打发票检测", "疑似错票，票面金额657.20元，超出限额525.00元");
    ReimbBillInfo bill;
    bill.bid = 7;
    bill.userName = QStringLiteral("赵磊");
    bill.reimbursementStateCode = billstate::kWaitingState;
    bill.invoices = {warned};
    list->SetBill(bill, {warned});
    list->OnStartBrowseReview();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    waitForImage();
    ASSERT_EQ(dialog->CurrentInvoice().invId, 3);

    const auto* strip = qobject_cast<QGroupBox*>(dialog->Widget(Dialog::CheckGroup));
    ASSERT_NE(strip, nullptr);
    const auto lines = testsupport::FrameLinesOf(*strip);
    ASSERT_TRUE(lines.has_value());
    auto* reason = qobject_cast<QLabel*>(dialog->Widget(Dialog::FailureReason));
    auto* ignore = qobject_cast<QLabel*>(dialog->Widget(Dialog::IgnoreLink));
    ASSERT_TRUE(reason && ignore);
    ASSERT_EQ(reason->text(), QStringLiteral("疑似错票\n票面金额657.20元\n超出限额525.00元"));
    ASSERT_TRUE(ignore->isVisible());
    // Where the words are drawn: the reason's lines from its top, 忽略 in its label's middle.
    const QRect reasonLines = reason->fontMetrics().boundingRect(PlaceIn(dialog, reason), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                                  reason->text());
    const QString link = QStringLiteral("忽略");
    const QFontMetrics linkMetrics(ignore->font());
    const QRect linkWords = QStyle::alignedRect(Qt::LeftToRight, ignore->alignment(),
                                                QSize(linkMetrics.horizontalAdvance(link), linkMetrics.height()), PlaceIn(dialog, ignore));
    for (const auto& [name, place] : {std::pair{"the reason", reasonLines}, std::pair{"忽略", linkWords}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(lines->inside.contains(place)) << place.y() << "+" << place.height() << " between " << lines->inside.top() << " and "
                                                   << lines->inside.bottom();
        for (const auto& button : dialog->CheckPanel().Buttons()) {
            EXPECT_FALSE(PlaceIn(dialog, button.get()).intersects(place))
                << "over " << button->text().toStdString() << " at " << button->y() << "+" << button->height() << ": " << place.y() << "+"
                << place.height();
        }
    }
    EXPECT_FALSE(reasonLines.intersects(linkWords)) << reasonLines.right() << " reaches " << linkWords.left();
    // The reason's lines show whole in their label.
    EXPECT_GE(reason->height(), reasonLines.height());
    EXPECT_GE(reason->width(), reasonLines.width());
    EXPECT_TRUE(PlaceIn(dialog, ignore).contains(linkWords));

    // 忽略 as the reviewer sees it: its blue words' ink as high as the check rows' words write.
    const qreal ratio = dialog->devicePixelRatioF();
    const double captionInk = testsupport::WrittenInkHeight(link, dialog->CheckPanel().CaptionFont(), ratio);
    const double linkInk = testsupport::DrawnInkHeight(*ignore, [](QRgb pixel) { return qBlue(pixel) - qRed(pixel) > 60; });
    EXPECT_GE(linkInk, captionInk - 1.0 / ratio) << "忽略 written " << linkInk << " px high beside rows written " << captionInk << " px high";
    // The strip, grown or not, keeps clear of the controls under it.
    EXPECT_TRUE(dialog->rect().contains(strip->geometry()));
    for (const auto control : {Dialog::EarlierReasonEdit, Dialog::ReasonEdit, Dialog::Reject, Dialog::Pass, Dialog::PrevInvoice,
                               Dialog::NextInvoice, Dialog::Print, Dialog::SaveAs, Dialog::Exit}) {
        SCOPED_TRACE(int(control));
        EXPECT_FALSE(dialog->Widget(control)->geometry().intersects(strip->geometry()));
        EXPECT_TRUE(dialog->rect().contains(dialog->Widget(control)->geometry()));
    }
}

// The check rows' words as the reviewer sees them beside the row of buttons under them: on a
// 2880 x 1800 screen at 150 % (tests/CMakeLists.txt runs it there too) the rows, a share of the
// tall strip, wrote 22 pixels high over 驳回 … 退出 written 16 high. Every result's words are drawn
// no higher than the buttons' captions (within a device pixel), the reason under them alike.
TEST_F(DesktopScaleReviewDialog, TheCheckRowsWordsStandNoHigherThanTheButtonRowsCaptions)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog->screen()));
    // The working buttons' white captions, as the row draws them.
    int captions = 0;
    for (const auto control : {Dialog::Pass, Dialog::Print, Dialog::SaveAs, Dialog::Exit}) {
        CGdipButton* button = dialog->Button(control);
        ASSERT_TRUE(button && button->isEnabled());
        captions = std::max(captions, testsupport::WhiteCaptionHeight(*button));
    }
    ASSERT_GT(captions, 0);
    // A result's words: the rows of its caption holding ink of its status colour.
    const auto wordsHeight = [](CImageButton& row) {
        const QImage shown = row.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shown.devicePixelRatio();
        const QColor colour = CImageButton::StatusColour(row.Status());
        const QRect ink = testsupport::InkBox(
            shown,
            [&colour](QRgb pixel) {
                return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
                           std::abs(qBlue(pixel) - colour.blue()) < 120;
            },
            int(row.CaptionRect().left() * ratio), shown.width(), 0, shown.height());
        return ink.height();
    };
    ASSERT_FALSE(dialog->CheckPanel().Buttons().empty());
    for (const auto& row : dialog->CheckPanel().Buttons()) {
        SCOPED_TRACE(row->text().toStdString());
        const int words = wordsHeight(*row);
        EXPECT_GT(words, 0);
        EXPECT_LE(words, captions + 1) << "a result written " << words << " px high over buttons written " << captions << " px high";
    }
    // The reason under the rows keeps to their size: its first line (a narrow strip wraps it).
    auto* reason = qobject_cast<QLabel*>(dialog->Widget(Dialog::FailureReason));
    ASSERT_NE(reason, nullptr);
    ASSERT_FALSE(reason->text().isEmpty());
    const QRect firstLine(0, 0, reason->width(), reason->fontMetrics().height());
    const double reasonInk =
        testsupport::DrawnInkHeight(*reason, [](QRgb pixel) { return qRed(pixel) - qBlue(pixel) > 80; }, firstLine);
    EXPECT_LE(reasonInk * dialog->devicePixelRatioF(), captions + 1.0) << "the reason written " << reasonInk << " px high";
}

// The check results read as words beside their signs on the strip's own ground: no result stands
// on a grey box of its own width (boxes of nine widths side by side read as a row of odd buttons).
TEST_F(DesktopScaleReviewDialog, TheCheckResultsStandOnTheStripsGroundWithoutBoxesOfTheirOwn)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog->screen()));
    const auto* strip = qobject_cast<QGroupBox*>(dialog->Widget(Dialog::CheckGroup));
    ASSERT_NE(strip, nullptr);
    const auto lines = testsupport::FrameLinesOf(*strip);
    ASSERT_TRUE(lines.has_value());
    const QImage shot = dialog->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const auto pixelAt = [&](QPoint logical) { return shot.pixelColor(int(logical.x() * ratio), int(logical.y() * ratio)); };
    // The strip's ground: between its frame's left line and the first row's sign.
    const auto& buttons = dialog->CheckPanel().Buttons();
    ASSERT_FALSE(buttons.empty());
    const QRect first(buttons.front()->mapTo(dialog, QPoint(0, 0)), buttons.front()->size());
    const QPoint groundAt((strip->geometry().left() + first.left()) / 2, first.top() + 1);
    ASSERT_GT(first.left() - strip->geometry().left(), 4);
    const QColor ground = pixelAt(groundAt);
    for (const auto& button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        // The result's top right corner, above and beside its words.
        const QPoint corner = button->mapTo(dialog, QPoint(button->width() - 2, 1));
        EXPECT_EQ(pixelAt(corner).name().toStdString(), ground.name().toStdString());
    }
}

// 《 and 》 stand beside the picture, not on it, for the invoice's picture and an attachment's.
TEST_F(DesktopScaleReviewDialog, ThePictureStepButtonsLieBesideThePictureNotOnIt)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog->screen()));
    for (int image = 0; image < 2; ++image) {
        SCOPED_TRACE(image == 0 ? "the invoice" : "its attachment");
        if (image == 1) {
            dialog->OnBnClickedNextImage();
            waitForImage();
        }
        const CPageBillInputShowImage* viewer = dialog->Viewer();
        const QRect client = viewer->ClientRect();
        const QRect drawn =
            viewer->GetImageRect().translated(client.topLeft()).intersected(client).translated(viewer->mapTo(dialog, QPoint(0, 0)));
        ASSERT_FALSE(drawn.isEmpty());
        for (const auto control : {Dialog::PrevImage, Dialog::NextImage}) {
            const QWidget* step = dialog->Widget(control);
            SCOPED_TRACE(step->property("text").toString().toStdString());
            ASSERT_TRUE(step->isVisible());
            const QRect place = PlaceIn(dialog, step);
            EXPECT_FALSE(place.intersects(drawn)) << place.x() << ".." << place.right() << " on " << drawn.x() << ".."
                                                  << drawn.right();
            EXPECT_TRUE(dialog->rect().contains(place));
            EXPECT_FALSE(place.intersects(dialog->Widget(Dialog::CheckGroup)->geometry()));
            EXPECT_FALSE(place.intersects(dialog->Widget(Dialog::DetailEdit)->geometry()));
        }
    }
}

// The dialog's picture wrote an invoice's text about 9 pixels high on a laptop at 150 %, and a
// click on it did nothing (放大 grows it a tenth): the picture fills its pane, and a click on it,
// the invoice's scan, an attachment or a face drawn from the fields alike, opens the one enlarged
// window 发票详情 opens, its text at least the lists' size; closing it leaves the dialog open.
TEST_F(DesktopScaleReviewDialog, AClickOnThePictureShowsItLargeEnoughToRead)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog->screen()));
    const double listText = uikit::ScaledListFont(1.0).pixelSize();
    // measuredText: the picture has an invoice's proportions, its text a share of its width.
    const auto expectFilledPaneAndClick = [&](bool measuredText) {
        CPageBillInputShowImage& viewer = *dialog->Viewer();
        const QSize pane = viewer.ClientRect().size();
        const QRect drawn = viewer.GetImageRect();
        EXPECT_TRUE(drawn.width() >= pane.width() - 1 || drawn.height() >= pane.height() - 1)
            << drawn.width() << "x" << drawn.height() << " in a pane of " << pane.width() << "x" << pane.height();
        EnlargedPictureWindow* enlarged = nullptr;
        if (measuredText) {
            enlarged = testsupport::ExpectAClickShowsThePictureLargeEnoughToRead(viewer, listText);
        } else {
            enlarged = testsupport::ClickForEnlargedPicture(viewer);
            EXPECT_NE(enlarged, nullptr) << "a click on the picture opened nothing";
            if (enlarged) {
                EXPECT_GE(enlarged->Page().GetImageRect().width(), drawn.width() * 1.2);
            }
        }
        if (!enlarged)
            return;
        EXPECT_EQ(EnlargedWindowsShown().size(), 1u);
        enlarged->close();
        EXPECT_TRUE(testsupport::WaitUntil([] { return EnlargedWindowsShown().empty(); }));
        EXPECT_TRUE(dialog->isVisible());
    };
    {
        SCOPED_TRACE("the invoice's scan");
        expectFilledPaneAndClick(true);
    }
    {
        SCOPED_TRACE("its attachment");
        dialog->OnBnClickedNextImage();
        waitForImage();
        // An upright page: its text is not a share of its width as an invoice's is.
        expectFilledPaneAndClick(false);
    }
    {
        SCOPED_TRACE("a face drawn from the fields");
        InvoiceInfo byHand;
        byHand.invId = 2;
        byHand.bid = 7;
        byHand.collectionTypeCode = 4;
        byHand.invoiceTypeCode = invoicekind::kVatSpecial;
        byHand.reimbursementStateCode = billstate::kWaitingState;
        ReimbBillInfo bill;
        bill.bid = 7;
        bill.userName = QStringLiteral("赵磊");
        bill.reimbursementStateCode = billstate::kWaitingState;
        bill.invoices = {byHand};
        list->SetBill(bill, {byHand});
        list->OnStartBrowseReview();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        waitForImage();
        ASSERT_EQ(dialog->CurrentInvoice().invId, 2);
        expectFilledPaneAndClick(false);
    }
}

// The greyed 驳回 (no reason typed) and 上一页 (the bill's first invoice) wrote their words about
// 2.7:1 off their grey faces, and 驳回 seemed missing at 100 %: their words stand at least 3:1 off
// the face as the screen shows them, the faces still grey.
TEST_F(DesktopScaleReviewDialog, TheGreyedButtonsWordsStandAtLeastThreeToOneOffTheirFaces)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog->screen()));
    for (const auto control : {Dialog::Reject, Dialog::PrevInvoice}) {
        CGdipButton* button = dialog->Button(control);
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->toolTip().toStdString());
        ASSERT_FALSE(button->isEnabled());
        const QImage shown = button->grab().toImage();
        // The lower half of the words, right of 驳回's glyph and clear of the rounded ends: the
        // glossy band above stands less far off any words, a working button's white too.
        const qreal ratio = shown.devicePixelRatio();
        const QRect words(int(button->width() * 0.45 * ratio), int(button->height() * 0.5 * ratio), int(button->width() * 0.4 * ratio),
                          int(button->height() * 0.25 * ratio));
        EXPECT_GE(testsupport::InkContrast(shown, words), 3.0);
        const QColor face = shown.pixelColor(shown.width() / 2, shown.height() / 5);
        EXPECT_LT(std::max({face.red(), face.green(), face.blue()}) - std::min({face.red(), face.green(), face.blue()}), 6)
            << face.name().toStdString();
    }
}
// The turn and zoom pictures over the invoice keep to the words' scale as 发票详情's do: on a wide
// window (a 2880 x 1800 screen at 150 %, tests/CMakeLists.txt runs it there too) they stood about
// four times as high as the lists' words while the buttons' words stood at the program's size.
TEST_F(DesktopScaleReviewDialog, TheTurnAndZoomPicturesStandAtMostTwoAndAHalfTimesAsHighAsTheListsWords)
{
    SCOPED_TRACE(testsupport::ScreenName(*dialog->screen()));
    const qreal ratio = dialog->devicePixelRatioF();
    const double listInk = testsupport::WrittenInkHeight(QStringLiteral("驳回"), uikit::ScaledListFont(theCommonTool.GetDpiScale()), ratio);
    ASSERT_GT(listInk, 0);
    for (const auto control : {Dialog::RotateLeft, Dialog::RotateRight, Dialog::ZoomIn, Dialog::ZoomOut, Dialog::Reset}) {
        SCOPED_TRACE(int(control));
        QWidget& button = *dialog->Widget(control);
        ASSERT_TRUE(button.isVisible());
        const QImage shown = button.grab().toImage();
        const QRect picture =
            testsupport::InkBox(shown, [](QRgb pixel) { return QColor(pixel).hsvSaturation() > 100; }, 0, shown.width(), 0, shown.height());
        ASSERT_FALSE(picture.isEmpty());
        const double height = picture.height() / ratio;
        EXPECT_LE(height, 2.5 * listInk) << "a picture " << height << " px high beside the lists' words " << listInk << " px high";
        EXPECT_GE(height, listInk) << "a picture " << height << " px high beside the lists' words " << listInk << " px high";
        // Apart from each other and inside the row over the picture.
        EXPECT_FALSE(button.geometry().intersects(dialog->Widget(Dialog::CountLabel)->geometry()));
    }
    const auto place = [&](int control) { return dialog->Widget(control)->geometry(); };
    EXPECT_LT(place(Dialog::RotateLeft).right(), place(Dialog::RotateRight).left());
    EXPECT_LT(place(Dialog::RotateRight).right(), place(Dialog::ZoomIn).left());
    EXPECT_LT(place(Dialog::ZoomIn).right(), place(Dialog::ZoomOut).left());
    EXPECT_LT(place(Dialog::ZoomOut).right(), place(Dialog::Reset).left());
    EXPECT_LE(place(Dialog::Reset).bottom(), dialog->Viewer()->mapTo(dialog, QPoint(0, 0)).y());
}
