/*
 * Checks the calls that load reference data: field dictionaries, column titles, tax rates and
 * export templates. The dictionary calls send the version held locally and hand back the service's
 * version and list through their out-parameters; tax rates and templates also write into
 * theConfig, which the tests share. The last test plays the start-up sequence twice, so that files
 * written in the first run supply the versions sent in the second. Settings changed in theConfig
 * or theCurrentUser can outlast a test, which is why some tests reset them at the end.
 */
#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"

#include "foundation/CCommonTool.h"
#include "standin/model/DemoAccounts.h"
#include "webservice/ReferenceDataLoading.h"

#include <QFile>

using endpointcheck::FieldOrder;
using standin::ScriptedAnswer;

namespace {

using Names = std::vector<std::string>;

// The log is UTF-16LE with a byte-order mark.
QString ReadLog()
{
    // An absent log reads as an empty text, so searches in it find nothing and counts are 0.
    QFile file(theCommonTool.GetLogFilePath());
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QByteArray bytes = file.readAll();
    // Two bytes make one UTF-16 unit, hence half the byte count. fromUtf16 takes the byte order
    // from the mark.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

}  // namespace

using DictionaryEndpoints = WebServiceFixture;

TEST_F(DictionaryEndpoints, FieldDictionaryReplacesTheListOnlyWhenSent)
{
    // Two placeholders that must still be there when the answer has a version but no list.
    std::vector<InvTypeInfo> types(2);
    QString version = "old";
    server.setAnswer("/common/getInvoiceField", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"version":"V2"}})"));
    EXPECT_EQ(theWebClient.GetInvoiceField("XVQ", types, version), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"version", "mome", "format"}));
    EXPECT_EQ(server.lastRequest()->text("version").value_or(""), "XVQ");
    EXPECT_EQ(version, QStringLiteral("V2"));
    EXPECT_EQ(types.size(), 2u);

    // Fields with an empty or null parentField are top-level; the others hang below the field
    // whose key they name. "lines" occurs twice, so "qty" goes under both, and "lost" is dropped
    // because no field is called "nobody". isShow comes as true, 0 and 1, and true is read as 1.
    server.setAnswer("/common/getAnnexField", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"version":"A3","annex":[
        {"invoiceType":1,"invoiceTypeCn":"附件","annexeFields":[
          {"field":"lines","fieldCn":"明细","isShow":true,"imperSort":2,"parentField":""},
          {"field":"lines","fieldCn":"明细二","isShow":0,"parentField":null},
          {"field":"qty","fieldCn":"数量","isShow":1,"parentField":"lines"},
          {"field":"lost","fieldCn":"无主","parentField":"nobody"}]}]}})"));
    EXPECT_EQ(theWebClient.GetAnnexField("A2", types, version), 0);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].InvoiceTypeName, QStringLiteral("附件"));
    ASSERT_EQ(types[0].vecField.size(), 2u);
    EXPECT_EQ(types[0].vecField[0].bEditShow, 1);
    EXPECT_EQ(types[0].vecField[0].nImperSort, 2);
    EXPECT_EQ(types[0].vecField[1].bEditShow, 0);
    ASSERT_EQ(types[0].vecField[0].vecDetail.size(), 1u);  // both fields of that key get the sub-field
    ASSERT_EQ(types[0].vecField[1].vecDetail.size(), 1u);
    EXPECT_EQ(types[0].vecField[1].vecDetail[0].CloudName, QStringLiteral("qty"));

    // An empty list counts as sent and clears the old one, unlike the missing list above. The
    // answer has no version, and the variable still reads A3 afterwards.
    server.setAnswer("/common/getAnnexField", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"annex":[]}})"));
    EXPECT_EQ(theWebClient.GetAnnexField("A3", types, version), 0);
    EXPECT_TRUE(types.empty());
    EXPECT_EQ(version, QStringLiteral("A3"));
}

