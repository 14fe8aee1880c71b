/*
 * Fills the lists of theConfig from the web service and fetches the departments of several
 * companies. The column dictionary goes through one work copy of its file:
 * CopyTitleFieldFileWhenMissing puts it in place, then LoadTitleFields reads it, asks the service
 * with its version and leaves the chosen list in theConfig.m_vecTitleField. FetchDepartmentLists
 * stands apart from these and returns its lists instead of writing to theConfig.
 */
#include "webservice/ReferenceDataLoading.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/TitleFieldFile.h"
#include "foundation/UserInfo.h"
#include "foundation/SideBySide.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"

#include <QFile>

namespace webservice {

namespace {

const QString kGoodsLines = QStringLiteral("invoiceLists");

QString WorkCopy()
{
    return theCommonTool.GetAppDataWorkPath() + QLatin1Char('/') + CGlobalConfig::kTitleFieldFile;
}

void CopyProgramFolderFile()
{
    // QFile::copy does not overwrite, so a damaged work copy has to be removed before the new one
    // can take its place.
    QFile::remove(WorkCopy());
    QFile::copy(theCommonTool.GetExePath() + CGlobalConfig::kTitleFieldFile, WorkCopy());
}

void Say(const LoadLog& log, const QString& text)
{
    // Calling an empty std::function throws, and empty is the default for the log.
    if (log) log(text);
}

}  // namespace

void LoadExportTemplates()
{
    theConfig.m_vecExportMod.clear();
    QString message;
    const int code = theWebClient.GetTemplate(QString::number(theCurrentUser.orgId), QStringLiteral("1"),
                                              theConfig.m_vecExportMod, &message);
    // front() below needs at least one template, so an empty list ends the load even when the code
    // is 0.
    if (code != 0 || theConfig.m_vecExportMod.empty()) return;
    for (const InvFieldInfo& column : theConfig.m_vecExportMod.front().templateColumns) {
        InvFieldInfo field;
        field.CloudName = column.CloudName;
        field.FieldName = column.FieldName;
        field.strOtherName = column.strOtherName;
        // The other columns keep the vecDetail of a newly made InvFieldInfo, even if the template
        // gives them sub-fields.
        if (column.CloudName == kGoodsLines) field.vecDetail = column.vecDetail;
        theConfig.m_vecExportField.push_back(std::move(field));
    }
}

void CopyTitleFieldFileWhenMissing(const LoadLog& log)
{
    if (QFile::exists(WorkCopy())) {
        Say(log, QStringLiteral("公共目录中TitleFiled.xml文件已存在\r\n"));
        return;
    }
    Say(log, QStringLiteral("公共目录中TitleFiled.xml文件不存在\r\n"));
    CopyProgramFolderFile();
}

TitleFieldLoad LoadTitleFields(const LoadLog& log)
{
    TitleFieldLoad load;
    std::vector<TitleFieldInfo> local;
    if (theConfig.ReadTitleFieldXml(load.localVersion, local) == TitleFieldFile::kDamaged) {
        CopyProgramFolderFile();
        // Emptied so that nothing taken from the damaged file mixes with what the second read
        // delivers.
        load.localVersion.clear();
        local.clear();
        theConfig.ReadTitleFieldXml(load.localVersion, local);
    }
    Say(log, QStringLiteral("读取公共目录中TitleFiled文件，版本号:%1,字段数据：%2条\r\n").arg(load.localVersion).arg(local.size()));

    std::vector<TitleFieldInfo> service;
    load.code = theWebClient.GetTitle(load.localVersion, service, load.serviceVersion);
    Say(log, QStringLiteral("访问码：%1\r\n").arg(load.code));
    Say(log, QStringLiteral("读取服务器数据TitleFiled文件，字段数据：%1条\r\n").arg(service.size()));

    // Any difference counts, not only a higher version: with "12" here and "11" at the service the
    // lists are merged too, and the file is written with "11".
    if (load.code == 0 && load.serviceVersion != load.localVersion) {
        Say(log, QStringLiteral("最新数据和本地TitleField.xml 整合到一起\r\n"));
        theConfig.MergeTitleFields(local, service);
        Say(log, QStringLiteral("合并后，字段数据：%1条\r\n").arg(theConfig.m_vecTitleField.size()));
        theConfig.WriteTitleFieldXml(theConfig.m_vecTitleField, load.serviceVersion);
    } else {
        theConfig.m_vecTitleField = std::move(local);
        Say(log, QStringLiteral("使用本地TitleField.xml里的数据\r\n"));
    }
    return load;
}

std::vector<std::vector<DepartInfo>> FetchDepartmentLists(const std::vector<CompanyInfo>& companies,
                                                          std::vector<char>* answered)
{
    std::vector<std::vector<DepartInfo>> lists(companies.size());
    // char instead of bool, because vector<bool> packs its entries into shared words and parallel
    // writes to neighbouring entries would race.
    std::vector<char> read(companies.size(), 0);
    // The requests run side by side under the caller's stop.
    const std::stop_token stop = TransferStopScope::Current();
    // Both vectors already have their full size, so each request writes only its own entry and
    // nothing is reallocated meanwhile.
    ForEachSideBySide(companies.size(), kDepartmentRequestsAtOnce, [&](size_t index) {
        const TransferStopScope scope(stop);
        read[index] = theWebClient.ReadDepartments(companies[index].orgId, lists[index]) == 0;
    });
    if (answered)
        *answered = std::move(read);
    return lists;
}

}  // namespace webservice
