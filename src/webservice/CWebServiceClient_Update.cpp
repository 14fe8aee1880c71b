// The update service: version query, release notes, setup download.
#include "webservice/CWebServiceClient.h"

#include "foundation/Base64.h"
#include "foundation/GbkCodec.h"
#include "webservice/CurlExchange.h"

#include <QFile>
#include <QtGlobal>
#include <cstdint>
#include <sys/stat.h>

namespace {

const char kVersionQueryPath[] = "/qvd_update/servlet/zorqInvoiceAgenQuery";
const char kNotesPath[] = "/qvd_update/servlet/zorqInvoiceAgenGetTxt";
const char kSetupPath[] = "/qvd_update/servlet/zorqInvoiceAgenDownISO";

constexpr std::chrono::milliseconds kVersionQueryLimit{5000};
constexpr int kVersionQueryConnectRetries = 2;
constexpr qint64 kMegabyte = 1024 * 1024;
// No setup program is this large; a size text beyond it is no size.
constexpr qint64 kMegabytesBeyondAnySetup = 1'000'000;
// The notes and the setup program come with the system's default waits.
constexpr std::chrono::milliseconds kDefaultConnectLimit{60000};
constexpr std::chrono::milliseconds kDefaultInactivityLimit{30000};

std::string UpdateUrl(const char* path)
{
    return (CWebServiceClient::UpdateServiceBaseUrl() + QLatin1String(path)).toStdString();
}

// The update service speaks the system's narrow code page, GBK on the machines it serves.
QString AnsiText(const std::string& bytes)
{
    return GbkCodec::ToUnicode(QByteArray::fromStdString(bytes));
}

// The body of a 2xx answer; anything else gives empty text.
QString AnswerText(const webservice::HttpOutcome& outcome, const std::string& body)
{
    if (!outcome.completed || outcome.status < 200 || outcome.status > 299) return {};
    return AnsiText(body);
}

}  // namespace

QString CWebServiceClient::GetCurrVersion()
{
    return QStringLiteral("2.0.4.0");
}

QString CWebServiceClient::QueryNewVersion(const QString& version)
{
    webservice::HttpRequestSpec spec;
    spec.url = UpdateUrl(kVersionQueryPath);
    spec.headerLines = {"User-Agent: HttpFilePOSTer", "Content-Type: application/x-www-form-urlencoded"};
    spec.body = GbkCodec::FromUnicode(QStringLiteral("version=setupV%1&mome=''&format=json").arg(version)).toStdString();
    spec.connectTimeout = kVersionQueryLimit;
    spec.inactivityTimeout = kVersionQueryLimit;
    spec.connectRetries = kVersionQueryConnectRetries;
    std::string body;
    const auto outcome = webservice::CurlExchange::Perform(spec, body);
    return AnswerText(outcome, body);
}

QString CWebServiceClient::GetUpdateNotes()
{
    webservice::HttpRequestSpec spec;
    spec.url = UpdateUrl(kNotesPath);
    spec.headerLines = {"Content-Type: application/x-www-form-urlencoded"};
    spec.connectTimeout = kDefaultConnectLimit;
    spec.inactivityTimeout = kDefaultInactivityLimit;
    std::string body;
    const auto outcome = webservice::CurlExchange::Perform(spec, body);
    std::string base64 = AnswerText(outcome, body).isEmpty() ? std::string() : body;
    // The service breaks its Base64 into lines; the breaks are not part of the text.
    std::erase_if(base64, [](char c) { return c == '\r' || c == '\n'; });
    const QString notes = AnsiText(Base64Decode(base64));

    QString newest = QueryNewVersion(GetCurrVersion());
    const qsizetype hash = newest.indexOf(QLatin1Char('#'));
    if (hash >= 0) newest.truncate(hash);
    newest.chop(2);
    const QString header = QStringLiteral("  版本由V%1升级到%2.&&&").arg(GetCurrVersion(), newest);
    QString out;
    SplitNotesLines(header + notes, out);
    return out;
}

void CWebServiceClient::SplitNotesLines(const QString& text, QString& out)
{
    const QString separator = QStringLiteral("&&&");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) {
            out += text.mid(from);
            return;
        }
        out += text.mid(from, at - from);
        out += QLatin1String("\r\n");
        from = at + separator.size();
    }
}

qint64 CWebServiceClient::AnnouncedSetupMegabytes(const QString& sizeText)
{
    qint64 megabytes = 0;
    for (const QChar c : sizeText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || megabytes > kMegabytesBeyondAnySetup)
            break;
        megabytes = megabytes * 10 + (c.unicode() - '0');
    }
    return megabytes;
}

CWebServiceClient::SetupDownload CWebServiceClient::DownloadSetup(const QString& filePath, qint64 announcedMegabytes,
                                                                  std::stop_token stop, WrittenFile* written)
{
    // Without a size to compare with, no file could ever be started.
    if (announcedMegabytes <= 0 || announcedMegabytes > kMegabytesBeyondAnySetup) return SetupDownload::Failed;
    const qint64 announcedBytes = announcedMegabytes * kMegabyte;

    webservice::HttpRequestSpec spec;
    spec.method = webservice::HttpRequestSpec::Method::Get;
    spec.url = UpdateUrl(kSetupPath);
    spec.headerLines = {"User-Agent: My     Sesssion", "Accept:"};
    spec.connectTimeout = kDefaultConnectLimit;
    spec.inactivityTimeout = kDefaultInactivityLimit;
    spec.boundAsDownload();
    spec.maxAnswerBytes =
        static_cast<std::uint64_t>(announcedBytes) * (100 + webservice::CurrentTransferLimits().setupMarginPercent) / 100;
    spec.stopToken = std::move(stop);

    // Written in place rather than through a temporary file: the update dialog shows the
    // progress from the size of this file while it grows.
    QFile file(filePath);
    bool opened = false;
    bool writeFailed = false;
    qint64 writtenBytes = 0;
    const auto outcome = webservice::CurlExchange::Perform(spec, [&](const char* data, size_t size) {
        if (webservice::CurlExchange::AnswerStatus() != 200) return true;  // an error body is read to its end and dropped
        if (!opened) {
            QFile::remove(filePath);
            if (!(opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate))) {
                writeFailed = true;
                return false;
            }
        }
        const auto piece = static_cast<qint64>(size);
        if (file.write(data, piece) != piece) {
            writeFailed = true;
            return false;
        }
        writtenBytes += piece;
        return true;
    });
    const std::int64_t sent = outcome.announcedLength;
    struct stat identity {};
    const bool identified = opened && file.flush() && ::fstat(file.handle(), &identity) == 0;
    file.close();

    if (outcome.stopped) return SetupDownload::Cancelled;
    if (writeFailed || !outcome.completed || outcome.status != 200 || writtenBytes == 0 || !identified) {
        // A setup cut off at its size limit is no setup at all.
        if (outcome.tooLarge) QFile::remove(filePath);
        return SetupDownload::Failed;
    }
    // Only a file whose every byte arrived, at the size the version answer announced, may ever be
    // started; the size comes in whole megabytes, so the file must lie within one of it.
    if (sent < 0 || writtenBytes != static_cast<qint64>(sent) || qAbs(writtenBytes - announcedBytes) >= kMegabyte) {
        QFile::remove(filePath);
        return SetupDownload::Failed;
    }
    if (written) *written = WrittenFile{quint64(identity.st_dev), quint64(identity.st_ino), writtenBytes};
    return SetupDownload::Complete;
}
