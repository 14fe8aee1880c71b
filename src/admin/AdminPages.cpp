/*
 * Registers a maker function for each of two pages; a page is built only when its function runs,
 * with the context's document and parent.
 */
#include "admin/AdminPages.h"

#include "admin/CViewSystemSetting.h"
#include "admin/CViewUserManage.h"
#include "shell/PageRegistry.h"

namespace admin {

void RegisterAdminPages()
{
    PageRegistry::Instance().add(PageSystemSetting, [](const PageContext& context) -> QWidget* {
        return new CViewSystemSetting(context.document, context.parent);
    });
    PageRegistry::Instance().add(PageUserManage, [](const PageContext& context) -> QWidget* {
        // OnInitialUpdate runs before the page is handed over.
        auto* page = new CViewUserManage(context.document, context.parent);
        page->OnInitialUpdate();
        return page;
    });
}

}  // namespace admin
