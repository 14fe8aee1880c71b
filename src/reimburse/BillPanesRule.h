#pragma once
// How the two bill pages (我的报销单 and 报销单审核) share their room: the navigator on the left,
// the title strip over the right part, and in the bill layout the bill's lists (the invoices,
// with the check results on the review page) beside or over its forms. Worked out from the page's
// size as it is now, on every resize, from what the panes need as they measure themselves:
// - the navigator opens wide enough for its companies' names, between a quarter and two fifths of
//   the page; one the user dragged beside a bill keeps its width; one dragged over the month's
//   list of bills keeps it there and gives way beside a bill as the opened one does;
// - the forms stand beside the lists where the lists at their least useful width leave them their
//   least beside the lists (their whole sheet at the lists' text size, or the page's own least
//   there); an opened navigator gives way for that, down to its least, and where the page
//   tells the forms' own least beside the lists, below it as far as a fifth of the page
//   (never past its floor, worked out from the fonts: a month whole and a bill's own part in
//   sight, the same for every company and bill, so its edge stays put; one that opened
//   narrower widens to that, up to half the page);
//   where the forms do not stand beside the lists even so, the navigator keeps the width that
//   shows its bills' kinds and numbers and its companies' own parts whole (as far as two fifths
//   of the page), the forms scrolling sideways what they then lack;
//   where the forms tell the widest they are of use at, they take that first (their sheet at the
//   lists' text size), as far as the lists at their narrowest leave it, and no more, the lists
//   what is left; else the lists their planned share;
//   worked out from the fonts and the page's columns, never from the bill shown, so every bill
//   of a window size opens in one layout;
// - else the lists stand over the forms, keeping their header and three rows, the forms the rest
//   of the height (the lists' planned share giving way to what shows the top of the forms' sheet),
//   fitted to the width: where the sheet across the column would write smaller
//   than three quarters of the lists' text, an opened navigator narrows first, and where its least
//   is still too wide, it gives way below it (its names cut shorter), down to a fifth of the page
//   but never past its floor; what the sheet still lacks then, it scrolls sideways.

#include <QSize>
#include <Qt>

struct BillPanesNeeds
{
    QSize page;                  // the work area now
    int handle = 0;              // a splitter's handle across
    int navigatorNames = 0;      // the navigator's width for its companies' names whole
    int navigatorLeast = 0;      // the navigator's least width
    int navigatorFloor = 0;      // below it the navigator never gives way: a month whole, a bill's own part
    int navigatorOwnParts = 0;   // the bills' kinds and numbers and the companies' own parts whole
    int navigatorDragged = 0;    // the width the user dragged the navigator to; 0: not dragged
    bool navigatorDraggedElsewhere = false;  // dragged with no bill open: beside a bill it gives way as opened
    int listsLeastWidth = 0;     // the lists beside the forms, at their least useful width
    // Beside forms that tell the widest they are of use at: the narrowest the lists give way to
    // for them, their telling columns narrowed but those they keep whole longest (0:
    // listsLeastWidth). Where the forms stand is decided by listsLeastWidth alone.
    int listsNarrowestWidth = 0;
    int listsLeastHeight = 0;    // the lists over the forms: their controls, header and three rows
    int formsLeastHeight = 0;    // the forms under the lists: what shows the top of the sheet read first
    int formsWholeWidth = 0;     // the forms' whole sheet at the lists' text size
    int formsFittedWidth = 0;    // the forms' whole sheet at three quarters of that
    // Beside the lists: the widest the forms are of use at (0: the forms do not tell), and their
    // least there (0: formsWholeWidth).
    int formsMostWidth = 0;
    int formsBesideWidth = 0;
};

struct BillPanesPlan
{
    int navigatorWidth = 0;
    // The navigator gave way below its least for the forms: the page lets it be that narrow.
    bool navigatorBelowLeast = false;
    int titleHeight = 0;
    Qt::Orientation lists = Qt::Horizontal;  // Horizontal: lists beside the forms
    int listsSize = 0;   // along `lists`: the lists' width beside, their height over the forms
    int formsSize = 0;
};

class BillPanesRule
{
    // The share of the page's height the title strip takes.
    static constexpr double kTitleShare = 0.06;

public:
    // The title strip's height on a page that high: its share of the page.
    static int TitleHeight(int pageHeight) { return static_cast<int>(kTitleShare * pageHeight); }
    // The share of the page's width the navigator keeps where it gives way below its least.
    static constexpr double kNavigatorFloorShare = 0.2;
    // The share of the page's width the navigator widens to beside a bill where its names need it.
    static constexpr double kNavigatorNamesShare = 0.4;

    // The navigator's and the title strip's room on a page of that size, for either layout.
    static BillPanesPlan PlanPage(const BillPanesNeeds& needs);
    // The whole plan of the bill layout.
    static BillPanesPlan PlanBill(const BillPanesNeeds& needs);

private:
    // The navigator as opened (plan.navigatorWidth) gives way for the bill's lists and forms as
    // `needs` measures them.
    static void GiveWayForBill(const BillPanesNeeds& needs, BillPanesPlan& plan);
};
