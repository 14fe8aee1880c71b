/*
 * Runs a save dialog whose file type, template and page choice decide both the proposed name and
 * the answer handed to the export. The constructor builds the extra controls, fills the template
 * list and proposes a first name; after that the slots keep the name box, the enabled controls and
 * m_answer in step. Saving goes through accept(), which lets OnFileNameOK check the choice and
 * complete m_answer before Qt closes the dialog. The template list, the remembered template index
 * and the export columns are shared program state, read and partly written here.
 */
#include "export/CCDlgBillManageExportDoc.h"

#include "export/ExportSaveRules.h"
#include "foundation/CGlobalConfig.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/FilePicker.h"
#include "uikit/FileDialogLook.h"
#include "uikit/QtFileDialogPicker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The position in this list plus one is the file type: the JPG filter at index 1 is type 2. The
// order therefore has to match the type numbers of ExportSaveAnswer.
const QStringList kFilters = {QStringLiteral("EXCEL File(*.xlsx)"), QStringLiteral("JPG File(*.jpg)"),
                              QStringLiteral("PDF File(*.pdf)")};

QDate Today()
{
    return platform::Now().date();
}

}  // namespace

CCDlgBillManageExportDoc::CCDlgBillManageExportDoc(QWidget* parent) : QFileDialog(parent)
{
    // Qt's own dialog, so that the export's controls can join its layout.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Qt's own overwrite question is off; OnFileNameOK passes the target of a one-file export to
    // CheckOneFileTarget instead.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(kFilters);
    // The folder the user last chose a file in, else where the user keeps files; never the folder
    // the program was started in.
    const QString lastFolder = platform::CurrentFilePicker().lastFolder();
    // The remembered folder may have been removed since, hence the isDir test besides the one for
    // an empty path.
    setDirectory(!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder : uikit::DocumentsFolder());
    uikit::ApplyFileDialogLook(*this);
    BuildTemplateControls();
    FillTemplates();
    ProposeName(ExportSaveRules::InitialFileName(theConfig.m_vecExportMod, theExportModIndex, Today()));
    // fileNameEdit is the name box inside Qt's own dialog. textEdited is sent for the user's
    // typing but not for text set by code, so a name put there by ProposeName does not count as
    // typed.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(edit, &QLineEdit::textEdited, this, [this] { m_nameTyped = true; });
    // A filter that is not in the list gives -1 + 1 = 0, which OnTypeChange turns away.
    connect(this, &QFileDialog::filterSelected, this,
            [this](const QString& filter) { OnTypeChange(int(kFilters.indexOf(filter)) + 1); });
}

void CCDlgBillManageExportDoc::BuildTemplateControls()
{
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);

    m_groupExcel = new QGroupBox(QStringLiteral("EXCEL文件"), row);
    auto* excelLayout = new QHBoxLayout(m_groupExcel);
    excelLayout->addWidget(new QLabel(QStringLiteral("模版名称:"), m_groupExcel));
    m_comboTemplate = new QComboBox(m_groupExcel);
    m_comboTemplate->setMinimumWidth(150);
    excelLayout->addWidget(m_comboTemplate);
    rowLayout->addWidget(m_groupExcel);

    // The frame "图像文件" stays disabled for every file type while its two choices follow the
    // type, so the choices lie over the frame as its siblings: a disabled QGroupBox would
    // disable the widgets inside it.
    auto* imageArea = new QWidget(row);
    auto* imageStack = new QGridLayout(imageArea);
    imageStack->setContentsMargins(0, 0, 0, 0);
    auto* groupImages = new QGroupBox(QStringLiteral("图像文件"), imageArea);
    groupImages->setObjectName(QStringLiteral("groupImages"));
    groupImages->setEnabled(false);
    auto* choices = new QWidget(imageArea);
    auto* choiceLayout = new QHBoxLayout(choices);
    // The top margin leaves one text line plus 4 pixels free, so the choices don't cover the title
    // of the frame beneath them.
    choiceLayout->setContentsMargins(groupImages->fontMetrics().height(), groupImages->fontMetrics().height() + 4,
                                     groupImages->fontMetrics().height(), 4);
    m_radioMultiPage = new QRadioButton(QStringLiteral("多页文件"), choices);
    m_radioSinglePage = new QRadioButton(QStringLiteral("单页文件"), choices);
    auto* pdfChoice = new QButtonGroup(choices);
    pdfChoice->addButton(m_radioMultiPage);
    pdfChoice->addButton(m_radioSinglePage);
    choiceLayout->addWidget(m_radioMultiPage);
    choiceLayout->addWidget(m_radioSinglePage);
    // Both widgets share cell (0, 0). The choices were created after the frame, so they lie on top
    // of it and get the clicks.
    imageStack->addWidget(groupImages, 0, 0);
    imageStack->addWidget(choices, 0, 0);
    rowLayout->addWidget(imageArea);

    m_checkOpenFile = new QCheckBox(QStringLiteral("打开导出文件"), row);
    rowLayout->addWidget(m_checkOpenFile);
    rowLayout->addStretch();

    // rowCount() is the first row beyond those in use, so the controls go below Qt's own and span
    // the full width.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(row, grid->rowCount(), 0, 1, grid->columnCount());

    // The dialog starts on the Excel type.
    m_radioMultiPage->setEnabled(false);
    m_radioSinglePage->setEnabled(false);
    // clicked and activated come from the user's action, not from setChecked or setCurrentIndex.
    // OnTypeChange can therefore set the buttons, and FillTemplates the combo box, without running
    // these slots and replacing the name.
    connect(m_radioMultiPage, &QRadioButton::clicked, this, &CCDlgBillManageExportDoc::OnMultiPageFile);
    connect(m_radioSinglePage, &QRadioButton::clicked, this, &CCDlgBillManageExportDoc::OnSinglePageFile);
    connect(m_comboTemplate, &QComboBox::activated, this, &CCDlgBillManageExportDoc::OnTemplateChange);
}

