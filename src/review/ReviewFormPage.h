#pragma once
// The reimbursement form as "报销单审核" shows it beside the detail table: its page scrolls no
// further than the form as drawn, so the pane the two share gives the form what it shows and the
// detail table the rest (worked out from the bill's lines, the form kept a fifth of its height
// white under its last line).

#include "reimburse/CPageBillinputReimMain.h"

class ReviewFormPage : public CPageBillinputReimMain
{
    Q_OBJECT
public:
    explicit ReviewFormPage(QWidget* parent = nullptr);

    // The sheet's height that shows the form across that width to its last line, with the white
    // the sheet leaves above it.
    int WholeFormHeightAt(int sheetWidth) const;

protected:
    int ContentHeightOf(int sheetWidth, int sheetHeight) const override;
};
