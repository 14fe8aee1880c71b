#pragma once
// The right pane of the fee-type tab: the rules of the chosen fee type, one framed block per
// rule ("或" between them: an invoice belongs to the fee type when it meets any rule), then a bar
// to add or remove a rule by field name, and "应用", which hands the edited fee type to the tree
// to store. A "发票类型" rule ticks invoice types in a grid of check boxes; any other rule lists
// the accepted texts in an edit, separated by ",". Blocks and bar keep the places they got when
// built; edits stay local until "应用".

#include "foundation/FeeTypeInfo.h"

#include <QScrollArea>

#include <functional>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CViewSysMgrFeeTypeList : public QScrollArea
{
    Q_OBJECT
public:
    // The controls of one rule's block.
    struct RuleBlock
    {
        QWidget* frame = nullptr;  // holds the block's controls; deleted with them
        QLineEdit* edit = nullptr;  // any rule but "发票类型"
        std::vector<QCheckBox*> boxes;  // "发票类型": one per invoice type, in dictionary order
    };

    explicit CViewSysMgrFeeTypeList(QWidget* parent = nullptr);

    // Shows the rules of that fee type in place of the shown one and its edits.
    void LoadFeeType(FeeTypeInfo feeType);
    // Before another fee type is shown: edits not stored with "应用" make the user choose to
    // store them (through store), drop them, or stay. True when the editor may be left.
    bool SettleUnappliedEdits(const std::function<bool(const FeeTypeInfo&)>& store);
    void OnApply();
    void OnAddRule();
    void OnDeleteRule();

    const FeeTypeInfo& feeType() const { return m_feeType; }
    const std::vector<RuleBlock>& blocks() const { return m_blocks; }
    QWidget* content() const { return m_content; }
    QComboBox* fieldList() const { return m_fieldList; }
    QGroupBox* bar() const { return m_bar; }
    QPushButton* addRuleButton() const { return m_addRule; }
    QPushButton* deleteRuleButton() const { return m_deleteRule; }
    QPushButton* applyButton() const { return m_apply; }

signals:
    // 应用 with the edited fee type.
    void applyRequested(const FeeTypeInfo& feeType);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    // The fee type with each rule's values as its block shows them.
    FeeTypeInfo Edited() const;
    bool HasUnappliedEdits() const;
    // Tells the user of a value the list cannot store; true when every value can be stored.
    bool RefuseUnstorableValues(const FeeTypeInfo& edited) const;
    void ClearRows();
    void BuildBlock(const FeeRuleInfo& rule);
    void LayoutBar();
    // The width the blocks and the bar are laid out in: the view's, less a vertical scroll bar's.
    int ClientWidth() const;
    // Text measures of "字段名:" in the view's font.
    QSize LabelSize() const;

    QWidget* m_content = nullptr;
    FeeTypeInfo m_feeType;
    FeeTypeInfo m_applied;  // as its blocks showed it when loaded or last handed on with "应用"
    std::vector<RuleBlock> m_blocks;
    int m_rowTop = 20;        // where the next block starts, in content coordinates
    int m_contentBottom = 0;  // the lowest control, for the content's height
    QGroupBox* m_bar = nullptr;  // 添加或删除
    QLabel* m_barLabel = nullptr;
    QComboBox* m_fieldList = nullptr;
    QPushButton* m_addRule = nullptr;
    QPushButton* m_deleteRule = nullptr;
    QPushButton* m_apply = nullptr;
};
