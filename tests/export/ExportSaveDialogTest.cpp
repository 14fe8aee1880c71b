/*
 * Drives the export's save dialog through its methods and child widgets and checks the answer it
 * hands back: path, file type, PDF mode, template and replace consent. The dialog works on
 * process-wide state, theConfig and theExportModIndex, which the fixture fills before a test and
 * restores after it. A fixed clock makes the dated names predictable, and a scripted responder
 * answers and records the message boxes. Where a test changes the templates or the remembered
 * index for a new dialog, it does so before building it, since the proposed name is expected to be
 * right from construction. A few checks call ExportSaveRules directly, without the dialog.
 */
#include "export/CCDlgBillManageExportDoc.h"
#include "export/ExportSaveRules.h"
#include "foundation/CGlobalConfig.h"
#include "platform/Clock.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "support/TextFit.h"
#include "uikit/QtFileDialogPicker.h"
#include "platform/FilePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

ExportModInfo Template(const char* name, std::vector<InvFieldInfo> columns = {})
{
    ExportModInfo entry;
    entry.name = QString::fromUtf8(name);
    entry.templateColumns = std::move(columns);
    return entry;
}

// The caption goes into both FieldName and strOtherName, so a later check of strOtherName reads
// back the caption given here.
InvFieldInfo Column(const char* key, const char* caption)
{
    InvFieldInfo column;
    column.CloudName = QString::fromUtf8(key);
    column.FieldName = QString::fromUtf8(caption);
    column.strOtherName = QString::fromUtf8(caption);
    return column;
}

// Google Test builds a new fixture object for each test, so the clock, the recorded boxes and the
// temporary folder start fresh. The globals do not, which is why they are copied into the saved
// members.
class ExportSaveDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTemplates = theConfig.m_vecExportMod;
        savedFields = theConfig.m_vecExportField;
        savedTypes = theConfig.m_vecInvType;
        // The index is saved before it is zeroed; the other way round, TearDown would restore 0
        // and lose the value found.
        savedIndex = theExportModIndex;
        theExportModIndex = 0;
        theConfig.m_vecExportMod = {Template("月度"), Template("季度"), Template("年度")};
    }
    // Runs even when an ASSERT ends the test body early, so changed templates, fields or types
    // don't leak into the next test.
    void TearDown() override
    {
        theConfig.m_vecExportMod = savedTemplates;
        theConfig.m_vecExportField = savedFields;
        theConfig.m_vecInvType = savedTypes;
        theExportModIndex = savedIndex;
    }

    // Accepts the name typed into the dialog's folder.
    bool AcceptName(CCDlgBillManageExportDoc& dialog, const QString& name)
    {
        // The folder is set before the name, so the name is resolved in the temporary directory,
        // as the strPathName checks expect.
        dialog.setDirectory(folder.path());
        dialog.selectFile(name);
        dialog.accept();
        // A new dialog's result is 0, which equals Rejected, so a refused accept() shows as false.
        // Tests that use one dialog twice try the refused name first, because an Accepted left
        // from an earlier call could hide a refusal.
        return dialog.result() == QDialog::Accepted;
    }

    // Source of the _20261212 ending in the expected names.
    platform::TestClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0))};
    // Yes is the standing answer; queueAnswer puts another one ahead of it for a single box.
    testsupport::ScopedMessageResponder boxes{platform::AnswerYes};
    QTemporaryDir folder;
    std::vector<ExportModInfo> savedTemplates;
    std::vector<InvFieldInfo> savedFields;
    std::vector<InvTypeInfo> savedTypes;
    int savedIndex = 0;
};

TEST_F(ExportSaveDialog, StartsOnTheRememberedTemplate)
{
    theExportModIndex = 2;
    {
        CCDlgBillManageExportDoc dialog;
        EXPECT_EQ(dialog.ProposedName(), QStringLiteral("年度_20261212"));
        EXPECT_EQ(dialog.TemplateCombo()->currentIndex(), 2);
        EXPECT_EQ(dialog.Answer().m_ExportMod.name, QStringLiteral("年度"));
        EXPECT_FALSE(dialog.MultiPageButton()->isEnabled());
        EXPECT_FALSE(dialog.SinglePageButton()->isEnabled());
    }
    // The remembered index is still 2 but only one template is left, so the dialog has to fall
    // back to index 0 instead of reading past the list.
    theConfig.m_vecExportMod = {Template("月度")};
    CCDlgBillManageExportDoc dialog;
    EXPECT_EQ(dialog.ProposedName(), QStringLiteral("月度_20261212"));
    EXPECT_EQ(dialog.TemplateCombo()->currentIndex(), 0);

    // Template names become file names only as safe names.
    EXPECT_EQ(ExportSaveRules::TemplateFileName(QStringLiteral("../月/度"), QDate(2026, 12, 12)),
              QStringLiteral("_月_度_20261212"));
}

