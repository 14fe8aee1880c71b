#pragma once
// The controls of the bill list's filter strip (报销人 … 审核状态, 查询) and the list under it,
// shared by 我的报销单 and 报销单审核.

#include "reimburse/CViewExpenseReimbDetail.h"
#include "uikit/CListCtrlCl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace reimbtest {

inline std::vector<QWidget*> BillQueryStripControls(const CViewExpenseReimbDetail& view)
{
    std::vector<QWidget*> controls;
    // The strip's own labels, not the word the list shows when it is empty.
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label != view.NothingFoundLabel())
            controls.push_back(label);
    for (QWidget* box : std::initializer_list<QWidget*>{view.UserNameEdit(), view.BillNameEdit(), view.SubjectEdit(),
                                                         view.BusinessEdit(), view.StateCombo(), view.QueryButton(),
                                                         view.List()})
        controls.push_back(box);
    return controls;
}

}  // namespace reimbtest
