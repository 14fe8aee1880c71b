// The right-hand panes of a bill in 我的报销单 (its invoice list with the capture buttons, the
// check-state filter, 重新审核 and 删除; the form view with its tabs, 提交 and 打印) on the screen
// the test runs on, and (through ctest) a 1366 x 768 laptop screen and a 1600 x 1000 screen with
// the desktop at 100 %, 150 % and 200 %, in the page the main window gives the work area (the
// screen's work area under the toolbar): each command inside its pane, clear of the others and of
// the list's header, readable and taking the click at its centre, and every word fitting its control.

#include "ExpenseWorkAreaFixture.h"

#include "reimburse/CViewExpenseList.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/TextFit.h"
#include "support/Waits.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/FontSetup.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QSplitter>

#include <string>
#include <vector>

using namespace reimbtest;

namespace {

class DesktopScaleBillPane : public ExpenseWorkAreaTest
{
protected:
    // The page the main window gives the work area on this screen, showing an unsubmitted bill.
    void openBill()
    {
        setBills("2024-6", "[" + BillJson(31, "差旅报销", 1) + "]");
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        open(QSize(workArea.width(), workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height())));
        Click(nav()->m_treeBill, month("2024-6")->child(0));
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return area->InvoiceList() && area->InvoiceList()->isVisible() && area->FormView() &&
                   area->FormView()->isVisible() && area->InvoiceList()->m_listInvoice->GetItemCount() > 0;
        }));
    }
};

// A thing a person sees and clicks on a pane: a control, or a part of one (a tab).
struct Place {
    std::string name;
    QWidget* control;
    QRect rect;  // in the pane's coordinates
};

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

Place Of(const std::string& name, QWidget* control, const QWidget& pane)
{
    return {name, control, QRect(control->mapTo(&pane, QPoint(0, 0)), control->size())};
}

