#pragma once
// The invoice face tab of the correction screens: their layout variants, and the goods lines
// read from the 22nd field.

#include "invoiceface/InvoiceFaceWidget.h"

class CPageBillInputShowVirtualImage : public InvoiceFaceWidget
{
    Q_OBJECT
public:
    explicit CPageBillInputShowVirtualImage(QWidget* parent = nullptr)
        : InvoiceFaceWidget(FaceVariant::InputPage, parent)
    {
    }
};
