// The bill's tables as the stand-in prints them: the line over each table keeps a long bill or
// company name clear of the page number and the month that stand on its right, and the paper
// writes amounts and invoice numbers as the program's screens do.
#include "standin/BillTablesPdf.h"

#include "foundation/AmountToChMoney.h"
#include "foundation/InvoiceKindCodes.h"

#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct PdfWord {
    QString text;
    QRectF box;
};

// The words pdftotext finds on a page (counted from 1), with their boxes in points.
std::vector<PdfWord> WordsOn(const QString& pdf, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(testsupport::kPatientMs))
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

}  // namespace

TEST(BillTablesPdf, ALongNameWrapsClearOfWhatStandsOnItsRight)
{
    standin::model::ModelData data;
    standin::model::Company company;
    company.orgName = "南京嘉木";
    for (int i = 0; i < 5; ++i) company.orgName += "环境科技工程咨询服务";
    company.orgName += "有限公司";
    standin::model::Bill bill;
    bill.bid = 5;
    bill.orgId = data.companies.add(company);
    bill.year = 2026;
    bill.month = 3;
    bill.userName = "林静";
    for (int i = 0; i < 6; ++i) bill.billName += "二零二六年三月华东区";
    bill.billName += "费用报销";

    const std::string bytes = standin::BillTablesPdf(data, bill);
    ASSERT_FALSE(bytes.empty());
    const QString pdf = testsupport::FreshFolder(QStringLiteral("bill-tables")) + QStringLiteral("/bill.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();

    struct Page {
        int number;
        QString right;  // the word on the right of the line
        QString last;   // the last word of the wrapped left text
    };
    for (const Page& page : {Page{1, QStringLiteral("单号：5"), QStringLiteral("有限公司")},
                             Page{2, QStringLiteral("第1页/共1页"), QStringLiteral("报销人：林静")}}) {
        SCOPED_TRACE(page.number);
        const std::vector<PdfWord> words = WordsOn(pdf, page.number);
        const auto find = [&](const QString& text) {
            for (const PdfWord& word : words)
                if (word.text.endsWith(text)) return word.box;
            return QRectF();
        };
        const QRectF right = find(page.right);
        const QRectF last = find(page.last);
        ASSERT_FALSE(right.isNull()) << page.right.toStdString();
        ASSERT_FALSE(last.isNull()) << page.last.toStdString();
        for (const PdfWord& word : words)
            EXPECT_FALSE(word.box != right && word.box.intersects(right))
                << word.text.toStdString() << " runs into " << page.right.toStdString();
        // The left text is there whole, on lines of its own under the first.
        EXPECT_GT(last.top(), right.top());
    }
}

// The printed bill writes its amount in capitals as the program's screen does (2000.30 is
// 贰仟圆零叁角: one 零 for the zeros before 角, no 整 after 角), and its 报销明细表 names each
// invoice by the number the program's lists and exports show: a railway ticket typed in by hand
// by its 车票号, an air itinerary by its 电子客票号码.
TEST(BillTablesPdf, CapitalsAndInvoiceNumbersReadAsTheProgramShowsThem)
{
    standin::model::ModelData data;
    standin::model::Company company;
    company.orgName = "南京嘉木";
    standin::model::Bill bill;
    bill.bid = 6;
    bill.orgId = data.companies.add(company);
    bill.year = 2026;
    bill.month = 3;
    bill.userName = "林静";
    bill.billName = "三月差旅";
    bill.totalAcount = "2000.30";
    const auto add = [&](int type, const std::string& number, const std::string& val) {
        standin::model::Invoice invoice;
        invoice.bid = bill.bid;
        invoice.orgId = bill.orgId;
        invoice.invoiceType = type;
        invoice.invoiceNumber = number;
        invoice.val = val;
        invoice.amountTax = "1000.15";
        invoice.trueAmount = "1000.15";
        data.invoices.add(invoice);
    };
    add(invoicekind::kRailwayTicket, "", R"({"number":"E012345678"})");
    add(invoicekind::kAirItinerary, "55555555", R"({"eticketNumber":"7841234567890","printNumber":"66666666"})");
    add(invoicekind::kVatOrdinary, "12345678", "{}");

    const std::string bytes = standin::BillTablesPdf(data, bill);
    ASSERT_FALSE(bytes.empty());
    const QString pdf = testsupport::FreshFolder(QStringLiteral("bill-capitals")) + QStringLiteral("/bill.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    const auto texts = [&](int page) {
        QStringList shown;
        for (const PdfWord& word : WordsOn(pdf, page)) shown << word.text;
        return shown;
    };

    const QStringList billPage = texts(1);
    EXPECT_TRUE(billPage.contains(QStringLiteral("贰仟圆零叁角"))) << billPage.join(' ').toStdString();
    EXPECT_TRUE(billPage.contains(AmountToChMoney(2000.30)));

    const QStringList detail = texts(2);
    for (const char* number : {"E012345678", "7841234567890", "12345678"})
        EXPECT_TRUE(detail.contains(QString::fromUtf8(number))) << number << " in " << detail.join(' ').toStdString();
    EXPECT_FALSE(detail.contains(QStringLiteral("55555555"))) << "the itinerary under the record's number";
}
