#pragma once
// The page behind the tab "发票费用类型设置": the fee-type tree on the left (a fifth of the width)
// and the rule editor of the chosen fee type on the right.

#include <QWidget>

class CViewSysMgrFeeTypeList;
class CViewSysMgrFeeTypeTree;
class QSplitter;

class CPageSysManageFeeType : public QWidget
{
    Q_OBJECT
public:
    explicit CPageSysManageFeeType(QWidget* parent = nullptr);

    CViewSysMgrFeeTypeTree* tree() const { return m_tree; }
    CViewSysMgrFeeTypeList* ruleEditor() const { return m_ruleEditor; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSplitter* m_splitter = nullptr;
    CViewSysMgrFeeTypeTree* m_tree = nullptr;
    CViewSysMgrFeeTypeList* m_ruleEditor = nullptr;
};
