/*
 * Loads the signed-in user's working data as a list of named steps, which the constructor fills
 * and run() executes in insertion order. Results go mostly into theConfig and theCurrentUser, and
 * later steps read what earlier ones left there: the department step needs the companies, and the
 * name step needs both. The two field dictionaries share one routine that chooses between the
 * local file and the service's copy. The column list's version is kept in the object so that it
 * can be handed to Finish().
 */
#include "shell/StartupDataLoad.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/ReferenceDataLoading.h"

#include <QFile>
#include <algorithm>

const QString StartupDataLoad::kMissingFileVersion = QStringLiteral("XVQ");

namespace {

QString WorkFile(const QString& name)
{
    return theCommonTool.GetAppDataWorkPath() + QLatin1Char('/') + name;
}

int RequestInvoiceDictionary(const QString& localVersion, std::vector<InvTypeInfo>& types, QString& serviceVersion)
{
    return theWebClient.GetInvoiceField(localVersion, types, serviceVersion);
}
int RequestAnnexDictionary(const QString& localVersion, std::vector<InvTypeInfo>& types, QString& serviceVersion)
{
    return theWebClient.GetAnnexField(localVersion, types, serviceVersion);
}

void ReadInvoiceDictionary(QString& version, std::vector<InvTypeInfo>& types)
{
    theConfig.ReadInvoiceFieldXml(version, types);
}
void ReadAnnexDictionary(QString& version, std::vector<InvTypeInfo>& types)
{
    theConfig.ReadAnnexFieldXml(version, types);
}
void WriteInvoiceDictionary(QString version, std::vector<InvTypeInfo> types)
{
    theConfig.WriteInvoiceFieldXml(std::move(version), std::move(types));
}
void WriteAnnexDictionary(QString version, std::vector<InvTypeInfo> types)
{
    theConfig.WriteAnnexFieldXml(std::move(version), std::move(types));
}

}  // namespace

// Steps that call members capture this, so the object has to stay at its address for as long as
// run() may be called.
StartupDataLoad::StartupDataLoad()
{
    add(QStringLiteral("log switches"), [] { theConfig.ReadLogSwitch(); });
    add(QStringLiteral("column list file"), [this] {
        webservice::CopyTitleFieldFileWhenMissing([this](const QString& text) { log(text); });
    });
    add(QStringLiteral("column list"), [this] { loadColumnList(); });
    add(QStringLiteral("invoice field dictionary"), [this] {
        loadFieldDictionary(CGlobalConfig::kInvoiceFieldFile, ReadInvoiceDictionary, RequestInvoiceDictionary,
                            WriteInvoiceDictionary, theConfig.m_vecInvType);
    });
    add(QStringLiteral("annex field dictionary"), [this] {
        loadFieldDictionary(CGlobalConfig::kAnnexFieldFile, ReadAnnexDictionary, RequestAnnexDictionary,
                            WriteAnnexDictionary, theConfig.m_vecAnnexType);
    });
    add(QStringLiteral("tax rates"), [] {
        QString message;
        theWebClient.GetTaxRate(theConfig.m_vecTaxRate, message);
    });
    add(QStringLiteral("settings file and export templates"), [] {
        theConfig.UpdateSettingFile();
        theConfig.ReadScanSetting();
        webservice::LoadExportTemplates();
    });
    add(QStringLiteral("settings set"), [] { theWebClient.SelInvoiceSetups(theCurrentUser.orgId); });
    add(QStringLiteral("companies"), [] {
        theConfig.m_vecCompany = theWebClient.SelOrgSetups(theCurrentUser.orgId, theCurrentUser.uid);
    });
    // Only the signed-in user's own company's departments: they name the user's department. The
    // other companies' lists are read where a page shows their departments, so that signing in
    // to an agency of tens of thousands of client companies asks for one list, not one each.
    add(QStringLiteral("departments"), [] {
        // One list per company at the same index keeps m_vecDepartment parallel to m_vecCompany;
        // companies other than the user's get an empty list.
        std::vector<std::vector<DepartInfo>> lists(theConfig.m_vecCompany.size());
        for (std::size_t i = 0; i < lists.size(); ++i) {
            if (theConfig.m_vecCompany[i].orgId == theCurrentUser.orgId) {
                theWebClient.ReadDepartments(theCurrentUser.orgId, lists[i]);
                break;
            }
        }
        theConfig.m_vecDepartment = std::move(lists);
    });
    // Has to follow the two steps above, since it looks the names up in the vectors they fill.
    add(QStringLiteral("user company and department"), [] { FillUserCompanyAndDepartment(); });
}

