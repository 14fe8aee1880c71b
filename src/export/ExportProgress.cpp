/*
 * Shows the export's progress, with the invoice count as range and the invoices handled as
 * position.
 */
#include "export/ExportProgress.h"

#include "uikit/CDlgProgress.h"

void StartExportProgress(CDlgProgress& progress, int invoiceCount, const QString& title)
{
    progress.ShowProgress(true);
    progress.SetRange(0, invoiceCount);
    progress.SetTitleText(title);
}

void StepExportProgress(CDlgProgress& progress, int done, int invoiceCount)
{
    progress.SetPos(done);
    // 3 of 10 reads "已处理 3 张,共有 10 张".
    progress.SetDetailText(QStringLiteral("已处理 %1 张,共有 %2 张").arg(done).arg(invoiceCount));
}
