/*
 * Draws a bill as an A4 PDF: one page with the bill's data and its fees by type, then pages that
 * list its invoices. BillTablesPdf collects the invoices once and hands them to both drawing
 * functions, which share one Canvas. The Canvas owns the libharu document, its current page and an
 * error flag; newPage has to come before any drawing, and after an error the result is an empty
 * string. Heights count upwards from the lower page edge, so the drawing functions start near the
 * top and subtract as they go down.
 */
#include "standin/BillTablesPdf.h"

#include "foundation/AmountToChMoney.h"
#include "foundation/BillInvoiceRules.h"
#include "foundation/FeeTypeChoices.h"
#include "foundation/ListedCodeField.h"
#include "standin/GbkText.h"
#include "standin/model/BillingJson.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/InvoiceKinds.h"
#include "standin/model/TravelBillTotal.h"

#include <hpdf.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace standin {

namespace {

// A4 in points of 1/72 inch: 210 mm / 25.4 * 72 = 595.276, and 297 mm gives 841.89.
constexpr HPDF_REAL kPageWidth = 595.276f;
constexpr HPDF_REAL kPageHeight = 841.89f;
constexpr HPDF_REAL kMargin = 40;
constexpr HPDF_REAL kRowHeight = 22;
constexpr HPDF_REAL kCellPadding = 4;
constexpr HPDF_REAL kTextSize = 9;
// A full last page takes 40 margin, 40 title, 22 for a one-line heading and 32 rows of 22 (titles,
// thirty invoices, total), 806 of 841.89 points. The note goes into the rest, so a change to the
// row height or this count has to be checked against that sum.
constexpr int kDetailRowsPerPage = 30;

// libharu calls this on an error and then returns to the caller. The pointer is the Canvas's
// m_failed, which is never reset, so one error spoils the whole document.
void RecordError(HPDF_STATUS, HPDF_STATUS, void* failed)
{
    *static_cast<bool*>(failed) = true;
}

// A text in runs: ASCII in Helvetica (the Chinese font draws a space as a box and spaces Latin
// letters unevenly), everything else in SimSun as GBK.
struct Run {
    bool latin;
    std::string bytes;
};

// Neighbouring characters of the same kind share a run: "第2页" becomes three runs, the GBK bytes of
// 第, the ASCII "2" and the GBK bytes of 页.
std::vector<Run> Runs(const std::string& utf8)
{
    std::vector<Run> runs;
    const QString text = QString::fromStdString(utf8);
    for (const QChar ch : text) {
        if (ch.isHighSurrogate() || ch.isLowSurrogate()) continue;  // outside GBK in any case
        const bool latin = ch.unicode() >= 0x20 && ch.unicode() < 0x7f;
        // Line breaks and other control characters are dropped, so a value of several lines is
        // drawn as one.
        if (!latin && ch.unicode() < 0x20) continue;
        std::string bytes;
        if (latin) {
            bytes = char(ch.unicode());
        } else {
            bytes = Utf8ToGbk(QString(ch).toStdString()).value_or("\xA3\xBF");  // "？" for a character GBK lacks
        }
        if (runs.empty() || runs.back().latin != latin) runs.push_back(Run{latin, {}});
        runs.back().bytes += bytes;
    }
    return runs;
}

class Canvas {
public:
    Canvas() : m_doc(HPDF_New(RecordError, &m_failed))
    {
        if (!m_doc) return;
        HPDF_SetCompressionMode(m_doc, HPDF_COMP_ALL);
        // The Chinese fonts and encodings have to be registered before HPDF_GetFont can find
        // "SimSun" with "GBK-EUC-H".
        HPDF_UseCNSFonts(m_doc);
        HPDF_UseCNSEncodings(m_doc);
        m_chinese = HPDF_GetFont(m_doc, "SimSun", "GBK-EUC-H");
        m_latin = HPDF_GetFont(m_doc, "Helvetica", nullptr);
    }
    ~Canvas()
    {
        // Frees the pages and fonts along with the document, so the other handles need no release
        // of their own.
        if (m_doc) HPDF_Free(m_doc);
    }
    // A copy would free the same document a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return m_doc && !m_failed && m_chinese && m_latin; }

