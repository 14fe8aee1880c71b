#pragma once
// The small modal dialog that adds a name to a black list or changes one. It checks the name,
// sends the whole new list itself and ends with Accepted only when the service took it; the
// caller then applies the same change to the held list and its page list. Refusals stay in the
// dialog's red line, so the user can try again.

#include "admin/BlacklistFamily.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class BlacklistEntryDialog : public QDialog
{
    Q_OBJECT
public:
    BlacklistEntryDialog(const BlacklistFamily& family, QWidget* parent);

    // The name; shown in the edit when the dialog starts, without its spaces after 确定.
    QString m_strName;
    // Empty when a name is added; the name being changed otherwise.
    QString m_strOldName;

    // Puts m_strName into the edit; exec() calls it.
    void OnInitDialog();
    // 确定: checks and sends; accepts only after the service accepted the list.
    void OnOK();

    QLineEdit* nameEdit() const { return m_edit; }
    QString statusText() const;
    QPushButton* okButton() const { return m_ok; }

    int exec() override;

private:
    // The held list with the change applied.
    std::vector<QString> ChangedList() const;
    void ShowStatus(const QString& text);

    const BlacklistFamily& m_family;
    QLineEdit* m_edit = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
};
