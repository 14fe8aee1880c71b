#pragma once
// A picture of an invoice's proportions, its text a 40th of its width as the stand-in's invoices
// write it, and what a person reads of it on a viewer page and in the window a click on the page
// opens.

#include "imaging/CImageViewerPage.h"
#include "imaging/CPageBillManageShowImage.h"
#include "imaging/EnlargedPictureWindow.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

inline constexpr int kInvoicePictureWidth = 720;
inline constexpr int kInvoicePictureTextHeight = 18;

// A grey picture 720 x 450, saved as PNG.
inline QString InvoiceProportionedPicture()
{
    static int serial = 0;
    QImage picture(kInvoicePictureWidth, 450, QImage::Format_RGB32);
    picture.fill(QColor(200, 200, 200));
    const QString path = FreshFolder(QStringLiteral("invoice-picture-%1").arg(++serial)) + "/invoice.png";
    picture.save(path);
    return path;
}

// The height, in program pixels, the picture's text shows at on the page as the page draws it now.
inline double ShownPictureTextHeight(const CImageViewerPage& page)
{
    return page.GetImageRect().width() * double(kInvoicePictureTextHeight) / kInvoicePictureWidth;
}

// Clicks the middle of the page's picture and waits for the window the click opens; nullptr when
// none opened.
inline EnlargedPictureWindow* ClickForEnlargedPicture(CImageViewerPage& page)
{
    QTest::mouseClick(&page, Qt::LeftButton, Qt::NoModifier, page.GetImageRect().center() + QPoint(1, 1));
    EnlargedPictureWindow* opened = nullptr;
    WaitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* enlarged = qobject_cast<EnlargedPictureWindow*>(window); enlarged && enlarged->isVisible())
                opened = enlarged;
        return opened != nullptr;
    });
    return opened;
}

// A click on the page's picture opens the enlarged window, its text at least the lists' size
// (listText pixels) and no smaller than on the page, the window on its screen; the window, or
// nullptr when none opened (a failure then).
inline EnlargedPictureWindow* ExpectAClickShowsThePictureLargeEnoughToRead(CImageViewerPage& page, double listText)
{
    const double onPage = ShownPictureTextHeight(page);
    EnlargedPictureWindow* enlarged = ClickForEnlargedPicture(page);
    EXPECT_NE(enlarged, nullptr) << "no window for a picture whose text shows " << onPage << " px high";
    if (!enlarged)
        return nullptr;
    const double shown = ShownPictureTextHeight(enlarged->Page());
    EXPECT_GE(shown, listText) << "the picture's text " << shown << " px high beside the list's " << listText;
    EXPECT_GE(shown, onPage);
    EXPECT_TRUE(enlarged->screen()->availableGeometry().contains(enlarged->frameGeometry()));
    return enlarged;
}

}  // namespace testsupport
