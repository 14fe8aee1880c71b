// EXCEL录入 stopped by the user while a workbook is read: the read stands behind a busy box whose
// 取消 (or close) ends it at once, the .xls reader process killed, nothing taken, the dialog open
// and usable; the reader takes its turn in the helpers' one memory budget on this road too.

#include "invoicecapture/CDlgBillInput_ExcelInput.h"
#include "invoicecapture/ExcelImportLayout.h"
#include "platform/SpreadsheetWriter.h"
#include "support/BusyBoxCancel.h"
#include "support/CostlyXlsWorkbook.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "support/WholeHelperBudget.h"
#include "support/WorkbookFile.h"
#include "support/XlsReadCancel.h"

#include <gtest/gtest.h>


namespace {

using By = testsupport::BusyBoxCancel::By;

class ExcelInputReadStopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString folder = testsupport::FreshFolder(QStringLiteral("excel-input-read-stop"));
        s_costly = testsupport::CostlyXlsWorkbook(folder, QStringLiteral("costly.xls"));
        // One special VAT invoice under the template's headings.
        platform::SpreadsheetWriter writer(platform::SpreadsheetFormat::Xlsx);
        bool written = writer.addSheet(QStringLiteral("Sheet1"));
        const QStringList headings = ExcelImportLayout::ImportHeadings();
        for (int column = 0; column < headings.size(); ++column)
            written = written && writer.writeText(0, column, headings[column]);
        written = written && writer.writeTextRow(1, {QStringLiteral("1100250130"), QStringLiteral("12345678"), QStringLiteral("2020-01-01"),
                                                     QStringLiteral("1")});
        s_good = folder + QStringLiteral("/good.xlsx");
        if (!written || !testsupport::SaveWorkbook(writer, s_good))
            s_good.clear();
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_costly.isEmpty());
        ASSERT_FALSE(s_good.isEmpty());
    }

    // After a stopped read: nothing taken or said, and the dialog takes a good workbook.
    void expectNothingTakenAndTheDialogUsable(CDlgBillInput_ExcelInput& dialog)
    {
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.acceptedRows().empty());
        EXPECT_TRUE(dialog.failedRows().empty());
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_TRUE(testsupport::XlsReaders().isEmpty());
        EXPECT_TRUE(testsupport::XlsReaders(true).isEmpty()) << "a reader left unreaped";
        picker.queueOpen({s_good});
        dialog.OnBnClickedImportTemplate();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.acceptedRows().size(), 1u);
    }

    static QString s_costly;
    static QString s_good;
    testsupport::ScopedFilePicker picker;
    testsupport::ScopedMessageResponder boxes;
};

QString ExcelInputReadStopTest::s_costly;
QString ExcelInputReadStopTest::s_good;

}  // namespace

// The reader busy on a costly workbook, chosen after a good one: the box's 取消, or its close,
// ends the read at once, its reader killed; the rows of
// the good workbook are dropped with it.
TEST_F(ExcelInputReadStopTest, CancelOrCloseDuringAnXlsReadKillsItsReaderAndTakesNothing)
{
    for (const By by : {By::CancelButton, By::WindowClose}) {
        SCOPED_TRACE(by == By::CancelButton ? "取消" : "close");
        CDlgBillInput_ExcelInput dialog;
        testsupport::XlsReadCancel cancel(by);
        picker.queueOpen({s_good, s_costly});
        dialog.OnBnClickedImportTemplate();
        ASSERT_TRUE(cancel.Box().Pressed()) << "no busy box with 取消 while the reader worked";
        EXPECT_TRUE(cancel.Box().Busy());
        const QStringList shown = cancel.Box().Texts();
        EXPECT_TRUE(shown.contains(QStringLiteral("正在读取Excel文件:"))) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("costly.xls"))) << shown.join(u'|').toStdString();
        EXPECT_TRUE(cancel.ReaderGoneByItself());
        expectNothingTakenAndTheDialogUsable(dialog);
    }
}

// A read beyond the helpers' memory budget waits its turn behind the busy box, starting no
// reader; 取消 ends that wait too.
TEST_F(ExcelInputReadStopTest, AReadWaitingItsTurnInTheHelpersBudgetIsStoppedByCancel)
{
    CDlgBillInput_ExcelInput dialog;
    testsupport::WholeHelperBudget everything;
    ASSERT_TRUE(everything.Held());
    bool noReader = false;
    testsupport::BusyBoxCancel cancel([] { return testsupport::WholeHelperBudget::Waiting() == 1; },
                                      [&] { noReader = testsupport::XlsReaders().isEmpty(); });
    picker.queueOpen({s_costly});
    dialog.OnBnClickedImportTemplate();
    ASSERT_TRUE(cancel.Pressed()) << "the read did not wait its turn behind a busy box";
    EXPECT_TRUE(noReader) << "a reader started beyond the budget";
    EXPECT_EQ(testsupport::WholeHelperBudget::Waiting(), 0);
    everything.Release();
    expectNothingTakenAndTheDialogUsable(dialog);
}
