#pragma once
// "选择界面": which images of the selected invoices go into a print or an export — invoice
// images, attachments, verification vouchers (the last only where the settings set returns
// vouchers). The caller reads the three choices after the dialog was accepted.

#include <QDialog>

class ChoiceMessageLine;
class QCheckBox;
class QLabel;
class QPushButton;

class CDlgBillManagePrint : public QDialog {
    Q_OBJECT
public:
    explicit CDlgBillManagePrint(QWidget* parent = nullptr);

    // Applied when the dialog is shown.
    void SetButtonText(const QString& text) { m_strButtonText = text; }
    void SetCaption(const QString& caption) { m_strCaption = caption; }

    bool m_bInvoice = false;
    bool m_bAnnex = false;
    bool m_bVoucher = false;

    // For the tests and screens that look inside.
    QCheckBox* InvoiceBox() const { return m_checkInvoice; }
    QCheckBox* AnnexBox() const { return m_checkAnnex; }
    QCheckBox* VoucherBox() const { return m_checkVoucher; }
    QPushButton* ActionButton() const { return m_buttonAction; }
    QLabel* MessageLine() const;

    void OnInitDialog();
    void OnBnClickedChoice();
    void OnBnClickedAction();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool HasChoice();

    QString m_strButtonText = QStringLiteral("打  印");
    QString m_strCaption;
    QCheckBox* m_checkInvoice = nullptr;
    QCheckBox* m_checkAnnex = nullptr;
    QCheckBox* m_checkVoucher = nullptr;
    QPushButton* m_buttonAction = nullptr;
    ChoiceMessageLine* m_staticMessage = nullptr;
    bool m_initialised = false;
};
