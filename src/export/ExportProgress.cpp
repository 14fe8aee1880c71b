#include "export/ExportProgress.h"

#include "uikit/CDlgProgress.h"

#include <charconv>

void StartExportProgress(CDlgProgress& progress, int invoiceCount, const QString& title)
{
    progress.ShowProgress(true);
    progress.SetRange(0, invoiceCount);
    progress.SetTitleText(title);
}

void StepExportProgress(CDlgProgress& progress, int done, int invoiceCount)
{
    progress.SetPos(done);
    // Once per invoice: put together in one buffer, without reading a format.
    char doneDigits[12];
    char countDigits[12];
    const char* doneEnd = std::to_chars(doneDigits, doneDigits + sizeof doneDigits, done).ptr;
    const char* countEnd = std::to_chars(countDigits, countDigits + sizeof countDigits, invoiceCount).ptr;
    const QStringView head = u"已处理 ";
    const QStringView middle = u" 张,共有 ";
    const QStringView tail = u" 张";
    QString text;
    text.reserve(head.size() + middle.size() + tail.size() + sizeof doneDigits + sizeof countDigits);
    text.append(head);
    text.append(QLatin1String(doneDigits, doneEnd - doneDigits));
    text.append(middle);
    text.append(QLatin1String(countDigits, countEnd - countDigits));
    text.append(tail);
    progress.SetDetailText(text);
}
