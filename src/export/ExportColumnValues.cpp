/*
 * Decides what an Excel template column shows for an invoice and in which cell form it is written.
 * A column's key is resolved once into an InvoiceColumnKey, so the rows switch on its source and
 * cell form instead of comparing strings. Bill and company data are looked up once in the
 * constructor, except for the management page, where each invoice brings its own. InvoiceValue
 * makes a text and WriteInvoiceCell writes it as number, percent or text; plain keys take a
 * shorter way through WritePlainFieldCell. The functions at the end format rates and ticket tax
 * and pick a tax rate entry.
 */
#include "export/ExportColumnValues.h"

#include "export/ExportWorkbook.h"
#include "export/GoodsLineTexts.h"
#include "export/InvoiceFieldTable.h"
#include "foundation/BillInvoiceRules.h"
#include "foundation/BillStates.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "foundation/InvoiceFeeType.h"
#include "foundation/ListedCodeField.h"
#include "foundation/ProfileIni.h"
#include "invoiceface/GoodsSummaryText.h"
#include "invoiceface/InvoiceListedText.h"
#include "invoiceface/LeadingNumber.h"
#include "uikit/FailureReporter.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

// These four kinds are the ones whose "name" column is filled; InvoiceValue leaves it empty for
// the others.
bool IsTicketType(int typeCode)
{
    return typeCode == invoicekind::kRailwayTicket || typeCode == invoicekind::kOtherPassengerTicket ||
           typeCode == invoicekind::kCoachTicket || typeCode == invoicekind::kAirItinerary;
}

// The number in the invoice's last field with the key; 0 without one.
double LastFieldNumber(const InvoiceInfo& invoice, const QString& key)
{
    // Each later field with the key overwrites the value: with 10 and then 12 the result is 12.
    // WriteInvoiceValue reads the first such field instead, so the two can differ on duplicates.
    double value = 0;
    for (const InvFieldInfo& field : invoice.val)
        if (field.CloudName == key)
            value = LeadingNumber(field.strValue);
    return value;
}

bool IsMoneyKey(const QString& key)
{
    // Columns with these keys become number cells, wherever their value comes from. The comparison
    // respects letter case.
    static const std::array<QLatin1String, 7> kMoneyKeys{
        QLatin1String("amountTax"), QLatin1String("totalAmount"), QLatin1String("totalTax"),
        QLatin1String("fuelSurcharge"), QLatin1String("insurance"), QLatin1String("deductionTax"),
        QLatin1String("caacDevelopmentFund")};
    for (const QLatin1String& money : kMoneyKeys)
        if (key == money)
            return true;
    return false;
}

}  // namespace

ExportColumnValues::ExportColumnValues(const ExportJob& job, std::stop_token stop, FailureReporter& failures)
    : m_job(job)
{
    // PageValue reads everything from the invoice itself, so neither the company request nor the
    // bill lookup is needed here.
    if (job.source == ExportSource::ManagementPage)
        return;
    std::vector<CompanyInfo> companies;
    QString message;
    int code = 0;
    {
        const webservice::TransferStopScope stopScope(stop);
        code = theWebClient.GetOrgs(job.m_nUserId, QString(), companies, &message);
    }
    // A failed answer may have left some companies in the list; clearing it keeps a partial list
    // from naming the organisation. The bill is still resolved, so only the organisation name
    // stays empty. After a stop request the failure is not reported, because the cancel itself may
    // have caused it.
    if (code != 0) {
        companies.clear();
        if (!stop.stop_requested())
            failures.Add(QStringLiteral("公司列表"), AnswerFailureText(code, message));
    }
    ResolveBill(companies);
}

// Finds the current bill and its organisation name. m_bill points into the job's bill list, so
// that list must not change while this object is in use. With several records of one bid, the name
// may come from another record than m_bill, since the two branches below search differently.
void ExportColumnValues::ResolveBill(const std::vector<CompanyInfo>& companies)
{
    for (const ReimbBillInfo& bill : m_job.m_vecReimbBills)
        if (bill.bid == m_job.m_nCurBillId)
            m_bill = &bill;  // the last record with the bid decides
    // Only the first record counts here: if its orgId matches no company, the name stays empty,
    // even where a later record would match.
    if (m_job.source == ExportSource::EmployeeNavigator) {
        // The first record with the bid and the first company of its orgId.
        for (const ReimbBillInfo& bill : m_job.m_vecReimbBills) {
            if (bill.bid != m_job.m_nCurBillId)
                continue;
            for (const CompanyInfo& company : companies) {
                if (company.orgId == bill.orgId) {
                    m_orgName = company.orgName;
                    break;
                }
            }
            break;
        }
    } else {
        // Every record with the bid and every company: the last match decides.
        for (const ReimbBillInfo& bill : m_job.m_vecReimbBills) {
            if (bill.bid != m_job.m_nCurBillId)
                continue;
            for (const CompanyInfo& company : companies)
                if (company.orgId == bill.orgId)
                    m_orgName = company.orgName;
        }
    }
}