    void newPage()
    {
        if (!ok()) return;
        m_page = HPDF_AddPage(m_doc);
        HPDF_Page_SetWidth(m_page, kPageWidth);
        HPDF_Page_SetHeight(m_page, kPageHeight);
        HPDF_Page_SetLineWidth(m_page, 0.6f);
    }

    // libharu gives widths in thousandths of the type size: a run of 5000 units takes 5000 * 9 /
    // 1000 = 45 points at size 9. It splits the text just as text() does, so the measured width is
    // the drawn one.
    HPDF_REAL width(const std::string& utf8, HPDF_REAL size)
    {
        HPDF_REAL total = 0;
        for (const Run& run : Runs(utf8))
            total += HPDF_Font_TextWidth(run.latin ? m_latin : m_chinese, reinterpret_cast<const HPDF_BYTE*>(run.bytes.data()),
                                         HPDF_UINT(run.bytes.size())).width * size / 1000;
        return total;
    }

    // Draws the text with its baseline at y from x on.
    void text(HPDF_REAL x, HPDF_REAL y, const std::string& utf8, HPDF_REAL size)
    {
        if (!ok() || !m_page) return;
        HPDF_Page_BeginText(m_page);
        HPDF_Page_MoveTextPos(m_page, x, y);
        // Each HPDF_Page_ShowText moves the text position to the end of what it drew, so the next
        // run follows on in its own font without a new position.
        for (const Run& run : Runs(utf8)) {
            HPDF_Page_SetFontAndSize(m_page, run.latin ? m_latin : m_chinese, size);
            HPDF_Page_ShowText(m_page, run.bytes.c_str());
        }
        HPDF_Page_EndText(m_page);
    }

    void centred(HPDF_REAL y, const std::string& utf8, HPDF_REAL size)
    {
        text((kPageWidth - width(utf8, size)) / 2, y, utf8, size);
    }

    // The text inside the cell whose top left corner is (x, top): smaller type where it would not
    // fit, cut at the end where even that is too wide.
    void cell(HPDF_REAL x, HPDF_REAL top, HPDF_REAL w, const std::string& utf8, bool centre = false)
    {
        if (!ok() || !m_page) return;
        // HPDF_Page_Rectangle takes the lower left corner, hence the row height subtracted. The
        // path is stroked before text() begins, as libharu does not allow a text object inside an
        // open path.
        HPDF_Page_Rectangle(m_page, x, top - kRowHeight, w, kRowHeight);
        HPDF_Page_Stroke(m_page);
        const HPDF_REAL room = w - 2 * kCellPadding;
        // The type shrinks in half points from 9 to 6 at the least; only a text still too wide at
        // 6 loses characters from its end.
        HPDF_REAL size = kTextSize;
        while (size > 6 && width(utf8, size) > room) size -= 0.5f;
        QString shown = QString::fromStdString(utf8);
        while (!shown.isEmpty() && width(shown.toStdString(), size) > room) shown.chop(1);
        const std::string line = shown.toStdString();
        const HPDF_REAL left = centre ? x + (w - width(line, size)) / 2 : x + kCellPadding;
        // The baseline lies 0.35 of the type size below the middle of the cell, which centres the
        // letters by eye: for top 100 and size 9 it is 100 - 11 - 3.15 = 85.85.
        text(left, top - kRowHeight / 2 - size * 0.35f, line, size);
    }

