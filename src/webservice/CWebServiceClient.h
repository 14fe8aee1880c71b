#pragma once
// The web object: the program's one way to the business web service and the update service.
// theWebClient lives for the whole run and is used from the GUI thread and from workers at once;
// every request keeps its state in locals, and each thread keeps its own connection.
//
// How endpoint families add their methods without touching each other's lines:
//   - declarations go into the family's own fragment webservice/endpoints/<Family>Endpoints.inc,
//     which the class body below includes (each fragment is already listed, empty to start with);
//   - definitions go into the family's own source file CWebServiceClient_<Family>.cpp;
//   - a record header a family needs is added, one line, to the include block marked below.
// A family follows the endpoint pattern: build the body with FormBody() from CodedValue()s, post it
// with PostForm() (or HttpPost with ServiceUrl()), parse the answer with CJsonParsing, check
// IsSuccessAnswer(), convert texts with ToPlainText()/ToUrlSafeText(). JSON texts inside requests
// are built with OrderedJsonWriter.h.

#include "webservice/CHttpsCommon.h"

// Records the endpoint families use (one line per header).
#include "foundation/CompanyInfo.h"
#include "foundation/ExportModInfo.h"
#include "foundation/FeeTypeInfo.h"
#include "foundation/InvFieldInfo.h"
#include "foundation/InvoiceInfo.h"
#include "foundation/InvoiceOrdering.h"
#include "foundation/KeyValueText.h"
#include "foundation/OutputFile.h"
#include "foundation/ReimbBillInfo.h"
#include "foundation/ScanCheckInfo.h"
#include "foundation/ThreadData.h"
#include "foundation/TaxRateItem.h"
#include "foundation/TitleFieldInfo.h"
#include "foundation/UserInfo.h"
#include "webservice/AddUserResult.h"
#include <json/value.h>

#include <QChar>
#include <QString>
#include <atomic>
#include <initializer_list>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

class CWebServiceClient {
public:
    CWebServiceClient();
    ~CWebServiceClient();
    CWebServiceClient(const CWebServiceClient&) = delete;
    CWebServiceClient& operator=(const CWebServiceClient&) = delete;

    // ---- addresses ---------------------------------------------------------------------------
    // The service's base address, ending with "/": TALVORIUM_SERVICE_URL, else the loopback
    // stand-in. Paths beginning with "/" are appended unchanged (object paths start "//").
    static QString ServiceBaseUrl();
    static QString ServiceUrl(const char* path) { return ServiceBaseUrl() + QLatin1String(path); }
    // The update service's base URL (no trailing "/"): TALVORIUM_UPDATE_URL, else the stand-in.
    static QString UpdateServiceBaseUrl();
    // Why the program must not start with the configured addresses: a message naming the
    // variable whose address is neither https:// nor http:// to this computer; empty when both
    // addresses may be used.
    static QString RefusedAddressMessage();

    // ---- request coding ----------------------------------------------------------------------
    static std::string CStringToUtf8(const QString& text);
    static std::string IntToString(int value);
    // Plain conversion of an answer text (UTF-8) to program text.
    static QString ToPlainText(const std::string& text);
    // Plain conversion, then "+" → "*" and "/" → "-".
    static QString ToUrlSafeText(std::string text);
    // A request value: UTF-8 bytes (or decimal text), Base64, then made URL-safe. "" stays "".
    static QString CodedValue(const QString& text);
    static QString CodedValue(int value);
    // "name=value&…" of the given (already coded or raw) values, then the tail; no fields give
    // the tail without its leading "&".
    static QString FormBody(std::initializer_list<std::pair<const char*, QString>> fields,
                            const char* tail = "&mome=''&format=json");
    // "code" 0 and "msg" "成功".
    static bool IsSuccessAnswer(int code, const std::string& msg);
    // The fixed answer of an off-line computer.
    static const std::string& OfflineAnswer();