TEST_F(DictionaryEndpoints, ColumnListIsLoggedWhenLoggingIsOnAndNeverCarriesTheToken)
{
    // The part after # is searched for in the log below.
    theConfig.m_strAccessToken = "agent#secret-token";
    theConfig.m_nIsWriteLog = 1;
    // Starts from no log, so the counts below cover just this test's calls.
    QFile::remove(theCommonTool.GetLogFilePath());
    server.setAnswer("/common/gettitle", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"version":"T2",
        "fieldInfos":[{"id":3,"field":"invoiceCode","fieldCn":"发票代码","category":1,"categoryCn":"票面/信息","templateIsShow":"11000"},
                      {"id":4,"field":"x"}]}})"));
    std::vector<TitleFieldInfo> fields;
    QString version;
    EXPECT_EQ(theWebClient.GetTitle("T1", fields, version), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"version", "mome", "format"}));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].id, 3);
    // The field keeps its slash, while the log shows the same text with a dash: the conversion is
    // applied to the logged answer, not to the stored value.
    EXPECT_EQ(fields[0].CategoryCN, QStringLiteral("票面/信息"));
    EXPECT_EQ(fields[0].strVisible, QStringLiteral("11000"));
    EXPECT_EQ(fields[1].strVisible, QString());
    // The visibility text 11000 is stored as it came and does not set bShow.
    EXPECT_EQ(fields[0].bShow, 0);
    const QString log = ReadLog();
    EXPECT_TRUE(log.contains(QStringLiteral("解码后数据：")));
    EXPECT_TRUE(log.contains(QStringLiteral("票面-信息")));  // the safe conversion of the whole answer
    EXPECT_FALSE(log.contains(QStringLiteral("secret-token")));

    // An empty answer fails with -1 but is logged all the same, which brings the count of headings
    // from 1 to 2.
    server.setAnswer("/common/gettitle", ScriptedAnswer::Raw(""));
    EXPECT_EQ(theWebClient.GetTitle("T1", fields, version), -1);
    EXPECT_EQ(ReadLog().count(QStringLiteral("解码后数据：")), 2);

    // With logging off, a further call leaves the count at 2.
    theConfig.m_nIsWriteLog = 0;
    theWebClient.GetTitle("T1", fields, version);
    EXPECT_EQ(ReadLog().count(QStringLiteral("解码后数据：")), 2);
}

TEST_F(DictionaryEndpoints, TaxRatesAndTheirExportColumns)
{
    std::vector<TaxRateItem> rates(3);
    QString msg;
    // Four placeholder columns. GetTaxRate has no parameter for the export columns; it replaces
    // this list in theConfig as a side effect.
    theConfig.m_vecTaxField.resize(4);
    server.setAnswer("/common/getTaxRate", ScriptedAnswer::Json(R"({"code":0,"msg":"别的/消息","data":{"taxRate":[
        {"invoiceType":{"value":4},"proportion":"0.13","formulaResults":"0.1150"},
        {"invoiceType":{"value":92},"proportion":"0.09","formulaResults":""}],
        "fieldInfo":[{"field":"proportion","fieldcn":"税率"}]}})"));
    EXPECT_EQ(theWebClient.GetTaxRate(rates, msg), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"mome", "format"}));
    // The message is handed over on success too, whatever its text, with the slash turned into a
    // dash.
    EXPECT_EQ(msg, QStringLiteral("别的-消息"));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0].invoiceType, 4);
    EXPECT_EQ(rates[0].proportion, QStringLiteral("0.13"));
    // formulaResults arrives as text: "0.1150" becomes 0.115 and an empty text becomes 0.
    EXPECT_DOUBLE_EQ(rates[0].formulaResults, 0.115);
    EXPECT_DOUBLE_EQ(rates[1].formulaResults, 0.0);
    ASSERT_EQ(theConfig.m_vecTaxField.size(), 1u);
    EXPECT_EQ(theConfig.m_vecTaxField[0].FieldName, QStringLiteral("税率"));

    // Empty data with code 0 clears both the rates and the export columns.
    server.setAnswer("/common/getTaxRate", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{}})"));
    EXPECT_EQ(theWebClient.GetTaxRate(rates, msg), 0);
    EXPECT_TRUE(rates.empty());
    EXPECT_TRUE(theConfig.m_vecTaxField.empty());

    server.setAnswer("/common/saveScanInfo", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    EXPECT_EQ(theWebClient.SaveScanInfo("7", "test", "test:0"), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"orgId", "scanModel", "scanSerial", "mome", "format"}));
}

