// Submission, take-back and printout of the demo cashier's bills against the stand-in's own bill
// handling: the bill's state on the service goes 1, 2, 1, and from a rejection back to 1; every
// filter of the invoice list submits the whole bill; the printed bill states the form's figures.

#include "DemoBillFixture.h"

#include "standin/model/CompanyCheckRules.h"

#include <tuple>

namespace {

using namespace reimbtest;

class DemoBillSubmissionTest : public DemoBillFixture
{
};

TEST_F(DemoBillSubmissionTest, TheCashierSubmitsADraftTakesItBackAndTakesBackARejection)
{
    signIn(admintest::kCashier);
    const standin::model::Bill bill = draft();
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    openArea();

    CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Bill().bid, bill.bid);
    ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("提交"));
    EXPECT_EQ(stateOf(bill.bid), 1);

    form->OnBnClickedSubmit();
    settle();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
    EXPECT_EQ(stateOf(bill.bid), 2);
    EXPECT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));

    form->OnBnClickedSubmit();
    settle();
    EXPECT_EQ(stateOf(bill.bid), 1);
    EXPECT_TRUE(formShows(bill.bid, QStringLiteral("提交")));

    // Rejected by the agency, the bill goes back to its author in the same way.
    server.context().model.write([&](standin::model::ModelData& data) { data.bills.find(bill.bid)->state = 3; });
    form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("编辑"));
    form->OnBnClickedSubmit();
    settle();
    EXPECT_EQ(stateOf(bill.bid), 1);
    EXPECT_TRUE(formShows(bill.bid, QStringLiteral("提交")));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
}

// Whatever rows the invoice list's check-state filter leaves, the form holds the whole bill, and
// 提交 sends the count and total of all its invoices: those the service works out for the bill.
TEST_F(DemoBillSubmissionTest, EveryFilterOfTheInvoiceListSubmitsTheWholeBill)
{
    signIn(admintest::kCashier);
    openArea();
    for (const standin::model::BillType type : {standin::model::kTravelBill, standin::model::kGeneralBill}) {
        const standin::model::Bill bill = draft(type);
        ASSERT_GT(bill.bid, 0) << "the demo cashier has no draft of type " << type << " this month";
        const auto [wholeCount, wholeTotal] = server.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::BillFigures figures = standin::model::FiguresOfBill(data.invoices, bill.bid);
            const std::string total = type == standin::model::kTravelBill
                                          ? QString::number(standin::model::TravelBillTotal(data, bill), 'f', 2).toStdString()
                                          : figures.total;
            return std::pair{figures.count, total};
        });
        ASSERT_GT(wholeCount, 1);

        const QStringList entries{"全部", "审核失败", "审核成功", "人工审核", "疑似错票"};
        for (int entry = 0; entry < entries.size(); ++entry) {
            SCOPED_TRACE((QStringLiteral("bill type %1, filter %2").arg(type).arg(entries[entry])).toStdString());
            CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
            ASSERT_NE(form, nullptr);
            ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("提交"));
            QComboBox* filter = area->InvoiceList()->m_comboStateFilter;
            filter->setCurrentIndex(entry);
            emit filter->activated(entry);
            ASSERT_EQ(area->InvoiceList()->StateFilter(), entry);
            EXPECT_EQ(int(form->MainPage()->GetBill().invoices.size()), wholeCount) << "the form lost invoices";

            server.clearRequests();
            form->OnBnClickedSubmit();
            settle();
            EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
            ASSERT_EQ(stateOf(bill.bid), 2);
            const std::vector<std::string> counts = sent("/agent/bill/submitBill", "invSum");
            const std::vector<std::string> totals = sent("/agent/bill/submitBill", "totalAcount");
            ASSERT_EQ(counts.size(), 1u);
            EXPECT_EQ(counts[0], std::to_string(wholeCount));
            EXPECT_EQ(totals[0], wholeTotal);

            // Back to the draft for the next entry, as 编辑 leaves it.
            server.context().model.write([&](standin::model::ModelData& data) { data.bills.find(bill.bid)->state = 1; });
        }
    }
}

