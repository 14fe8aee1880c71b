/*
 * Turns each data row of a workbook into a company and files it as one to send or as failed with a
 * single reason. Read takes the rows from ReadImportSheet, and a cell that could not be taken
 * outranks a date in a number column, which outranks the field checks of RowFailure. An empty
 * reason means success at each of these steps.
 */
#include "admin/CompanyWorkbookImport.h"

#include "admin/CompanyInputRules.h"
#include "admin/ImportSheetRows.h"
#include "admin/ImportWorkbookLayout.h"

#include <QRegularExpression>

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
    // An empty account passes, as the pattern accepts zero digits. "1,234,567" fails here but
    // matches the grouped pattern, so it gets the advice about separators.
    if (!CompanyInputRules::IsValidAccountNumber(company.accountNo)) {
        // A number cell in a format of thousands separators shows its digits in groups.
        static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}([,，][0-9]{3})+$"));
        if (grouped.match(company.accountNo).hasMatch())
            return QStringLiteral("账号格式不正确：账号带有千位分隔符，请将单元格设为文本格式，不带分隔符填写账号");
        return QStringLiteral("账号格式不正确");
    }
    return QString();
}

CompanyInfo RowCompany(const QStringList& texts)
{
    CompanyInfo company;
    // value() gives an empty string past the end of the list, so a short row yields empty fields.
    company.orgName = texts.value(kOrgName);
    company.dutyNo = texts.value(kDutyNo);
    company.address = texts.value(kAddress);
    company.mobile = texts.value(kTelephone);
    company.openingBank = texts.value(kOpeningBank);
    company.accountNo = texts.value(kAccountNo);
    company.mome = texts.value(kRemarks);
    return company;
}

std::optional<ImportRows<CompanyInfo>> Read(const QString& path, QString* error, std::stop_token stop)
{
    std::optional<std::vector<ImportSheetRow>> sheet = ReadImportSheet(path, CompanyTitles(), error, std::move(stop));
    if (!sheet)
        return std::nullopt;
    ImportRows<CompanyInfo> rows;
    rows.reserve(sheet->size());
    const QStringList titles = CompanyTitles();
    for (ImportSheetRow& read : *sheet) {
        CompanyInfo company = RowCompany(read.texts);
        QString name = titles.value(read.problemColumn);
        name.remove(QLatin1Char('*'));
        QString problem = read.problemReason(name);
        // A date where a number goes is refused, not sent as the number it shows.
        if (problem.isEmpty())
            problem = read.dateReason({kDutyNo, kTelephone, kAccountNo}, titles);
        QString reason = problem.isEmpty() ? RowFailure(company) : problem;
        // An account number shown as a sum of money says so, where it would fail as malformed.
        if (problem.isEmpty() && reason.startsWith(QStringLiteral("账号格式不正确"))) {
            // The prefix tested above is shared by both account reasons of RowFailure; rewording
            // their opening would switch this replacement off.
            QString account = titles.value(kAccountNo);
            account.remove(QLatin1Char('*'));
            if (const QString formatted = read.formattedDigitsReason(kAccountNo, account); !formatted.isEmpty())
                reason = formatted;
        }
        // Moves read.written away, so it has to follow formattedDigitsReason, which looks the cell
        // up there.
        rows.add(std::move(company), std::move(reason), std::move(read.written), read.sheetRow);
    }
    return rows;
}

}  // namespace CompanyWorkbookImport
