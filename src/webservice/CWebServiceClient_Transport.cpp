// The form posters and their answer decoding.
#include "webservice/CWebServiceClient.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/Base64.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/OutputFile.h"
#include "webservice/AnswerDecoding.h"
#include "webservice/CurlExchange.h"
#include "webservice/EndpointAnswer.h"
#include "webservice/SessionEnding.h"


namespace {

constexpr int kLogPosterTimeoutMs = 5000;

// A URL the transport can use: absolute, http or https, with a host.
webservice::HttpRequestSpec FormRequest(const QString& url, const QString& body, int receiveTimeoutMs,
                                        std::vector<std::string> headerLines)
{
    webservice::HttpRequestSpec spec;
    spec.url = url.toStdString();
    // Bodies are ASCII: every value in them is coded.
    spec.body = body.toStdString();
    spec.headerLines = std::move(headerLines);
    spec.inactivityTimeout = std::chrono::milliseconds(receiveTimeoutMs);
    spec.connectRetries = 1;
    return spec;
}

// The answer of a service that did not answer in time.
std::string NoTimelyAnswer()
{
    return "{\"msg\":\"\",\"code\":" + std::to_string(kNoTimelyAnswerCode) + "}";
}

// The answer of a connection that broke off after the request began to go out.
std::string ConnectionLostAnswer()
{
    return "{\"msg\":\"\",\"code\":" + std::to_string(kConnectionLostCode) + "}";
}

// What a form post gives when no whole answer came: the answer of a service that did not answer
// in time, so its callers can say so, or nothing (read as -1, no connection) for any other failure.
std::string FailedExchangeAnswer(const webservice::HttpOutcome& outcome)
{
    if (!outcome.timedOut()) return {};
    return NoTimelyAnswer();
}

// What a change's post gives when no whole answer came: once connected the request may have
// reached the service, so its outcome is not known (the answer of a service that did not answer in
// time); without a connection nothing (read as -1) went out.
std::string FailedChangeAnswer(const webservice::HttpOutcome& outcome)
{
    return outcome.connected ? NoTimelyAnswer() : std::string{};
}

// Posts the form and gives its decoded answer, or what failed says of an exchange that brought no
// whole answer.
std::string ExchangeForm(const webservice::HttpRequestSpec& spec, std::string (*failed)(const webservice::HttpOutcome&))
{
    std::string received;
    const auto outcome = webservice::CurlExchange::Perform(spec, received);
    if (!outcome.completed) return failed(outcome);
    std::string decoded = webservice::DecodeAnswerUtf8(received);
    webservice::HandleSessionEndingAnswer(decoded, webservice::SessionEndPolicy::OncePerRun);
    return decoded;
}

}  // namespace

std::string CWebServiceClient::AccessTokenHeaderLine(bool urlSafe) const
{
    const std::string base64 = Base64Encode(CStringToUtf8(theConfig.m_strAccessToken));
    const QString token = urlSafe ? ToUrlSafeText(base64) : ToPlainText(base64);
    // "name;" is libcurl's way to send a header with an empty value.
    if (token.isEmpty()) return "accessToken;";
    return "accessToken:" + token.toStdString();
}

std::vector<std::string> CWebServiceClient::FormHeaderLines() const
{
    std::vector<std::string> lines = {
        "Accept: *,*/*",
        "Accept-Encoding:*,*",
        "Accept-Language: zh-cn",
        "Content-Type:application/x-www-form-urlencoded",
        AccessTokenHeaderLine(true),
    };
    const std::string sid = SessionId();
    if (!sid.empty()) lines.push_back("cookie:sid=" + sid);
    return lines;
}

std::string CWebServiceClient::HttpPost(const QString& url, QString body, int receiveTimeoutMs)
{
    if (!theCommonTool.IsNetworkConnected()) return OfflineAnswer();
    // An address the transport may not use is refused there, before anything is sent.
    return ExchangeForm(FormRequest(url, body, receiveTimeoutMs, FormHeaderLines()), FailedExchangeAnswer);
}

