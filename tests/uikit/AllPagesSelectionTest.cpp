/*
 * Checks how the ticks of the shown page are merged into a choice that spans pages. Each case
 * fills a real list control, ticks some rows and compares the ids left in the choice, order
 * included.
 */
#include "uikit/AllPagesSelection.h"
#include "uikit/CListCtrlCl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the id is set, since the cases tell invoices apart by nothing else.
InvoiceInfo Invoice(int invId)
{
    InvoiceInfo invoice;
    invoice.invId = invId;
    return invoice;
}

std::vector<int> Ids(const std::vector<InvoiceInfo>& invoices)
{
    std::vector<int> ids;
    for (const InvoiceInfo& invoice : invoices)
        ids.push_back(invoice.invId);
    return ids;
}

}  // namespace

// The shown page holds invoices 1, 2, 3 in rows 0-2 of a list of `rows` rows.
TEST(AllPagesSelection, TicksOfTheShownPageJoinAndLeaveTheChoice)
{
    struct Case {
        const char* what;
        int rows;
        std::vector<int> ticked;
        std::vector<int> chosenBefore;
        std::vector<int> chosenAfter;
    };
    // In the first case rows 0 and 2 stand for invoices 1 and 3: 3 is already chosen and is not
    // added again, 1 goes to the end, giving {3, 1}. In the last, row 2 does not exist, so invoice
    // 3 is left alone.
    const Case cases[] = {
        {"ticked rows join once, in row order", 3, {0, 2}, {3}, {3, 1}},
        {"unticked rows leave, other pages' invoices stay", 3, {1}, {7, 1, 2, 3}, {7, 2}},
        {"an unticked row takes only the first entry of its invoice", 3, {}, {1, 1}, {1}},
        {"a row past the page's invoices counts for nothing", 4, {3}, {}, {}},
        {"invoices past the list's rows keep their place", 2, {}, {3}, {3}},
    };
    for (const Case& c : cases) {
        CListCtrlCl list;
        list.SetExtendedStyle(CListCtrlCl::kCheckBoxes);
        list.InsertColumn(0, QString(), CListCtrlCl::kFormatLeft, 24);
        for (int row = 0; row < c.rows; ++row)
            list.InsertItem(row, QString());
        for (int row : c.ticked)
            list.SetCheck(row, true);
        std::vector<InvoiceInfo> chosen;
        for (int id : c.chosenBefore)
            chosen.push_back(Invoice(id));
        uikit::TakeTicksIntoChoice(list, {Invoice(1), Invoice(2), Invoice(3)}, chosen);
        EXPECT_EQ(Ids(chosen), c.chosenAfter) << c.what;
    }
}