void CCDlgBillManageExportDoc::FillTemplates()
{
    const std::vector<ExportModInfo>& templates = theConfig.m_vecExportMod;
    for (const ExportModInfo& entry : templates) m_comboTemplate->addItem(entry.name);
    // A negative start means there is no template to select; m_ExportMod then stays as
    // constructed, and OnFileNameOK refuses an Excel export while its name is empty.
    const int start = ExportSaveRules::StartTemplateIndex(theExportModIndex, int(templates.size()));
    if (start < 0) return;
    m_comboTemplate->setCurrentIndex(start);
    // Set by hand because setCurrentIndex does not trigger OnTemplateChange.
    m_answer.m_ExportMod = templates[size_t(start)];
}

void CCDlgBillManageExportDoc::ProposeName(const QString& name)
{
    selectFile(name);
    // The box now holds the dialog's own name, so the next change of type may replace it.
    m_nameTyped = false;
}

QString CCDlgBillManageExportDoc::ProposedName() const
{
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QString();
}

// Gives 0 when the selected filter is none of kFilters.
int CCDlgBillManageExportDoc::FileType() const
{
    return int(kFilters.indexOf(selectedNameFilter())) + 1;
}

void CCDlgBillManageExportDoc::OnTypeChange(int fileType)
{
    // The range test also keeps the index fileType - 1 within kFilters.
    if (fileType < ExportSaveAnswer::Excel || fileType > ExportSaveAnswer::Pdf) return;
    // After the user's own choice the type box already agrees; a direct call has to move it, or
    // FileType() would still give the old type when saving.
    if (FileType() != fileType) selectNameFilter(kFilters[fileType - 1]);
    const ExportSaveRules::TypeControls controls = ExportSaveRules::ForFileType(fileType);
    m_groupExcel->setEnabled(controls.templateEnabled);
    m_radioMultiPage->setEnabled(controls.multiPageEnabled);
    m_radioSinglePage->setEnabled(controls.singlePageEnabled);
    // Buttons are only ever ticked here: when the rules ask for neither, the earlier page choice
    // stays.
    if (controls.multiPageChecked) m_radioMultiPage->setChecked(true);
    if (controls.singlePageChecked) m_radioSinglePage->setChecked(true);
    // Without a mode from the rules, the one chosen earlier is kept.
    if (controls.pdfMode) m_answer.m_nPdfMode = *controls.pdfMode;
    // A name the user typed stays, its export ending following the type; only a name the dialog
    // proposed gives way to the one proposed for the new type.
    const QString shown = ProposedName();
    // A typed name that was blanked out again counts as none. This branch goes past ProposeName,
    // so m_nameTyped stays set and the name survives further type changes too.
    if (m_nameTyped && !shown.trimmed().isEmpty()) {
        selectFile(ExportSaveRules::WithEnding(shown, fileType));
        return;
    }
    ProposeName(controls.imageName ? ExportSaveRules::ImageFileName(Today())
                                   : ExportSaveRules::TemplateFileName(m_comboTemplate->currentText(), Today()));
}

