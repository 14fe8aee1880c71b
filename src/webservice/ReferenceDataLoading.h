#pragma once
// Loads of reference data that need both the configuration object and the web object, for the
// start-up load and the settings pages.

#include "foundation/CompanyInfo.h"

#include <QString>

#include <functional>
#include <vector>

namespace webservice {

// Empties theConfig.m_vecExportMod, fetches the templates of kind 1 of the signed-in user's
// organisation and appends the first template's columns to theConfig.m_vecExportField (the
// goods-line column with its sub-fields). Reports nothing; on failure the columns stay.
void LoadExportTemplates();

struct TitleFieldLoad {
    int code = -1;           // of the column-list request
    QString localVersion;    // of the work copy of "TitleField.xml"
    QString serviceVersion;  // what the service reported (empty when it did not answer)
};

// Receives the steps of the column-list load for the log file; may be empty.
using LoadLog = std::function<void(const QString&)>;

// Copies the program folder's "TitleField.xml" into the work folder when the work folder has
// none, saying which it was.
void CopyTitleFieldFileWhenMissing(const LoadLog& log = {});

// The column dictionary at start-up: reads the work copy of "TitleField.xml" (the program
// folder's copy replaces a damaged one), asks the service with its version and, when the
// service has another version, merges and writes the result; otherwise the local list is used.
TitleFieldLoad LoadTitleFields(const LoadLog& log = {});

// One department list per company, in the companies' order (/users/getDepartments each; a failed
// request gives an empty list). Up to kDepartmentRequestsAtOnce requests run at the same time on
// pooled connections. Touches no shared record.
// With answered, each company's entry there (same order) says whether its list was read.
constexpr size_t kDepartmentRequestsAtOnce = 8;
std::vector<std::vector<DepartInfo>> FetchDepartmentLists(const std::vector<CompanyInfo>& companies,
                                                          std::vector<char>* answered = nullptr);

}  // namespace webservice
