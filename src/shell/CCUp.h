#pragma once
// An empty form pane of the shell (the upper pane of a split view), kept for the screens that
// will fill it.

#include <QWidget>

class CCUp : public QWidget
{
    Q_OBJECT
public:
    explicit CCUp(QWidget* parent = nullptr);
};
