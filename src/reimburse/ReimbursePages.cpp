#include "reimburse/ReimbursePages.h"

#include "reimburse/CDlgExpenseWorkArea.h"
#include "shell/PageRegistry.h"

#include <QRect>

namespace reimburse {

void RegisterReimbursePages()
{
    // "我的报销单" builds itself at its first showing, at the size the switcher gave it.
    PageRegistry::Instance().add(PageMyReimburse, [](const PageContext& context) -> QWidget* {
        return new CDlgExpenseWorkArea(QRect(), context.document, context.parent);
    });
}

}  // namespace reimburse
