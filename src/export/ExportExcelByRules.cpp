/*
 * Writes one workbook row per goods line, repeating the invoice's own columns on each of them. The
 * plan, headers and field slots are settled before the loop; each invoice is then read once into
 * the field table and the goods cells, and every line yields its LineFigures before its columns
 * are written. GoodsLineDeductions turns those figures into the deduction columns, testing the
 * commodity name against the template's rules for some invoice types. A goods list takes as many
 * columns as it has details, so the header loop and the row loop must count columns in the same
 * way.
 */
#include "export/ExportExcelByRules.h"

#include "export/ExportColumnValues.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"
#include "export/ExportWorkbook.h"
#include "export/GoodsLineTexts.h"
#include "export/InvoiceFieldTable.h"

#include "foundation/CCommonTool.h"
#include "invoiceface/LeadingNumber.h"

#include <cmath>

namespace {

// Only these types are tested against the rules. Electronic toll invoices take the line's figures
// untested, and the remaining types use their tax-rate entry.
bool IsRuleTestedType(int typeCode)
{
    return typeCode == invoicekind::kVatSpecial || typeCode == invoicekind::kVatElectronicOrdinary;
}

// What the deduction figures read of one goods line: the last commodity name, rate and tax.
struct LineFigures {
    QString commodityName;
    QString ratePercent;  // "6.00%"; empty without a rate cell
    QString tax;
};

// Where a key occurs more than once in the line, its last cell wins. The views are turned into
// strings at the end, so the result does not depend on the goods text staying alive.
LineFigures ReadLineFigures(std::span<const GoodsLineCells::Cell> goodsLine)
{
    QStringView name;
    QStringView rate;
    QStringView tax;
    bool hasRate = false;
    ForEachGoodsValue(goodsLine, GoodsKey::CommodityName, [&](QStringView value, bool) { name = value; });
    // The cell's presence is noted apart from its value: a missing cell gives an empty text, while
    // a cell with an empty value still goes through RatePercentText.
    ForEachGoodsValue(goodsLine, GoodsKey::TaxRate, [&](QStringView value, bool) {
        rate = value;
        hasRate = true;
    });
    ForEachGoodsValue(goodsLine, GoodsKey::Tax, [&](QStringView value, bool) { tax = value; });
    return {name.toString(), hasRate ? RatePercentText(rate) : QString(), tax.toString()};
}

// A goods line matches when there are no rules or its name holds one (an empty rule is in
// every name).
bool MatchesRules(const std::vector<QString>& rules, const QString& commodityName)
{
    if (rules.empty())
        return true;
    // One hit is enough, anywhere in the name and with case respected: the rule "运输" matches
    // "*运输服务*客运费" but not "*餐饮服务*餐费".
    for (const QString& rule : rules)
        if (commodityName.contains(rule))
            return true;
    return false;
}

// A rate cell's value as the fraction a percent cell holds: "6%" and "0.06" both give 0.06.
double RateFraction(QString rate)
{
    // PercentToDecimal changes its argument in place, which is why rate is taken by value: the
    // caller's text keeps its "%".
    if (rate.contains(QLatin1Char('%')))
        PercentToDecimal(rate);
    return theCommonTool.TextToDouble(rate);
}

// True when the whole text is one decimal number (blanks around it allowed).
bool IsWholeNumber(const QString& text, double& number)
{
    bool ok = false;
    number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number);
}

// A passage date is known by its column header alone, as the key of such a column can be one of
// the number keys.
bool IsPassageDateHeader(const QString& header)
{
    return header == QStringLiteral("通行日期起") || header == QStringLiteral("通行日期至");
}