TEST_F(DictionaryEndpoints, ExportTemplatesLoadTheFirstTemplatesColumns)
{
    theCurrentUser.orgId = 7;
    InvTypeInfo type;
    // 22 entries make index 21 the last one. The two sub-fields placed there are what the
    // invoiceLists column is expected to receive below.
    type.vecField.resize(22);
    type.vecField[21].vecDetail.resize(2);
    theConfig.m_vecInvType = {type};
    theConfig.m_vecExportField.clear();
    theConfig.m_vecExportMod.resize(5);
    // A template is a comma-separated list of key#name pairs. The first one gives two columns; the
    // second one's z#Z must not be added.
    server.setAnswer("/setups/getTemplate", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[
        {"id":1,"isWhat":1,"template":"invoiceCode#代码,invoiceLists#明细"},{"id":2,"isWhat":1,"template":"z#Z"}]})"));
    webservice::LoadExportTemplates();
    EXPECT_EQ(server.lastRequest()->text("orgId").value_or(""), "7");
    EXPECT_EQ(server.lastRequest()->text("isWhat").value_or(""), "1");
    ASSERT_EQ(theConfig.m_vecExportMod.size(), 2u);
    ASSERT_EQ(theConfig.m_vecExportField.size(), 2u);
    EXPECT_EQ(theConfig.m_vecExportField[0].strOtherName, QStringLiteral("代码"));
    EXPECT_TRUE(theConfig.m_vecExportField[0].vecDetail.empty());
    EXPECT_EQ(theConfig.m_vecExportField[1].vecDetail.size(), 2u);

    webservice::LoadExportTemplates();  // appends again
    // The column list grows from 2 to 4, while the template list is replaced. A caller that
    // reloads has to clear m_vecExportField first.
    EXPECT_EQ(theConfig.m_vecExportField.size(), 4u);

    // An entry whose isWhat is 2 is not taken, so the template list ends up empty; the columns
    // loaded earlier stay.
    server.setAnswer("/setups/getTemplate", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[{"isWhat":2}]})"));
    webservice::LoadExportTemplates();
    EXPECT_TRUE(theConfig.m_vecExportMod.empty());
    EXPECT_EQ(theConfig.m_vecExportField.size(), 4u);
    theConfig.m_vecInvType.clear();
}