TEST_F(ExportSaveDialog, WithoutTemplatesOnlyImagesAndPdf)
{
    theConfig.m_vecExportMod.clear();
    CCDlgBillManageExportDoc dialog;
    dialog.show();
    EXPECT_EQ(dialog.ProposedName(), QStringLiteral("未选择模板_20261212"));
    // Excel is the type at the start and needs a template, so the name is refused with one error
    // box. The image type below needs none, and the same name then passes.
    EXPECT_FALSE(AcceptName(dialog, QStringLiteral("x")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("未选择导出模板!")});
    EXPECT_EQ(boxes.requests().front().flags & platform::MsgIconMask, unsigned(platform::MsgIconError));

    dialog.OnTypeChange(ExportSaveAnswer::Jpg);
    EXPECT_TRUE(AcceptName(dialog, QStringLiteral("x")));
    EXPECT_EQ(dialog.Answer().nFilterIndex, ExportSaveAnswer::Jpg);
    EXPECT_EQ(dialog.Answer().m_strFileExt, QStringLiteral(".jpg"));
    // The path keeps the name as typed, without .jpg; the ending travels separately in
    // m_strFileExt.
    EXPECT_EQ(dialog.Answer().strPathName, QDir(folder.path()).filePath(QStringLiteral("x")));
}

TEST_F(ExportSaveDialog, FileTypeSwitchesThePdfChoice)
{
    CCDlgBillManageExportDoc dialog;
    dialog.show();
    EXPECT_EQ(dialog.Answer().m_nPdfMode, ExportSaveAnswer::PdfUnset);

    dialog.OnTypeChange(ExportSaveAnswer::Jpg);
    EXPECT_TRUE(dialog.SinglePageButton()->isChecked());
    EXPECT_TRUE(dialog.SinglePageButton()->isEnabled());
    EXPECT_FALSE(dialog.MultiPageButton()->isEnabled());
    EXPECT_FALSE(dialog.TemplateCombo()->isEnabled());
    EXPECT_EQ(dialog.Answer().m_nPdfMode, ExportSaveAnswer::PdfFilePerInvoice);
    EXPECT_EQ(dialog.ProposedName(), QStringLiteral("发票影像_20261212"));

    dialog.OnTypeChange(ExportSaveAnswer::Pdf);
    // The image type had left the single-page button checked. Switching to PDF goes back to one
    // file for all, so the earlier choice does not carry over.
    EXPECT_TRUE(dialog.MultiPageButton()->isChecked());
    EXPECT_EQ(dialog.Answer().m_nPdfMode, ExportSaveAnswer::PdfOneFile);
    dialog.SinglePageButton()->click();
    EXPECT_EQ(dialog.Answer().m_nPdfMode, ExportSaveAnswer::PdfFilePerInvoice);

    dialog.OnTypeChange(ExportSaveAnswer::Excel);
    EXPECT_TRUE(dialog.TemplateCombo()->isEnabled());
    EXPECT_EQ(dialog.ProposedName(), QStringLiteral("月度_20261212"));
    dialog.TemplateCombo()->setCurrentIndex(1);
    // Called directly after the index is set, so the check does not depend on which combo signal
    // the dialog listens to.
    dialog.OnTemplateChange();
    EXPECT_EQ(dialog.ProposedName(), QStringLiteral("季度_20261212"));
    EXPECT_EQ(dialog.Answer().m_ExportMod.name, QStringLiteral("季度"));
}

