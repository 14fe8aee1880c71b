#pragma once
// The invoice face tab of the detail and review screens.

#include "invoiceface/InvoiceFaceWidget.h"

class CPageBillManageShowVirtualImage : public InvoiceFaceWidget
{
    Q_OBJECT
public:
    explicit CPageBillManageShowVirtualImage(QWidget* parent = nullptr)
        : InvoiceFaceWidget(FaceVariant::ManagePage, parent)
    {
    }
};
