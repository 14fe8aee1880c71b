#pragma once
// The page behind the tab "导出设置": the client company's export templates. A template names the
// invoice types it applies to, the fields an export writes (key and column title, in order),
// whether the export runs by goods lines or by invoice, and a goods-name filter. The page edits
// them on the service and re-reads the list after each change; its list of chosen fields is the
// program's current export field list (theConfig.m_vecExportField). Shared templates (orgId 0)
// are shown read-only; "新增" always works.

#include "foundation/InvFieldInfo.h"

#include <QWidget>

#include <memory>
#include <vector>

class CListCtrlCl;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
struct ExportModInfo;

class CPageSysManageFieldExportSet : public QWidget
{
    Q_OBJECT
public:
    explicit CPageSysManageFieldExportSet(QWidget* parent = nullptr);
    ~CPageSysManageFieldExportSet() override;

    // Reloads the template names and shows the first template (its export kind stays as shown).
    void RefreshPage();

    // The handlers of the page's controls.
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnSave();
    void OnSelectTemplate(int index);
    void OnInvTypeChecked(int row, bool checked);
    void OnInvTypeHeaderClick(int column);
    void OnMoveRight();
    void OnMoveLeft();
    void OnMoveUp();
    void OnMoveDown();
    void OnAddGoodsFilter();
    void OnEditGoodsFilter();
    void OnDeleteGoodsFilter();
    // The right-click menu of the goods filter for a click on that row (-1: below the rows);
    // none while a shared template is shown and nothing is being added.
    std::unique_ptr<QMenu> GoodsFilterMenu(int row);

    QComboBox* nameBox() const { return m_comboModName; }
    CListCtrlCl* invTypeList() const { return m_listInvType; }
    CListCtrlCl* candidateList() const { return m_listCandidate; }
    CListCtrlCl* selectedList() const { return m_listSelected; }
    CListCtrlCl* goodsFilterList() const { return m_listGoodsFilter; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* saveButton() const { return m_save; }
    QRadioButton* byGoodsRadio() const { return m_byGoods; }
    QRadioButton* byInvoiceRadio() const { return m_byInvoice; }
    int editMode() const { return m_nEditMode; }
    int modId() const { return m_nModId; }
    const std::vector<InvFieldInfo>& candidateFields() const { return m_vecCandidateField; }

protected:
    // Lays the controls out whenever their body changes size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetUpLists();
    void AutoSizeColumns();
    void LayoutControls();
    // The least size of the body at which no control passes another or its group.
    QSize LeastSize() const;
    // The size of each arrow button for lists that many pixels wide, in all.
    QSize ArrowSize(int fieldsWidth) const;
    void BuildOtherFields();
    void BuildCandidateFields();
    void FillCandidateList();
    void FillNameBox();
    void CheckTemplateInvTypes();
    void FillInvTypeList();
    void FillSelectedFields();
    void FillGoodsFilter();
    void ShowExportKind();
    void EnableTemplateControls();
    void UpdateHeaderCheck();
    // Switches the name box between a drop-down list and an editable drop-down.
    void RecreateComboBox(bool editable);
    // The first template at position 0 of the name box: index, id and what initialisation and
    // a refresh show of it.
    void SelectFirstTemplate();
    void SetEditableControls(bool on);
    // Moves the selected row of the chosen fields by one place up (-1) or down (1); the working
    // list keeps its order until a save.
    void MoveSelectedField(int step);
    // A working-list entry for a chosen field (goods-line columns for the goods-line field).
    static InvFieldInfo WorkingEntry(const QString& key, const QString& otherName);
    // The template of m_vecExportMod at that position, or of that name / id; null when none.
    static const ExportModInfo* TemplateAt(int index);
    static const ExportModInfo* TemplateNamed(const QString& name);
    const ExportModInfo* TemplateForTypes() const;
    void SelectRow(CListCtrlCl* list, int row);

    QWidget* m_body = nullptr;  // holds every control; scrolls inside the page
    QGroupBox* m_templateGroup = nullptr;  // 模板信息
    QLabel* m_nameLabel = nullptr;
    QComboBox* m_comboModName = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QGroupBox* m_fieldGroup = nullptr;  // 导出字段
    std::vector<QLabel*> m_listLabels;
    CListCtrlCl* m_listInvType = nullptr;
    CListCtrlCl* m_listCandidate = nullptr;
    CListCtrlCl* m_listSelected = nullptr;
    CListCtrlCl* m_listGoodsFilter = nullptr;
    QPushButton* m_right = nullptr;
    QPushButton* m_left = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QRadioButton* m_byGoods = nullptr;
    QRadioButton* m_byInvoice = nullptr;
    QPushButton* m_save = nullptr;

    std::vector<QString> m_vecOtherFieldKey;
    std::vector<QString> m_vecOtherFieldName;
    int m_nModId = -1;
    int m_nModIndex = 0;
    std::vector<InvTypeInfo> m_vecSelInvType;
    std::vector<InvFieldInfo> m_vecCandidateField;
    int m_nEditMode = 1;
};