// A name the user typed outlives a change of the file type made in the dialog's type box: its
// export ending follows the type, a name without one stays as typed. A proposed name still gives
// way to the new type's.
TEST_F(ExportSaveDialog, ATypedNameStaysWhenTheFileTypeChanges)
{
    CCDlgBillManageExportDoc dialog;
    dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(types, nullptr);
    // The key presses below count on the box's order: Excel at 0, then Jpg, then Pdf.
    ASSERT_EQ(types->currentIndex(), 0);

    // A key press changes the type through the box itself, unlike the direct OnTypeChange calls
    // elsewhere. Nothing has been typed yet, so the proposed name is replaced.
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(dialog.FileType(), ExportSaveAnswer::Jpg);
    EXPECT_EQ(dialog.ProposedName(), QStringLiteral("发票影像_20261212"));

    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("report3"));
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(dialog.FileType(), ExportSaveAnswer::Pdf);
    EXPECT_EQ(dialog.ProposedName(), QStringLiteral("report3"));
    EXPECT_TRUE(dialog.MultiPageButton()->isChecked());

    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("report3.PDF"));
    // Two steps up lead from Pdf over Jpg to Excel. The upper-case .PDF must be recognised as an
    // export ending, or the name would not end as report3.xlsx.
    QTest::keyClick(types, Qt::Key_Up);
    QTest::keyClick(types, Qt::Key_Up);
    ASSERT_EQ(dialog.FileType(), ExportSaveAnswer::Excel);
    EXPECT_EQ(dialog.ProposedName(), QStringLiteral("report3.xlsx"));
    EXPECT_TRUE(dialog.TemplateCombo()->isEnabled());
    EXPECT_TRUE(AcceptName(dialog, dialog.ProposedName()));
    EXPECT_EQ(dialog.Answer().strPathName, QDir(folder.path()).filePath(QStringLiteral("report3.xlsx")));

    EXPECT_EQ(ExportSaveRules::WithEnding(QStringLiteral("a.jpg"), ExportSaveAnswer::Pdf), QStringLiteral("a.pdf"));
    // An ending that belongs to no export type counts as part of the name, and a name that is
    // nothing but an ending has no stem to keep, so both stay unchanged.
    EXPECT_EQ(ExportSaveRules::WithEnding(QStringLiteral("a.v2"), ExportSaveAnswer::Pdf), QStringLiteral("a.v2"));
    EXPECT_EQ(ExportSaveRules::WithEnding(QStringLiteral(".xlsx"), ExportSaveAnswer::Pdf), QStringLiteral(".xlsx"));
}

TEST_F(ExportSaveDialog, TheImageFrameStaysGreyWhileItsChoicesFollowTheType)
{
    CCDlgBillManageExportDoc dialog;
    dialog.show();
    auto* frame = dialog.findChild<QGroupBox*>(QStringLiteral("groupImages"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("图像文件"));
    for (const int type : {ExportSaveAnswer::Pdf, ExportSaveAnswer::Jpg, ExportSaveAnswer::Excel}) {
        dialog.OnTypeChange(type);
        // Qt disables the children of a disabled widget, so buttons that are enabled while the
        // frame is grey cannot be its children. That is why their place is checked by geometry
        // below.
        EXPECT_FALSE(frame->isEnabled()) << type;
        EXPECT_EQ(dialog.SinglePageButton()->isEnabled(), type != ExportSaveAnswer::Excel) << type;
        EXPECT_EQ(dialog.MultiPageButton()->isEnabled(), type == ExportSaveAnswer::Pdf) << type;
        // The choices lie inside the frame as the user sees it.
        const QRect frameArea(frame->mapTo(&dialog, QPoint(0, 0)), frame->size());
        // Both rectangles are mapped to the dialog's coordinates, since positions relative to
        // different parents could not be compared.
        for (QRadioButton* choice : {dialog.SinglePageButton(), dialog.MultiPageButton()})
            EXPECT_TRUE(frameArea.contains(QRect(choice->mapTo(&dialog, QPoint(0, 0)), choice->size()))) << type;
    }
}

TEST_F(ExportSaveDialog, EveryTextOfTheDialogFitsItsControl)
{
    CCDlgBillManageExportDoc dialog;
    dialog.show();
    // Text can only be measured against its control once the window is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const int type : {ExportSaveAnswer::Excel, ExportSaveAnswer::Pdf}) {
        dialog.OnTypeChange(type);
        const QStringList cut = testsupport::CutTexts(&dialog);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ExportSaveDialog, ReplacingAnExistingFileIsConsentNotDeletion)
{
    const QString existing = QDir(folder.path()).filePath(QStringLiteral("abc.xlsx"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();

    CCDlgBillManageExportDoc dialog;
    dialog.show();
    dialog.TemplateCombo()->setCurrentIndex(2);
    dialog.OnTemplateChange();
    // Answers only the first question with No; the second attempt gets the standing Yes.
    boxes.queueAnswer(platform::AnswerNo);
    EXPECT_FALSE(AcceptName(dialog, QStringLiteral("abc")));
    // Template 2 is selected by now, but a refused save must not remember it. The index moves to 2
    // only after the accepted save below.
    EXPECT_EQ(theExportModIndex, 0);

    // Typed with its ending, the name is tested as it stands.
    EXPECT_TRUE(AcceptName(dialog, QStringLiteral("abc.xlsx")));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("该文件已存在,是否替换?"), QStringLiteral("该文件已存在,是否替换?")}));
    EXPECT_TRUE(dialog.Answer().bReplaceExisting);
    // The dialog only reports the consent in bReplaceExisting; the old file must still be there
    // when it closes.
    EXPECT_TRUE(QFile::exists(existing));
    EXPECT_EQ(dialog.Answer().strPathName, existing);
    EXPECT_EQ(dialog.Answer().m_ExportMod.name, QStringLiteral("年度"));
    EXPECT_EQ(theExportModIndex, 2);
}

