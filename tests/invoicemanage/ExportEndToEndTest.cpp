// The real program under Xvfb against the demo stand-in: the finance user queries 发票管理, ticks
// three invoices and exports them with 标准导出模板 into a workbook. Screenshot "export-excel.png".
// The same export on a desktop whose locale writes a decimal comma gives the same workbook.

#include "FinanceUserEndToEnd.h"

#include "platform/SpreadsheetReader.h"
#include "standin/model/ServiceModel.h"
#include "support/DecimalCommaLocale.h"
#include "support/TestEnvironment.h"
#include "support/XlsxSheetLayout.h"
#include "support/Waits.h"

#include <QDir>

#include <algorithm>
#include <set>
#include <sys/resource.h>

namespace {

using namespace e2etest;

const QPoint kExportButton(709, 1019);
// Rows ticked for the export compared across locales.
constexpr int kLocaleRows = 8;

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
                if (invoice->orgId == orgId && invoice->invoiceType != invoicekind::kAttachment &&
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

    // Exports the ticked rows with the export button into base + ".xlsx" and waits until the
    // workbook is there and the progress dialog has gone; the workbook's path.
    QString exportTicked(const ChildProcess& program, const QString& base)
    {
        clickAt(kExportButton.x(), kExportButton.y());
        const QRect save = waitForDialog(program, "the save dialog");
        EXPECT_FALSE(save.isEmpty());
        EXPECT_TRUE(waitForKeyboardOn(save)) << "the save dialog did not take the keyboard";
        EXPECT_TRUE(waitForStill(save));
        // The name box has the focus: the whole path replaces the proposed name.
        key(QStringLiteral("ctrl+a"));
        typeText(base);
        key(QStringLiteral("Return"));
        const QString workbook = base + QStringLiteral(".xlsx");
        EXPECT_TRUE(testsupport::WaitUntil([&] { return QFileInfo::exists(workbook); })) << "no workbook";
        EXPECT_TRUE(waitUntilClosed(program)) << "the progress dialog stayed";
        return workbook;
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

    const QString workbook = exportTicked(program, base);
    ASSERT_FALSE(HasFailure());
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

// A file size limit (ulimit -f) that the workbook passes fails the export with the program's
// message; the program goes on, and no cut workbook is left under the name.
// Screenshot "export-past-file-size-limit.png".
TEST_F(ExportEndToEndTest, AnExportPastTheFileSizeLimitFailsWhileTheProgramGoesOn)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("e2e-export-limit"));
    ChildProcess program;
    ASSERT_TRUE(queryInvoices(program)) << "发票管理 was not queried";
    tickFirstRows(3);
    // The limit comes to the running program only now, so all it wrote to start is whole; the
    // workbook of three invoices takes some 5 KB.
    rlimit limit{};
    const pid_t pid = pid_t(program.process.processId());
    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, nullptr, &limit), 0);
    limit.rlim_cur = 2048;
    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0);

    clickAt(kExportButton.x(), kExportButton.y());
    const QRect save = waitForDialog(program, "the save dialog");
    ASSERT_FALSE(save.isEmpty());
    ASSERT_TRUE(waitForKeyboardOn(save)) << "the save dialog did not take the keyboard";
    ASSERT_TRUE(waitForStill(save));
    key(QStringLiteral("ctrl+a"));
    typeText(folder + QStringLiteral("/manage"));
    key(QStringLiteral("Return"));

    // The program's message ("导出文件写入失败: " and the reason) in a box named after it.
    QString message;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        if (program.process.state() != QProcess::Running)
            return true;
        const QStringList windows =
            x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                            QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Talvorium$")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& window : windows)
            if (windowGeometry(window).size() != screenSize)
                message = window;
        return !message.isEmpty();
    })) << "no message came";
    ASSERT_EQ(program.process.state(), QProcess::Running) << "the program ended: " << program.process.exitStatus();
    ASSERT_FALSE(message.isEmpty());
    screenshot(QStringLiteral("export-past-file-size-limit.png"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList())
        << "a cut workbook was left";

    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitUntilClosed(program)) << "the message stayed";
    EXPECT_EQ(program.process.state(), QProcess::Running);
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

}  // namespace

// On a desktop whose locale writes numbers with a decimal comma, the workbook holds the same
// values, each number written with a point, as on a C.UTF-8 desktop.
TEST_F(ExportEndToEndTest, AWorkbookExportedUnderADecimalCommaLocaleEqualsTheOneUnderCUtf8)
{
    QString reason;
    const QString locales = testsupport::DecimalCommaLocaleFolder(reason);
    if (locales.isEmpty())
        GTEST_SKIP() << "no locale with a decimal comma to run the program in: " << reason.toStdString();
    const QString folder = testsupport::FreshFolder(QStringLiteral("e2e-export-locale"));
    const QProcessEnvironment desktop = environment;
    struct Exported {
        testsupport::XlsxSheetLayout layout;
        std::vector<QStringList> cells;  // per row: kind and text or number of each cell
    };
    auto exportUnder = [&](const QString& name, bool decimalComma) {
        environment = desktop;
        if (decimalComma)
            testsupport::UseDecimalCommaLocale(environment, locales);
        Exported exported;
        ChildProcess program;
        if (!queryInvoices(program)) {
            ADD_FAILURE() << "发票管理 was not queried under " << name.toStdString();
            return exported;
        }
        tickFirstRows(kLocaleRows);
        const QString workbook = exportTicked(program, folder + QLatin1Char('/') + name);
        EXPECT_TRUE(waitForStill());
        clickAt(kMainWindowClose.x(), kMainWindowClose.y());
        EXPECT_TRUE(program.process.waitForFinished(testsupport::kPatientMs)) << "the program under " << name.toStdString() << " did not end";
        exported.layout = testsupport::XlsxSheetLayout::Read(workbook);
        platform::SpreadsheetReader reader;
        EXPECT_TRUE(reader.load(workbook)) << name.toStdString() << ": " << reader.errorString().toStdString();
        const auto& sheet = reader.sheet();
        for (int row = 0; row <= sheet.lastRow(); ++row) {
            QStringList cells;
            for (int column = 0; column <= sheet.lastColumn(); ++column) {
                const auto& cell = sheet.cell(row, column);
                cells << (cell.kind == platform::CellKind::Number ? QString::number(cell.number, 'g', 17) : cell.text);
            }
            exported.cells.push_back(cells);
        }
        return exported;
    };
    const Exported plain = exportUnder(QStringLiteral("c-utf8"), false);
    const Exported comma = exportUnder(QStringLiteral("de-de"), true);
    environment = desktop;
    ASSERT_TRUE(plain.layout.error.isEmpty()) << plain.layout.error.toStdString();
    ASSERT_TRUE(comma.layout.error.isEmpty()) << comma.layout.error.toStdString();
    // Amounts, rates and dates: numbers with decimals among them.
    const auto decimals = std::count_if(plain.layout.storedValues.begin(), plain.layout.storedValues.end(),
                                        [](const QString& value) { return value.contains(QLatin1Char('.')); });
    EXPECT_GE(decimals, 3) << "too few numbers with decimals in the export to tell the locales apart";
    EXPECT_EQ(comma.layout.storedValues, plain.layout.storedValues);
    EXPECT_EQ(comma.layout.rowHeights, plain.layout.rowHeights);
    EXPECT_EQ(comma.cells, plain.cells);
}
