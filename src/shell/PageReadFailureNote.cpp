/*
 * Keeps one failure text for each list name and puts the latest on the main window's status line.
 * A page outside the main frame still has its texts stored, but nothing is displayed.
 */
#include "shell/PageReadFailureNote.h"

#include "shell/CMainFrame.h"

#include <algorithm>

void PageReadFailureNote::Tell(QWidget& page, const QString& what, const QString& why, bool somethingShown)
{
    TellShowing(page, what, why, somethingShown ? QStringLiteral("仍显示此前读取的内容。") : QString());
}

void PageReadFailureNote::TellShowing(QWidget& page, const QString& what, const QString& why, const QString& shownWords)
{
    QString text = QStringLiteral("%1未能读取：%2").arg(what, why);
    if (!shownWords.isEmpty())
        text += QLatin1Char(' ') + shownWords;
    // The old text goes before the new one is appended, so a list that fails again holds one entry
    // and moves to the end: A, B becomes B, A.
    std::erase_if(m_words, [&what](const Word& word) { return word.what == what; });
    m_words.push_back({what, text});
    if (auto* frame = qobject_cast<CMainFrame*>(page.window()))
        frame->SetPageStatusText(text);
}

void PageReadFailureNote::Forget(QWidget& page)
{
    // With nothing stored, the status line is left alone.
    if (m_words.empty())
        return;
    m_words.clear();
    if (auto* frame = qobject_cast<CMainFrame*>(page.window()))
        frame->ClearPageStatusText();
}

void PageReadFailureNote::Forget(QWidget& page, const QString& what)
{
    const auto found = std::find_if(m_words.begin(), m_words.end(), [&what](const Word& word) { return word.what == what; });
    if (found == m_words.end())
        return;
    // Copied because erasing destroys the entry, and the text is still compared below.
    const QString text = found->text;
    m_words.erase(found);
    auto* frame = qobject_cast<CMainFrame*>(page.window());
    if (!frame)
        return;
    // The word of another list shows again only where this list's word stood.
    const bool shown = frame->statusText() == text;
    frame->ClearPageStatusText();
    if (shown && !m_words.empty())
        frame->SetPageStatusText(m_words.back().text);
}
