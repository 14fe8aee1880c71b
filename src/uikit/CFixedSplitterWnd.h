#pragma once
// A splitter whose panes keep the sizes the program gives them: its bars show no split cursor
// and cannot be dragged.

#include <QSplitter>

class CFixedSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    explicit CFixedSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CFixedSplitterWnd() override;

protected:
    QSplitterHandle* createHandle() override;
};
