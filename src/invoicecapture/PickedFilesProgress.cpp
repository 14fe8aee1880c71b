#include "invoicecapture/PickedFilesProgress.h"

#include <utility>

PickedFilesProgress::PickedFilesProgress(int fileCount, Show show) : m_fileCount(fileCount), m_show(std::move(show)) {}

void PickedFilesProgress::Reading(int index, const QString& name, bool document) const
{
    m_show(index * kStepsPerFile, (document ? QStringLiteral("正在检查 ") : QStringLiteral("正在处理 ")) + name);
}

DocumentFileCheck::PageProgress PickedFilesProgress::Pages(int index, const QString& name) const
{
    return [this, index, name](int pagesDone, int pageCount) {
        if (pageCount < 1)
            return;
        // The opening counts as one step of the document's share, each page as one more: a
        // one-page document's bar moves once it opened, not only when its one page was drawn.
        const qint64 steps = qint64(pageCount) + 1;
        const int position = index * kStepsPerFile + int((qint64(pagesDone) + 1) * kStepsPerFile / steps);
        m_show(position, QStringLiteral("正在检查 %1：已检查 %2 页,共有 %3 页").arg(name, QString::number(pagesDone), QString::number(pageCount)));
    };
}

void PickedFilesProgress::Done(int filesDone) const
{
    m_show(filesDone * kStepsPerFile, QStringLiteral("已处理 %1 张,共有 %2 张").arg(filesDone).arg(m_fileCount));
}