    std::string bytes()
    {
        if (!ok() || HPDF_SaveToStream(m_doc) != HPDF_OK || m_failed) return {};
        std::string out(HPDF_GetStreamSize(m_doc), '\0');
        HPDF_UINT32 size = HPDF_UINT32(out.size());
        // size goes in as the room in the buffer and comes back as the bytes read. A status other
        // than HPDF_OK counts as a failure only if nothing was read, and the buffer is then cut to
        // the real length.
        if (HPDF_ReadFromStream(m_doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &size) != HPDF_OK && size == 0) return {};
        out.resize(size);
        return m_failed ? std::string() : out;
    }

private:
    // Has to stay declared before m_doc: members are initialised in this order, and HPDF_New
    // receives this flag's address. The other way round, the initialiser would wipe out an error
    // reported by HPDF_New.
    bool m_failed = false;
    HPDF_Doc m_doc = nullptr;
    HPDF_Page m_page = nullptr;
    HPDF_Font m_chinese = nullptr;
    HPDF_Font m_latin = nullptr;
};

// The line over a table: `left` from the left margin, `right` against the right one. A left text
// too long for the room beside the right one (a bill's long name) wraps onto further lines
// instead of running into it. Returns the height taken.
HPDF_REAL HeadingLine(Canvas& canvas, HPDF_REAL top, const std::string& left, const std::string& right)
{
    constexpr HPDF_REAL kSize = 10;
    constexpr HPDF_REAL kLineHeight = 14;
    constexpr HPDF_REAL kGap = 12;
    const HPDF_REAL rightWidth = canvas.width(right, kSize);
    canvas.text(kPageWidth - kMargin - rightWidth, top - 12, right, kSize);
    // With a right text 100 points wide, 595.276 - 80 - 100 - 12 = 403.276 points remain for each
    // left line. Further lines keep to this width too, although nothing stands beside them.
    const HPDF_REAL room = kPageWidth - 2 * kMargin - rightWidth - kGap;
    std::vector<std::string> lines;
    QString line;
    for (const QChar ch : QString::fromStdString(left)) {
        const QString longer = line + ch;
        // A line takes its first character even if that alone is too wide; otherwise an empty line
        // would be stored before it.
        if (!line.isEmpty() && canvas.width(longer.toStdString(), kSize) > room) {
            lines.push_back(line.toStdString());
            // The blank at which a line breaks is dropped, so that the next line does not start
            // indented.
            line = ch == QLatin1Char(' ') ? QString() : QString(ch);
        } else {
            line = longer;
        }
    }
    // Stored even when empty, so there is at least one line and the lines.size() - 1 below cannot
    // wrap around.
    lines.push_back(line.toStdString());
    for (size_t i = 0; i < lines.size(); ++i)
        canvas.text(kMargin, top - 12 - HPDF_REAL(i) * kLineHeight, lines[i], kSize);
    // One line takes 22 points, three lines take 22 + 2 * 14 = 50.
    return 22 + HPDF_REAL(lines.size() - 1) * kLineHeight;
}

std::string MonthText(const model::Bill& bill)
{
    return std::to_string(bill.year) + "年" + std::to_string(bill.month) + "月";
}

std::string Money(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

// The fee rows, the subsidy comparison and the 实报金额 column all take their amounts from here, which
// keeps their sums comparable.
std::string AmountOf(const model::Invoice& invoice)
{
    return BillAmountText(invoice.trueAmount, invoice.amountTax);
}

// The bill's invoices, as its 发票张数 counts them: its records but the attachment records.
std::vector<const model::Invoice*> InvoicesOf(const model::ModelData& data, int bid)
{
    std::vector<const model::Invoice*> rows;
    // The order met here is kept: it sets the row numbers of the detail table and the order of the
    // fee rows of a general bill.
    for (const model::Invoice* invoice : data.invoices.all()) {
        if (invoice->bid != bid || !CountsInBill(invoice->invoiceType)) continue;
        rows.push_back(invoice);
    }
    return rows;
}

// The fees of a general bill by type, in the order the invoices first name them.
std::vector<model::TravelFeeRow> ExpenseFeeRows(const model::ModelData& data, const std::vector<const model::Invoice*>& invoices)
{
    std::vector<model::TravelFeeRow> rows;
    for (const model::Invoice* invoice : invoices) {
        const std::string type = model::FeeTypeOf(data, *invoice);
        // Searched row by row instead of through a sorted map, to keep the order of first
        // appearance. Invoices of types A, B, A with 10, 200 and 15 give A with count 2 and 25,
        // then B with count 1 and 200.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const model::TravelFeeRow& fee) { return fee.feeType == type; });
        if (row == rows.end()) row = rows.insert(rows.end(), model::TravelFeeRow{type, 0, 0});
        ++row->count;
        // atof gives 0 for a text that is not a number; such an invoice still adds to the count.
        row->amount += std::atof(AmountOf(*invoice).c_str());
    }
    return rows;
}

// A travel bill pays its subsidy by the subsidy standard (capped by its 差旅补贴 invoices where the
// settings ask for subsidy tickets), never by those invoices' face: the bill table counts the one,
// the detail table lists the other. Where the two differ, each table says which it counts.
struct SubsidyCount {
    double standard = 0;       // what the bill table counts
    double invoiceAmount = 0;  // what the detail table lists for the 差旅补贴 invoices
    double billTableTotal = 0;
    bool differs = false;
};

SubsidyCount SubsidyCountOf(const model::ModelData& data, const model::Bill& bill,
                            const std::vector<const model::Invoice*>& invoices)
{
    SubsidyCount count;
    // For other bills differs stays false, so neither table prints a note.
    if (bill.type != model::kTravelBill) return count;
    for (const model::TravelFeeRow& row : model::TravelFeeRows(data, bill)) {
        // Adds up the same rows that the bill table lists for a travel bill, so the note in the
        // detail table names the sum printed there as 合计.
        count.billTableTotal += row.amount;
        if (row.feeType == kSubsidyFeeType.toStdString()) count.standard = row.amount;
    }
    for (const model::Invoice* invoice : invoices) {
        if (model::FeeTypeOf(data, *invoice) == kSubsidyFeeType.toStdString()) count.invoiceAmount += std::atof(AmountOf(*invoice).c_str());
    }
    // Compared as texts with two decimals, because sums of doubles carry tiny remainders: 0.1 +
    // 0.2 and 0.3 differ as doubles, but both read "0.30".
    count.differs = Money(count.standard) != Money(count.invoiceAmount);
    return count;
}

// Throughout, top is the upper edge of the next row. The lambdas below capture it by reference and
// lower it after drawing, so the order of their calls is the order on the page, and a row left out
// moves the rest up.
void DrawBillTable(Canvas& canvas, const model::ModelData& data, const model::Bill& bill,
                   const std::vector<const model::Invoice*>& invoices)
{
    canvas.newPage();
    // May be null when the bill's company is not in the data; the heading then shows the label
    // without a name.
    const model::Company* company = data.companies.find(bill.orgId);
    HPDF_REAL top = kPageHeight - kMargin;
    canvas.centred(top - 20, bill.type == model::kTravelBill ? "差旅费报销单" : "费用报销单", 20);
    top -= 40;
    const std::string right = "报销月份：" + MonthText(bill) + "    单号：" + std::to_string(bill.bid);
    top -= HeadingLine(canvas, top, "报销单位：" + (company ? company->orgName : std::string()), right);

    const HPDF_REAL label = 80;
    // Two labels of 80 and two values of 177.638 points fill the 515.276 between the margins, so
    // pair and wide rows end at the same right edge.
    const HPDF_REAL value = (kPageWidth - 2 * kMargin - 2 * label) / 2;
    // Read from the bill's stored text, not added up from the fee rows below; 报销金额 and 合计
    // therefore have separate sources.
    const double total = std::atof(bill.totalAcount.c_str());
    const auto pair = [&](const std::string& l1, const std::string& v1, const std::string& l2, const std::string& v2) {
        HPDF_REAL x = kMargin;
        canvas.cell(x, top, label, l1, true);
        canvas.cell(x += label, top, value, v1);
        canvas.cell(x += value, top, label, l2, true);
        canvas.cell(x += label, top, value, v2);
        top -= kRowHeight;
    };
    const auto wide = [&](const std::string& l, const std::string& v) {
        canvas.cell(kMargin, top, label, l, true);
        canvas.cell(kMargin + label, top, kPageWidth - 2 * kMargin - label, v);
        top -= kRowHeight;
    };
    wide("报销单名称", bill.billName);
    pair("报销人", bill.userName, "部门", bill.department);
    pair("项目", bill.subject, "业务", bill.business);
    if (bill.type == model::kTravelBill) wide("出差事由", bill.subsidy);
    pair("发票张数", std::to_string(bill.invSum), "报销金额", Money(total));
    wide("金额大写", AmountToChMoney(total).toStdString());
    pair("收款人", bill.payee, "开户行", bill.openingBank);
    wide("账号", bill.accountNo);
    if (!bill.otherInfo.empty()) wide("其他信息", bill.otherInfo);
    pair("报销状态", model::BillStateText(bill.state), "审核人", bill.operatorName);

    top -= kRowHeight / 2;
    const std::vector<model::TravelFeeRow> rows =
        bill.type == model::kTravelBill ? model::TravelFeeRows(data, bill) : ExpenseFeeRows(data, invoices);
    const HPDF_REAL third = (kPageWidth - 2 * kMargin) / 3;
    const auto feeRow = [&](const std::string& a, const std::string& b, const std::string& c) {
        canvas.cell(kMargin, top, third, a, true);
        canvas.cell(kMargin + third, top, third, b, true);
        canvas.cell(kMargin + 2 * third, top, third, c, true);
        top -= kRowHeight;
    };
    feeRow("费用类型", "张数", "金额");
    int feeCount = 0;
    double feeSum = 0;
    for (const model::TravelFeeRow& row : rows) {
        feeRow(row.feeType, std::to_string(row.count), Money(row.amount));
        feeCount += row.count;
        feeSum += row.amount;
    }
    feeRow("合计", std::to_string(feeCount), Money(feeSum));
    // Only a travel bill whose two subsidy amounts differ gets the note, for example 300.00 by the
    // standard against invoices of 280.00. The signature line moves down by the 18 points it
    // takes.
    if (const SubsidyCount subsidy = SubsidyCountOf(data, bill, invoices); subsidy.differs) {
        canvas.text(kMargin, top - 12,
                    "注：差旅补贴按补贴标准计 " + Money(subsidy.standard) + " 元，差旅补贴发票票面 " +
                        Money(subsidy.invoiceAmount) + " 元不计入报销金额。",
                    9);
        top -= 18;
    }

    top -= 30;
    canvas.text(kMargin, top, "报销人签字：", 10);
    canvas.text(kMargin + 180, top, "审核：", 10);
    canvas.text(kMargin + 330, top, "出纳：", 10);
}

// The number the program's lists and exports show for the invoice: the face field its kind
// prints as its number (a railway ticket's 车票号, an itinerary's 电子客票号码), else the record's.
std::string ShownNumber(const model::Invoice& invoice)
{
    // An empty or unreadable val gives an empty object, and every field then reads as an empty
    // text, as does a field that holds a number instead of a string. The record's own number is
    // passed along as the fallback.
    const QJsonObject face = QJsonDocument::fromJson(QByteArray::fromStdString(invoice.val)).object();
    const auto fieldValue = [&face](const QString& key) { return face.value(key).toString(); };
    return invoicekind::ListedNumber(invoice.invoiceType, fieldValue, QString::fromStdString(invoice.invoiceNumber))
        .toStdString();
}

void DrawDetailTable(Canvas& canvas, const model::ModelData& data, const model::Bill& bill,
                     const std::vector<const model::Invoice*>& invoices)
{
    struct Column {
        const char* title;
        HPDF_REAL width;
    };
    // The widths add up to 515 points, just inside the 515.276 between the margins; widening one
    // column means narrowing another.
    const Column columns[] = {{"序号", 30},     {"开票日期", 62}, {"发票类型", 105}, {"发票号码", 66},
                              {"费用类型", 62}, {"事由", 74},     {"发票金额", 58},  {"实报金额", 58}};
    // Rounds up: 60 invoices give 89 / 30 = 2 pages, 61 give 90 / 30 = 3. Without invoices the
    // division gives 0, and max still provides one page with the titles and a total of zero.
    const int pages = std::max(1, int((invoices.size() + kDetailRowsPerPage - 1) / kDetailRowsPerPage));
    // Both sums live outside the page loop, so the total on the last page covers the invoices of
    // all pages.
    double faceSum = 0;
    double paidSum = 0;
    for (int page = 0; page < pages; ++page) {
        canvas.newPage();
        HPDF_REAL top = kPageHeight - kMargin;
        canvas.centred(top - 20, "报销明细表", 20);
        top -= 40;
        const std::string pageText = "第" + std::to_string(page + 1) + "页/共" + std::to_string(pages) + "页";
        top -= HeadingLine(canvas, top, bill.billName + "    " + MonthText(bill) + "    报销人：" + bill.userName, pageText);
        // Needs a text for each of the eight columns, since texts[i] is read without a check; the
        // total row passes empty ones for that reason. The row number and the two amounts are
        // centred.
        const auto row = [&](const std::vector<std::string>& texts) {
            HPDF_REAL x = kMargin;
            for (size_t i = 0; i < std::size(columns); ++i) {
                canvas.cell(x, top, columns[i].width, texts[i], i == 0 || i >= 6);
                x += columns[i].width;
            }
            top -= kRowHeight;
        };
        std::vector<std::string> titles;
        for (const Column& column : columns) titles.push_back(column.title);
        row(titles);
        // The second page starts at index 30, and since i runs over the whole list, its first row
        // is numbered 31.
        const size_t first = size_t(page) * kDetailRowsPerPage;
        for (size_t i = first; i < std::min(invoices.size(), first + kDetailRowsPerPage); ++i) {
            const model::Invoice& invoice = *invoices[i];
            faceSum += std::atof(invoice.amountTax.c_str());
            paidSum += std::atof(AmountOf(invoice).c_str());
            row({std::to_string(i + 1), invoice.billingDate, model::KindName(data, invoice.invoiceType), ShownNumber(invoice),
                 model::FeeTypeOf(data, invoice), invoice.cause, invoice.amountTax, AmountOf(invoice)});
        }
        if (page == pages - 1) {
            row({"", "合计", std::to_string(invoices.size()) + "张", "", "", "", Money(faceSum), Money(paidSum)});
            // The counterpart of the note under the bill table: it says that this total contains
            // the invoices' face amounts, and names the standard and the total used there.
            if (const SubsidyCount subsidy = SubsidyCountOf(data, bill, invoices); subsidy.differs) {
                canvas.text(kMargin, top - 12,
                            "注：实报金额合计含差旅补贴发票 " + Money(subsidy.invoiceAmount) + " 元；报销单表按补贴标准计 " +
                                Money(subsidy.standard) + " 元，报销金额 " + Money(subsidy.billTableTotal) + " 元。",
                            9);
            }
        }
    }
}

}  // namespace

// Returns the PDF's bytes, or an empty string if libharu reported an error at any point, so
// callers have to test for empty. The bill table is drawn first because pages appear in the order
// they are added.
std::string BillTablesPdf(const model::ModelData& data, const model::Bill& bill)
{
    Canvas canvas;
    if (!canvas.ok()) return {};
    const std::vector<const model::Invoice*> invoices = InvoicesOf(data, bill.bid);
    DrawBillTable(canvas, data, bill, invoices);
    DrawDetailTable(canvas, data, bill, invoices);
    return canvas.bytes();
}

}  // namespace standin
