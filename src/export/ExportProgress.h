#pragma once
// What every export worker shows in its progress dialog: the cancel button, the range of its
// invoices and its title at the start, then after each invoice the position and
// "已处理 %d 张,共有 %d 张".

#include <QString>

class CDlgProgress;

void StartExportProgress(CDlgProgress& progress, int invoiceCount, const QString& title);
// done: the invoices handled so far.
void StepExportProgress(CDlgProgress& progress, int done, int invoiceCount);