// 打印 of a draft prints the bill table the service renders: its fee rows add up to its 报销金额,
// which is the form's total and what 提交 then sends, and its count and payee are the form's.
TEST_F(DemoBillSubmissionTest, ThePrintedBillStatesTheFormsFiguresAndPayee)
{
    signIn(admintest::kCashier);
    openArea();
    QTemporaryDir scratch;
    const QString printed = QDir(scratch.path()).filePath(QStringLiteral("bill.pdf"));
    testsupport::ScopedPdfPrinter printer{printed};
    printer.Use(QSize(595, 842), QPageLayout::Portrait);
    const QStringList labels{"报销人", "部门", "项目", "业务", "发票张数", "报销金额", "收款人", "开户行", "账号"};

    for (const standin::model::BillType type : {standin::model::kTravelBill, standin::model::kGeneralBill}) {
        SCOPED_TRACE("bill type " + std::to_string(type));
        const standin::model::Bill bill = draft(type);
        ASSERT_GT(bill.bid, 0);
        // The signed-in user's own draft without payee data: the form and the printout both fill in
        // his.
        server.context().model.write([&](standin::model::ModelData& data) {
            standin::model::Bill* stored = data.bills.find(bill.bid);
            stored->uid = 1005;
            stored->userName = "赵磊";
            stored->payee.clear();
            stored->openingBank.clear();
            stored->accountNo.clear();
        });
        CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
        ASSERT_NE(form, nullptr);
        const ReimbBillInfo shown = form->MainPage()->GetBill();
        double formTotal = 0;
        QString capitals;
        form->MainPage()->GetTotalAmount(formTotal, capitals);
        const QString formAmount =
            type == standin::model::kTravelBill ? shown.totalAcount : QString::asprintf("%.2f", formTotal);
        ASSERT_EQ(shown.payee, QStringLiteral("赵磊")) << "the form shows no payee to compare";

        printBill(*form, false);
        EXPECT_EQ(testsupport::RenderedPages(printed).size(), 1u);
        const auto pdf = server.context().files.find("billpdf/" + std::to_string(bill.bid) + ".pdf");
        ASSERT_TRUE(pdf.has_value()) << "the service rendered no bill";
        const std::vector<QStringList> lines = PageLines(pdf->bytes, 0);

        // The fee table: the rows between its head and its 合计 line.
        double rowSum = 0;
        int rowCount = 0;
        bool inTable = false;
        for (const QStringList& words : lines) {
            if (words.value(0) == QStringLiteral("费用类型")) {
                inTable = true;
            } else if (inTable && words.value(0) == QStringLiteral("合计")) {
                break;
            } else if (inTable && words.size() == 3) {
                rowCount += words[1].toInt();
                rowSum += words[2].toDouble();
            }
        }
        const QString printedAmount = ValueAfter(lines, QStringLiteral("报销金额"), labels);
        EXPECT_EQ(QString::asprintf("%.2f", rowSum), printedAmount) << "the fee rows do not add up to 报销金额";
        EXPECT_EQ(printedAmount, formAmount) << "the printout and the form disagree";
        EXPECT_EQ(ValueAfter(lines, QStringLiteral("发票张数"), labels).toInt(), int(shown.invoices.size()));
        EXPECT_EQ(rowCount, int(shown.invoices.size()));
        EXPECT_EQ(ValueAfter(lines, QStringLiteral("收款人"), labels), shown.payee);

        server.clearRequests();
        form->OnBnClickedSubmit();
        settle();
        EXPECT_EQ(sent("/agent/bill/submitBill", "totalAcount"), std::vector<std::string>{printedAmount.toStdString()});
        EXPECT_EQ(sent("/agent/bill/submitBill", "payee"), std::vector<std::string>{shown.payee.toStdString()});
    }
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
}

