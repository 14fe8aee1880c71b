#include "invoicecapture/InvoiceCapturePages.h"

#include "invoicecapture/CViewBillInputPurchase.h"
#include "shell/PageRegistry.h"

namespace invoicecapture {

void RegisterInvoiceCapturePages()
{
    // The page sets itself up when it is first shown, once the switcher has given it its size.
    PageRegistry::Instance().add(PagePurchaseInput, [](const PageContext& context) -> QWidget* {
        return new CViewBillInputPurchase(context.document, context.parent);
    });
}

}  // namespace invoicecapture
