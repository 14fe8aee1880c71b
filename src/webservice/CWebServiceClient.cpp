#include "webservice/CWebServiceClient.h"

#include "foundation/Base64.h"
#include "webservice/CurlExchange.h"
#include "webservice/WebTextConversions.h"

#include "platform/NetworkProbe.h"

#include <QByteArray>
#include <QUrl>

CWebServiceClient theWebClient;

namespace {

// The loopback stand-in, which scripts/run starts on this port.
constexpr char kDefaultServiceUrl[] = "http://127.0.0.1:18460/";
constexpr char kDefaultUpdateUrl[] = "http://127.0.0.1:18460";

QString FromEnvironment(const char* name, const char* fallback)
{
    const QByteArray value = qgetenv(name);
    return QString::fromUtf8(value.isEmpty() ? QByteArray(fallback) : value);
}

}  // namespace

CWebServiceClient::CWebServiceClient()
{
    // A service on this machine is reachable even without a network, so the on-line test
    // needs to know where the service lives.
    platform::SetProbedServiceHost(QUrl(ServiceBaseUrl()).host());
}

CWebServiceClient::~CWebServiceClient() = default;

QString CWebServiceClient::ServiceBaseUrl()
{
    QString url = FromEnvironment("TALVORIUM_SERVICE_URL", kDefaultServiceUrl);
    if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
}

QString CWebServiceClient::UpdateServiceBaseUrl()
{
    QString url = FromEnvironment("TALVORIUM_UPDATE_URL", kDefaultUpdateUrl);
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

QString CWebServiceClient::RefusedAddressMessage()
{
    const std::pair<const char*, QString> addresses[] = {
        {"TALVORIUM_SERVICE_URL", ServiceBaseUrl()},
        {"TALVORIUM_UPDATE_URL", UpdateServiceBaseUrl()},
    };
    for (const auto& [variable, url] : addresses) {
        if (!webservice::IsUsableUrl(url))
            return QStringLiteral("%1 的地址“%2”不能使用：密码和更新程序只能经 https:// 传送。"
                                  "请把 %1 设为以 https:// 开头的地址（http:// 只用于本机上的服务）。")
                .arg(QLatin1String(variable), url);
    }
    return {};
}

std::string CWebServiceClient::CStringToUtf8(const QString& text)
{
    return UnicodeToUtf8(text);
}

std::string CWebServiceClient::IntToString(int value)
{
    return std::to_string(value);
}

QString CWebServiceClient::ToPlainText(const std::string& text)
{
    return Utf8ToUnicode(text);
}

QString CWebServiceClient::ToUrlSafeText(std::string text)
{
    QString result = ToPlainText(text);
    result.replace(QLatin1Char('+'), QLatin1Char('*'));
    result.replace(QLatin1Char('/'), QLatin1Char('-'));
    return result;
}

QString CWebServiceClient::CodedValue(const QString& text)
{
    return ToUrlSafeText(Base64Encode(CStringToUtf8(text)));
}

QString CWebServiceClient::CodedValue(int value)
{
    return ToUrlSafeText(Base64Encode(IntToString(value)));
}

QString CWebServiceClient::FormBody(std::initializer_list<std::pair<const char*, QString>> fields, const char* tail)
{
    QString body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) body += QLatin1Char('&');
        body += QLatin1String(name) + QLatin1Char('=') + value;
    }
    QString rest = QString::fromLatin1(tail);
    if (body.isEmpty() && rest.startsWith(QLatin1Char('&'))) rest.remove(0, 1);
    return body + rest;
}

bool CWebServiceClient::IsSuccessAnswer(int code, const std::string& msg)
{
    return code == 0 && msg == "成功";
}

const std::string& CWebServiceClient::OfflineAnswer()
{
    static const std::string answer = "{\"msg\":\"网络异常,请检查当前网络！\",\"code\":-100}";
    return answer;
}

void CWebServiceClient::SetSessionId(std::string sid)
{
    std::lock_guard lock(m_sidMutex);
    m_strSid = std::move(sid);
}

std::string CWebServiceClient::SessionId() const
{
    std::lock_guard lock(m_sidMutex);
    return m_strSid;
}