void StartupDataLoad::add(const QString& name, std::function<void()> action)
{
    m_steps.push_back({name, std::move(action)});
}

void StartupDataLoad::run()
{
    for (const Step& step : m_steps)
        step.action();
}

std::vector<QString> StartupDataLoad::stepNames() const
{
    std::vector<QString> names;
    for (const Step& step : m_steps)
        names.push_back(step.name);
    return names;
}

void StartupDataLoad::log(const QString& text) const
{
    if (theConfig.m_nIsWriteLog != 0)
        theCommonTool.WriteLog(theCommonTool.GetLogFilePath(), text);
}

void StartupDataLoad::loadColumnList()
{
    m_titleVersion = webservice::LoadTitleFields([this](const QString& text) { log(text); }).serviceVersion;
}

// Ends with target holding either the local file's fields or the service's. The service's are
// taken only when the request returns 0 and its version differs from the local one, and they are
// then also handed to the writer. With local "3" and service "4" the service's fields replace the
// local ones; with "4" on both sides the local fields stay.
void StartupDataLoad::loadFieldDictionary(const QString& fileName, DictionaryReader read,
                                          const DictionaryRequest& request, DictionaryWriter write,
                                          std::vector<InvTypeInfo>& target)
{
    // Without a file the request carries this placeholder as its version and the local list stays
    // empty, so a failed request then leaves target empty too.
    QString localVersion = kMissingFileVersion;
    std::vector<InvTypeInfo> local;
    if (QFile::exists(WorkFile(fileName)))
        read(localVersion, local);

    QString serviceVersion;
    std::vector<InvTypeInfo> service;
    const int code = request(localVersion, service, serviceVersion);
    // Sorted before the write, so the writer receives the fields in the same order as target.
    SortFieldsBySortNumber(service);

    if (code != 0 || localVersion == serviceVersion) {
        target = std::move(local);
        return;
    }
    // The writer takes its arguments by value and gets a copy here; service may be moved away only
    // afterwards.
    write(serviceVersion, service);
    target = std::move(service);
}

void StartupDataLoad::SortFieldsBySortNumber(std::vector<InvTypeInfo>& types)
{
    for (InvTypeInfo& type : types) {
        // Sort numbers 0, 3, 0, 1 become 1, 3, 0, 0. Two zeros compare as equal, and the stable
        // sort keeps them, like other ties, in the order they had.
        std::stable_sort(type.vecField.begin(), type.vecField.end(), [](const InvFieldInfo& a, const InvFieldInfo& b) {
            if (a.nImperSort == 0 || b.nImperSort == 0)
                return a.nImperSort != 0 && b.nImperSort == 0;
            return a.nImperSort < b.nImperSort;
        });
    }
}

void StartupDataLoad::FillUserCompanyAndDepartment()
{
    for (const CompanyInfo& company : theConfig.m_vecCompany) {
        if (company.orgId == theCurrentUser.orgId)
            theCurrentUser.orgName = company.orgName;
    }
    for (const std::vector<DepartInfo>& departments : theConfig.m_vecDepartment) {
        for (const DepartInfo& department : departments) {
            if (department.depId == theCurrentUser.depId)
                theCurrentUser.department = department.department;
        }
    }
}

void StartupDataLoad::Finish(const QString& titleVersion)
{
    theConfig.WriteTitleFieldXml(theConfig.m_vecTitleField, titleVersion);
    theCommonTool.DeleteTempWorkFolder();
}
