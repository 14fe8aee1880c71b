#pragma once
// A page's word on its status line while a list read has failed: what could not be read and why,
// and whether the page still shows what it read before. The next good read takes the word away,
// and only a word this note put there.

#include <QString>

class QWidget;

class PageReadFailureNote
{
public:
    void Tell(QWidget& page, const QString& what, const QString& why, bool somethingShown);
    // As Tell, where the page shows something other than the read was for: `shownWords` says what.
    void TellShowing(QWidget& page, const QString& what, const QString& why, const QString& shownWords);
    void Forget(QWidget& page);

private:
    bool m_shown = false;
};
