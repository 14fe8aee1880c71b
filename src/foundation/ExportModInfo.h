#pragma once
// Export templates and the working records of the export-field choice.

#include "foundation/CompanyInfo.h"
#include "foundation/InvFieldInfo.h"

#include <QString>
#include <vector>

// One export template of the organisation.
struct ExportModInfo
{
    bool isByGoodsExport = false;  // one row per goods line instead of one per invoice
    int isWhat = 0;                // kind of template; 1 for invoice exports
    int orgId = 0;
    int id = 0;
    QString name;
    QString exportRules;           // goods-name filter entries joined by "#"
    QString invTypeList;           // invoice type codes joined by ","
    std::vector<InvFieldInfo> templateColumns;  // the service's "template": CloudName key, strOtherName caption
};

// One selectable field set of the export-field choice.
struct ExportFieldItem
{
    QString strModeType;  // the set's name in the choice box
    QString spareText;
    int bSelected = 0;
    std::vector<ExportFieldRow> vecExportField;
};

struct ExportFieldList
{
    int spareNumber = 0;
    QString spareText;
    std::vector<ExportFieldItem> items;
};

struct ExportFieldSel
{
    int spareNumber = 0;
    std::vector<ExportFieldItem> items;
};
