// The invoice-input start page: its background drawn from row 100 of the picture, the same colours
// however often it is painted, and its two buttons.

#include "admin/SignedInFixture.h"
#include "invoicecapture/CViewBillInput.h"
#include "uikit/WidgetPixels.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class InputStartPageTest : public admintest::SignedInFixture
{
protected:
    // A 100 x 300 picture: an opaque red title band in rows 0 to 99, below it blue at half alpha.
    QString writePicture()
    {
        QImage picture(100, 300, QImage::Format_ARGB32);
        picture.fill(QColor(255, 0, 0));
        for (int y = 100; y < 300; ++y)
            for (int x = 0; x < 100; ++x) picture.setPixelColor(x, y, QColor(0, 0, 255, 128));
        const QString path = folder.filePath(QStringLiteral("start.png"));
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    // Where neither button lies.
    static QPoint FreeSpot(const CViewBillInput& view) { return {5, view.height() - 5}; }

    QTemporaryDir folder;
};

}  // namespace

TEST_F(InputStartPageTest, TheBandAboveRow100IsLeftOutAndRepaintsKeepTheColours)
{
    CViewBillInput view(writePicture(), nullptr);
    view.resize(600, 400);
    const QColor erased = view.palette().color(QPalette::Window);
    const QImage first = widgetpixels::Grab(view);
    const QColor shown = widgetpixels::At(first, 5, 5);
    // Half-transparent blue over the erased background; no red of the title band anywhere.
    EXPECT_NEAR(shown.blue(), 128 + erased.blue() * 127 / 255, 3);
    EXPECT_NEAR(shown.red(), erased.red() * 127 / 255, 3);
    EXPECT_EQ(widgetpixels::CountNear(first, first.rect(), QColor(255, 0, 0), 30), 0);
    EXPECT_EQ(widgetpixels::At(first, FreeSpot(view).x(), FreeSpot(view).y()), shown);

    for (int i = 0; i < 20; ++i) view.repaint();
    EXPECT_EQ(widgetpixels::At(widgetpixels::Grab(view), 5, 5), shown);
}

TEST_F(InputStartPageTest, WithoutThePictureOnlyTheButtonsShow)
{
    CViewBillInput view(folder.filePath(QStringLiteral("missing.png")), nullptr);
    view.resize(600, 400);
    EXPECT_TRUE(view.background().isNull());
    const QImage shot = widgetpixels::Grab(view);
    const QColor erased = view.palette().color(QPalette::Window);
    QRect outside = shot.rect();
    outside.setTop(view.button(CViewBillInput::ButtonPurchaseInput)->geometry().bottom() + 10);
    EXPECT_EQ(widgetpixels::CountNear(shot, outside, erased, 0), outside.width() * outside.height());

    // The buttons stand side by side in the middle.
    const QRect purchase = view.button(CViewBillInput::ButtonPurchaseInput)->geometry();
    const QRect reimburse = view.button(CViewBillInput::ButtonReimburseInput)->geometry();
    EXPECT_EQ(view.button(CViewBillInput::ButtonPurchaseInput)->text(), QStringLiteral("采购发票录入"));
    EXPECT_EQ(view.button(CViewBillInput::ButtonReimburseInput)->text(), QStringLiteral("报销发票录入"));
    EXPECT_LT(purchase.right(), reimburse.left());
    EXPECT_NEAR(purchase.left(), view.width() - reimburse.right(), 2);
    EXPECT_GT(purchase.height(), purchase.width());
}

TEST_F(InputStartPageTest, PurchaseInputDoesNothingAndReimburseInputOnlyAsks)
{
    signIn(admintest::kFinance);
    CViewBillInput view;
    view.resize(600, 400);
    EXPECT_FALSE(view.background().isNull());  // the program's own picture
    EXPECT_EQ(view.background().format(), QImage::Format_ARGB32_Premultiplied);

    view.button(CViewBillInput::ButtonPurchaseInput)->click();
    EXPECT_TRUE(server.requests().empty());

    view.button(CViewBillInput::ButtonReimburseInput)->click();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(sent("/invoicereim/getReim", "uid"), std::vector<std::string>{std::to_string(theCurrentUser.uid)});
    EXPECT_EQ(sent("/invoicereim/getReim", "setId"),
              std::vector<std::string>{std::to_string(theConfig.m_vecCompany.front().setId)});
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(view.isEnabled());
}
