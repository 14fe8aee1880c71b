#pragma once
// A tab bar with fixed-width, self-drawn tabs: the selected one red, the others yellow, each
// with its text in black from its top-left corner and a small button face in its top-right one.

#include <QTabBar>

class CTabCtrlEx : public QTabBar
{
    Q_OBJECT
public:
    explicit CTabCtrlEx(QWidget* parent = nullptr);

    // The rectangle a tab is filled in: the selected tab's bottom 1 pixel up, the others' 2 down.
    QRect fillRect(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};