TEST_F(ExportSaveDialog, AnExistingNameThatCannotBeReplacedIsRefused)
{
    // A folder holding the target's name exists but cannot be replaced by a file, so even after a
    // Yes the second box refuses it.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("abc.pdf")));
    CCDlgBillManageExportDoc dialog;
    dialog.show();
    dialog.OnTypeChange(ExportSaveAnswer::Pdf);
    EXPECT_FALSE(AcceptName(dialog, QStringLiteral("abc")));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("该文件已存在,是否替换?"), QStringLiteral("文件已打开,请先关闭当前文件!")}));

    // One file per invoice: nothing is asked and the remembered template stays.
    theExportModIndex = 1;
    dialog.SinglePageButton()->click();
    dialog.OpenFileBox()->setChecked(true);
    EXPECT_TRUE(AcceptName(dialog, QStringLiteral("abc")));
    EXPECT_EQ(boxes.count(), 2);
    // The combo still stands at 0, so an index written back on a PDF export would show here as 0
    // instead of 1.
    EXPECT_EQ(theExportModIndex, 1);
    EXPECT_EQ(dialog.Answer().m_nPdfMode, ExportSaveAnswer::PdfFilePerInvoice);
    EXPECT_EQ(dialog.Answer().m_bOpenFile, 1);
}

TEST_F(ExportSaveDialog, ExportColumnsOfTheTemplateChosenInTheCombo)
{
    // Both templates share one name, so a lookup by name would find the first. Only the combo's
    // index leads to the second one's two columns.
    theConfig.m_vecExportMod = {Template("同名", {Column("invoiceCode", "发票代码")}),
                                Template("同名", {Column("invoiceNumber", "发票号码"), Column("invoiceLists", "明细")})};
    InvTypeInfo vat;
    // Size 22 makes 21 the last valid index, the field whose details become the sub-columns of the
    // invoiceLists column.
    vat.vecField.resize(22);
    InvFieldDetail goodsName;
    goodsName.CloudName = QStringLiteral("commodityName");
    vat.vecField[21].vecDetail = {goodsName};
    theConfig.m_vecInvType = {vat};

    CCDlgBillManageExportDoc dialog;
    dialog.show();
    dialog.TemplateCombo()->setCurrentIndex(1);
    dialog.OnTemplateChange();
    ASSERT_TRUE(AcceptName(dialog, QStringLiteral("cols")));
    ASSERT_EQ(theConfig.m_vecExportField.size(), 2u);
    EXPECT_EQ(theConfig.m_vecExportField[0].CloudName, QStringLiteral("invoiceNumber"));
    EXPECT_EQ(theConfig.m_vecExportField[1].strOtherName, QStringLiteral("明细"));
    ASSERT_EQ(theConfig.m_vecExportField[1].vecDetail.size(), 1u);

    // A dictionary whose first type has no field 21 gives the goods column no sub-columns.
    theConfig.m_vecInvType.front().vecField.resize(21);
    EXPECT_TRUE(ExportSaveRules::ExportFields(theConfig.m_vecExportMod[1], theConfig.m_vecInvType)[1].vecDetail.empty());
}

}  // namespace

TEST_F(ExportSaveDialog, OpensInTheFolderTheUserLastChose)
{
    // Keeps the picker in use so it can be put back at the end; the newly installed one has no
    // folder remembered from earlier tests.
    const std::shared_ptr<platform::FilePicker> previous = platform::SetFilePicker(nullptr);
    uikit::InstallFilePicker();
    const QString elsewhere = testsupport::FreshFolder(QStringLiteral("export-last-folder"));
    {
        CCDlgBillManageExportDoc first;
        EXPECT_EQ(first.directory().absolutePath(), QDir(uikit::DocumentsFolder()).absolutePath());
        first.setDirectory(elsewhere);
        first.selectFile(QStringLiteral("月度"));
        first.accept();
        ASSERT_EQ(first.result(), QDialog::Accepted);
    }
    // Built after the first dialog is destroyed, so the folder must have been remembered outside
    // it.
    CCDlgBillManageExportDoc second;
    EXPECT_EQ(second.directory().absolutePath(), QDir(elsewhere).absolutePath());
    // And a picker of the program follows the same folder.
    EXPECT_EQ(platform::CurrentFilePicker().lastFolder(), QDir(elsewhere).absolutePath());
    platform::SetFilePicker(previous);
}