// The key is first mapped for the invoice's kind, so a kind that keeps the value under another key
// is still found. The text stays empty when FormatExportValue sets nothing.
QString ExportColumnValues::FieldText(const InvoiceInfo& invoice, const QString& key) const
{
    QString text;
    FormatExportValue(m_job.m_vecInvType, invoice.val, invoicekind::ListedFieldKey(invoice.invoiceTypeCode, key), &text);
    return text;
}

// Source and cell form are settled independently: "amountTax" takes its value from the lists and
// is still written as money. A key missing from the table keeps the member's initial source.
InvoiceColumnKey::InvoiceColumnKey(const QString& key) : m_key(key)
{
    using enum Source;
    // The size must match the number of entries; a spare entry would have an empty name and so
    // match an empty key.
    static const std::array<std::pair<QLatin1String, Source>, 22> kSources{{
        {QLatin1String("name"), Name},
        {QLatin1String("collectionType"), CollectionType},
        {QLatin1String("costType"), CostType},
        {QLatin1String("checkCode"), CheckCode},
        {QLatin1String("inputer"), Inputer},
        {QLatin1String("cause"), Cause},
        {QLatin1String("trueAmount"), TrueAmount},
        {QLatin1String("inputTime"), InputTime},
        {QLatin1String("createTime"), CreateTime},
        {QLatin1String("inputType"), InputType},
        {QLatin1String("userName"), UserName},
        {QLatin1String("operator"), Operator},
        {QLatin1String("orgName"), OrgName},
        {QLatin1String("department"), Department},
        {QLatin1String("billTime"), BillTime},
        {QLatin1String("billName"), BillName},
        {QLatin1String("invoiceType"), InvoiceType},
        {QLatin1String("annexType"), AnnexType},
        // The date and the amounts as the lists show them, also for kinds without such a field.
        {QLatin1String("billingDate"), Listed},
        {QLatin1String("totalAmount"), Listed},
        {QLatin1String("amountTax"), Listed},
        // The number the lists show, also for a kind that prints it under a name of its own.
        {QLatin1String("invoiceNumber"), ListedNumber},
    }};
    for (const auto& [name, source] : kSources) {
        if (key == name) {
            m_source = source;
            break;
        }
    }
    // A plain key can be copied straight from the invoice's field. The three keys excluded here
    // have to pass through FormatExportValue, so marking them plain would write their raw values.
    m_plainField = m_source == Source::Field && key != QLatin1String("state") && key != QLatin1String("isCheck")
        && key != QLatin1String("uses");
    if (IsMoneyKey(key))
        m_cell = Cell::Money;
    else if (key == QLatin1String("proportion"))
        m_cell = Cell::Proportion;
}

// Gives one column per field, in the same order. Each column keeps a pointer to its field, so the
// vector passed in must outlive the result and must not be resized.
std::vector<TemplateColumn> TemplateColumns(const std::vector<InvFieldInfo>& fields)
{
    std::vector<TemplateColumn> columns;
    columns.reserve(fields.size());
    for (const InvFieldInfo& field : fields) {
        const QString& key = field.CloudName;
        TemplateColumn::Kind kind = TemplateColumn::Kind::Invoice;
        // The order of the tests matters: "invoiceLists" is taken out before IsInvoiceFieldKey
        // sorts the rest, and the last two kinds are reached only by keys which that function
        // counts as invoice fields.
        if (key == QLatin1String("invoiceLists"))
            kind = TemplateColumn::Kind::GoodsList;
        else if (IsInvoiceFieldKey(key) == 0)
            kind = TemplateColumn::Kind::GoodsField;
        else if (key == QLatin1String("proportion"))
            kind = TemplateColumn::Kind::Proportion;
        else if (key == QLatin1String("deductionTax"))
            kind = TemplateColumn::Kind::DeductionTax;
        columns.push_back({kind, &field, InvoiceColumnKey(key)});
    }
    return columns;
}

