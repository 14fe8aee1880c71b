/*
 * Defines the one global store and the names of its files, and reads the log and image switches
 * from the ini file.
 */
#include "foundation/CGlobalConfig.h"

#include "foundation/CCommonTool.h"
#include "foundation/ProfileIni.h"

#include <QFileInfo>

CGlobalConfig theConfig;

const QString CGlobalConfig::kLogSwitchFile = QStringLiteral("SystemLog.ini");
const QString CGlobalConfig::kSettingFile = QStringLiteral("ParvaneSettingInfo.xml");
const QString CGlobalConfig::kInvoiceFieldFile = QStringLiteral("InvoiceField.xml");
const QString CGlobalConfig::kAnnexFieldFile = QStringLiteral("InvoiceAnnexField.xml");

void CGlobalConfig::ReadLogSwitch()
{
    const QString path = theCommonTool.GetExePath() + kLogSwitchFile;
    if (!QFileInfo::exists(path))
        return;
    ProfileIni ini;
    ini.load(path);
    // Either entry falls back to "0", so a file that lacks it switches the feature off, while a
    // missing file leaves both members untouched.
    m_nIsWriteLog = ProfileIni::LeadingInt(ini.value(QStringLiteral("SelectedIsWriteLog"), QStringLiteral("IsWriteLog"), QStringLiteral("0")));
    m_nIsSaveImage = ProfileIni::LeadingInt(ini.value(QStringLiteral("SelectedIsSaveImage"), QStringLiteral("IsSaveImage"), QStringLiteral("0")));
}
