#pragma once
// The page behind the tab "本地扫描设置": the local scan settings of the settings file and the
// choice of the connected scanner. Only the scan interface ("直接扫描" / "使用twain") is offered;
// the other settings sit in hidden controls that load and save them as held, so a save writes
// every setting back.

#include <QWidget>

class CParvaneSysAgentDoc;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPageSysManageScanSet : public QWidget
{
    Q_OBJECT
public:
    // The document's scanner layer serves "设置twain"; without a document the link does nothing.
    explicit CPageSysManageScanSet(CParvaneSysAgentDoc* document, QWidget* parent = nullptr);

    // The held scan settings into the controls; unsaved changes are lost.
    void ShowScanSettings();
    // 保存: the controls into the held settings and the settings file.
    void OnSave();
    // 重置.
    void OnReset();
    // "设置twain": opens the connected supported scanner as the scan source.
    void OnSelectTwainSource();

    QRadioButton* directScan() const { return m_directScan; }
    QRadioButton* twainScan() const { return m_twainScan; }
    QLabel* twainLink() const { return m_twainLink; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* resetButton() const { return m_reset; }

private:
    // Three exclusive radio buttons standing for 0, 1 and anything else.
    struct ThreeWay
    {
        QButtonGroup* group = nullptr;
        void set(int value);
        int value() const;
    };

    void BuildControls();
    ThreeWay MakeThreeWay(const QStringList& captions);
    QComboBox* MakeList(const QStringList& entries);
    QCheckBox* MakeHiddenBox(const QString& caption);
    QLineEdit* MakeHiddenEdit();

    CParvaneSysAgentDoc* m_document = nullptr;
    QRadioButton* m_directScan = nullptr;    // ShowScanUI 0
    QRadioButton* m_twainScan = nullptr;     // ShowScanUI not 0
    QLabel* m_twainLink = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_reset = nullptr;
    // Never shown: they carry their settings from load to save.
    ThreeWay m_fileType;                     // ScannerFileType
    ThreeWay m_imageFormat;                  // ImageFormat
    QLineEdit* m_bright = nullptr;
    QLineEdit* m_contrast = nullptr;
    QComboBox* m_resolution = nullptr;
    QComboBox* m_filterColor = nullptr;
    QComboBox* m_rotate = nullptr;
    QCheckBox* m_imageInvert = nullptr;
    QCheckBox* m_twoSided = nullptr;
    QCheckBox* m_manuscriptSize = nullptr;
    QCheckBox* m_autoRotate = nullptr;
    QCheckBox* m_autoScanImageRec = nullptr;
    QCheckBox* m_filterBlankPage = nullptr;
    QLineEdit* m_imagePath = nullptr;
    QString m_strImagePath;                  // nothing fills it: the image folder is kept
};