// Only invoice columns with a plain key get a slot in the table; a "totalAmount" column gets none,
// because its value comes from the lists. The other columns keep the slot value they had.
void AddFieldSlots(std::vector<TemplateColumn>& columns, InvoiceFieldTable& fields)
{
    for (TemplateColumn& column : columns)
        if (column.kind == TemplateColumn::Kind::Invoice && column.key.PlainField())
            column.fieldSlot = fields.Add(column.key.Key());
}

// Most sources return at once. Those that break out of the switch are read as fields below it,
// where an attachment may replace the text.
QString ExportColumnValues::InvoiceValue(const InvoiceInfo& invoice, const InvoiceColumnKey& key,
                                         bool attachmentTexts) const
{
    using enum InvoiceColumnKey::Source;
    switch (key.From()) {
    case Name:
        return IsTicketType(invoice.invoiceTypeCode) ? FieldText(invoice, key.Key()) : QString();
    case CollectionType:
        return invoice.collectionTypeText;
    case CostType:
        return FeeTypeOf(invoice, m_job.m_vecFeeType);
    case CheckCode:
        return invoice.invoiceTexts[InvoiceText::checkCode];
    case Inputer:
        return invoice.invoiceTexts[InvoiceText::inputer];
    case Cause:
        return invoice.cause;
    case TrueAmount:
        return invoice.trueAmount;
    case InputTime:
        return invoice.annexTexts[AnnexText::inputTime];
    case CreateTime:
    case InputType:
    case UserName:
    case Operator:
    case OrgName:
    case Department:
    case BillTime:
    case BillName:
        return m_job.source == ExportSource::ManagementPage ? PageValue(invoice, key.From()) : NavigatorValue(key.From());
    case Listed: {
        // The result is dereferenced without a test, so a key given the Listed source in the table
        // must be one that InvoiceListedText knows. Where the listed text is empty, the invoice's
        // own field is used.
        const QString listed = *InvoiceListedText(invoice, key.Key());
        return listed.isEmpty() ? FieldText(invoice, key.Key()) : listed;
    }
    case ListedNumber:
        return ListedInvoiceNumber(invoice);
    case InvoiceType:
    case AnnexType:
    case Field:
        break;
    }
    QString text = FieldText(invoice, key.Key());
    // For an invoice that does not count in the bill, the type columns take the record's own
    // texts, even when these are empty and the field was not.
    if (attachmentTexts && !CountsInBill(invoice)) {
        if (key.From() == InvoiceType)
            text = invoice.invoiceTypeText;
        else if (key.From() == AnnexType)
            text = invoice.annexTexts[AnnexText::annexTypeText];
    }
    return text;
}

// Plain keys skip InvoiceValue and its formatting: the field's text goes to the cell as stored.
// FirstField may find nothing, which WritePlainFieldCell accepts.
void ExportColumnValues::WriteInvoiceValue(ExportWorkbook& book, int column, const InvoiceInfo& invoice,
                                           const InvoiceColumnKey& key, bool attachmentTexts) const
{
    if (!key.PlainField()) {
        WriteInvoiceCell(book, column, key, InvoiceValue(invoice, key, attachmentTexts));
        return;
    }
    WritePlainFieldCell(book, column, key, FirstField(invoice.val, key.Key()));
}

// InvoiceValue passes only the eight sources from CreateTime to BillName. The default stands for
// BillName, so a further source sent here needs its own case or it would show the bill's name.
QString ExportColumnValues::PageValue(const InvoiceInfo& invoice, InvoiceColumnKey::Source source) const
{
    using enum InvoiceColumnKey::Source;
    switch (source) {
    case CreateTime:
        return invoice.invoiceTexts[InvoiceText::createTime];
    case InputType:
        // The record carries the code only; its text is the name of the input it came through,
        // as the input start page offers them: 采购发票录入 (1) and 报销发票录入 (2).
        switch (invoice.inputType) {
        case 1: return QStringLiteral("采购");
        case 2: return QStringLiteral("报销");
        default: return QString();
        }
    case UserName:
        return invoice.userName;
    case Operator:
        return invoice.operatorName;
    case OrgName:
        return invoice.annexTexts[AnnexText::orgName];
    case Department:
        return invoice.annexTexts[AnnexText::department];
    case BillTime:
        return invoice.annexTexts[AnnexText::billTime];
    default:
        return invoice.annexTexts[AnnexText::billName];
    }
}

