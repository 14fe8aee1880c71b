// Arbitrary bytes as a company and a staff import workbook, once as .xlsx and once as .xls,
// through the reading and the row checks of the users page. For .xlsx, input starting with "PK"
// is taken as a whole zip file; otherwise it is split at NUL bytes into the worksheet and the
// shared strings of a well-formed package, so the rows reach the checks.
#include "FuzzInputFile.h"
#include "admin/CompanyWorkbookImport.h"
#include "admin/StaffWorkbookImport.h"
#include "support/HandMadeXlsx.h"

#include <cstdint>

namespace {

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

template <class Record>
void CheckCounts(const ImportRows<Record>& rows)
{
    if (rows.failed.size() != rows.reasons.size())
        __builtin_trap();
    for (const QString& reason : rows.reasons) {
        if (reason.isEmpty())
            __builtin_trap();
    }
}

void ImportBoth(const QString& path)
{
    if (const auto companies = CompanyWorkbookImport::Read(path)) {
        CheckCounts(*companies);
        for (const CompanyInfo& company : companies->toSend) {
            if (!CompanyWorkbookImport::RowFailure(company).isEmpty() || HasLineBreak(company.orgName)
                || HasLineBreak(company.dutyNo) || HasLineBreak(company.mome))
                __builtin_trap();
        }
    }
    CompanyInfo known;
    known.orgId = 7;
    known.orgName = QStringLiteral("甲公司");
    if (const auto staff = StaffWorkbookImport::Read(path, {known})) {
        CheckCounts(*staff);
        for (const UserInfo& user : staff->toSend) {
            if (user.orgId != known.orgId || user.orgName != known.orgName || user.department.isEmpty())
                __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString xls = WriteFuzzInput(QStringLiteral("import.xls"), data, size);
    if (!xls.isEmpty())
        ImportBoth(xls);

    const QString xlsx = FuzzFolder() + QStringLiteral("/import.XLSX");
    if (bytes.startsWith("PK")) {
        if (WriteFuzzInput(QStringLiteral("import.XLSX"), data, size).isEmpty())
            return 0;
    } else {
        const QList<QByteArray> parts = bytes.split('\0');
        if (!testsupport::HandMadeXlsx::WithSheetData(parts.value(0), parts.value(1)).write(xlsx))
            return 0;
    }
    ImportBoth(xlsx);
    return 0;
}
