#pragma once
// The values of the invoice columns of an Excel export that both workers share: the plain
// invoice and bill texts by column key, and how such a value becomes its cell. The management
// page takes the invoice's own texts; a navigator takes the exported bill's, and its company
// name from the company list, fetched when the run starts (a failed fetch is reported and leaves
// the company names empty).

#include "export/ExportJob.h"
#include "export/GoodsLineTexts.h"

#include "foundation/CompanyInfo.h"

#include <QString>
#include <stop_token>
#include <vector>

class ExportWorkbook;
class FailureReporter;

class ExportColumnValues {
public:
    // Worker thread: a navigator's run asks the service for the company list here.
    ExportColumnValues(const ExportJob& job, std::stop_token stop, FailureReporter& failures);

    // The text of an invoice column (not a goods, goods-list or deduction column). With
    // attachmentTexts an attachment record (type 101) shows its own type and attachment-type
    // texts under "invoiceType" and "annexType".
    QString InvoiceValue(const InvoiceInfo& invoice, const QString& key, bool attachmentTexts) const;
    // The export text of an invoice field (FormatExportValue with the job's invoice types).
    QString FieldText(const InvoiceInfo& invoice, const QString& key) const;

    const ExportJob& Job() const { return m_job; }

private:
    QString PageValue(const InvoiceInfo& invoice, const QString& key, bool& found) const;
    QString NavigatorValue(const QString& key, bool& found) const;
    void ResolveBill(const std::vector<CompanyInfo>& companies);

    const ExportJob& m_job;
    const ReimbBillInfo* m_bill = nullptr;  // the navigator's exported bill; null on the page
    QString m_orgName;                      // that bill's company, by the navigator's tie-break
};

// Calls fn(key, value, hasValue) for each cell of a goods line read the deduction figures'
// way: the line split at every "&0_0&", the cell at every ":" (empty pieces kept, a trailing
// one dropped); the key is the first piece, the value the second (so a value stops at its own
// first ":"), and hasValue is false when the cell has no second piece.
template <class Fn>
void ForEachGoodsCell(QStringView goodsLine, Fn&& fn)
{
    const QLatin1String separator("&0_0&");
    auto visit = [&fn](QStringView cell) {
        const qsizetype colon = cell.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            fn(cell, QStringView(), false);
            return;
        }
        const qsizetype next = cell.indexOf(QLatin1Char(':'), colon + 1);
        const QStringView value = cell.mid(colon + 1, next < 0 ? -1 : next - colon - 1);
        fn(cell.left(colon), value, next >= 0 || !value.isEmpty());
    };
    qsizetype start = 0;
    while (true) {
        const qsizetype found = FindGoodsSeparator(goodsLine, separator, start);
        if (found < 0) {
            if (start < goodsLine.size())
                visit(goodsLine.mid(start));
            return;
        }
        visit(goodsLine.mid(start, found - start));
        start = found + separator.size();
    }
}

// Whether the template's type list ("1,10,14") names the invoice type.
bool InvoiceTypeListed(const QString& invTypeList, int invoiceTypeCode);
// The type codes the list names, read once for a run over many invoices.
std::vector<int> ListedInvoiceTypes(const QString& invTypeList);
bool InvoiceTypeListed(const std::vector<int>& listedTypes, int invoiceTypeCode);
// How reports name the invoice at index (from 0) of the export.
QString ExportItemName(const InvoiceInfo& invoice, int index);

// Writes an invoice column's value: the money keys as numbers and "proportion" ("13.00%") as a
// whole percent, each only when the value is not empty; every other key as text.
void WriteInvoiceCell(ExportWorkbook& book, int column, const QString& key, const QString& value);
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
