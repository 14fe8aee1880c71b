#pragma once
// The left pane of the fee-type tab: the fee types of the settings set under the root "费用类型",
// with 添加, 修改 and 删除. Every change sends the whole list (/setups/updfeeTypelist) and, once the
// service took it, re-reads the settings set and rebuilds the tree from it. The built-in types
// "异地交通费" and "差旅补贴" and the root can be neither renamed nor deleted. Choosing a fee type
// hands a copy of it to the rule editor; the editor's 应用 comes back through ApplyFeeType.
// Before the tree leaves the fee type the editor shows, it asks the leave check (the editor's
// question about edits not yet applied) and stays where it is when the check says no.

#include "foundation/FeeTypeInfo.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <vector>

class CGdipButton;
class QTreeWidget;
class QTreeWidgetItem;

class CViewSysMgrFeeTypeTree : public QWidget
{
    Q_OBJECT
public:
    explicit CViewSysMgrFeeTypeTree(QWidget* parent = nullptr);

    // Stores the edited fee type in place of the one of that name and reports the result.
    void ApplyFeeType(FeeTypeInfo feeType);
    // Stores it in place of the one of that name without re-reading the tree; on failure the
    // list held stays as it was and the user is told. True when the service took it.
    bool StoreFeeType(const FeeTypeInfo& feeType);
    // Asked before another fee type is shown; false keeps the one shown now.
    using LeaveCheck = std::function<bool()>;
    void SetLeaveCheck(LeaveCheck check) { m_leaveCheck = std::move(check); }

    void OnAdd();
    void OnModify();
    void OnDelete();
    // The tree from theConfig.m_vecFeeType: the root, expanded, and one item per fee type.
    void RebuildTree();
    // Makes the fee type of that name the current item; false when the tree has none.
    bool SelectFeeType(const QString& name);

    QTreeWidget* tree() const { return m_tree; }
    CGdipButton* addButton() const { return m_add; }
    CGdipButton* modifyButton() const { return m_modify; }
    CGdipButton* deleteButton() const { return m_delete; }

signals:
    // A fee type was chosen in the tree.
    void feeTypeChosen(const FeeTypeInfo& feeType);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls();
    // 添加, 修改 and 删除, left to right.
    std::vector<CGdipButton*> ButtonRow() const;
    // The width that holds the buttons' row at the size their captions need and the fee types'
    // names whole: the splitter never squeezes the pane below it.
    int LeastWidth() const;
    void OnSelectionChange();
    // The current item when it is a fee type a user may rename or delete; null otherwise.
    QTreeWidgetItem* ChangeableItem() const;
    // Sends the list; true when the service took it. A list it could not carry is refused
    // with a message before anything is sent.
    bool StoreList(const std::vector<FeeTypeInfo>& feeTypes);
    // Re-reads the settings set, rebuilds the tree and selects the fee type of that name.
    void ReloadAndSelect(const QString& name);

    CGdipButton* m_add = nullptr;
    CGdipButton* m_modify = nullptr;
    CGdipButton* m_delete = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_root = nullptr;
    std::vector<QIcon> m_images;  // the tree's pictures; items use the first, selected the last
    LeaveCheck m_leaveCheck;
    QString m_shownName;  // the fee type handed to the editor last
};
