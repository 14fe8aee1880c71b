#pragma once
// Client companies of the agency and their departments.

#include "foundation/KeyValueText.h"

#include <QString>
#include <vector>

struct CompanyInfo
{
    int setId = 0;       // the company's settings set
    int orgId = 0;
    QString orgName;
    QString dutyNo;      // taxpayer id
    QString accountNo;
    QString openingBank;
    QString address;
    QString mobile;
    QString createTime;
    QString spareText;
    std::vector<IntTextPair> operators;  // the service's "operator": user id and name
    QString mome;        // remark (the service's key)
};

struct DepartInfo
{
    int orgId = 0;
    int depId = 0;
    QString department;
    QString createTime;
};

// One row of the export-field choice. It keeps DepartInfo's four fields in
// their order, reused with other meanings, so the rows travel like departments.
struct ExportFieldRow
{
    int orgId = 0;       // export column number
    int depId = 0;       // unused
    QString department;  // caption shown
    QString createTime;  // field key
    int chosen = 0;      // 1: exported
};
