#pragma once
// "手动录入": one invoice typed by hand. The user picks an invoice type; the dialog builds one
// labelled input per field the field dictionary shows for it (a red star on the required ones)
// and on "确 定" checks the texts. Types the service verifies from typed fields go to the owner's
// upload worker as one row; a blockchain invoice (type 21) and the kinds that are not verified
// go to the service at once, carrying their fields as a JSON text. After each submission the
// inputs are emptied and the dialog stays open for the next invoice; "退 出" closes it.

#include "foundation/InvFieldInfo.h"
#include "foundation/ThreadData.h"

#include <QDialog>
#include <functional>
#include <vector>

class CaptureController;
class CGdipButton;
class QComboBox;
class QLabel;

class CDlgBillInputManualInput : public QDialog {
    Q_OBJECT
public:
    explicit CDlgBillInputManualInput(QWidget* parent = nullptr);
    ~CDlgBillInputManualInput() override;

    // Set by the caller before exec(): the capture controller of the window that opened the
    // dialog, and the caller mode (1 purchase page, 2 invoice list of a bill).
    CaptureController* m_pOwner = nullptr;
    int m_nMode = 0;

    // Checks and submits the typed invoice, then empties the inputs. A failed check, or a direct
    // request the service refuses, says why and keeps every input as typed.
    void OnBnClickedConfirm();
    // Empties every text input.
    void OnBnClickedClear();
    void OnBnClickedExit();
    // Builds the rows of the selected type (also on every change of the type).
    void BuildFieldRows();

    QComboBox* typeCombo() const { return m_comboType; }
    CGdipButton* confirmButton() const { return m_btnConfirm; }
    CGdipButton* clearButton() const { return m_btnClear; }
    // The run-time rows: inputs (an edit or a date picker each), their labels, the stars.
    const std::vector<QWidget*>& inputs() const { return m_vecInputs; }
    const std::vector<QLabel*>& labels() const { return m_vecLabels; }
    const std::vector<QLabel*>& stars() const { return m_vecStars; }

private:
    // What the walk over a type's shown fields gives for a request carrying them as JSON text.
    struct TypedJson {
        QString message;  // the failed check's text; empty when every check passed
        QString val;
        QString invoiceCode, invoiceNumber, salesTaxNo, faceAmount, checkCode, billingDate;
    };

    void ClearFieldRows();
    void UpdateButtonStates();
    // The type's label and list, moved right by shift.
    void PlaceTypeRow(int shift);
    // The buttons along the top of the strip of that width.
    void PlaceButtons(int clientWidth, int rowHeight);
    const InvTypeInfo* SelectedType() const;
    QString InputText(size_t index) const;

    // Types the service verifies from the typed fields: checks the row, hands it to the owner's
    // upload worker. False when a check failed.
    bool SubmitVerifiedRow(const InvTypeInfo& type);
    InvoiceRowInfo ReadRow(const InvTypeInfo& type) const;
    // The refusal of the first money field typed as no plain number; empty when there is none.
    QString MoneyFailure(const InvTypeInfo& type) const;
    // Blockchain (type 21) and unverified kinds: one synchronous request. False when a check
    // failed or the service refused.
    bool SubmitBlockchainInvoice(const InvTypeInfo& type);
    bool SubmitUnverifiedInvoice(const InvTypeInfo& type);
    TypedJson BuildTypedJson(const InvTypeInfo& type, bool blockchain) const;
    // Whether an invoice of that date goes into the bill: one dated after the bill's date is asked
    // about first (yes goes on). Always true where there is no bill or no valid date to compare.
    bool AcceptsDateForBill(const QString& billingDate) const;
    // Runs the request without freezing the dialog; shows the service's reason when it refused.
    bool RunDirectRequest(const std::function<int(QString&)>& request);
    // The owner's list after a hand-over or a direct request of the purchase page.
    void RefreshPurchaseList();

    // The scrolled part (the type and its rows) and the row of buttons below it.
    QWidget* m_body = nullptr;
    QWidget* m_buttonStrip = nullptr;
    QLabel* m_labelType = nullptr;
    QComboBox* m_comboType = nullptr;
    std::vector<QWidget*> m_vecInputs;
    std::vector<QLabel*> m_vecLabels;
    std::vector<QLabel*> m_vecStars;
    CGdipButton* m_btnClear = nullptr;
    CGdipButton* m_btnConfirm = nullptr;
    CGdipButton* m_btnExit = nullptr;
    int m_nClientWidth = 0;
};
