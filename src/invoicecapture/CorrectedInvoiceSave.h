#pragma once
// Saving and verifying an invoice corrected in the correction dialog: takes the typed values from
// the field editor, checks the required fields, writes them into the dialog's record and sends
// them to the service, by the invoice's type, the dialog's mode, the bill and the fee type.
//
//   CorrectedInvoiceSave save(m_dlgEdit, {m_nMode, m_nBillId, m_nReimbType, m_bCanModify}, m_invoice);
//   if (save.Run()) accept();

#include "foundation/InvoiceInfo.h"
#include "foundation/ThreadData.h"
#include "invoicecapture/CorrectionRequestText.h"
#include "invoicecapture/KeyedText.h"

#include <QString>
#include <vector>

class CDlgBillInputModifyEdit;

class CorrectedInvoiceSave {
public:
    // What the correction dialog knows about where the invoice lives.
    struct DialogState {
        int m_nMode = 1;       // 1 the purchase page, 2 a bill's invoice list
        int m_nBillId = 0;
        int m_nReimbType = 2;  // 1 a travel bill
        int m_bCanModify = 0;  // the invoice may be verified again
    };

    // The service calls a save can make.
    enum class Call { VerInvoicePur, VerInvoiceReimb, VerBlockchainInvoicePur, OtherInvoicePur, OtherInvoiceReimb,
                      UpdateReimb, UpdateSubsidy };

    // The typed values as the editor holds them.
    struct EditedValues {
        QString typeName;
        QString feeType;
        KeyedTexts basic;
        std::vector<KeyedTexts> goods;
        std::vector<KeyedTexts> legs;
    };

    CorrectedInvoiceSave(const CDlgBillInputModifyEdit& editor, const DialogState& state, InvoiceInfo& invoice);

    // Reads, checks and sends. True when every call succeeded (the dialog may close); otherwise the
    // user was told why (a missing required field, or the first failed call's message) and the
    // record keeps the typed values. The editor's window is disabled while the calls run.
    bool Run();

    // The values the editor shows.
    static EditedValues ReadEditor(const CDlgBillInputModifyEdit& editor);
    // The calls for a type code; travelBill: mode 2 on a travel bill, travelFee: "异地交通费".
    static std::vector<Call> ChooseCalls(int typeCode, int mode, bool travelBill, bool travelFee, bool canModify);
    // Type codes whose typed values fill the record's own texts.
    static bool IsFieldsGroup(int typeCode);
    // Type codes sent with the values as separate fields.
    static bool IsVerificationGroup(int typeCode);
    // The row an invoice is verified with: its code, number, date, check code and amount (the
    // tax-inclusive one for a used-car sales invoice).
    static InvoiceRowInfo VerificationRow(const InvoiceInfo& invoice);

    // What the last run built (for the dialog's log and tests).
    const QString& Val() const { return m_val; }
    const QString& Allopatry() const { return m_allopatry; }
    const std::vector<Call>& Calls() const { return m_calls; }

private:
    // Steps 1 to 4: the record takes the typed values; false after the required-field message.
    bool TakeValues(const EditedValues& values);
    bool TakeFieldsGroup(const EditedValues& values, const InvTypeInfo& type);
    bool RequiredFieldsFilled(const EditedValues& values, const InvTypeInfo& type) const;
    bool VerifiedAlready() const;

    const CDlgBillInputModifyEdit& m_editor;
    DialogState m_state;
    InvoiceInfo& m_invoice;
    QString m_val;
    QString m_allopatry;
    ValKeptTexts m_kept;
    std::vector<Call> m_calls;
};
