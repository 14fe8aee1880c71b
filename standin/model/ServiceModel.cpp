#include "standin/model/ServiceModel.h"

#include "standin/model/Roles.h"

#include <QDateTime>

namespace standin::model {

std::string ServiceModel::Timestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

}  // namespace standin::model

namespace standin::model {

std::vector<const Company*> CompaniesOf(const ModelData& data, const User& user)
{
    std::vector<const Company*> list;
    const bool seesAll = user.userRole == kRoleSuperAdmin;
    for (const Company* company : data.companies.all()) {
        const bool own = company->orgId == user.orgId;
        const bool clientOfAgency = company->parentId != 0 && company->parentId == user.orgId;
        if (own || (seesAll && clientOfAgency) || company->operators.count(user.uid)) list.push_back(company);
    }
    return list;
}

}  // namespace standin::model
