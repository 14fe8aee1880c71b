#include "review/ReviewPages.h"

#include "review/CDlgExpenseMgrWorkArea.h"
#include "shell/PageRegistry.h"

#include <QRect>

namespace review {

void RegisterReviewPages()
{
    // "报销单审核" builds itself at its first showing, at the size the switcher gave it.
    PageRegistry::Instance().add(PageReimburseReview, [](const PageContext& context) -> QWidget* {
        return new CDlgExpenseMgrWorkArea(QRect(), context.document, context.parent);
    });
}

}  // namespace review
