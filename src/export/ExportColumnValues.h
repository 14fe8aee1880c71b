#pragma once
// The values of the invoice columns of an Excel export that both workers share: the plain
// invoice and bill texts by column key, and how such a value becomes its cell. The management
// page takes the invoice's own texts; a navigator takes the exported bill's, and its company
// name from the company list, fetched when the run starts (a failed fetch is reported and leaves
// the company names empty).

#include "export/ExportJob.h"
#include "export/GoodsLineTexts.h"

#include "foundation/CompanyInfo.h"
#include "invoiceface/InvoiceListedText.h"

#include <QString>
#include <set>
#include <stop_token>
#include <vector>

class ExportWorkbook;
class FailureReporter;
class InvoiceFieldTable;

// An invoice column's key read once for a run over many invoices: which text of the record,
// the page, the bill or the invoice's fields it shows, and how its cell is written.
class InvoiceColumnKey {
public:
    enum class Source {
        Name, CollectionType, CostType, CheckCode, Inputer, Cause, TrueAmount, InputTime,
        CreateTime, InputType, UserName, Operator, OrgName, Department, BillTime, BillName,
        InvoiceType, AnnexType, Listed, ListedNumber, Field
    };
    enum class Cell { Text, Money, Proportion };

    explicit InvoiceColumnKey(const QString& key);

    const QString& Key() const { return m_key; }
    Source From() const { return m_source; }
    Cell Written() const { return m_cell; }
    // A field whose export text is its value as it stands (no type name, state or default).
    bool PlainField() const { return m_plainField; }

private:
    QString m_key;
    Source m_source = Source::Field;
    Cell m_cell = Cell::Text;
    bool m_plainField = false;
};

// What a template column holds, read once for a run: the goods list, a goods field, one of the
// two deduction figures or an invoice value.
struct TemplateColumn {
    enum class Kind { GoodsList, GoodsField, Proportion, DeductionTax, Invoice };
    Kind kind;
    const InvFieldInfo* field;  // in the template, which outlives the run
    InvoiceColumnKey key;
    int fieldSlot = -1;  // a plain field's key in the run's InvoiceFieldTable; -1 for the others
};
// Every field of the template, in order.
std::vector<TemplateColumn> TemplateColumns(const std::vector<InvFieldInfo>& fields);
// Gives each invoice column of a plain field the slot of its key in fields.
void AddFieldSlots(std::vector<TemplateColumn>& columns, InvoiceFieldTable& fields);

class ExportColumnValues {
public:
    // Worker thread: a navigator's run asks the service for the company list here.
    ExportColumnValues(const ExportJob& job, std::stop_token stop, FailureReporter& failures);

    // The text of an invoice column (not a goods, goods-list or deduction column). With
    // attachmentTexts an attachment record (type 101) shows its own type and attachment-type
    // texts under "invoiceType" and "annexType".
    QString InvoiceValue(const InvoiceInfo& invoice, const InvoiceColumnKey& key, bool attachmentTexts) const;
    // Writes that value as WriteInvoiceCell does; a plain field's value goes from the record to
    // its cell without a copy.
    void WriteInvoiceValue(ExportWorkbook& book, int column, const InvoiceInfo& invoice, const InvoiceColumnKey& key,
                           bool attachmentTexts) const;
    // The export text of an invoice field (FormatExportValue with the job's invoice types).
    QString FieldText(const InvoiceInfo& invoice, const QString& key) const;

    const ExportJob& Job() const { return m_job; }

private:
    QString PageValue(const InvoiceInfo& invoice, InvoiceColumnKey::Source source) const;
    QString NavigatorValue(InvoiceColumnKey::Source source) const;
    void ResolveBill(const std::vector<CompanyInfo>& companies);

    const ExportJob& m_job;
    const ReimbBillInfo* m_bill = nullptr;  // the navigator's exported bill; null on the page
    QString m_orgName;                      // that bill's company, by the navigator's tie-break
};

// A goods cell read the deduction figures' way: split at every ":" (empty pieces kept, a
// trailing one dropped), the key is the first piece and the value the second (so a value stops
// at its own first ":"); hasValue is false when the cell has no second piece.
inline QStringView GoodsCellValue(const GoodsLineCells::Cell& cell, bool& hasValue)
{
    if (cell.colon < 0) {
        hasValue = false;
        return {};
    }
    const qsizetype next = cell.text.indexOf(QLatin1Char(':'), cell.colon + 1);
    const QStringView value = cell.text.mid(cell.colon + 1, next < 0 ? -1 : next - cell.colon - 1);
    hasValue = next >= 0 || !value.isEmpty();
    return value;
}

// The cells of a goods line the deduction figures read: all but an empty last one.
inline std::span<const GoodsLineCells::Cell> DeductionCells(std::span<const GoodsLineCells::Cell> goodsLine)
{
    if (!goodsLine.empty() && goodsLine.back().text.isEmpty())
        return goodsLine.first(goodsLine.size() - 1);
    return goodsLine;
}

// Calls fn(value, hasValue) for each of those cells whose key is key, in order; a cell without
// ":" is all key.
template <class Fn>
void ForEachGoodsValue(std::span<const GoodsLineCells::Cell> goodsLine, GoodsKey key, Fn&& fn)
{
    for (const GoodsLineCells::Cell& cell : DeductionCells(goodsLine)) {
        if (cell.key != key)
            continue;
        bool hasValue = false;
        const QStringView value = GoodsCellValue(cell, hasValue);
        fn(value, hasValue);
    }
}

// The type codes a template's type list ("1,10,14") names, read once for a run over many invoices.
std::set<int> ListedInvoiceTypes(const QString& invTypeList);

// Writes an invoice column's value: the money keys as numbers and "proportion" ("13.00%") as a
// whole percent, each only when the value is not empty; every other key as text.
void WriteInvoiceCell(ExportWorkbook& book, int column, const InvoiceColumnKey& key, QStringView value);
// Writes a plain field's value (InvoiceColumnKey::PlainField) as WriteInvoiceCell does, its text
// taken from the record without a copy. field is the invoice's first field with the key, null
// when it has none; the record must not change before the row ends.
void WritePlainFieldCell(ExportWorkbook& book, int column, const InvoiceColumnKey& key, const InvFieldInfo* field);
// Whether a goods column is left empty for the invoice: a column headed for ordinary invoices
// on a toll invoice (type 14), or one headed for toll invoices on any other.
bool IsBlankedGoodsColumn(const QString& key, const QString& header, int invoiceTypeCode);
// A rate text ("0.13", "13%") as the percent text the deduction columns carry ("13.00%").
QString RatePercentText(QStringView rate);
// The number with two decimals as QString::asprintf's "%.2f" writes it, with "%" after it when percent.
QString TwoDecimalsText(double value, bool percent);
// Deduction figures from the invoice type's tax-rate entry, for an invoice whose "name" field is
// set (empty otherwise): the entry's proportion as a percent text, and for the tickets (types
// 20, 22, 26 and 27) the entry's factor times the ticket's amount (empty for other types).
QString EntryProportion(const TaxRateItem& rate, const QString& name);
QString TicketDeductionTax(const InvoiceInfo& invoice, const TaxRateItem& rate, const QString& name);
// The first and the last tax-rate entry of the invoice type; null without one.
const TaxRateItem* FirstTaxRate(const std::vector<TaxRateItem>& rates, int invoiceTypeCode);
const TaxRateItem* LastTaxRate(const std::vector<TaxRateItem>& rates, int invoiceTypeCode);