// Each place lies inside its pane, which lies inside the page; no two places overlap; a click at
// a place's centre reaches its control (nothing of the page lies over it).
void ExpectPlacesWholeAndClickable(const QWidget& page, const QWidget& pane, const std::vector<Place>& places)
{
    const QRect paneOnPage(pane.mapTo(&page, QPoint(0, 0)), pane.size());
    EXPECT_TRUE(page.rect().contains(paneOnPage)) << "pane " << Describe(paneOnPage) << " on a page of " << page.width()
                                                   << "x" << page.height();
    for (size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        SCOPED_TRACE(place.name + " at " + Describe(place.rect));
        ASSERT_TRUE(place.control->isVisible());
        EXPECT_TRUE(pane.rect().contains(place.rect)) << "outside its pane of " << pane.width() << "x" << pane.height();
        for (size_t j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE(place.rect.intersects(places[j].rect)) << "over " << places[j].name << " at " << Describe(places[j].rect);
        const QPoint centre = pane.mapTo(&page, place.rect.center());
        const QWidget* hit = page.childAt(centre);
        EXPECT_TRUE(hit == place.control || (hit && place.control->isAncestorOf(hit)))
            << "a click at its centre reaches " << (hit ? hit->metaObject()->className() : "nothing");
    }
}

void ExpectCaptionReadable(const CGdipButton& button)
{
    SCOPED_TRACE(button.Caption().toStdString());
    EXPECT_GE(button.CaptionFont().pixelSize(), uikit::ProgramTextPixelSize())
        << "on a button of " << button.width() << "x" << button.height();
}

TEST_F(DesktopScaleBillPane, EveryControlOfABillShowsWholeReadableAndTakesItsClick)
{
    openBill();
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                 std::to_string(area->height()));
    CViewExpenseList& list = *area->InvoiceList();
    const std::vector<Place> listPlaces{
        Of("扫描仪", list.m_btnScanner, list),        Of("手动", list.m_btnManual, list),
        Of("图片", list.m_btnImage, list),            Of("审核状态:", list.m_labelStateFilter, list),
        Of("filter", list.m_comboStateFilter, list), Of("invoice list", list.m_listInvoice, list),
        Of("重新审核", list.m_btnRecheck, list),      Of("删除", list.m_btnDelete, list)};
    {
        SCOPED_TRACE("the invoice list's pane");
        ExpectPlacesWholeAndClickable(*area, list, listPlaces);
    }
    for (const CGdipButton* button : {list.m_btnScanner, list.m_btnManual, list.m_btnImage, list.m_btnRecheck, list.m_btnDelete})
        ExpectCaptionReadable(*button);
    // The filter's words and choice show whole, and the list keeps room for its header and rows.
    EXPECT_GE(list.m_labelStateFilter->contentsRect().width(),
              list.m_labelStateFilter->fontMetrics().horizontalAdvance(list.m_labelStateFilter->text()));
    QStyleOptionComboBox option;
    option.initFrom(list.m_comboStateFilter);
    const QRect field = list.m_comboStateFilter->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                        QStyle::SC_ComboBoxEditField, list.m_comboStateFilter);
    for (int state = 0; state < list.m_comboStateFilter->count(); ++state)
        EXPECT_GE(field.width(), list.m_comboStateFilter->fontMetrics().horizontalAdvance(list.m_comboStateFilter->itemText(state)));
    EXPECT_GE(list.m_listInvoice->height(),
              list.m_listInvoice->horizontalHeader()->height() + 2 * list.m_listInvoice->verticalHeader()->defaultSectionSize());

    CViewExpenseShowTable& form = *area->FormView();
    // The form's pane is what shows of it: the frame it scrolls in, where it has one.
    QWidget* formParent = form.parentWidget();
    auto* scroll = qobject_cast<QScrollArea*>(formParent ? formParent->parentWidget() : nullptr);
    QWidget& formPane = scroll ? static_cast<QWidget&>(*scroll) : static_cast<QWidget&>(form);
    QTabBar& tabs = *form.Tabs()->tabBar();
    std::vector<Place> formPlaces{Of("提交", form.SubmitButton(), formPane), Of("打印", form.PrintButton(), formPane)};
    for (int index = 0; index < tabs.count(); ++index)
        formPlaces.push_back({tabs.tabText(index).toStdString(), &tabs,
                              QRect(tabs.mapTo(&formPane, tabs.tabRect(index).topLeft()), tabs.tabRect(index).size())});
    {
        SCOPED_TRACE("the form's pane");
        ExpectPlacesWholeAndClickable(*area, formPane, formPlaces);
    }
    // The tab's page shows three lines of the program's text at least, and the review box with
    // the rejection reason shows whole with room for two lines, each in the page (brought in by
    // the pane's scroll where needed) and taking the click at its centre.
    struct Shown {
        const char* name;
        QWidget* control;
        int minimumHeight;
    };
    const Shown shown[] = {
        {"the form's page", form.Tabs()->currentWidget(), 3 * form.Tabs()->currentWidget()->fontMetrics().lineSpacing()},
        {"审核信息反馈", form.FeedbackEdit(), 2 * form.FeedbackEdit()->fontMetrics().lineSpacing()}};
    for (const Shown& item : shown) {
        SCOPED_TRACE(item.name);
        const QRect paneOnPage(formPane.mapTo(area.get(), QPoint(0, 0)), formPane.size());
        QRect onPage;
        QRect visible;
        const auto inSight = [&] {
            onPage = QRect(item.control->mapTo(area.get(), QPoint(0, 0)), item.control->size());
            visible = onPage.intersected(paneOnPage).intersected(area->rect());
            return visible.height() >= std::min(onPage.height(), paneOnPage.height());
        };
        // The pane's scroll bar takes the form's height once the pane has laid it out.
        if (scroll)
            testsupport::WaitUntil([&] {
                const QRect inForm(item.control->mapTo(&form, QPoint(0, 0)), item.control->size());
                scroll->ensureVisible(inForm.center().x(), inForm.center().y(), (inForm.width() + 1) / 2,
                                      (inForm.height() + 1) / 2);
                return inSight();
            });
        EXPECT_TRUE(inSight())
            << Describe(onPage) << " in a pane at " << Describe(paneOnPage) << " on a page of " << area->width() << "x"
            << area->height();
        EXPECT_GE(onPage.height(), item.minimumHeight);
        const QWidget* hit = area->childAt(visible.center());
        EXPECT_TRUE(hit == item.control || (hit && item.control->isAncestorOf(hit)))
            << "a click at its centre reaches " << (hit ? hit->metaObject()->className() : "nothing");
    }
    for (const CGdipButton* button : {form.SubmitButton(), form.PrintButton()})
        ExpectCaptionReadable(*button);
    // Every other word of the two panes fits its control.
    const QStringList cut = testsupport::CutTexts(area->m_pSplitterBill);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
