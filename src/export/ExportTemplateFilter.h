#pragma once
// Which invoices an export template lets into its workbook. The template names invoice type
// codes ("1,3,14") and goods words ("办公#电脑"): an invoice passes when its type is one of the
// codes; for the VAT kinds 1, 2, 4, 10 and 11 one of its goods rows must also name a good that
// contains a goods word (any row with goods when there are no words). Any thread.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <vector>

// The invoices that pass, in their order; each at most once.
std::vector<InvoiceInfo> InvoicesPassingTemplate(const std::vector<InvoiceInfo>& invoices, const QString& exportRules,
                                                 const QString& invTypeList);
// Why the template leaves an invoice out: its type is none of the codes, or none of its goods
// rows names a goods word (or it has no goods rows).
enum class TemplateMisfit { Type, Goods };
struct LeftOutInvoice {
    size_t place = 0;  // in the chosen invoices, from 0
    TemplateMisfit why = TemplateMisfit::Type;
};
// The invoices the template leaves out, in ascending place, each with why.
std::vector<LeftOutInvoice> InvoicesLeftOutByTemplate(const std::vector<InvoiceInfo>& invoices,
                                                      const QString& exportRules, const QString& invTypeList);
// Why in the user's words: "发票类型不在模板之列" ("模板未选发票类型" where the template names no
// type at all), "货物名称不含“办公”、“耗材”" or "没有货物明细".
QString TemplateMisfitText(TemplateMisfit why, const QString& exportRules, const QString& invTypeList);
// A chosen invoice the template left out as the user reads it: its name (ExportItemName) and
// why (TemplateMisfitText).
struct TemplateLeftOut {
    QString name;
    QString why;
};