// The reference data at start-up against the stand-in's own data, first from an empty work folder
// and then from the one the first run filled.
TEST_F(DictionaryEndpoints, StartUpSequenceFromAnEmptyAndAFilledWorkFolder)
{
    server.context().model.write([](standin::model::ModelData& data) { standin::model::SeedDemoAccounts(data); });
    UserInfo user;
    QString msg;
    // An assertion, because the loads below depend on the logged-in user's orgId.
    ASSERT_EQ(theWebClient.Login("13900000002", "demo-finance", "5", &user, &msg), 0);
    theCurrentUser = user;
    const QString work = theCommonTool.GetAppDataWorkPath();
    // Without these files the first run has no local dictionaries to read.
    for (const QString& name : {CGlobalConfig::kTitleFieldFile, CGlobalConfig::kInvoiceFieldFile, CGlobalConfig::kAnnexFieldFile})
        QFile::remove(work + "/" + name);

    const auto runLoads = [&] {
        // Forgets the login or the previous run, so the path list and the request indexes below
        // start at this run's first request.
        server.clearRequests();
        webservice::CopyTitleFieldFileWhenMissing();
        const webservice::TitleFieldLoad columns = webservice::LoadTitleFields();
        // The two dictionaries share one procedure: read the local file if present, ask with its
        // version, write the answer if it is newer or different. The member pointers choose the
        // calls.
        for (auto [file, request, write] :
             {std::tuple{CGlobalConfig::kInvoiceFieldFile, &CWebServiceClient::GetInvoiceField, &CGlobalConfig::WriteInvoiceFieldXml},
              std::tuple{CGlobalConfig::kAnnexFieldFile, &CWebServiceClient::GetAnnexField, &CGlobalConfig::WriteAnnexFieldXml}}) {
            // Sent as the version when there is no file; reading an existing file replaces it.
            QString local = "XVQ";
            std::vector<InvTypeInfo> types;
            if (QFile::exists(work + "/" + file)) {
                if (file == CGlobalConfig::kInvoiceFieldFile) theConfig.ReadInvoiceFieldXml(local, types);
                else theConfig.ReadAnnexFieldXml(local, types);
            }
            QString serviceVersion;
            std::vector<InvTypeInfo> fresh;
            // The file is rewritten just when the call succeeded and the versions differ, so an
            // unchanged dictionary leaves it alone.
            if ((theWebClient.*request)(local, fresh, serviceVersion) == 0 && serviceVersion != local)
                (theConfig.*write)(serviceVersion, fresh);
        }
        QString rateMessage;
        EXPECT_EQ(theWebClient.GetTaxRate(theConfig.m_vecTaxRate, rateMessage), 0);
        EXPECT_EQ(theWebClient.SelInvoiceSetups(theCurrentUser.orgId), 0);
        webservice::LoadExportTemplates();
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(standin::NormalisedPath(request.path));
        // The whole list is compared, so an extra, missing or reordered request fails in either
        // run.
        EXPECT_EQ(paths, (std::vector<std::string>{"/common/gettitle", "/common/getInvoiceField", "/common/getAnnexField",
                                                   "/common/getTaxRate", "/setups/selInvoiceSetups", "/setups/getTemplate"}));
        return columns;
    };

    const auto first = runLoads();
    auto sent = server.requests();
    // The column titles start from a copied file, so their first request has a real version while
    // the two dictionaries send XVQ.
    EXPECT_EQ(first.localVersion, QStringLiteral("V1.0.1.0"));  // the program folder's copy
    EXPECT_EQ(sent[1].text("version").value_or(""), "XVQ");
    EXPECT_EQ(sent[2].text("version").value_or(""), "XVQ");
    EXPECT_FALSE(theConfig.m_vecTitleField.empty());
    EXPECT_EQ(theConfig.m_vecTitleField.back().OrderIndex, QStringLiteral("999999999999"));  // new on the service
    EXPECT_FALSE(theConfig.m_vecExportField.empty());
    EXPECT_FALSE(theConfig.m_vecFeeType.empty());
    EXPECT_EQ(theConfig.m_vecTaxRate.size(), 14u);

    const auto second = runLoads();
    sent = server.requests();
    // The first run stored the service's column version locally, and the second run reads and
    // sends it. The two dictionary versions below take the same route through their files.
    EXPECT_EQ(second.localVersion, first.serviceVersion);
    EXPECT_EQ(sent[0].text("version").value_or(""), first.serviceVersion.toStdString());
    EXPECT_EQ(sent[1].text("version").value_or(""), "IF-2026.12");
    EXPECT_EQ(sent[2].text("version").value_or(""), "AF-2026.02");
    // Logs the user out of the shared state, so later tests do not inherit the orgId.
    theCurrentUser = UserInfo{};
}