// A travel bill pays its subsidy by the subsidy standard, not by its 差旅补贴 invoices' face: the
// printed bill table and 报销明细表 add up to different sums, and each says what its total counts,
// so the one total follows from the other.
TEST_F(DemoBillSubmissionTest, ThePrintedTablesSayWhatTheirTotalsCountOfTheSubsidy)
{
    signIn(admintest::kCashier);
    openArea();
    const standin::model::Bill bill = draft(standin::model::kTravelBill);
    ASSERT_GT(bill.bid, 0);
    // One of the bill's fees made a subsidy invoice well above any standard.
    const bool made = server.context().model.write([&](standin::model::ModelData& data) {
        for (standin::model::Invoice* invoice : data.invoices.all()) {
            if (invoice->bid != bill.bid || invoice->invoiceType == invoicekind::kAttachment ||
                invoice->costType == "异地交通费" || invoice->costType == "差旅补贴")
                continue;
            invoice->costType = "差旅补贴";
            invoice->trueAmount = "999.00";
            return true;
        }
        return false;
    });
    ASSERT_TRUE(made) << "the travel draft holds no fee to make a subsidy invoice";
    CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    QTemporaryDir scratch;
    testsupport::ScopedPdfPrinter printer{QDir(scratch.path()).filePath(QStringLiteral("bill.pdf"))};
    printer.Use(QSize(595, 842), QPageLayout::Portrait);
    printBill(*form, true);
    const auto pdf = server.context().files.find("billpdf/" + std::to_string(bill.bid) + ".pdf");
    ASSERT_TRUE(pdf.has_value()) << "the service rendered no bill";
    // The figures the service printed by.
    const auto [standard, subsidyInvoices, tableTotal] = server.context().model.read([&](const standin::model::ModelData& data) {
        double invoices = 0;
        for (const standin::model::Invoice* invoice : data.invoices.all())
            if (invoice->bid == bill.bid && invoice->invoiceType != invoicekind::kAttachment &&
                standin::model::FeeTypeOf(data, *invoice) == "差旅补贴")
                invoices += standin::model::ReimbursedAmount(*invoice);
        double subsidy = 0, total = 0;
        for (const standin::model::TravelFeeRow& row : standin::model::TravelFeeRows(data, bill)) {
            total += row.amount;
            if (row.feeType == "差旅补贴") subsidy = row.amount;
        }
        return std::tuple{QString::number(subsidy, 'f', 2), QString::number(invoices, 'f', 2), QString::number(total, 'f', 2)};
    });
    ASSERT_NE(standard, subsidyInvoices);
    const auto pageText = [&](int page) {
        QString text;
        for (const QStringList& words : PageLines(pdf->bytes, page)) text += words.join(QString());
        return text;
    };
    EXPECT_TRUE(pageText(0).contains(QStringLiteral("注：差旅补贴按补贴标准计%1元，差旅补贴发票票面%2元不计入报销金额。")
                                         .arg(standard, subsidyInvoices)))
        << pageText(0).toStdString();
    // The detail table's last page: its 实报金额 total, less the subsidy invoices, plus the
    // standard, is the bill table's total, as its note says.
    const QStringList totals = LineStarting(pdf->bytes, 1, {QStringLiteral("合计")});
    ASSERT_GE(totals.size(), 4) << totals.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QString::number(totals.last().toDouble() - subsidyInvoices.toDouble() + standard.toDouble(), 'f', 2), tableTotal);
    QString detailText;
    for (int page = 1; page < 8; ++page) detailText += pageText(page);
    EXPECT_TRUE(detailText.contains(QStringLiteral("注：实报金额合计含差旅补贴发票%1元；报销单表按补贴标准计%2元，报销金额%3元。")
                                        .arg(subsidyInvoices, standard, tableTotal)))
        << detailText.toStdString();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
}

}  // namespace
