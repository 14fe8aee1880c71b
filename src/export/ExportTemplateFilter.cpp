#include "export/ExportTemplateFilter.h"

#include "export/GoodsLineTexts.h"
#include "foundation/CCommonTool.h"
#include "foundation/ProfileIni.h"
#include "invoiceface/GoodsRows.h"

#include <algorithm>

namespace {

// Codes whose invoices carry goods rows the words are matched against. The code is compared as
// written in the template, so " 1" or "01" admits type 1 without the goods test.
bool HasGoodsTest(const QString& code)
{
    static const QString kCodes[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                                     QStringLiteral("10"), QStringLiteral("11")};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

QString GoodsName(const GoodsRow& row)
{
    for (const InvFieldInfo& cell : row)
        if (cell.FieldName == QLatin1String("commodityName"))
            return cell.strValue;
    return QString();
}

bool AnyRowNamesAWord(const InvoiceInfo& invoice, const std::vector<QString>& words)
{
    QString goodsText;
    FormatExportValue(std::vector<InvTypeInfo>(), invoice.val, QStringLiteral("invoiceLists"), &goodsText);
    for (const GoodsRow& row : ParseGoodsRows(goodsText, QString())) {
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

// Whether each invoice passes, in their order.
std::vector<bool> TemplateVerdicts(const std::vector<InvoiceInfo>& invoices, const QString& exportRules,
                                   const QString& invTypeList)
{
    const std::vector<QString> words = theCommonTool.SplitString(QStringLiteral("#"), exportRules);
    const std::vector<QString> codes = theCommonTool.SplitString(QStringLiteral(","), invTypeList);
    std::vector<bool> verdicts;
    verdicts.reserve(invoices.size());
    for (const InvoiceInfo& invoice : invoices) {
        const auto code = std::find_if(codes.begin(), codes.end(), [&invoice](const QString& text) {
            return ProfileIni::LeadingInt(text) == invoice.invoiceTypeCode;
        });
        verdicts.push_back(code != codes.end() && (!HasGoodsTest(*code) || AnyRowNamesAWord(invoice, words)));
    }
    return verdicts;
}

}  // namespace

std::vector<InvoiceInfo> InvoicesPassingTemplate(const std::vector<InvoiceInfo>& invoices, const QString& exportRules,
                                                 const QString& invTypeList)
{
    const std::vector<bool> verdicts = TemplateVerdicts(invoices, exportRules, invTypeList);
    std::vector<InvoiceInfo> passing;
    for (size_t i = 0; i < invoices.size(); ++i) {
        if (verdicts[i])
            passing.push_back(invoices[i]);
    }
    return passing;
}

std::vector<size_t> InvoicesLeftOutByTemplate(const std::vector<InvoiceInfo>& invoices, const QString& exportRules,
                                              const QString& invTypeList)
{
    const std::vector<bool> verdicts = TemplateVerdicts(invoices, exportRules, invTypeList);
    std::vector<size_t> leftOut;
    for (size_t i = 0; i < verdicts.size(); ++i) {
        if (!verdicts[i])
            leftOut.push_back(i);
    }
    return leftOut;
}
