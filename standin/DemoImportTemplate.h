#pragma once
// The import templates the demo service offers: small .xlsx workbooks with a note row and the
// column headings, for purchase invoices ("/download/invoiceTemplate"), staff
// ("/download/excelTemplate") and client companies ("/download/excelTemplateDynamic").

#include <QStringList>
#include <string>

namespace standin {

struct ServiceContext;

// The workbook's bytes; empty when it could not be written.
std::string DemoImportTemplateXlsx(const QString& note, const QStringList& headings);

// Stores each template the service does not hold yet.
void PutDemoImportTemplates(ServiceContext& context);

}  // namespace standin
