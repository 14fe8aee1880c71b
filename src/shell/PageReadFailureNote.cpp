#include "shell/PageReadFailureNote.h"

#include "shell/CMainFrame.h"

#include <utility>

void PageReadFailureNote::Tell(QWidget& page, const QString& what, const QString& why, bool somethingShown)
{
    TellShowing(page, what, why, somethingShown ? QStringLiteral("仍显示此前读取的内容。") : QString());
}

void PageReadFailureNote::TellShowing(QWidget& page, const QString& what, const QString& why, const QString& shownWords)
{
    m_shown = true;
    QString text = QStringLiteral("%1未能读取：%2").arg(what, why);
    if (!shownWords.isEmpty())
        text += QLatin1Char(' ') + shownWords;
    if (auto* frame = qobject_cast<CMainFrame*>(page.window()))
        frame->SetPageStatusText(text);
}

void PageReadFailureNote::Forget(QWidget& page)
{
    if (!std::exchange(m_shown, false))
        return;
    if (auto* frame = qobject_cast<CMainFrame*>(page.window()))
        frame->ClearPageStatusText();
}
