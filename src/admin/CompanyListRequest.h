#pragma once
// The signed-in user's client companies as the users page and the user dialog list them.

#include "foundation/CompanyInfo.h"

#include <QString>
#include <vector>

class QWidget;

struct CompanyListAnswer
{
    int code = -1;
    QString message;
    std::vector<CompanyInfo> companies;  // filled on code 0 only
};

// The names of the users who work on the company (its 审核人), joined by the separator.
QString OperatorNames(const CompanyInfo& company, const QString& separator);

// /agent/org/getOrgs for the signed-in user with the name filter (empty: all), run off the GUI
// thread with `busy` disabled meanwhile.
CompanyListAnswer FetchCompanyList(QWidget* busy, const QString& nameFilter);
