/*
 * Writes one workbook row per invoice whose type the template lists, folding all goods lines of
 * the invoice into that row. The column plan, the headers and the field slots are settled once
 * before the loop; for each invoice the record's fields are read first, then its goods text is cut
 * into cells, and the columns draw on both. The two deduction columns are worked out here from the
 * goods cells or the tax-rate entries, and the remaining invoice values come from
 * ExportColumnValues or straight from the field table. Headers and cells walk the same plan, so
 * their column numbers agree.
 */
#include "export/ExportExcel.h"

#include "export/ExportColumnValues.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"
#include "export/ExportWorkbook.h"
#include "export/GoodsLineTexts.h"
#include "export/InvoiceFieldTable.h"

#include "invoiceface/LeadingNumber.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Chooses the source of both deduction figures: these kinds take them from the cells of their
// goods lines, the others from the tax-rate entry of their type.
bool HasGoodsRates(int typeCode)
{
    return typeCode == invoicekind::kVatSpecial || typeCode == invoicekind::kVatElectronicOrdinary ||
           typeCode == invoicekind::kVatElectronicToll;
}

// The goods-line text with its keys in words: "commodityName:A&0_0&unit:个" becomes
// "货物名称:A,单位:个", lines joined by ";". Only a cell's key is replaced, never its value.
// Appended to text.
void AppendGoodsListCellText(QStringView goodsText, const GoodsLineCells& goods, QString& text)
{
    // Every caption is shorter than its key, and ";" and "," are shorter than the separators
    // they stand for, so the result is never longer than the goods text.
    static const std::array<QStringView, 9> kCaptions{{
        {},  // GoodsKey::Other
        u"货物名称", u"规格型号", u"单位", u"数量", u"单价", u"金额", u"税率", u"税额",
    }};
    // The text is grown to its greatest possible length, written through a raw pointer and cut to
    // fit at the end. put checks no bounds, so a caption longer than its key would write past the
    // buffer.
    const qsizetype start = text.size();
    text.resize(start + goodsText.size());
    // Taken after the resize, which may move the characters to another buffer.
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data()) + start;
    char16_t* out = begin;
    const auto put = [&out](QStringView piece) { out = std::copy_n(piece.utf16(), piece.size(), out); };
    for (qsizetype row = 0; row < goods.RowCount(); ++row) {
        if (row > 0)
            *out++ = u';';
        bool firstCell = true;
        for (const GoodsLineCells::Cell& cell : goods.Row(row)) {
            if (!firstCell)
                *out++ = u',';
            firstCell = false;
            // A cell without ":" and a cell with an unknown key are both copied whole, so no text
            // gets lost.
            if (cell.colon >= 0 && cell.key != GoodsKey::Other) {
                put(kCaptions[std::size_t(cell.key)]);
                // Copies from the colon on, so further colons in the value survive: in
                // "commodityName:A" the colon is at 13, and the caption is followed by ":A".
                put(cell.text.mid(cell.colon));
            } else {
                put(cell.text);
            }
        }
    }
    text.resize(start + (out - begin));
}

// The deduction proportion of the whole invoice: the last goods rate for the VAT kinds, the
// tax-rate entry's proportion for the others. Needs an entry of the invoice's type, or for
// type 1 any entry at all.
QString InvoiceProportion(const ExportColumnValues& values, const InvoiceInfo& invoice, const GoodsLineCells& goods)
{
    const std::vector<TaxRateItem>& rates = values.Job().m_vecTaxRate;
    const int type = invoice.invoiceTypeCode;
    const TaxRateItem* rate = FirstTaxRate(rates, type);
    // Any entry will do for type 1 because it only has to exist: this type has goods rates, so the
    // entry's own figures are not read below.
    if (!rate && type == invoicekind::kVatSpecial && !rates.empty())
        rate = &rates.front();
    if (!rate)
        return {};
    if (!HasGoodsRates(type))
        return EntryProportion(*rate, values.FieldText(invoice, QStringLiteral("name")));
    QStringView lastRate;
    bool hasRate = false;
    for (qsizetype row = 0; row < goods.RowCount(); ++row) {
        ForEachGoodsValue(goods.Row(row), GoodsKey::TaxRate, [&](QStringView value, bool hasValue) {
            // A later rate replaces an earlier one, across cells and rows; cells without a value
            // leave the last good one standing. With "taxRate:6%" in row one and "taxRate:13%" in
            // row two, the 13% counts.
            if (hasValue) {
                lastRate = value;
                hasRate = true;
            }
        });
    }
    return hasRate ? RatePercentText(lastRate) : QString();
}