// A goods-field column of the line.
void WriteGoodsCell(ExportWorkbook& book, int column, const QString& key, const QString& header, int typeCode,
                    const QString& value)
{
    const bool blanked = IsBlankedGoodsColumn(key, header, typeCode);
    if (key == QLatin1String("quantity") || key == QLatin1String("unitPrice") || key == QLatin1String("amount")
        || key == QLatin1String("tax")) {
        // An empty value gets no cell at all here, while a blanked column with a value gets an
        // empty text cell.
        if (value.isEmpty())
            return;
        double number = 0;
        if (blanked)
            book.AddText(column, QString());
        else if (!IsPassageDateHeader(header))
            book.AddNumber(column, LeadingNumber(value));
        else if (IsWholeNumber(value, number))
            book.AddNumber(column, number);
        else
            book.AddText(column, value);  // a passage date stays the date it is
    } else if (key == QLatin1String("taxRate")) {
        if (!value.isEmpty())
            book.AddPercent(column, RateFraction(value));
    } else {
        book.AddText(column, blanked ? QString() : value);
    }
}

// A sub-column of the goods list.
void WriteGoodsListCell(ExportWorkbook& book, int column, const QString& key, const QString& value)
{
    // Unlike WriteGoodsCell this has no test for empty values or blanked columns, so an empty
    // amount is still written through LeadingNumber as a number cell.
    if (key == QLatin1String("quantity") || key == QLatin1String("amount") || key == QLatin1String("unitPrice")
        || key == QLatin1String("tax"))
        book.AddNumber(column, LeadingNumber(value));
    else if (key == QLatin1String("taxRate"))
        book.AddPercent(column, RateFraction(value));
    else
        book.AddText(column, value);
}

// Decides the deduction figures of one row from the invoice's type, its tax-rate entry and the
// line's figures. An empty text means no deduction, and WriteInvoiceCell then leaves a number or
// percent cell out.
class GoodsLineDeductions {
public:
    GoodsLineDeductions(const ExportColumnValues& values, const std::vector<QString>& rules)
        : m_values(values), m_rules(rules)
    {
    }

    // The deduction proportion of the line: needs an entry of the invoice's type.
    QString Proportion(const InvoiceInfo& invoice, const LineFigures& line) const
    {
        const int type = invoice.invoiceTypeCode;
        const TaxRateItem* rate = FirstTaxRate(m_values.Job().m_vecTaxRate, type);
        // The entry is required even for the types that take their rate from the line; for those
        // it only switches the figure on, and its own proportion is not read.
        if (!rate)
            return {};
        // With the single rule "运输", a line named "运输服务" at "9%" gives "9.00%", and a line named
        // "餐饮服务" gives an empty text.
        if (IsRuleTestedType(type))
            return MatchesRules(m_rules, line.commodityName) ? line.ratePercent : QString();
        if (type == invoicekind::kVatElectronicToll)
            return line.ratePercent;
        // The entry's proportion belongs to the invoice, not to the line, so each row of the same
        // invoice carries the same figure.
        return EntryProportion(*rate, m_values.FieldText(invoice, QStringLiteral("name")));
    }

    // The deductible tax of the line or ticket: the last entry of the invoice's type decides.
    QString DeductionTax(const InvoiceInfo& invoice, const LineFigures& line) const
    {
        const int type = invoice.invoiceTypeCode;
        const TaxRateItem* rate = LastTaxRate(m_values.Job().m_vecTaxRate, type);
        if (!rate)
            return {};
        // The tax is passed on as the line has it, without the two-decimal rounding that the
        // ticket figure gets.
        if (IsRuleTestedType(type))
            return MatchesRules(m_rules, line.commodityName) ? line.tax : QString();
        if (type == invoicekind::kVatElectronicToll)
            return line.tax;
        return TicketDeductionTax(invoice, *rate, m_values.FieldText(invoice, QStringLiteral("name")));
    }

private:
    // Both are references, so the values and the rules must outlive this object; the worker
    // declares them before it.
    const ExportColumnValues& m_values;
    const std::vector<QString>& m_rules;
};

}  // namespace