    // ---- transport ---------------------------------------------------------------------------
    // Posts the coded form and returns the decoded answer (UTF-8): the off-line answer when the
    // computer is off line (nothing is sent), "" when the URL is bad or the exchange failed or
    // went quiet for receiveTimeoutMs. Session-ending answers show their box once per run.
    std::string HttpPost(const QString& url, QString body, int receiveTimeoutMs);
    // As HttpPost without the on-line test, with a 5000 ms limit; logs the HTTP status of every
    // answer when logging is on; -90016/-90017 show their box every time.
    std::string HttpPostWithLog(const QString& url, QString body);
    // Stores the raw answer body in filePath (through a temporary file). 0 written; 1 off line,
    // failed exchange, status other than 200, empty answer or unwritable path; 2 bad URL.
    int HttpPostToFile(const QString& url, QString body, const QString& filePath, int receiveTimeoutMs);
    // Form-poster variant used by the endpoint pattern: ServiceUrl(path), 5000 ms.
    std::string PostForm(const char* path, const QString& body) { return HttpPost(ServiceUrl(path), body, 5000); }
    // PostForm for a request of rows whose answer comes once the service handled them all: the
    // answer is waited for in proportion to their count (TransferLimits::rowsAnswerWait and
    // rowsAnswerPerRow), for its silence and for the whole exchange. Nothing (read as -1) when no
    // connection was made, so that none of the rows was sent; when the request went out but no
    // whole, readable answer came, so that the rows may have been taken, kConnectionLostCode's
    // answer where the connection broke off and kNoTimelyAnswerCode's otherwise (the service
    // stayed silent, or the caller's stop ended the wait).
    std::string PostFormOfRows(const char* path, const QString& body, std::size_t rows);
    // PostForm for a request that changes a bill or an invoice: once the request went out, an
    // exchange that gave no whole answer (no answer in time, the connection dropped mid-answer,
    // the job stopped) gives kNoTimelyAnswerCode's answer, since the service may have made the
    // change (ChangeOutcome.h); nothing (read as -1) when no connection was made.
    std::string PostChange(const char* path, const QString& body);

    // ---- downloads ---------------------------------------------------------------------------
    // One stored file by its server path. 0 when the service answered 200 with a body that was
    // written; otherwise -1 when no answer came (the connection failed or broke off),
    // kNoTimelyAnswerCode when the service did not answer in time (both remove an existing
    // destination), and kFileNotGiven when it answered without the file (another status or an
    // empty answer, which leave an existing destination alone). With scramble the bytes are
    // unscrambled on the way. A requested stop ends the transfer at once, leaves the destination
    // alone and gives kFileNotGiven.
    // With KeepExisting the destination is a name chosen because it was free: whatever took it
    // since stays, and the download gives kFileNotGiven. Where the answer arrived but could not be written,
    // writeFailure (when given) gets the file writer's reason; it is left alone otherwise.
    static constexpr int kFileNotGiven = -3;
    int DownloadImg(QString localPath, QString serverPath, bool scramble, std::stop_token stop = {},
                    OutputFile::AtTarget atTarget = OutputFile::AtTarget::Replace, QString* writeFailure = nullptr);
    // The invoice import workbook (GET). 0 written; -1 bad URL, failed exchange, status other
    // than 200, empty answer or unwritable path (the destination then stays as it was).
    int DownloadInvoiceTemplate(const QString& localPath);
    // The user and company import workbooks; results of HttpPostToFile.
    int DownloadExcelTemplate(const QString& localPath);
    int DownloadExcelTemplateDynamic(int platform, const QString& localPath);

    // ---- uploads -------------------------------------------------------------------------------
    int InputInvoiceScan(QString filePath, int uid, int bid, QString batchNo, QString unused);
    int UploadAnnexReimb(int uid, int bid, std::vector<QString> filePaths, QString origFileNames, QString* msg);
    int UploadAnnexPur(int uid, int invId, std::vector<QString> filePaths, QString origFileNames, QString* msg);
    int InputInvoiceReimb(QString filePath, QString origFileName, int uid, int collectionType, int bid,
                          QString inputTime, QString* msg);
    int InputInvoicePur(QString filePath, QString origFileName, int uid, int collectionType, QString inputTime,
                        QString* msg);

    // ---- session id of a password reset ---------------------------------------------------------
    // While not empty, every form post carries "cookie:sid=<id>".
    void SetSessionId(std::string sid);
    std::string SessionId() const;

    // ---- endpoint families ------------------------------------------------------------------------
#include "webservice/endpoints/AccountsEndpoints.inc"
#include "webservice/endpoints/SettingsSetEndpoints.inc"
#include "webservice/endpoints/CompanyEndpoints.inc"
#include "webservice/endpoints/UserEndpoints.inc"
#include "webservice/endpoints/DictionaryEndpoints.inc"
#include "webservice/endpoints/InvoiceReaderEndpoints.inc"
#include "webservice/endpoints/InvoiceListEndpoints.inc"
#include "webservice/endpoints/BillQueryEndpoints.inc"
#include "webservice/endpoints/BillWorkflowEndpoints.inc"
#include "webservice/endpoints/BillInvoiceEndpoints.inc"
#include "webservice/endpoints/PurchaseInvoiceEndpoints.inc"
#include "webservice/endpoints/InvoiceManagementEndpoints.inc"
#include "webservice/endpoints/UpdateServiceEndpoints.inc"

    CHttpsCommon m_HttpsCommon;

private:
    struct UploadAnswer;
    // The common road of the five uploads.
    UploadAnswer Upload(const char* path, const std::vector<QString>& filePaths, bool oneFilePart,
                        CHttpsCommon::TextFields fields);
    std::string AccessTokenHeaderLine(bool urlSafe) const;
    std::vector<std::string> FormHeaderLines() const;

    mutable std::mutex m_sidMutex;
    std::string m_strSid;
};

extern CWebServiceClient theWebClient;
