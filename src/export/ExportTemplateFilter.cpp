/*
 * Judges invoices against a template's type codes and goods words. TemplateVerdicts splits both
 * lists once and yields one verdict per invoice, at the invoice's own position. The two list
 * functions read those verdicts from opposite sides, so with the same arguments an invoice lands
 * in exactly one of the results. TemplateMisfitText then words a verdict and needs the same rules
 * and type list that produced it.
 */
#include "export/ExportTemplateFilter.h"

#include "export/GoodsLineTexts.h"
#include "foundation/CCommonTool.h"
#include "foundation/ProfileIni.h"
#include "invoiceface/GoodsRows.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// Codes whose invoices carry goods rows the words are matched against. The code is compared as
// written in the template, so " 1" or "01" admits type 1 without the goods test.
bool HasGoodsTest(const QString& code)
{
    static const QString kCodes[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                                     QStringLiteral("10"), QStringLiteral("11")};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// A row without the name cell gives an empty name, which no non-empty word matches.
QString GoodsName(const GoodsRow& row)
{
    for (const InvFieldInfo& cell : row)
        if (cell.FieldName == QLatin1String("commodityName"))
            return cell.strValue;
    return QString();
}

bool AnyRowNamesAWord(const InvoiceInfo& invoice, const std::vector<QString>& words)
{
    // The goods rows are taken from the invoice's formatted "invoiceLists" value. When it parses
    // to no rows the loop does not run and the invoice fails, with or without words.
    QString goodsText;
    FormatExportValue(std::vector<InvTypeInfo>(), invoice.val, QStringLiteral("invoiceLists"), &goodsText);
    for (const GoodsRow& row : ParseGoodsRows(goodsText, QString())) {
        // Without words the first row is enough; its name is not looked at.
        if (words.empty())
            return true;
        const QString name = GoodsName(row);
        // An empty word (from "a##b") is part of every name.
        if (std::any_of(words.begin(), words.end(), [&name](const QString& word) { return name.contains(word); }))
            return true;
    }
    return false;
}

}  // namespace

namespace {

// Whether each invoice passes, in their order: nothing when it does, else why not.
std::vector<std::optional<TemplateMisfit>> TemplateVerdicts(const std::vector<InvoiceInfo>& invoices,
                                                            const QString& exportRules, const QString& invTypeList)
{
    const std::vector<QString> words = theCommonTool.SplitString(QStringLiteral("#"), exportRules);
    const std::vector<QString> codes = theCommonTool.SplitString(QStringLiteral(","), invTypeList);
    std::vector<std::optional<TemplateMisfit>> verdicts;
    verdicts.reserve(invoices.size());
    for (const InvoiceInfo& invoice : invoices) {
        // The first code that yields the invoice's type decides, and its spelling matters
        // afterwards: for type 1, "1,01" leads to the goods test, while "01,1" passes without it.
        const auto code = std::find_if(codes.begin(), codes.end(), [&invoice](const QString& text) {
            return ProfileIni::LeadingInt(text) == invoice.invoiceTypeCode;
        });
        if (code == codes.end())
            verdicts.push_back(TemplateMisfit::Type);
        else if (HasGoodsTest(*code) && !AnyRowNamesAWord(invoice, words))
            verdicts.push_back(TemplateMisfit::Goods);
        else
            verdicts.push_back(std::nullopt);
    }
    return verdicts;
}

}  // namespace

std::vector<InvoiceInfo> InvoicesPassingTemplate(const std::vector<InvoiceInfo>& invoices, const QString& exportRules,
                                                 const QString& invTypeList)
{
    const auto verdicts = TemplateVerdicts(invoices, exportRules, invTypeList);
    std::vector<InvoiceInfo> passing;
    for (size_t i = 0; i < invoices.size(); ++i) {
        // An empty verdict means the invoice passes; a set one holds the reason against it.
        if (!verdicts[i])
            passing.push_back(invoices[i]);
    }
    return passing;
}

std::vector<LeftOutInvoice> InvoicesLeftOutByTemplate(const std::vector<InvoiceInfo>& invoices,
                                                      const QString& exportRules, const QString& invTypeList)
{
    const auto verdicts = TemplateVerdicts(invoices, exportRules, invTypeList);
    std::vector<LeftOutInvoice> leftOut;
    for (size_t i = 0; i < verdicts.size(); ++i) {
        // The verdict's index equals the invoice's place in the input, so callers can look the
        // invoice up again.
        if (verdicts[i])
            leftOut.push_back({i, *verdicts[i]});
    }
    return leftOut;
}

QString TemplateMisfitText(TemplateMisfit why, const QString& exportRules, const QString& invTypeList)
{
    // A template that names no type lets nothing in: the fault is the template's, not the invoice's.
    if (why == TemplateMisfit::Type)
        return theCommonTool.SplitString(QStringLiteral(","), invTypeList).empty() ? QStringLiteral("模板未选发票类型")
                                                                                 : QStringLiteral("发票类型不在模板之列");
    const std::vector<QString> words = theCommonTool.SplitString(QStringLiteral("#"), exportRules);
    // Without words a single goods row would have let the invoice in, so a Goods misfit can here
    // only mean that there were no rows.
    if (words.empty())
        return QStringLiteral("没有货物明细");
    // "办公#耗材" gives 货物名称不含“办公”、“耗材”. An invoice with no goods rows gets this text as well when the
    // template has words.
    QStringList quoted;
    for (const QString& word : words)
        quoted << QStringLiteral("“%1”").arg(word);
    return QStringLiteral("货物名称不含") + quoted.join(QStringLiteral("、"));
}
