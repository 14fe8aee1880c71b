// Stored files and import workbooks.
#include "webservice/CWebServiceClient.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/OutputFile.h"
#include "webservice/CurlExchange.h"

#include <QFile>
#include <QUrl>

namespace {

// Workbooks come from a slower store; a stall this long means the download failed.
constexpr std::chrono::milliseconds kTemplateInactivityLimit{30000};

enum class FileDownload { Written, BadStatus, Empty, WriteFailed, ExchangeFailed, TimedOut, Stopped };

// Streams a 200 answer body into a file that takes the destination's name only when the whole
// body arrived: replacing what is there, or with KeepExisting (a name found free) failing when
// something took the name since. On WriteFailed the file writer's reason goes to writeFailure.
FileDownload DownloadToFile(const webservice::HttpRequestSpec& spec, const QString& destination, bool scramble,
                            OutputFile::AtTarget atTarget = OutputFile::AtTarget::Replace, QString* writeFailure = nullptr)
{
    OutputFile file(destination, atTarget);
    bool opened = false;
    bool writeFailed = false;
    qint64 written = 0;
    const auto outcome = webservice::CurlExchange::Perform(spec, [&](const char* data, size_t size) {
        if (webservice::CurlExchange::AnswerStatus() != 200) return true;  // the error body is read to its end and dropped
        if (!opened && !(opened = file.open())) {
            writeFailed = true;
            return false;
        }
        QByteArray piece(data, static_cast<qsizetype>(size));
        if (scramble) CHttpsCommon::ScrambleBytes(piece.data(), size);
        if (file.write(piece) != piece.size()) {
            writeFailed = true;
            return false;
        }
        written += piece.size();
        return true;
    });
    const auto failedWrite = [&] {
        if (writeFailure) *writeFailure = file.errorString();
        return FileDownload::WriteFailed;
    };
    if (writeFailed) return failedWrite();
    if (outcome.stopped) return FileDownload::Stopped;
    if (outcome.timedOut()) return FileDownload::TimedOut;
    if (!outcome.completed) return FileDownload::ExchangeFailed;
    if (outcome.status != 200) return FileDownload::BadStatus;
    if (written == 0) return FileDownload::Empty;
    return file.commit() ? FileDownload::Written : failedWrite();
}

}  // namespace

int CWebServiceClient::DownloadImg(QString localPath, QString serverPath, bool scramble, std::stop_token stop,
                                   OutputFile::AtTarget atTarget, QString* writeFailure)
{
    const QString url = ServiceUrl("/download/downloadImg");
    if (!webservice::IsUsableUrl(url)) return -1;
    webservice::HttpRequestSpec spec;
    spec.url = url.toStdString();
    // "Accept:" only keeps libcurl from adding its own Accept line; it is not sent.
    spec.headerLines = {"Accept:", AccessTokenHeaderLine(true), "Content-Type: application/x-www-form-urlencoded;"};
    // Form-encoded, so a server path with "&", "=" or blanks arrives whole.
    spec.body = "fileName=" + QUrl::toPercentEncoding(serverPath, "/").toStdString();
    spec.connectRetries = 1;
    spec.boundAsDownload();
    // A picture the store is slow to give is waited for as every file download is: a stall ends
    // it only once the download's own slow-transfer bound has passed.
    spec.inactivityTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(spec.slowTime);
    spec.stopToken = std::move(stop);
    const FileDownload outcome = DownloadToFile(spec, localPath, scramble, atTarget, writeFailure);
    // Callers take a missing file as the sign of a failed download; a file at a name chosen as
    // free is not the one this download replaces.
    if ((outcome == FileDownload::ExchangeFailed || outcome == FileDownload::TimedOut) &&
        atTarget == OutputFile::AtTarget::Replace)
        QFile::remove(localPath);
    switch (outcome) {
    case FileDownload::Written:
        return 0;
    case FileDownload::ExchangeFailed:
        return -1;
    case FileDownload::TimedOut:
        return kNoTimelyAnswerCode;
    default:
        return kFileNotGiven;
    }
}

int CWebServiceClient::DownloadInvoiceTemplate(const QString& localPath)
{
    const QString url = ServiceUrl("/download/invoiceTemplate");
    if (!webservice::IsUsableUrl(url)) return -1;
    webservice::HttpRequestSpec spec;
    spec.method = webservice::HttpRequestSpec::Method::Get;
    spec.url = url.toStdString();
    spec.headerLines = {"Accept:", AccessTokenHeaderLine(true)};
    spec.inactivityTimeout = kTemplateInactivityLimit;
    spec.boundAsDownload();
    return DownloadToFile(spec, localPath, false) == FileDownload::Written ? 0 : -1;
}

int CWebServiceClient::DownloadExcelTemplate(const QString& localPath)
{
    return HttpPostToFile(ServiceUrl("/download/excelTemplate"), QStringLiteral("mome=''&format=json"), localPath, 5000);
}

int CWebServiceClient::DownloadExcelTemplateDynamic(int platform, const QString& localPath)
{
    const QString body = QStringLiteral("platform=%1&mome=''&format=json").arg(CodedValue(platform));
    return HttpPostToFile(ServiceUrl("/download/excelTemplateDynamic"), body, localPath, 5000);
}
