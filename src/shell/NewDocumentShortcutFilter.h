#pragma once
// Swallows Ctrl+N for the whole program: no window may treat it as "new document".

#include <QObject>

class NewDocumentShortcutFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
