#pragma once
// A page's word on its status line while a list read has failed: what could not be read and why,
// and whether the page still shows what it read before. Each list has its word: the next good read
// of that list takes it away, and a word of another list that still stands shows again. Only a
// word this note put there is taken away.

#include <QString>

#include <vector>

class QWidget;

class PageReadFailureNote
{
public:
    void Tell(QWidget& page, const QString& what, const QString& why, bool somethingShown);
    // As Tell, where the page shows something other than the read was for: `shownWords` says what.
    void TellShowing(QWidget& page, const QString& what, const QString& why, const QString& shownWords);
    // Takes the words of every list away.
    void Forget(QWidget& page);
    // Takes the word of the list `what` away (that list was read).
    void Forget(QWidget& page, const QString& what);

private:
    struct Word {
        QString what;
        QString text;
    };
    std::vector<Word> m_words;  // oldest first; the newest one shows
};
