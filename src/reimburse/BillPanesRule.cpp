#include "reimburse/BillPanesRule.h"

#include <algorithm>

namespace {

// Where the lists share the bill's column with the forms beside them: a planned two fifths of the
// page.
constexpr double kListsShare = 0.4;
// The navigator opens at least this share of the page, and widens for its names to two fifths.
constexpr double kNavigatorShare = 0.25;
constexpr double kNavigatorMostShare = 0.4;
// The lists over the forms take this share of the column's height, more where their three rows
// need it.
constexpr double kListsOverFormsShare = 0.4;

// The forms' width beside the lists: what the page asks of them there, else the whole form.
int FormsBesideWidth(const BillPanesNeeds& needs)
{
    return needs.formsBesideWidth > 0 ? needs.formsBesideWidth : needs.formsWholeWidth;
}

}  // namespace

BillPanesPlan BillPanesRule::PlanPage(const BillPanesNeeds& needs)
{
    const int W = needs.page.width();
    const int H = needs.page.height();
    BillPanesPlan plan;
    plan.titleHeight = TitleHeight(H);
    if (needs.navigatorDragged > 0 && !needs.navigatorDraggedElsewhere) {
        plan.navigatorWidth = needs.navigatorDragged;
    } else {
        const int opened = std::max(static_cast<int>(kNavigatorShare * W),
                                    std::min(needs.navigatorNames, static_cast<int>(kNavigatorMostShare * W)));
        plan.navigatorWidth = std::max(opened, needs.navigatorLeast);
        // A width dragged over the month's list of bills stands beside a bill no wider than the
        // page opens the navigator: widened for the list, it left the bill's invoices one column.
        if (needs.navigatorDragged > 0)
            plan.navigatorWidth = std::min(plan.navigatorWidth, needs.navigatorDragged);
        // The page's bill layout gives the navigator its edge, with or without a bill open.
        if (needs.formsFittedWidth > 0)
            GiveWayForBill(needs, plan);
    }
    plan.navigatorWidth = std::clamp(plan.navigatorWidth, 1, std::max(1, W - needs.handle - 1));
    return plan;
}

void BillPanesRule::GiveWayForBill(const BillPanesNeeds& needs, BillPanesPlan& plan)
{
    const int W = needs.page.width();
    const auto column = [&] { return W - plan.navigatorWidth - needs.handle; };
    // The navigator as it opened gives way no further than its least, nor past where its bills'
    // names still read apart from each other.
    // One that opened narrower than that widens to it, up to half the page.
    if (plan.navigatorWidth < needs.navigatorFloor)
        plan.navigatorWidth = std::max(plan.navigatorWidth, std::min(needs.navigatorFloor, W / 2));
    const int least = std::max(needs.navigatorLeast, std::min(needs.navigatorFloor, plan.navigatorWidth));
    const auto giveWay = [&](int wanted) {
        if (column() < wanted)
            plan.navigatorWidth = std::max(least, plan.navigatorWidth - (wanted - column()));
    };
    // Where even that is short, the navigator gives way as far as its floor: what the page loses
    // there, the forms and the lists side by side gain (the lists over the forms would leave the
    // forms no more than their head in sight).
    const int floor = std::max(needs.navigatorFloor, std::min(needs.navigatorLeast, static_cast<int>(kNavigatorFloorShare * W)));
    const int beside = needs.listsLeastWidth + needs.handle + FormsBesideWidth(needs);
    if (column() < beside) {
        if (plan.navigatorWidth - (beside - column()) >= least) {
            giveWay(beside);
        } else if (const int given = W - needs.handle - beside; needs.formsBesideWidth > 0 && given >= floor) {
            plan.navigatorWidth = given;
            plan.navigatorBelowLeast = given < needs.navigatorLeast;
        }
    }
    if (column() >= beside)
        return;
    // The lists over the forms, which take the column's width: there the names are worth more
    // than the sheet's fit across (it scrolls sideways anyway on such a page): the navigator keeps
    // what shows the bills' kinds and numbers and the companies' own parts whole.
    const int ownParts = std::min(needs.navigatorOwnParts, W / 2);
    if (plan.navigatorWidth < ownParts)
        plan.navigatorWidth = ownParts;
    const int keptLeast = std::max(least, ownParts);
    const int keptFloor = std::max(floor, ownParts);
    // The navigator gives way first where the sheet across the column would write smaller than
    // three quarters of the lists.
    if (column() < needs.formsFittedWidth)
        plan.navigatorWidth = std::max(keptLeast, plan.navigatorWidth - (needs.formsFittedWidth - column()));
    // Where even that is short, the navigator gives way as far as its floor: what the sheet still
    // lacks it scrolls sideways, at three quarters of the lists' text.
    if (column() < needs.formsFittedWidth) {
        const int given = std::max(keptFloor, W - needs.handle - needs.formsFittedWidth);
        if (given < plan.navigatorWidth) {
            plan.navigatorWidth = given;
            plan.navigatorBelowLeast = given < needs.navigatorLeast;
        }
    }
}

BillPanesPlan BillPanesRule::PlanBill(const BillPanesNeeds& needs)
{
    const BillPanesPlan page = PlanPage(needs);
    BillPanesPlan plan = page;
    const int W = needs.page.width();
    const int H = needs.page.height();
    const int column = W - plan.navigatorWidth - needs.handle;
    const int formsBeside = FormsBesideWidth(needs);
    const int beside = needs.listsLeastWidth + needs.handle + formsBeside;
    if (column >= beside) {
        plan.lists = Qt::Horizontal;
        const int room = column - needs.handle;
        if (needs.formsMostWidth > 0) {
            // The forms as wide as they are of use at, as far as the lists at their narrowest
            // leave them.
            const int lists = needs.listsNarrowestWidth > 0 ? std::min(needs.listsNarrowestWidth, needs.listsLeastWidth) : needs.listsLeastWidth;
            plan.formsSize = std::clamp(needs.formsMostWidth, formsBeside, room - lists);
            plan.listsSize = room - plan.formsSize;
            return plan;
        }
        plan.listsSize = std::clamp(static_cast<int>(kListsShare * W), needs.listsLeastWidth, room - needs.formsWholeWidth);
        plan.formsSize = room - plan.listsSize;
        return plan;
    }
    plan.lists = Qt::Vertical;
    const int room = std::max(2, H - plan.titleHeight - 2 * needs.handle);
    const int share = std::min(static_cast<int>(kListsOverFormsShare * room), room - needs.formsLeastHeight);
    plan.listsSize = std::min(room - 1, std::max(needs.listsLeastHeight, share));
    plan.formsSize = room - plan.listsSize;
    return plan;
}
