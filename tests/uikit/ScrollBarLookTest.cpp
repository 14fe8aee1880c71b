#include "uikit/CListCtrlCl.h"
#include "uikit/WhiteReportPage.h"

#include "WidgetPixels.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The median lightness of the area's pixels.
int MedianLightness(const QImage& image, const QRect& area)
{
    std::vector<int> lightness;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) lightness.push_back(QColor(image.pixel(x, y)).lightness());
    if (lightness.empty())
        return -1;
    std::nth_element(lightness.begin(), lightness.begin() + lightness.size() / 2, lightness.end());
    return lightness[lightness.size() / 2];
}

}  // namespace

// A report list on a white page, wider in its columns than in itself: the thumb of its horizontal
// scroll bar stands out of the trough it slides in, so the user sees where they are and what is
// left to scroll to. The same holds for the vertical bar.
TEST(ScrollBarLook, TheThumbStandsOutOfItsTroughOnAWhitePage)
{
    QWidget page;
    uikit::ApplyWhiteReportPage(page);
    page.resize(400, 300);
    auto* list = new CListCtrlCl(&page);
    list->setGeometry(0, 0, 400, 300);
    for (int column = 0; column < 6; ++column)
        list->InsertColumn(column, QStringLiteral("列%1").arg(column), CListCtrlCl::kFormatLeft, 150);
    for (int row = 0; row < 60; ++row)
        list->InsertItem(row, QStringLiteral("行%1").arg(row));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (QScrollBar* bar : {list->horizontalScrollBar(), list->verticalScrollBar()}) {
        ASSERT_TRUE(bar->isVisible());
        bar->setValue(bar->maximum() / 3);
        QCoreApplication::processEvents();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        if (bar->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
        ASSERT_FALSE(thumb.isEmpty());
        // The trough is the groove beyond the thumb: the part the thumb can still move into.
        const QRect trough = bar->orientation() == Qt::Horizontal
                                 ? QRect(thumb.right() + 4, groove.top(), groove.right() - thumb.right() - 4, groove.height())
                                 : QRect(groove.left(), thumb.bottom() + 4, groove.width(), groove.bottom() - thumb.bottom() - 4);
        ASSERT_FALSE(trough.isEmpty());
        const QImage shown = widgetpixels::Grab(*bar);
        // The middle of each, away from the edges and their shading.
        const int thumbLightness = MedianLightness(shown, thumb.adjusted(3, 3, -3, -3));
        const int troughLightness = MedianLightness(shown, trough.adjusted(3, 3, -3, -3));
        EXPECT_GE(std::abs(thumbLightness - troughLightness), 50)
            << (bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical") << ": thumb " << thumbLightness << ", trough "
            << troughLightness;
    }
}
