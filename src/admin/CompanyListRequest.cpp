/*
 * Fetches the signed-in user's companies through the shared call wrapper and joins the names of a
 * company's operators for display.
 */
#include "admin/CompanyListRequest.h"

#include "foundation/UserInfo.h"
#include "shell/AccountDialogKit.h"
#include "webservice/CWebServiceClient.h"

#include <QStringList>

QString OperatorNames(const CompanyInfo& company, const QString& separator)
{
    QStringList names;
    for (const IntTextPair& op : company.operators)
        names << op.text;
    return names.join(separator);
}

CompanyListAnswer FetchCompanyList(QWidget* busy, const QString& nameFilter)
{
    // Read before the call starts, so the lambda carries its own copy and does not touch
    // theCurrentUser.
    const int uid = theCurrentUser.uid;
    return AccountDialogKit::CallService<CompanyListAnswer>(busy, [uid, nameFilter] {
        CompanyListAnswer answer;
        answer.code = theWebClient.GetOrgs(uid, nameFilter, answer.companies, &answer.message);
        return answer;
    });
}
