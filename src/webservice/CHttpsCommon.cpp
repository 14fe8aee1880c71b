/*
 * Builds a multipart form from local files and text fields and sends it through libcurl;
 * separately, it XORs bytes with a fixed key, in memory or into a file. Both posting calls end in
 * Post, which sends nothing unless every part was built. Posting does not scramble, so a caller
 * that wants scrambled content makes the copy first.
 */
#include "webservice/CHttpsCommon.h"

#include "foundation/GbkCodec.h"
#include "foundation/OutputFile.h"
#include "webservice/CurlExchange.h"
#include "webservice/TransferScramble.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

// Uploads may be large and slow, but one that stops moving for this long has failed.
constexpr std::chrono::milliseconds kUploadInactivityLimit{30000};

struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// One file as a part of the given mime: content from the local path, name in GBK.
bool AddFilePart(curl_mime* mime, const QString& path, const char* partName)
{
    curl_mimepart* part = curl_mime_addpart(mime);
    if (!part) return false;
    if (partName && curl_mime_name(part, partName) != CURLE_OK) return false;
    if (curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK) return false;
    // curl_mime_filedata also sets the part's file name from the local path, so the GBK name has
    // to be set after it.
    const QByteArray gbkName = GbkCodec::FromUnicode(QFileInfo(path).fileName());
    return curl_mime_filename(part, gbkName.constData()) == CURLE_OK;
}

}  // namespace

int CHttpsCommon::PostFile(const std::string& url, const QString& filePath, TextFields fields, std::string headerLine,
                           std::string& answer)
{
    return Post(url, {filePath}, true, fields, headerLine, answer);
}

int CHttpsCommon::PostFiles(const std::string& url, const std::vector<QString>& filePaths, TextFields fields,
                            std::string headerLine, std::string& answer)
{
    return Post(url, filePaths, false, fields, headerLine, answer);
}

int CHttpsCommon::Post(const std::string& url, const std::vector<QString>& filePaths, bool oneFilePart,
                       const TextFields& fields, const std::string& headerLine, std::string& answer)
{
    answer.clear();
    CURL* curl = webservice::CurlExchange::ThreadHandle();
    if (!curl) return 0;
    // Owns the whole form, so each early return frees it, along with any nested parts already
    // attached.
    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(curl));
    if (!mime) return 0;

    bool built = true;
    if (oneFilePart) {
        built = !filePaths.empty() && AddFilePart(mime.get(), filePaths.front(), "file");
    } else {
        // Several files travel as one part "files" holding a multipart/mixed of attachments.
        curl_mime* nested = curl_mime_init(curl);
        built = nested != nullptr;
        // After the first failure the remaining files are skipped. An empty list still gives a
        // "files" part, whereas the single-file branch refuses one.
        for (const QString& path : filePaths) built = built && AddFilePart(nested, path, nullptr);
        curl_mimepart* outer = curl_mime_addpart(mime.get());
        if (!outer || !nested || curl_mime_subparts(outer, nested) != CURLE_OK) {
            // Ownership passes to the outer part only when attaching succeeds; until then nested
            // has to be freed here. Freeing null does nothing.
            curl_mime_free(nested);
            built = false;
        } else {
            built = built && curl_mime_name(outer, "files") == CURLE_OK;
        }
    }
    for (const auto& [name, value] : fields) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // The explicit size keeps zero bytes inside a value, and libcurl copies the data.
        built = built && part && curl_mime_name(part, name.c_str()) == CURLE_OK &&
                curl_mime_data(part, value.data(), value.size()) == CURLE_OK;
    }
    if (!built) return 0;

    webservice::HttpRequestSpec spec;
    spec.url = url;
    // "Accept:" only keeps libcurl from adding its own Accept line; it is not sent.
    spec.headerLines = {"Accept:", headerLine};
    spec.mime = mime.get();
    spec.inactivityTimeout = kUploadInactivityLimit;
    spec.boundAsUpload();
    const webservice::HttpOutcome outcome = webservice::CurlExchange::Perform(spec, answer);
    if (!outcome.completed) {
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(outcome.curlCode));
        return -1;
    }
    // An empty answer gives 0 too, the same value as a transfer that never started.
    return static_cast<int>(answer.size());
}

void CHttpsCommon::ScrambleBytes(char* data, size_t size)
{
    // XOR undoes itself, so running this twice with the same key restores the bytes.
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ webservice::kTransferScrambleKey);
}

int CHttpsCommon::ScrambleFileCopy(const QString& source, const QString& destination)
{
    // The source is read whole and closed before the destination opens, which lets both be the
    // same file.
    QByteArray bytes;
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) return -1;
        bytes = in.readAll();
        if (in.error() != QFileDevice::NoError) return -1;
    }
    if (bytes.isEmpty()) return -1;
    ScrambleBytes(bytes.data(), static_cast<size_t>(bytes.size()));
    OutputFile out(destination);
    if (!out.open()) return -1;
    // A short write counts as a failure and is cancelled, not committed.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return -1;
    }
    return out.commit() ? 0 : -1;
}
