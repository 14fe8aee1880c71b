#pragma once
// One black list on the check page: its switch, its one-column list and the buttons 新增, 修改
// and 删除. The held list of the settings set and the rows change only after the service
// accepted the new list; adding and changing go through the family's entry dialog, deleting is
// confirmed and sent here.

#include "admin/BlacklistEntryDialog.h"

#include <QFrame>
#include <functional>
#include <memory>

class CListCtrlCl;
class QCheckBox;
class QPushButton;

class BlacklistBlock : public QFrame
{
    Q_OBJECT
public:
    using DialogFactory = std::function<std::unique_ptr<BlacklistEntryDialog>(QWidget* parent)>;

    BlacklistBlock(const BlacklistFamily& family, DialogFactory makeDialog, QWidget* parent);

    // The list's look as the report lists of the settings pages have it, one centred column.
    void InitList(double dpiScale);
    // Fits the column to the wider of its widest name and its title.
    void AutoSizeColumn();
    // The held list, one name a row, in the held order.
    void FillFromHeld();
    void AppendRow(const QString& name);
    // Enables or disables the list together with its three buttons.
    void Enable(bool on);

    void OnAdd();
    void OnEdit();
    void OnDelete();

    QCheckBox* switchBox() const { return m_switch; }
    CListCtrlCl* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    // The row the user chose; -1 after the no-row message was shown.
    int ChosenRow();

    const BlacklistFamily& m_family;
    DialogFactory m_makeDialog;
    QCheckBox* m_switch = nullptr;
    CListCtrlCl* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
};
