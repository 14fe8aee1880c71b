#pragma once
// An empty form pane of the shell: the right pane of the splitter host dialog.

#include <QWidget>

class CCDown : public QWidget
{
    Q_OBJECT
public:
    explicit CCDown(QWidget* parent = nullptr);
};