JobOutcome ExportExcelByRules(const ExportJob& job, ExportWorkbook& book, std::stop_token stop,
                              CDlgProgress& progress, FailureReporter& failures)
{
    const int count = int(job.m_vecExportInvoices.size());
    // The rules are one text parted by "#": "运输#客运" gives the two rules "运输" and "客运".
    const std::vector<QString> rules = theCommonTool.SplitString(QStringLiteral("#"), job.m_ExportModInfo.exportRules);
    StartExportProgress(progress, count, QStringLiteral("excel导出:"));
    const ExportColumnValues values(job, stop, failures);
    const std::set<int> listedTypes = ListedInvoiceTypes(job.m_ExportModInfo.invTypeList);
    const GoodsLineDeductions deductions(values, rules);
    std::vector<TemplateColumn> columns = TemplateColumns(job.m_vecExportField);
    InvoiceFieldTable fields;
    // Asked for even when the template shows no goods column, because the number of goods lines
    // decides the number of rows.
    const int goodsSlot = fields.Add(QStringLiteral("invoiceLists"));
    AddFieldSlots(columns, fields);
    int headerColumn = 0;
    for (const TemplateColumn& planned : columns) {
        if (planned.kind != TemplateColumn::Kind::GoodsList) {
            book.SetHeader(headerColumn++, planned.field->strOtherName);
            continue;
        }
        // Each detail is a column of its own under its own name; a goods list without details
        // takes no column.
        for (const InvFieldDetail& detail : planned.field->vecDetail)
            book.SetHeader(headerColumn++, detail.FieldName);
    }
    GoodsLineCells goods;
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        if (!listedTypes.contains(invoice.invoiceTypeCode))
            continue;
        const auto itemName = [&invoice, i] { return ExportItemName(invoice, i); };
        fields.Read(invoice.val);
        const InvFieldInfo* goodsField = fields.Field(goodsSlot);
        goods.Read(goodsField ? QStringView(goodsField->strValue) : QStringView());
        // An invoice without goods lines still gets its row because its empty text counts as one
        // row, whose goods columns find nothing.
        for (qsizetype row = 0; row < goods.RowCount(); ++row) {
            const std::span<const GoodsLineCells::Cell> goodsLine = goods.Row(row);
            // Read once per line, ahead of the columns, since both deduction columns use the same
            // figures.
            const LineFigures figures = ReadLineFigures(goodsLine);
            int column = 0;
            for (const TemplateColumn& planned : columns) {
                const InvFieldInfo& field = *planned.field;
                // Handled before the switch because it moves column itself, once per detail; the
                // continue skips the single step at the foot of the loop, which would leave a gap.
                if (planned.kind == TemplateColumn::Kind::GoodsList) {
                    for (const InvFieldDetail& detail : field.vecDetail) {
                        WriteGoodsListCell(book, column, detail.CloudName, GoodsFieldView(goodsLine, detail.CloudName).toString());
                        ++column;
                    }
                    continue;
                }
                switch (planned.kind) {
                case TemplateColumn::Kind::GoodsField:
                    WriteGoodsCell(book, column, field.CloudName, field.strOtherName, invoice.invoiceTypeCode,
                                   GoodsFieldView(goodsLine, field.CloudName).toString());
                    break;
                case TemplateColumn::Kind::Proportion:
                    WriteInvoiceCell(book, column, planned.key, deductions.Proportion(invoice, figures));
                    break;
                case TemplateColumn::Kind::DeductionTax:
                    WriteInvoiceCell(book, column, planned.key, deductions.DeductionTax(invoice, figures));
                    break;
                // Only invoice values reach this branch, as goods lists were dealt with above. The
                // false leaves attachment records without their special type texts.
                default:
                    if (planned.fieldSlot >= 0)
                        WritePlainFieldCell(book, column, planned.key, fields.Field(planned.fieldSlot));
                    else
                        values.WriteInvoiceValue(book, column, invoice, planned.key, false);
                    break;
                }
                ++column;
            }
            book.EndRow(itemName);
        }
        // Asked after the last goods line, so a stop does not leave an invoice with only some of
        // its rows.
        if (stop.stop_requested())
            return JobOutcome::Stopped;
        StepExportProgress(progress, i + 1, count);
    }
    return JobOutcome::Completed;
}
