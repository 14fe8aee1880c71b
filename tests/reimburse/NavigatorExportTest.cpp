// 导出发票 of the bill navigator: it exports the invoices handed in as the bill m_nSelectBillId.
#include "ExpenseWorkAreaFixture.h"

#include "export/NavigatorInvoiceExport.h"
#include "export/ScriptedExportQuestions.h"
#include "foundation/CGlobalConfig.h"
#include "platform/SpreadsheetReader.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"

using namespace reimbtest;

namespace {

TEST_F(ExpenseWorkAreaTest, TheNavigatorExportsTheInvoicesAsTheSelectedBill)
{
    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFileOpener opener;
    const ScopedExportColumn column("billName", "报销单名称");
    open();
    auto scripted = std::make_unique<ScriptedExportQuestions>();
    ScriptedExportQuestions& questions = *scripted;
    const QString path = testsupport::FreshFolder(QStringLiteral("navigator")) + QStringLiteral("/bill");
    questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, path, ExportSaveAnswer::PdfUnset,
                                                   ScriptedExportQuestions::Template("20"));
    nav()->InvoiceExport().SetQuestions(std::move(scripted));

    nav()->ExportInvoices({});
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择导出数据!")});
    EXPECT_EQ(questions.saveAsked, 0);

    ReimbBillInfo first, second;
    first.bid = 41;
    first.billName = QStringLiteral("一月差旅");
    second.bid = 42;
    second.billName = QStringLiteral("二月办公");
    nav()->m_vecReimbBills = {first, second};
    nav()->m_nSelectBillId = 42;
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = 20;
    nav()->ExportInvoices({invoice});
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path + QStringLiteral(".xlsx")));
    EXPECT_EQ(reader.sheet().lastRow(), 1);
    EXPECT_EQ(reader.sheet().cell(1, 0).text, QStringLiteral("二月办公"));
}

}  // namespace
