#pragma once
// The small dialog "编辑" that edits one entry of the export template page's goods filter. 确定
// (also Enter) accepts the text without its blanks unless it is empty, unchanged or holds the
// filter's separator "#"; Escape closes it without a result.

#include <QDialog>

class QLineEdit;
class QPushButton;

class CDlgListCellEdit : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgListCellEdit(QWidget* parent = nullptr);

    // The text shown when the dialog opens.
    void SetText(const QString& text);
    // The confirmed text after Accepted.
    QString GetText() const { return m_text; }

    void OnOK();

    QLineEdit* edit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }

private:
    QString m_text;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};
