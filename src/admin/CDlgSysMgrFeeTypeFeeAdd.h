#pragma once
// The dialog "费用类型编辑" that names a new fee type or renames one. 确定 accepts the name without
// its blanks unless it is empty, reserved ("总额", "其他", "其他费") or already a fee type of the
// settings set; a refusal stays in the dialog's red line. Enter does not close it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class CDlgSysMgrFeeTypeFeeAdd : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgSysMgrFeeTypeFeeAdd(QWidget* parent = nullptr);

    // Shown in the edit when the dialog starts; the accepted name after 确定.
    QString name;

    int exec() override;
    void OnOK();

    QLineEdit* nameEdit() const { return m_edit; }
    QString messageText() const;
    QPushButton* okButton() const { return m_ok; }

private:
    QLineEdit* m_edit = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_ok = nullptr;
};
