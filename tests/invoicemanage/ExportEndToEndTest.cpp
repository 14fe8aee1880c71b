// The real program under Xvfb against the demo stand-in: the finance user queries 发票管理, ticks
// three invoices and exports them with 标准导出模板 into a workbook. Screenshot "export-excel.png".

#include "FinanceUserEndToEnd.h"

#include "platform/SpreadsheetReader.h"
#include "standin/model/ServiceModel.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <algorithm>
#include <set>

namespace {

using namespace e2etest;

const QPoint kExportButton(709, 1019);

class ExportEndToEndTest : public FinanceUserEndToEndTest
{
protected:
    // The numbers of the first three invoices the root lists of the company, newest input first
    // as the demo service answers, each with whether the demo's standard template lets it into a
    // workbook: types 1, 4 and 10 with a good named 办公用品 or 耗材.
    std::vector<std::pair<std::string, bool>> firstThreeListed(int orgId, const std::string& typeFilter)
    {
        std::set<int> types;
        for (const QString& code : QString::fromStdString(typeFilter).split(QLatin1Char(','), Qt::SkipEmptyParts))
            types.insert(code.toInt());
        return service.context().model.read([&](const standin::model::ModelData& data) {
            std::vector<const standin::model::Invoice*> listed;
            for (const standin::model::Invoice* invoice : data.invoices.all())
                if (invoice->orgId == orgId && invoice->invoiceType != standin::model::kAttachmentType &&
                    !(invoice->purchase && !invoice->putIn) && (types.empty() || types.count(invoice->invoiceType)))
                    listed.push_back(invoice);
            std::stable_sort(listed.begin(), listed.end(),
                             [](const auto* a, const auto* b) { return a->inputTime > b->inputTime; });
            std::vector<std::pair<std::string, bool>> first;
            for (size_t i = 0; i < std::min<size_t>(3, listed.size()); ++i) {
                const standin::model::Invoice& invoice = *listed[i];
                const bool typed = invoice.invoiceType == 1 || invoice.invoiceType == 4 || invoice.invoiceType == 10;
                const bool named = invoice.commodityNames.find("办公用品") != std::string::npos ||
                                   invoice.commodityNames.find("耗材") != std::string::npos;
                first.emplace_back(invoice.invoiceNumber, typed && named);
            }
            return first;
        });
    }
};

TEST_F(ExportEndToEndTest, TheFinanceUserExportsThreeTickedInvoicesIntoAWorkbook)
{
    const QString base = testsupport::FreshFolder(QStringLiteral("e2e-export")) + QStringLiteral("/manage");
    ChildProcess program;
    ASSERT_TRUE(queryInvoices(program)) << "发票管理 was not queried";
    const auto query = service.requestsFor("/agent/invoice/getInvoices").back();
    const auto listed = firstThreeListed(std::atoi(query.text("orgId").value_or("0").c_str()),
                                         query.text("invoiceType").value_or(""));
    ASSERT_EQ(listed.size(), 3u);
    tickFirstRows(3);

    clickAt(kExportButton.x(), kExportButton.y());
    const QRect save = waitForDialog(program, "the save dialog");
    ASSERT_FALSE(save.isEmpty());
    ASSERT_TRUE(waitForKeyboardOn(save)) << "the save dialog did not take the keyboard";
    ASSERT_TRUE(waitForStill(save));
    // The name box has the focus: the whole path replaces the proposed name.
    key(QStringLiteral("ctrl+a"));
    typeText(base);
    key(QStringLiteral("Return"));
    const QString workbook = base + QStringLiteral(".xlsx");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QFileInfo::exists(workbook); })) << "no workbook";
    ASSERT_TRUE(waitUntilClosed(program)) << "the progress dialog stayed";
    screenshot(QStringLiteral("export-excel.png"));

    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(workbook)) << reader.errorString().toStdString();
    QStringList expected;
    for (const auto& [number, passes] : listed)
        if (passes)
            expected << QString::fromStdString(number);
    // The header row is written with the first invoice row.
    int numberColumn = 1;
    for (int column = 0; column <= reader.sheet().lastColumn(); ++column)
        if (reader.sheet().cell(0, column).text == QStringLiteral("发票号码"))
            numberColumn = column;
    QStringList exported;
    for (int row = 1; row <= reader.sheet().lastRow(); ++row)
        exported << reader.sheet().cell(row, numberColumn).text;
    EXPECT_EQ(exported, expected);
    EXPECT_FALSE(QFileInfo::exists(workbook + QStringLiteral(".xlsx")));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

}  // namespace
