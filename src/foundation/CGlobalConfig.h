#pragma once
// The process-wide store of configuration and reference data, one global instance theConfig.
// Screens and workers read and write the members directly. Members are written on the GUI
// thread; workers only read the ones they need while they run.
//
// Operations live in one source file per family: CGlobalConfig.cpp (the ini switches),
// CGlobalConfig_Settings.cpp (scan settings and remembered sign-in),
// CGlobalConfig_FieldDictionaries.cpp (invoice and attachment field dictionaries).

#include "foundation/CompanyInfo.h"
#include "foundation/ExportModInfo.h"
#include "foundation/FeeTypeInfo.h"
#include "foundation/InvFieldInfo.h"
#include "foundation/InvoiceInfo.h"
#include "foundation/InvoiceSetups.h"
#include "foundation/LoginInfo.h"
#include "foundation/ScanPara.h"
#include "foundation/TaxRateItem.h"
#include "foundation/TitleFieldInfo.h"

#include <QString>
#include <vector>

class CGlobalConfig {
public:
    CGlobalConfig() = default;
    CGlobalConfig(const CGlobalConfig&) = delete;
    CGlobalConfig& operator=(const CGlobalConfig&) = delete;

    LoginInfo m_LoginInfo;
    ScanPara m_ScanPara;
    std::vector<CompanyInfo> m_vecCompany;
    std::vector<std::vector<DepartInfo>> m_vecDepartment;  // one list per entry of m_vecCompany
    // The organisation's settings set (filled by the settings-set request).
    std::vector<QString> orgBlacklist;
    std::vector<QString> goodsBlacklist;
    InvoiceSetups m_InvoiceSetups;
    std::vector<FeeTypeInfo> m_vecFeeType;
    std::vector<ExportModInfo> m_vecExportMod;
    std::vector<InvFieldInfo> m_vecExportField;  // columns of the first export template
    ExportFieldList m_ExportFieldList;
    ExportFieldSel m_ExportFieldSel;
    std::vector<TitleFieldInfo> m_vecTitleField;  // the column dictionary of the invoice lists
    std::vector<InvTypeInfo> m_vecInvType;    // invoice field dictionary
    std::vector<InvTypeInfo> m_vecAnnexType;  // attachment field dictionary
    int m_nIsWriteLog = 0;   // non-zero: diagnostic lines go to the log file
    int m_nIsSaveImage = 0;  // non-zero: scanned files stay after their upload
    std::vector<TaxRateItem> m_vecTaxRate;
    std::vector<InvFieldInfo> m_vecTaxField;  // extra export columns of types with a tax rate
    QString m_strAccessToken;  // "agent#<token>" as the "accessToken" header carries it

    // ---- "SystemLog.ini" next to the executable --------------------------------------------
    // Reads the two switches when the file exists; otherwise both keep their values.
    void ReadLogSwitch();

    // ---- "ParvaneSettingInfo.xml" in the work folder ---------------------------------------
    // Replaces the work copy by the program folder's copy when their versions differ, carrying
    // the remembered sign-in over. A missing or unreadable program copy changes nothing.
    void UpdateSettingFile();
    void ReadScanSetting();
    // Writes the scan settings into every ScanPara element of the work copy. False when the file
    // is missing, unreadable (it is then left alone) or could not be saved.
    bool WriteScanSetting();
    // Reads the remembered sign-in; the password comes from the desktop keyring. Where the
    // keyring holds none, only the user name is remembered.
    void ReadLoginInfo();
    // Writes the remembered sign-in and the login keys; the password goes to the keyring only.
    void WriteLoginInfo();

    // ---- "InvoiceField.xml" and "InvoiceAnnexField.xml" ------------------------------------
    // Appends the file's types to `types`; a missing or malformed file gives an empty version.
    void ReadInvoiceFieldXml(QString& version, std::vector<InvTypeInfo>& types);
    void ReadAnnexFieldXml(QString& version, std::vector<InvTypeInfo>& types);
    void WriteInvoiceFieldXml(QString version, std::vector<InvTypeInfo> types);
    void WriteAnnexFieldXml(QString version, std::vector<InvTypeInfo> types);

    // ---- "TitleField.xml" in the work folder (CGlobalConfig_Columns.cpp) ---------------------
    // Appends the file's columns. 0, or -666 (version "V1.0.0.5") at the first invalid entry,
    // whose predecessors stay. A missing or unreadable file gives an empty version and nothing.
    int ReadTitleFieldXml(QString& version, std::vector<TitleFieldInfo>& fields);
    // Writes nothing when an entry is damaged (bShow above 100).
    void WriteTitleFieldXml(std::vector<TitleFieldInfo> fields, QString version);
    // m_vecTitleField becomes the service's list with the local choices of equal keys.
    int MergeTitleFields(std::vector<TitleFieldInfo> local, std::vector<TitleFieldInfo> service);
    // The columns offered in view 1..5, ordered by position; maxOrder: highest shown position.
    std::vector<TitleFieldInfo> GetVisibleTitleFields(int view, int& maxOrder) const;

    // ---- fee types (CGlobalConfig_FeeTypes.cpp) -----------------------------------------------
    // The name of the first fee type with a rule matching the invoice; "其他费" when none does.
    // GUI thread: a worker files invoices with the copy of the rules its job took (FeeTypeByRules).
    QString GetInvoiceFeeType(const InvoiceInfo& invoice) const;

    // File names of the program's settings files.
    static const QString kLogSwitchFile;
    static const QString kSettingFile;
    static const QString kInvoiceFieldFile;
    static const QString kAnnexFieldFile;
    static const QString kTitleFieldFile;
};

extern CGlobalConfig theConfig;
