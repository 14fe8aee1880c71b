#include "uikit/CueText.h"

#include <QEvent>
#include <QLineEdit>

namespace uikit {

namespace {

// Lives as the box's child: clears the placeholder on focus in, puts it back on focus out.
class CueTextKeeper : public QObject
{
public:
    CueTextKeeper(QLineEdit& edit, QString text) : QObject(&edit), m_edit(edit), m_text(std::move(text))
    {
        edit.installEventFilter(this);
        Show(!edit.hasFocus());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            Show(false);
        else if (event->type() == QEvent::FocusOut)
            Show(true);
        return false;
    }

private:
    void Show(bool shown) { m_edit.setPlaceholderText(shown ? m_text : QString()); }

    QLineEdit& m_edit;
    QString m_text;
};

}  // namespace

void SetCueText(QLineEdit& edit, const QString& text)
{
    new CueTextKeeper(edit, text);
}

}  // namespace uikit
