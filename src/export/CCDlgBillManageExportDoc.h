#pragma once
// The save dialog of every invoice export: a file dialog whose type box chooses the export
// (Excel workbook, image files, PDF), with the export template, the PDF choice between one file
// and one file per invoice, and "打开导出文件" beside it. The caller runs it and, once it was
// accepted, reads Answer().

#include "foundation/ExportSaveAnswer.h"

#include <QFileDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

class CCDlgBillManageExportDoc : public QFileDialog {
    Q_OBJECT
public:
    explicit CCDlgBillManageExportDoc(QWidget* parent = nullptr);

    // The choices of the accepted name.
    const ExportSaveAnswer& Answer() const { return m_answer; }

    // The name in the file-name box.
    QString ProposedName() const;
    QComboBox* TemplateCombo() const { return m_comboTemplate; }
    QRadioButton* MultiPageButton() const { return m_radioMultiPage; }
    QRadioButton* SinglePageButton() const { return m_radioSinglePage; }
    QCheckBox* OpenFileBox() const { return m_checkOpenFile; }
    int FileType() const;

public slots:
    // The user chose another file type (1 Excel, 2 JPG, 3 PDF).
    void OnTypeChange(int fileType);
    void OnTemplateChange();
    void OnMultiPageFile();
    void OnSinglePageFile();

public:
    // The save button's test; false keeps the dialog open.
    bool OnFileNameOK();
    // Refills the program's export columns from the template chosen in the combo box.
    void LoadExportFields();

    void accept() override;

private:
    void BuildTemplateControls();
    void FillTemplates();
    void ProposeName(const QString& name);

    QGroupBox* m_groupExcel = nullptr;
    QComboBox* m_comboTemplate = nullptr;
    QRadioButton* m_radioMultiPage = nullptr;
    QRadioButton* m_radioSinglePage = nullptr;
    QCheckBox* m_checkOpenFile = nullptr;
    ExportSaveAnswer m_answer;
    bool m_nameTyped = false;  // the user typed in the name box since the dialog last proposed a name
};