// Takes no invoice, because these values belong to the current bill and are the same in every row.
QString ExportColumnValues::NavigatorValue(InvoiceColumnKey::Source source) const
{
    using enum InvoiceColumnKey::Source;
    // These two are answered before the test for a bill, so they work without one. The sources
    // after it give empty text when no record has the current bid.
    if (source == InputType)
        return QStringLiteral("报销");
    if (source == OrgName)
        return m_orgName;
    if (!m_bill)
        return {};
    const bool approved = m_bill->reimbursementStateCode == billstate::kPassedState;
    switch (source) {
    // An approved bill's time of approval has no field the service fills: the record's spare
    // text after its creation time stands for it and stays empty.
    case CreateTime:
        return approved ? m_bill->spareText : QString();
    case Operator:
        return approved ? m_bill->operatorName : QString();
    case UserName:
        return m_bill->userName;
    case Department:
        return m_bill->department;
    case BillTime:
        return m_bill->billTime;
    default:
        return m_bill->billName;
    }
}

// Returning a set makes a code that is listed twice count once, and the order of the list is lost.
std::set<int> ListedInvoiceTypes(const QString& invTypeList)
{
    std::set<int> codes;
    for (const QString& piece : theCommonTool.SplitString(QStringLiteral(","), invTypeList))
        codes.insert(ProfileIni::LeadingInt(piece));
    return codes;
}

// An empty money or proportion value writes no cell, so a missing amount does not appear as 0.
// Text is written even when empty.
void WriteInvoiceCell(ExportWorkbook& book, int column, const InvoiceColumnKey& key, QStringView value)
{
    switch (key.Written()) {
    case InvoiceColumnKey::Cell::Money:
        if (!value.isEmpty())
            book.AddNumber(column, LeadingNumber(value));
        break;
    case InvoiceColumnKey::Cell::Proportion:
        // Percent cells hold the fraction: a value of 13 is written as 0.13.
        if (!value.isEmpty())
            book.AddPercent(column, theCommonTool.TextToDouble(value.toString()) / 100.0);
        break;
    case InvoiceColumnKey::Cell::Text:
        book.AddText(column, value);
        break;
    }
}

// A missing field writes nothing in any cell form: text returns without a cell, and the other
// forms receive an empty view, which WriteInvoiceCell skips. The view refers to the field's own
// string, so nothing is copied.
void WritePlainFieldCell(ExportWorkbook& book, int column, const InvoiceColumnKey& key, const InvFieldInfo* field)
{
    if (key.Written() == InvoiceColumnKey::Cell::Text) {
        if (field)
            book.AddRecordText(column, field->strValue);
        return;
    }
    WriteInvoiceCell(book, column, key, field ? QStringView(field->strValue) : QStringView());
}

// Tells whether a goods column stays empty for this kind, for templates that carry both sets of
// headers. A "specificationModel" column headed "规格型号" is blanked on a toll invoice, and one
// headed "车牌号" on the others. A header with different wording is never blanked, nor is a key
// outside the table.
bool IsBlankedGoodsColumn(const QString& key, const QString& header, int invoiceTypeCode)
{
    struct Headers {
        QLatin1String key;
        const char16_t* ordinary;  // blanked on toll invoices
        const char16_t* toll;      // blanked on every other invoice
    };
    static const std::array<Headers, 5> kHeaders{{
        {QLatin1String("commodityName"), u"货物或应税劳务名称", u"项目名称"},
        {QLatin1String("specificationModel"), u"规格型号", u"车牌号"},
        {QLatin1String("unit"), u"单位", u"类型"},
        {QLatin1String("quantity"), u"数量", u"通行日期起"},
        {QLatin1String("unitPrice"), u"单价", u"通行日期至"},
    }};
    for (const Headers& entry : kHeaders)
        if (key == entry.key)
            return header == QStringView(invoiceTypeCode == invoicekind::kVatElectronicToll ? entry.ordinary : entry.toll);
    return false;
}

