// The invoice and attachment field dictionaries in "InvoiceField.xml" and "InvoiceAnnexField.xml".

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/FieldDictionaryFile.h"

// The result goes to the caller's arguments; m_vecInvType changes only if the caller passes it as
// types.
void CGlobalConfig::ReadInvoiceFieldXml(QString& version, std::vector<InvTypeInfo>& types)
{
    FieldDictionaryFile::Read(theCommonTool.EnsureWorkFile(kInvoiceFieldFile), version, types);
}

void CGlobalConfig::ReadAnnexFieldXml(QString& version, std::vector<InvTypeInfo>& types)
{
    FieldDictionaryFile::Read(theCommonTool.EnsureWorkFile(kAnnexFieldFile), version, types);
}

// Builds the path itself instead of asking EnsureWorkFile as the reader does; both have to keep
// using the same file name for a written dictionary to be read back.
void CGlobalConfig::WriteInvoiceFieldXml(QString version, std::vector<InvTypeInfo> types)
{
    FieldDictionaryFile::Write(theCommonTool.GetAppDataWorkPath() + QLatin1Char('/') + kInvoiceFieldFile, version, types);
}

void CGlobalConfig::WriteAnnexFieldXml(QString version, std::vector<InvTypeInfo> types)
{
    FieldDictionaryFile::Write(theCommonTool.GetAppDataWorkPath() + QLatin1Char('/') + kAnnexFieldFile, version, types);
}
