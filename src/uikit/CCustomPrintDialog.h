#pragma once
// The print dialog without the choice to print only the selection: whatever a caller asks for,
// the dialog offers all pages, a page range or the current page.

#include <QPrintDialog>

class CCustomPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    explicit CCustomPrintDialog(QPrinter* printer, QWidget* parent = nullptr);

    void setVisible(bool visible) override;
};
