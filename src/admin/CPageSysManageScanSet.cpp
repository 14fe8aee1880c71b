/*
 * Edits the scan settings held in theConfig.m_ScanPara. ShowScanSettings copies the held values
 * into the controls, and OnSave copies them back and has theConfig write them. Only the choice
 * between direct and twain scanning, its link and the two buttons are laid out; the other controls
 * are hidden children that carry their values from load to save. The controls must therefore exist
 * before any settings are shown. The twain link changes no setting here; it goes to the document
 * to pick a scanner.
 */
#include "admin/CPageSysManageScanSet.h"

#include "admin/WhitePage.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/ProfileIni.h"
#include "platform/MessageBox.h"
#include "shell/CParvaneSysAgentDoc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Only exactly 1 ticks the box: a held 2 shows as clear and goes back as 0 on the next save.
void SetBox(QCheckBox* box, int value)
{
    box->setChecked(value == 1);
}

int BoxValue(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

// A list index outside the list leaves it without a selection.
void SetListIndex(QComboBox* list, int index)
{
    // With the four resolutions, indexes 0 to 3 select an entry while 4 or -1 clears the
    // selection; currentIndex() is then -1, and a save stores that.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

// Values other than 0 and 1 fall to the third choice, so a held 7 checks button 2 and is saved as
// 2. The group must hold buttons with the ids 0 to 2, since button() gives null for an unknown id.
void CPageSysManageScanSet::ThreeWay::set(int value)
{
    const int id = value == 0 || value == 1 ? value : 2;
    group->button(id)->setChecked(true);
}

int CPageSysManageScanSet::ThreeWay::value() const
{
    // checkedId() is -1 while nothing is checked, which also reads as 2.
    const int id = group->checkedId();
    return id == 0 || id == 1 ? id : 2;
}

// The document may be null; the page still shows and saves settings, and only the twain link then
// does nothing.
CPageSysManageScanSet::CPageSysManageScanSet(CParvaneSysAgentDoc* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    admin::PaintWhite(*this);
    BuildControls();
    ShowScanSettings();
}

// A caption's position becomes its button id and so the stored number: reordering captions changes
// what saved settings mean. The radios of both choices share the page as parent, so without a
// group of their own, checking an image format would clear the file type.
CPageSysManageScanSet::ThreeWay CPageSysManageScanSet::MakeThreeWay(const QStringList& captions)
{
    ThreeWay choice;
    choice.group = new QButtonGroup(this);
    for (int id = 0; id < captions.size(); ++id) {
        auto* radio = new QRadioButton(captions[id], this);
        // An explicit hide keeps the child hidden when the page itself is shown later.
        radio->hide();
        choice.group->addButton(radio, id);
    }
    return choice;
}

// Settings hold the position in this list, not its text: a Resolution of 2 stands for "300".
QComboBox* CPageSysManageScanSet::MakeList(const QStringList& entries)
{
    auto* list = new QComboBox(this);
    list->addItems(entries);
    list->hide();
    return list;
}

QCheckBox* CPageSysManageScanSet::MakeHiddenBox(const QString& caption)
{
    auto* box = new QCheckBox(caption, this);
    box->hide();
    return box;
}

QLineEdit* CPageSysManageScanSet::MakeHiddenEdit()
{
    auto* edit = new QLineEdit(this);
    edit->hide();
    return edit;
}

void CPageSysManageScanSet::BuildControls()
{
    auto* scanInterface = new QGroupBox(QStringLiteral("扫描界面"), this);
    // These two exclude each other through their common parent, the group box, and need no button
    // group.
    m_directScan = new QRadioButton(QStringLiteral("直接扫描"), scanInterface);
    m_twainScan = new QRadioButton(QStringLiteral("使用twain"), scanInterface);
    m_twainLink = new QLabel(QStringLiteral("<a href=\"twain\" style=\"color:#004080; text-decoration:underline;\">"
                                            "设置twain</a>"),
                             scanInterface);
    // The link writes in the radio button's font beside it: in 黑体 its "twain" stood in another
    // Latin face than "使用twain"'s.
    m_twainLink->setFont(m_twainScan->font());
    // The link reacts to the mouse, but its text cannot be selected.
    m_twainLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    auto* interfaceLayout = new QHBoxLayout(scanInterface);
    interfaceLayout->setContentsMargins(20, 20, 20, 20);
    interfaceLayout->setSpacing(30);
    interfaceLayout->addWidget(m_directScan);
    interfaceLayout->addWidget(m_twainScan);
    interfaceLayout->addWidget(m_twainLink);
    interfaceLayout->addStretch(1);

    m_fileType = MakeThreeWay({QStringLiteral("黑白二值"), QStringLiteral("256灰色"), QStringLiteral("24位彩色")});
    m_imageFormat = MakeThreeWay({QStringLiteral("JPG"), QStringLiteral("TIF"), QStringLiteral("BMP")});
    m_bright = MakeHiddenEdit();
    m_contrast = MakeHiddenEdit();
    m_resolution = MakeList({QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("600")});
    m_filterColor = MakeList({QStringLiteral("红"), QStringLiteral("绿"), QStringLiteral("蓝"), QStringLiteral("不滤色")});
    m_rotate = MakeList({QStringLiteral("正常"), QStringLiteral("顺时针90"), QStringLiteral("180"), QStringLiteral("逆时针90")});
    m_imageInvert = MakeHiddenBox(QStringLiteral("图像反色"));
    m_twoSided = MakeHiddenBox(QStringLiteral("双面扫描"));
    m_manuscriptSize = MakeHiddenBox(QStringLiteral("原稿尺寸"));
    m_autoRotate = MakeHiddenBox(QStringLiteral("自动旋转"));
    m_autoScanImageRec = MakeHiddenBox(QStringLiteral("自动扫描识别"));
    m_filterBlankPage = MakeHiddenBox(QStringLiteral("过滤空白页"));
    m_imagePath = MakeHiddenEdit();

    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_reset = new QPushButton(QStringLiteral("重置"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {m_save, m_reset}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(scanInterface);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &CPageSysManageScanSet::OnSave);
    connect(m_reset, &QPushButton::clicked, this, &CPageSysManageScanSet::OnReset);
    connect(m_twainLink, &QLabel::linkActivated, this, &CPageSysManageScanSet::OnSelectTwainSource);
}

void CPageSysManageScanSet::ShowScanSettings()
{
    const ScanPara& para = theConfig.m_ScanPara;
    // Any value but 0 counts as twain and is saved as 1. Checking one radio clears the other;
    // unchecking the checked one alone has no effect.
    m_directScan->setChecked(para.ShowScanUI == 0);
    m_twainScan->setChecked(para.ShowScanUI != 0);
    m_fileType.set(para.ScannerFileType);
    m_imageFormat.set(para.ImageFormat);
    SetBox(m_imageInvert, para.ImageInvert);
    SetBox(m_twoSided, para.TwoSidedScan);
    SetBox(m_manuscriptSize, para.ManuscriptSize);
    SetBox(m_filterBlankPage, para.FilterBlankPage);
    // These two are only ever switched on from the held settings.
    if (para.AutoRotate == 1)
        m_autoRotate->setChecked(true);
    if (para.AutoScanImageRec == 1)
        m_autoScanImageRec->setChecked(true);
    SetListIndex(m_resolution, para.Resolution);
    SetListIndex(m_filterColor, para.FilterColor);
    SetListIndex(m_rotate, para.Rotate);
    m_bright->setText(QString::number(para.Bright));
    m_contrast->setText(QString::number(para.Contrast));
    m_imagePath->setText(para.ImagePath);
}

void CPageSysManageScanSet::OnSave()
{
    ScanPara& para = theConfig.m_ScanPara;
    // The path is taken from m_strImagePath, not from the m_imagePath box; while it is empty the
    // held path stays.
    if (!m_strImagePath.isEmpty())
        para.ImagePath = m_strImagePath;
    para.ShowScanUI = m_twainScan->isChecked() ? 1 : 0;
    para.ScannerFileType = m_fileType.value();
    para.ImageFormat = m_imageFormat.value();
    para.FilterColor = m_filterColor->currentIndex();
    para.Resolution = m_resolution->currentIndex();
    para.Rotate = m_rotate->currentIndex();
    para.ImageInvert = BoxValue(m_imageInvert);
    para.TwoSidedScan = BoxValue(m_twoSided);
    para.ManuscriptSize = BoxValue(m_manuscriptSize);
    para.AutoRotate = BoxValue(m_autoRotate);
    para.AutoScanImageRec = BoxValue(m_autoScanImageRec);
    para.FilterBlankPage = BoxValue(m_filterBlankPage);
    para.Bright = ProfileIni::LeadingInt(m_bright->text());
    para.Contrast = ProfileIni::LeadingInt(m_contrast->text());
    if (!theConfig.WriteScanSetting()) {
        platform::ShowMessage(QStringLiteral("更新失败,请重试！"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    platform::ShowMessage(QStringLiteral("更新已完成！"), platform::MsgOk | platform::MsgIconInformation);
}

// Goes back to the settings held in memory, not to defaults and without reading a file, so after a
// successful save it shows the saved values.
void CPageSysManageScanSet::OnReset()
{
    ShowScanSettings();
}

void CPageSysManageScanSet::OnSelectTwainSource()
{
    if (!m_document)
        return;
    // Twain is started before the search, and the model found by the search is what SelectSource
    // receives. If no supported scanner turns up, twain is ended before the message appears.
    m_document->TwainScanStart(0);
    QString model;
    if (m_document->FindSupportedScanner(model)) {
        m_document->SelectSource(0, model);
        return;
    }
    m_document->TwainScanEnd();
    platform::ShowMessage(QStringLiteral("扫描仪不在线，请正确连接扫描仪！"), platform::MsgOk | platform::MsgIconError);
}