std::string CWebServiceClient::PostChange(const char* path, const QString& body)
{
    if (!theCommonTool.IsNetworkConnected()) return OfflineAnswer();
    return ExchangeForm(FormRequest(ServiceUrl(path), body, 5000, FormHeaderLines()), FailedChangeAnswer);
}

std::string CWebServiceClient::PostFormOfRows(const char* path, const QString& body, std::size_t rows)
{
    if (!theCommonTool.IsNetworkConnected()) return OfflineAnswer();
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    const auto forRows = limits.rowsAnswerPerRow * static_cast<std::int64_t>(rows);
    webservice::HttpRequestSpec spec = FormRequest(ServiceUrl(path), body, 0, FormHeaderLines());
    spec.inactivityTimeout = limits.rowsAnswerWait + forRows;
    spec.totalTimeout = limits.postTotal + forRows;
    std::string received;
    const auto outcome = webservice::CurlExchange::Perform(spec, received);
    // What the caller must tell apart is whether the rows may have reached the service, and why
    // no answer came: nothing (read as -1) when no connection was made, so nothing was sent; the
    // answer of a connection lost when it broke off after the request went out; the answer of a
    // service that did not answer in time when it stayed silent (or the caller's stop ended the
    // wait, which the caller knows of).
    if (!outcome.completed) {
        if (!outcome.connected) return std::string{};
        return outcome.timedOut() || outcome.stopped || outcome.tooLarge ? NoTimelyAnswer() : ConnectionLostAnswer();
    }
    std::string decoded = webservice::DecodeAnswerUtf8(received);
    if (!webservice::EndpointAnswer(decoded).parsed()) return NoTimelyAnswer();
    webservice::HandleSessionEndingAnswer(decoded, webservice::SessionEndPolicy::OncePerRun);
    return decoded;
}

std::string CWebServiceClient::HttpPostWithLog(const QString& url, QString body)
{
    std::string received;
    const auto outcome =
        webservice::CurlExchange::Perform(FormRequest(url, body, kLogPosterTimeoutMs, FormHeaderLines()), received);
    // Every answer whose status line arrived is logged, even when its body then breaks off.
    if (outcome.status != 0 && theConfig.m_nIsWriteLog != 0) {
        theCommonTool.WriteLog(theCommonTool.GetLogFilePath(),
                               QStringLiteral("POST出错，错误码：%1\r\n").arg(outcome.status));
    }
    if (!outcome.completed) return FailedExchangeAnswer(outcome);
    std::string decoded = webservice::DecodeAnswerUtf8(received);
    webservice::HandleSessionEndingAnswer(decoded, webservice::SessionEndPolicy::RepeatSignOutCodes);
    return decoded;
}

int CWebServiceClient::HttpPostToFile(const QString& url, QString body, const QString& filePath, int receiveTimeoutMs)
{
    if (!theCommonTool.IsNetworkConnected()) return 1;
    if (!webservice::IsUsableUrl(url)) return 2;
    OutputFile file(filePath);
    if (!file.open()) return 1;
    bool writeFailed = false;
    qint64 written = 0;
    webservice::HttpRequestSpec spec = FormRequest(url, body, receiveTimeoutMs, FormHeaderLines());
    spec.boundAsDownload();
    const auto outcome = webservice::CurlExchange::Perform(spec, [&](const char* data, size_t size) {
        if (webservice::CurlExchange::AnswerStatus() != 200) return true;  // read the error body to its end, keep nothing
        if (file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) {
            writeFailed = true;
            return false;
        }
        written += static_cast<qint64>(size);
        return true;
    });
    if (!outcome.completed || writeFailed || outcome.status != 200 || written == 0) {
        file.cancelWriting();
        return 1;
    }
    return file.commit() ? 0 : 1;
}
