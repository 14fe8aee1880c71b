/*
 * Puts the export's two questions to the user as modal dialogs and hands the answers back as plain
 * values; a dialog closed in any way but by accepting it gives nullopt, never a half-filled
 * answer.
 */
#include "export/ExportDialogQuestions.h"

#include "export/CCDlgBillManageExportDoc.h"
#include "export/CDlgBillManagePrint.h"

std::optional<ExportSaveAnswer> ExportDialogQuestions::AskSaveTarget()
{
    CCDlgBillManageExportDoc dialog;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Answer();
}

std::optional<ExportFileChoice> ExportDialogQuestions::AskFileChoice(const QString& caption, const QString& buttonText)
{
    CDlgBillManagePrint dialog;
    dialog.SetCaption(caption);
    dialog.SetButtonText(buttonText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ExportFileChoice{dialog.m_bInvoice, dialog.m_bAnnex, dialog.m_bVoucher};
}
