#pragma once
// A plain report list: columns under a header, one row per entry, nothing drawn by the program.

#include <QTreeWidget>

class CCustomList : public QTreeWidget {
    Q_OBJECT
public:
    explicit CCustomList(QWidget* parent = nullptr);
};