// The deductible tax of the whole invoice: the goods lines' taxes for the VAT kinds, the
// ticket's figure for the tickets.
QString InvoiceDeductionTax(const ExportColumnValues& values, const InvoiceInfo& invoice, const GoodsLineCells& goods)
{
    // The last entry of the type counts here while InvoiceProportion takes the first, and type 1
    // has no fallback to another type's entry.
    const TaxRateItem* rate = LastTaxRate(values.Job().m_vecTaxRate, invoice.invoiceTypeCode);
    if (!rate)
        return {};
    if (!HasGoodsRates(invoice.invoiceTypeCode))
        return TicketDeductionTax(invoice, *rate, values.FieldText(invoice, QStringLiteral("name")));
    // Taxes of 1.50 and 2.25 on two lines give "3.75"; an invoice without a tax value gives
    // "0.00", not an empty text.
    double taxes = 0;
    for (qsizetype row = 0; row < goods.RowCount(); ++row) {
        ForEachGoodsValue(goods.Row(row), GoodsKey::Tax, [&](QStringView value, bool hasValue) {
            if (hasValue)
                taxes += LeadingNumber(value);
        });
    }
    return TwoDecimalsText(taxes, false);
}

}  // namespace

JobOutcome ExportExcel(const ExportJob& job, ExportWorkbook& book, std::stop_token stop, CDlgProgress& progress,
                       FailureReporter& failures)
{
    const int count = int(job.m_vecExportInvoices.size());
    StartExportProgress(progress, count, QStringLiteral("excel导出:"));
    const ExportColumnValues values(job, stop, failures);
    const std::set<int> listedTypes = ListedInvoiceTypes(job.m_ExportModInfo.invTypeList);
    // One goods list per row: a second goods-list column gets no column.
    std::vector<TemplateColumn> columns;
    bool goodsList = false;
    for (TemplateColumn& column : TemplateColumns(job.m_vecExportField)) {
        // exchange returns the old flag, so the first goods list passes and sets it, and later
        // ones are dropped. The test of the kind must stay first, or another column would set the
        // flag.
        if (column.kind == TemplateColumn::Kind::GoodsList && std::exchange(goodsList, true))
            continue;
        columns.push_back(std::move(column));
    }
    InvoiceFieldTable fields;
    // The goods text is asked for whether or not the template has a goods column, since the
    // deduction figures need it too.
    const int goodsSlot = fields.Add(QStringLiteral("invoiceLists"));
    AddFieldSlots(columns, fields);
    int headerColumn = 0;
    for (const TemplateColumn& planned : columns)
        book.SetHeader(headerColumn++, planned.kind == TemplateColumn::Kind::GoodsList ? QStringLiteral("明细列表")
                                                                                        : planned.field->strOtherName);
    GoodsLineCells goods;
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        // A skipped invoice makes no row and no progress step. The step below counts by i + 1, so
        // the next exported invoice makes up for it: with the third skipped, progress goes from 2
        // to 4.
        if (!listedTypes.contains(invoice.invoiceTypeCode))
            continue;
        fields.Read(invoice.val);
        const InvFieldInfo* goodsField = fields.Field(goodsSlot);
        // A view into the invoice's record, not a copy; an invoice without the field reads as
        // empty text, which also clears the cells of the invoice before.
        const QStringView goodsText = goodsField ? QStringView(goodsField->strValue) : QStringView();
        goods.Read(goodsText);
        int column = 0;
        for (const TemplateColumn& planned : columns) {
            const InvFieldInfo& field = *planned.field;
            switch (planned.kind) {
            case TemplateColumn::Kind::GoodsList:
                AppendGoodsListCellText(goodsText, goods, book.AddTextCell(column));
                break;
            case TemplateColumn::Kind::GoodsField: {
                // The cell is added before the blanking test, so a blanked column still gets its
                // empty cell.
                QString& value = book.AddTextCell(column);
                if (!IsBlankedGoodsColumn(field.CloudName, field.strOtherName, invoice.invoiceTypeCode))
                    SplitGoodsRows(goods, field.CloudName, &value);
                break;
            }
            case TemplateColumn::Kind::Proportion:
                WriteInvoiceCell(book, column, planned.key, InvoiceProportion(values, invoice, goods));
                break;
            case TemplateColumn::Kind::DeductionTax:
                WriteInvoiceCell(book, column, planned.key, InvoiceDeductionTax(values, invoice, goods));
                break;
            case TemplateColumn::Kind::Invoice:
                // Slot -1 marks a value that needs more than the field's text, such as a type name
                // or a bill value, and those go through ExportColumnValues.
                if (planned.fieldSlot >= 0)
                    WritePlainFieldCell(book, column, planned.key, fields.Field(planned.fieldSlot));
                else
                    values.WriteInvoiceValue(book, column, invoice, planned.key, true);
                break;
            }
            // Advances for every kind, even when the writer left the cell out because its value
            // was empty; otherwise the rest of the row would slip away from its headers.
            ++column;
        }
        book.EndRow([&invoice, i] { return ExportItemName(invoice, i); });
        // Asked only after EndRow, so a stopped export ends on a whole row.
        if (stop.stop_requested())
            return JobOutcome::Stopped;
        StepExportProgress(progress, i + 1, count);
    }
    return JobOutcome::Completed;
}
