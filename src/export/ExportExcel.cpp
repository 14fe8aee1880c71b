#include "export/ExportExcel.h"

#include "export/ExportColumnValues.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"
#include "export/ExportWorkbook.h"
#include "export/GoodsLineTexts.h"

#include "invoiceface/LeadingNumber.h"

#include <array>

namespace {

bool HasGoodsRates(int typeCode)
{
    return typeCode == 1 || typeCode == 10 || typeCode == 14;
}

// The goods-line text with its keys in words: "commodityName:A&0_0&unit:个" becomes
// "货物名称:A,单位:个", lines joined by ";". Only a cell's key is replaced, never its value.
// Appended to text.
void AppendGoodsListCellText(QStringView goodsText, QString& text)
{
    struct KeyCaption {
        QLatin1String key;
        const char16_t* caption;
    };
    static const std::array<KeyCaption, 8> kCaptions{{
        {QLatin1String("commodityName"), u"货物名称"},
        {QLatin1String("specificationModel"), u"规格型号"},
        {QLatin1String("unitPrice"), u"单价"},
        {QLatin1String("unit"), u"单位"},
        {QLatin1String("quantity"), u"数量"},
        {QLatin1String("amount"), u"金额"},
        {QLatin1String("taxRate"), u"税率"},
        {QLatin1String("tax"), u"税额"},
    }};
    const QLatin1String cellSeparator("&0_0&");
    text.reserve(text.size() + goodsText.size());
    bool firstLine = true;
    ForEachGoodsLine(goodsText, [&](QStringView line) {
        if (!firstLine)
            text += QLatin1Char(';');
        firstLine = false;
        qsizetype start = 0;
        while (true) {
            const qsizetype end = FindGoodsSeparator(line, cellSeparator, start);
            const QStringView cell = line.mid(start, end < 0 ? -1 : end - start);
            const qsizetype colon = cell.indexOf(QLatin1Char(':'));
            const KeyCaption* caption = nullptr;
            if (colon >= 0) {
                const QStringView key = cell.left(colon);
                for (const KeyCaption& entry : kCaptions) {
                    if (key == entry.key) {
                        caption = &entry;
                        break;
                    }
                }
            }
            if (caption) {
                text += QStringView(caption->caption);
                text += cell.mid(colon);
            } else {
                text += cell;
            }
            if (end < 0)
                break;
            text += QLatin1Char(',');
            start = end + cellSeparator.size();
        }
    });
}

// The deduction proportion of the whole invoice: the last goods rate for the VAT kinds, the
// tax-rate entry's proportion for the others. Needs an entry of the invoice's type, or for
// type 1 any entry at all.
QString InvoiceProportion(const ExportColumnValues& values, const InvoiceInfo& invoice, const QString& goodsText)
{
    const std::vector<TaxRateItem>& rates = values.Job().m_vecTaxRate;
    const int type = invoice.invoiceTypeCode;
    const TaxRateItem* rate = FirstTaxRate(rates, type);
    if (!rate && type == 1 && !rates.empty())
        rate = &rates.front();
    if (!rate)
        return {};
    if (!HasGoodsRates(type))
        return EntryProportion(*rate, values.FieldText(invoice, QStringLiteral("name")));
    QStringView lastRate;
    bool hasRate = false;
    ForEachGoodsLine(goodsText, [&](QStringView line) {
        ForEachGoodsCell(line, [&](QStringView key, QStringView value, bool hasValue) {
            if (hasValue && key == QLatin1String("taxRate")) {
                lastRate = value;
                hasRate = true;
            }
        });
    });
    return hasRate ? RatePercentText(lastRate) : QString();
}

// The deductible tax of the whole invoice: the goods lines' taxes for the VAT kinds, the
// ticket's figure for the tickets.
QString InvoiceDeductionTax(const ExportColumnValues& values, const InvoiceInfo& invoice, const QString& goodsText)
{
    const TaxRateItem* rate = LastTaxRate(values.Job().m_vecTaxRate, invoice.invoiceTypeCode);
    if (!rate)
        return {};
    if (!HasGoodsRates(invoice.invoiceTypeCode))
        return TicketDeductionTax(invoice, *rate, values.FieldText(invoice, QStringLiteral("name")));
    double taxes = 0;
    ForEachGoodsLine(goodsText, [&](QStringView line) {
        ForEachGoodsCell(line, [&](QStringView key, QStringView value, bool hasValue) {
            if (hasValue && key == QLatin1String("tax"))
                taxes += LeadingNumber(value);
        });
    });
    return TwoDecimalsText(taxes, false);
}

}  // namespace

JobOutcome ExportExcel(const ExportJob& job, ExportWorkbook& book, std::stop_token stop, CDlgProgress& progress,
                       FailureReporter& failures)
{
    const int count = int(job.m_vecExportInvoices.size());
    StartExportProgress(progress, count, QStringLiteral("excel导出:"));
    const ExportColumnValues values(job, stop, failures);
    const std::vector<int> listedTypes = ListedInvoiceTypes(job.m_ExportModInfo.invTypeList);
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        if (!InvoiceTypeListed(listedTypes, invoice.invoiceTypeCode))
            continue;
        const QString goodsText = values.FieldText(invoice, QStringLiteral("invoiceLists"));
        int column = 0;
        bool goodsListWritten = false;
        for (const InvFieldInfo& field : job.m_vecExportField) {
            const QString& key = field.CloudName;
            if (key == QLatin1String("invoiceLists")) {
                if (goodsListWritten)
                    continue;  // one goods list per row
                book.SetHeader(column, QStringLiteral("明细列表"));
                AppendGoodsListCellText(goodsText, book.AddTextCell(column));
                goodsListWritten = true;
            } else if (IsInvoiceFieldKey(key) == 0) {
                book.SetHeader(column, field.strOtherName);
                QString& value = book.AddTextCell(column);
                if (!IsBlankedGoodsColumn(key, field.strOtherName, invoice.invoiceTypeCode))
                    SplitGoodsRows(QStringView(goodsText), key, &value);
            } else {
                book.SetHeader(column, field.strOtherName);
                QString value;
                if (key == QLatin1String("proportion"))
                    value = InvoiceProportion(values, invoice, goodsText);
                else if (key == QLatin1String("deductionTax"))
                    value = InvoiceDeductionTax(values, invoice, goodsText);
                else
                    value = values.InvoiceValue(invoice, key, true);
                WriteInvoiceCell(book, column, key, value);
            }
            ++column;
        }
        book.EndRow([&invoice, i] { return ExportItemName(invoice, i); });
        if (stop.stop_requested())
            return JobOutcome::Stopped;
        StepExportProgress(progress, i + 1, count);
    }
    return JobOutcome::Completed;
}
