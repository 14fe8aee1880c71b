// The template download of the Excel dialog against the stand-in.

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "invoicecapture/CDlgBillInput_ExcelInput.h"
#include "invoicecapture/ExcelImportLayout.h"
#include "platform/SpreadsheetReader.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "webservice/CWebServiceClient.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class TemplateDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to run before its base URL is taken for the environment variable. A
        // failed start ends the set-up here with the server's own reason.
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        theConfig.m_strAccessToken = QStringLiteral("token-1");
        target = testsupport::FreshFolder(QStringLiteral("template")) + QStringLiteral("/发票录入模板.xlsx");
    }
    // The variable belongs to the whole process, so a later test would otherwise inherit the
    // address of a server that is gone.
    void TearDown() override { qunsetenv("TALVORIUM_SERVICE_URL"); }

    standin::StandinServer server;
    testsupport::ScopedNetworkState network{true};
    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFilePicker picker;
    QString target;
};

}  // namespace

TEST_F(TemplateDownload, SavesTheTemplateAndEndsTheDialogWithEmptyLists)
{
    // These bytes are no real workbook. The test compares them one for one with the saved file, so
    // the download has to store them unread and unchanged.
    server.context().files.put("/download/invoiceTemplate", "PK template bytes");
    CDlgBillInput_ExcelInput dialog;
    // An import that stopped half-way left rows behind.
    const QString notWorkbook = testsupport::FreshFolder(QStringLiteral("half")) + "/x.xls";
    // The test writes no file at this path, and the import answers with one box. The count is
    // still 1 at the end, which shows that the download added none.
    picker.queueOpen({notWorkbook});
    dialog.OnBnClickedImportTemplate();
    ASSERT_EQ(boxes.count(), 1);

    picker.queueSave(target);
    dialog.OnBnClickedDownloadTemplate();
    ASSERT_EQ(picker.saveRequests().size(), 1u);
    EXPECT_EQ(picker.saveRequests().front().proposedName, QStringLiteral("发票录入模板.xlsx"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("PK template bytes"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.acceptedRows().empty());
    EXPECT_TRUE(dialog.failedRows().empty());
    EXPECT_TRUE(server.lastRequest()->target.ends_with("/download/invoiceTemplate"));
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(TemplateDownload, MissingTemplateLeavesNoFileAndTheDialogOpen)
{
    // Nothing was put under the template's path in this test, so the service has no file to give.
    CDlgBillInput_ExcelInput dialog;
    picker.queueSave(target);
    dialog.OnBnClickedDownloadTemplate();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.texts(), QStringList{theCommonTool.GetErrorMessage(-10013)});
    EXPECT_EQ(boxes.texts().front(), QStringLiteral("模板下载失败"));

    // A cancelled choice asks nothing of the service.
    const auto requestsBefore = server.requests().size();
    // The only queued save path was used by the first click, so this picker request returns no
    // choice.
    dialog.OnBnClickedDownloadTemplate();
    EXPECT_EQ(server.requests().size(), requestsBefore);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(TemplateDownload, DemoServiceOffersTheTemplateWithNoteAndHeadings)
{
    standin::StandinConfig config;
    config.demo = true;
    // This second server is never started: only its context is filled, and the template is taken
    // from there without a request.
    standin::StandinServer demo(config);
    std::string error;
    ASSERT_TRUE(standin::LoadDemoData(demo.context(), &error)) << error;
    const auto stored = demo.context().files.find("/download/invoiceTemplate");
    ASSERT_TRUE(stored.has_value());
    {
        // The inner block closes the file, which flushes its bytes before the reader opens it by
        // path.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(stored->bytes));
    }
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(target)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().cell(0, 0).text, ExcelImportLayout::NoteText());
    // Row 0 holds the note and row 1 the five headings.
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(reader.sheet().cell(1, column).text, ExcelImportLayout::ImportHeadings()[column]);
    // An empty template imports no rows and ends the dialog.
    CDlgBillInput_ExcelInput dialog;
    picker.queueOpen({target});
    dialog.OnBnClickedImportTemplate();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.acceptedRows().empty());
    EXPECT_TRUE(dialog.failedRows().empty());
}
