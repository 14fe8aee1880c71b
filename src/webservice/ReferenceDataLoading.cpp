#include "webservice/ReferenceDataLoading.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/TitleFieldFile.h"
#include "foundation/UserInfo.h"
#include "webservice/CWebServiceClient.h"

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
    QFile::copy(theCommonTool.GetExePath() + CGlobalConfig::kTitleFieldFile, WorkCopy());
}

}  // namespace

void LoadExportTemplates()
{
    theConfig.m_vecExportMod.clear();
    QString message;
    const int code = theWebClient.GetTemplate(QString::number(theCurrentUser.orgId), QStringLiteral("1"),
                                              theConfig.m_vecExportMod, &message);
    if (code != 0 || theConfig.m_vecExportMod.empty()) return;
    for (const InvFieldInfo& column : theConfig.m_vecExportMod.front().templateColumns) {
        InvFieldInfo field;
        field.CloudName = column.CloudName;
        field.FieldName = column.FieldName;
        field.strOtherName = column.strOtherName;
        if (column.CloudName == kGoodsLines) field.vecDetail = column.vecDetail;
        theConfig.m_vecExportField.push_back(std::move(field));
    }
}

TitleFieldLoad LoadTitleFields()
{
    TitleFieldLoad load;
    if (!QFile::exists(WorkCopy())) CopyProgramFolderFile();
    std::vector<TitleFieldInfo> local;
    if (theConfig.ReadTitleFieldXml(load.localVersion, local) == TitleFieldFile::kDamaged) {
        QFile::remove(WorkCopy());
        CopyProgramFolderFile();
        local.clear();
        theConfig.ReadTitleFieldXml(load.localVersion, local);
    }
    std::vector<TitleFieldInfo> service;
    load.code = theWebClient.GetTitle(load.localVersion, service, load.serviceVersion);
    if (load.code == 0 && load.serviceVersion != load.localVersion) {
        theConfig.MergeTitleFields(local, service);
        theConfig.WriteTitleFieldXml(theConfig.m_vecTitleField, load.serviceVersion);
    } else {
        theConfig.m_vecTitleField = std::move(local);
    }
    return load;
}

}  // namespace webservice
