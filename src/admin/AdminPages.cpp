#include "admin/AdminPages.h"

#include "admin/CViewSystemSetting.h"
#include "shell/PageRegistry.h"

namespace admin {

void RegisterAdminPages()
{
    PageRegistry::Instance().add(PageSystemSetting, [](const PageContext& context) -> QWidget* {
        return new CViewSystemSetting(context.document, context.parent);
    });
}

}  // namespace admin
