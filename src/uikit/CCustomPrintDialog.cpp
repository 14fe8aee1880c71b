#include "uikit/CCustomPrintDialog.h"

CCustomPrintDialog::CCustomPrintDialog(QPrinter* printer, QWidget* parent)
    : QPrintDialog(printer, parent)
{
    setOption(QAbstractPrintDialog::PrintSelection, false);
}

void CCustomPrintDialog::setVisible(bool visible)
{
    // The dialog takes its choices from the options when it opens; a caller may have set them since.
    if (visible)
        setOption(QAbstractPrintDialog::PrintSelection, false);
    QPrintDialog::setVisible(visible);
}
