/*
 * Add, Count and Items each take the mutex for their own access only, and Text and Show build on
 * them without holding it.
 */
#include "uikit/FailureReporter.h"

#include "platform/MessageBox.h"

void FailureReporter::Add(const QString& name, const QString& reason)
{
    std::lock_guard lock(m_mutex);
    m_items << QStringLiteral("%1: %2").arg(name, reason);
}

int FailureReporter::Count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_items.size());
}

QStringList FailureReporter::Items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

QString FailureReporter::Text(const QString& heading) const
{
    // One copy feeds both the count and the list, so they agree while other threads add: 25 items
    // give a heading with 25, 20 lines and the ellipsis.
    const QStringList items = Items();
    QStringList lines{heading.arg(items.size())};
    lines << items.mid(0, kListedItems);
    if (items.size() > kListedItems)
        lines << QStringLiteral("…");
    return lines.join(QLatin1Char('\n'));
}

void FailureReporter::Show(const QString& heading) const
{
    if (Count() == 0)
        return;
    platform::ShowMessage(Text(heading), platform::MsgOk | platform::MsgIconWarning);
}
