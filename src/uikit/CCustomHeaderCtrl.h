#pragma once
// A report list header that keeps a list of pointers for whoever fills it; it fills none itself.

#include <QHeaderView>
#include <QList>

class CCustomHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CCustomHeaderCtrl(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    const QList<void*>& PointerList() const { return m_ptrList; }

private:
    QList<void*> m_ptrList;
};