QString TwoDecimalsText(double value, bool percent)
{
    // QString::asprintf's "%.2f" rounds the way QString::number does: to the nearest, a half
    // away from zero, where printf and to_chars round a half to even. Only a value whose
    // fraction is an odd number of eighths lies exactly half-way ("0.125"), so to_chars writes
    // the rest, and those with three decimals rounded up by hand. Zero never carries a sign.
    if (!std::isfinite(value)) {
        QString text = QString::number(value, 'f', 2);
        if (percent)
            text += QLatin1Char('%');
        return text;
    }
    // Negative zero also compares equal to 0 and is replaced here, so the text is "0.00" and not
    // "-0.00".
    if (value == 0)
        value = 0;
    char digits[400];  // a double has at most 309 digits before its point, and room for "%"
    char* end = nullptr;
    // For 0.125 this gives 1, which is odd: "0.125" loses its 5 and "0.12" becomes "0.13". For 2.5
    // it gives 20, which is even, so the other branch writes "2.50". From 2^53 on, every double is
    // an even whole number, so no half-way case is lost by the bound.
    const double eighths = std::abs(value) * 8;
    if (eighths < 0x1p53 && eighths == std::floor(eighths) && std::fmod(eighths, 2.0) == 1.0) {
        // "x.125", "x.375", "x.625" or "x.875": the final 5 goes and the 2 or 7 before it rises.
        end = std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::fixed, 3).ptr - 1;
        // The digit raised is a 2 or a 7, never a 9, so no carry into the digits before it is
        // needed.
        ++end[-1];
    } else {
        end = std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::fixed, 2).ptr;
    }
    if (percent)
        *end++ = '%';
    return QString::fromLatin1(digits, end - digits);
}

// Without a percent sign the text is taken as a fraction, so "0.13" becomes "13.00%". With one, it
// is turned into a decimal first, so that both spellings share the same scaling.
QString RatePercentText(QStringView rate)
{
    if (!rate.contains(QLatin1Char('%')))
        return TwoDecimalsText(LeadingNumber(rate) * 100.0, true);
    QString decimal = rate.toString();
    PercentToDecimal(decimal);
    return TwoDecimalsText(LeadingNumber(decimal) * 100.0, true);
}

// An empty name gives empty text instead of a rate. Otherwise the stored fraction is scaled, so
// "0.09" shows as "9.00%".
QString EntryProportion(const TaxRateItem& rate, const QString& name)
{
    if (name.isEmpty())
        return {};
    return TwoDecimalsText(LeadingNumber(rate.proportion) * 100.0, true);
}

// The base depends on the kind: rail, coach and other passenger tickets use the total with tax, an
// air itinerary the fare plus the fuel surcharge. With a fare of 1000, a surcharge of 50 and a
// factor of 0.08, the result is "84.00". A missing field counts as 0, and other kinds give empty
// text.
QString TicketDeductionTax(const InvoiceInfo& invoice, const TaxRateItem& rate, const QString& name)
{
    if (name.isEmpty())
        return {};
    const int type = invoice.invoiceTypeCode;
    if (type == invoicekind::kRailwayTicket || type == invoicekind::kOtherPassengerTicket || type == invoicekind::kCoachTicket)
        return TwoDecimalsText(rate.formulaResults * LastFieldNumber(invoice, QStringLiteral("amountTax")), false);
    if (type == invoicekind::kAirItinerary) {
        const double fare = LastFieldNumber(invoice, QStringLiteral("totalAmount"))
            + LastFieldNumber(invoice, QStringLiteral("fuelSurcharge"));
        return TwoDecimalsText(fare * rate.formulaResults, false);
    }
    return {};
}

// Differs from LastTaxRate only when the kind has several entries. The pointer leads into the
// vector passed in and is null when no entry matches.
const TaxRateItem* FirstTaxRate(const std::vector<TaxRateItem>& rates, int invoiceTypeCode)
{
    for (const TaxRateItem& rate : rates)
        if (rate.invoiceType == invoiceTypeCode)
            return &rate;
    return nullptr;
}

// Runs through the whole list, so a later entry for the same kind replaces an earlier one.
const TaxRateItem* LastTaxRate(const std::vector<TaxRateItem>& rates, int invoiceTypeCode)
{
    const TaxRateItem* last = nullptr;
    for (const TaxRateItem& rate : rates)
        if (rate.invoiceType == invoiceTypeCode)
            last = &rate;
    return last;
}
