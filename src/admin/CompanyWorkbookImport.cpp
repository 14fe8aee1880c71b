#include "admin/CompanyWorkbookImport.h"

#include "admin/CompanyInputRules.h"
#include "admin/ImportSheetRows.h"
#include "admin/ImportWorkbookLayout.h"
#include "platform/SpreadsheetShownValue.h"

namespace CompanyWorkbookImport {

using namespace ImportWorkbookLayout;

QString RowFailure(const CompanyInfo& company)
{
    if (company.orgName.isEmpty())
        return QStringLiteral("公司名称为空");
    if (company.dutyNo.isEmpty())
        return QStringLiteral("纳税人识别号为空");
    if (!CompanyInputRules::IsValidTaxpayerNumber(company.dutyNo))
        return QStringLiteral("纳税人识别号格式不正确");
    if (!CompanyInputRules::IsValidAccountNumber(company.accountNo))
        return QStringLiteral("账号格式不正确");
    return QString();
}

QString PastExactDigitsFailure(int column)
{
    QString name = CompanyTitles().value(column);
    name.remove(QLatin1Char('*'));
    return platform::NumberPastExactDigitsReason(name);
}

CompanyInfo RowCompany(const QStringList& texts)
{
    CompanyInfo company;
    company.orgName = texts.value(kOrgName);
    company.dutyNo = texts.value(kDutyNo);
    company.address = texts.value(kAddress);
    company.mobile = texts.value(kTelephone);
    company.openingBank = texts.value(kOpeningBank);
    company.accountNo = texts.value(kAccountNo);
    company.mome = texts.value(kRemarks);
    return company;
}

std::optional<ImportRows<CompanyInfo>> Read(const QString& path, QString* error)
{
    const std::optional<std::vector<ImportSheetRow>> sheet = ReadImportSheet(path, kCompanyColumns, error);
    if (!sheet)
        return std::nullopt;
    ImportRows<CompanyInfo> rows;
    for (const ImportSheetRow& read : *sheet) {
        CompanyInfo company = RowCompany(read.texts);
        QString reason =
            read.pastExactColumn() >= 0 ? PastExactDigitsFailure(read.pastExactColumn()) : RowFailure(company);
        rows.add(std::move(company), std::move(reason), read.pastExactNumbers);
    }
    return rows;
}

}  // namespace CompanyWorkbookImport
