#pragma once
// "选择应用项": which files of one invoice a save-as or a print takes — its image, its
// verification voucher (where the settings set returns vouchers and the invoice has one) and
// each attachment, one box each. The caller sets m_invoice before the dialog runs and reads
// GetSelection after it was accepted.

#include "foundation/InvoiceInfo.h"

#include <QDialog>

#include <vector>

class ChoiceMessageLine;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class CDlgBillManageModifySelect : public QDialog {
    Q_OBJECT
public:
    explicit CDlgBillManageModifySelect(QWidget* parent = nullptr);

    InvoiceInfo m_invoice;

    // The choices read at the last click or at 确定; attachments is emptied first and gets one
    // entry per attachment box, in the order of the invoice's attachment ids.
    void GetSelection(bool* invoice, bool* voucher, std::vector<bool>* attachments) const;

    // For the tests and screens that look inside.
    QCheckBox* InvoiceBox() const { return m_pInvoiceCheck; }
    QCheckBox* VoucherBox() const { return m_pVoucherCheck; }
    const std::vector<QCheckBox*>& AnnexBoxes() const { return m_vecAnnexChecks; }
    QPushButton* OkButton() const { return m_buttonOk; }
    QLabel* MessageLine() const;

    void OnInitDialog();
    void OnChoiceClicked();
    void OnBnClickedOk();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateChoiceBoxes();
    QCheckBox* AddChoiceBox(const QString& text, bool ticked);
    bool NoChoice();

    QVBoxLayout* m_boxLayout = nullptr;
    QCheckBox* m_pInvoiceCheck = nullptr;
    QCheckBox* m_pVoucherCheck = nullptr;
    std::vector<QCheckBox*> m_vecAnnexChecks;
    QPushButton* m_buttonOk = nullptr;
    ChoiceMessageLine* m_staticMessage = nullptr;
    bool m_bInvoice = false;
    bool m_bVoucher = false;
    std::vector<bool> m_vecAnnex;
    bool m_initialised = false;
};
