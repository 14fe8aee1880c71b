#pragma once
// Asks what to do when an export is about to write a file whose name already exists: replace
// it, leave it and skip this one, or write under a new name so that both remain. A check box
// applies the choice to all later conflicts of the same export.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class CImageButtonOneEx;

class CDlgCopyFile : public QDialog {
    Q_OBJECT
public:
    enum Choice { ChoiceReplace = 0, ChoiceSkip = 1, ChoiceNewName = 2 };

    explicit CDlgCopyFile(QWidget* parent = nullptr);
    ~CDlgCopyFile() override;

    // Set by the caller before exec().
    QString m_strFileName;  // name of the existing file, without folder
    QString m_strFilePath;  // its folder, ending with "/"
    QString m_strReName;    // full path under which ChoiceNewName would write the file
    // Results: exec() gives Accepted with these set, or Rejected for 取 消, ESC and the close box.
    int m_nChoice = ChoiceSkip;
    bool m_bApplyToAll = false;

    int exec() override;

    CImageButtonOneEx* ReplaceOption() const { return m_replaceOption; }
    CImageButtonOneEx* SkipOption() const { return m_skipOption; }
    CImageButtonOneEx* NewNameOption() const { return m_newNameOption; }
    QCheckBox* ApplyToAllBox() const { return m_applyToAll; }
    QPushButton* SkipButton() const { return m_skipButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Choose(int choice);
    void PlaceOnScreen();
    void LayOut();
    void FillOptionLines();
    int ContentHeight() const;

    QLabel* m_heading;
    QLabel* m_prompt;
    CImageButtonOneEx* m_replaceOption;
    CImageButtonOneEx* m_skipOption;
    CImageButtonOneEx* m_newNameOption;
    QCheckBox* m_applyToAll;
    QPushButton* m_skipButton;
    QPushButton* m_cancelButton;
};
