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
    // Once per invoice: put together without reading a format.
    progress.SetDetailText(QStringLiteral("已处理 ") + QString::number(done) + QStringLiteral(" 张,共有 ")
                           + QString::number(invoiceCount) + QStringLiteral(" 张"));
}
