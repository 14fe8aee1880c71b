#include "invoicemanage/InvoiceManagePages.h"

#include "invoicemanage/CViewBillManage.h"
#include "shell/PageRegistry.h"

namespace invoicemanage {

void RegisterInvoiceManagePages()
{
    // The page sets itself up when it is first shown, once the switcher has given it its size.
    PageRegistry::Instance().add(PageInvoiceManage, [](const PageContext& context) -> QWidget* {
        return new CViewBillManage(context.document, context.parent);
    });
}

}  // namespace invoicemanage
