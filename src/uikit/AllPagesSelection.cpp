#include "uikit/AllPagesSelection.h"

#include "platform/MessageBox.h"
#include "uikit/CListCtrlCl.h"

#include <QCheckBox>

namespace uikit {

AllPagesStep BeginAllPagesSelection(QCheckBox& box, CListCtrlCl& list, int total)
{
    if (!box.isChecked()) {
        for (int row = 0; row < list.GetItemCount(); ++row)
            list.SetCheck(row, false);
        list.SetHeaderCheck(false);
        return AllPagesStep::Cleared;
    }
    if (total > kAllPagesWarningTotal &&
        platform::ShowMessage(QStringLiteral("数据量偏大,全选操作耗时增加！"),
                              platform::MsgOkCancel | platform::MsgIconInformation) != platform::AnswerOk) {
        box.setChecked(false);
        return AllPagesStep::Refused;
    }
    return AllPagesStep::Select;
}

}  // namespace uikit