void CCDlgBillManageExportDoc::OnTemplateChange()
{
    // Unlike a change of type, choosing a template replaces the name even if the user typed it.
    ProposeName(ExportSaveRules::TemplateFileName(m_comboTemplate->currentText(), Today()));
    const int chosen = m_comboTemplate->currentIndex();
    // currentIndex() is -1 for an empty list. Otherwise it is also the position in m_vecExportMod,
    // as FillTemplates adds the entries in that order.
    if (chosen >= 0 && size_t(chosen) < theConfig.m_vecExportMod.size())
        m_answer.m_ExportMod = theConfig.m_vecExportMod[size_t(chosen)];
}

void CCDlgBillManageExportDoc::OnMultiPageFile()
{
    m_answer.m_nPdfMode = ExportSaveAnswer::PdfOneFile;
    ProposeName(ExportSaveRules::ImageFileName(Today()));
}

void CCDlgBillManageExportDoc::OnSinglePageFile()
{
    m_answer.m_nPdfMode = ExportSaveAnswer::PdfFilePerInvoice;
}

void CCDlgBillManageExportDoc::LoadExportFields()
{
    ExportModInfo chosen;
    const int index = m_comboTemplate->currentIndex();
    // With no valid selection, a default-constructed template is passed on to ExportFields.
    if (index >= 0 && size_t(index) < theConfig.m_vecExportMod.size()) chosen = theConfig.m_vecExportMod[size_t(index)];
    theConfig.m_vecExportField = ExportSaveRules::ExportFields(chosen, theConfig.m_vecInvType);
}

// The path, type and ending go into m_answer only after the checks have passed; a refusal leaves
// the dialog open for another try.
bool CCDlgBillManageExportDoc::OnFileNameOK()
{
    const int fileType = FileType();
    switch (fileType) {
    case ExportSaveAnswer::Excel:
        if (m_answer.m_ExportMod.name.isEmpty()) {
            platform::ShowMessage(QStringLiteral("未选择导出模板!"), platform::MsgIconError);
            return false;
        }
        break;
    case ExportSaveAnswer::Pdf:
        // Settled before WritesOneFile is asked, since its answer depends on the mode. With
        // neither button ticked the mode already held stays.
        m_answer.m_nPdfMode = m_radioMultiPage->isChecked()    ? ExportSaveAnswer::PdfOneFile
                              : m_radioSinglePage->isChecked() ? ExportSaveAnswer::PdfFilePerInvoice
                                                               : m_answer.m_nPdfMode;
        break;
    default:
        break;
    }
    const QString chosenPath = selectedFiles().value(0);
    const QString ending = ExportSaveRules::EndingOf(fileType);
    bool replaceExisting = false;
    if (ExportSaveRules::WritesOneFile(fileType, m_answer.m_nPdfMode)) {
        if (!ExportSaveRules::CheckOneFileTarget(chosenPath, ending, &replaceExisting)) return false;
        // The next dialog starts from this index, so it is stored only once the target has been
        // accepted.
        theExportModIndex = m_comboTemplate->currentIndex();
    }
    if (fileType == ExportSaveAnswer::Excel) LoadExportFields();
    m_answer.nFilterIndex = fileType;
    m_answer.strPathName = chosenPath;
    m_answer.m_strFileExt = ending;
    m_answer.bReplaceExisting = replaceExisting;
    m_answer.m_bOpenFile = m_checkOpenFile->isChecked() ? 1 : 0;
    return true;
}

void CCDlgBillManageExportDoc::accept()
{
    // An empty choice or a folder skips the test and the remembering and goes straight to Qt's
    // accept().
    const QString chosen = selectedFiles().value(0);
    // A folder typed into the name box is opened, not taken as the name.
    if (!chosen.isEmpty() && !QFileInfo(chosen).isDir() && !OnFileNameOK()) return;
    if (!chosen.isEmpty() && !QFileInfo(chosen).isDir())
        platform::CurrentFilePicker().rememberFolder(QFileInfo(chosen).absolutePath());
    QFileDialog::accept();
}
