/*
 * Sends a single request per call through a fresh libcurl easy handle and returns the transfer
 * result, the HTTP status and the body together. The public functions set only what differs, the
 * form body or the MIME parts, and then hand over to one shared routine that sets the common
 * options and performs the transfer. Whatever libcurl merely points to has to stay alive until
 * that routine returns.
 */
#include "PlainCurl.h"

#include <memory>

namespace standintest {

namespace {

// libcurl may call this several times for one body, hence the append. Returning a number other
// than the bytes received would make it abort the transfer with a write error.
size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Owns the easy handle and the header list, which libcurl does not copy; both are released only
// after the transfer, when the calling function ends.
struct Handle {
    Handle() : curl(curl_easy_init()) {}
    ~Handle()
    {
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);
    }
    CURL* curl;
    curl_slist* list = nullptr;
};

CurlAnswer Perform(Handle& h, const std::string& url)
{
    CurlAnswer answer;
    curl_easy_setopt(h.curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for timeouts, which would be unsafe when several threads
    // make requests.
    curl_easy_setopt(h.curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h.curl, CURLOPT_TIMEOUT_MS, 20000L);
    curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.list);
    // An HTTP error such as 404 still gives CURLE_OK here, because CURLOPT_FAILONERROR is not set;
    // without any response the status stays 0.
    answer.code = curl_easy_perform(h.curl);
    curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

}  // namespace

CurlAnswer PostForm(const std::string& url, const std::string& body, const std::vector<std::string>& headers)
{
    Handle h;
    for (const std::string& line : headers) h.list = curl_slist_append(h.list, line.c_str());
    // POSTFIELDS keeps only the pointer, so body must outlive the transfer. The explicit size lets
    // it contain zero bytes, where libcurl would otherwise stop at the first one.
    curl_easy_setopt(h.curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h.curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    return Perform(h, url);
}

CurlAnswer Get(const std::string& url)
{
    Handle h;
    return Perform(h, url);
}

CurlAnswer PostMultipart(const std::string& url, const std::vector<MimeFile>& files, const std::vector<MimeText>& texts,
                         bool nestFiles, const std::vector<std::string>& headers)
{
    Handle h;
    for (const std::string& line : headers) h.list = curl_slist_append(h.list, line.c_str());
    // Declared after h so that it is destroyed first: the MIME structure is freed before the easy
    // handle it was created from.
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(h.curl), &curl_mime_free);
    if (nestFiles && !files.empty()) {
        curl_mime* nested = curl_mime_init(h.curl);
        for (const MimeFile& file : files) {
            curl_mimepart* part = curl_mime_addpart(nested);
            curl_mime_data(part, file.content.data(), file.content.size());
            curl_mime_filename(part, file.fileName.c_str());
        }
        curl_mimepart* outer = curl_mime_addpart(mime.get());
        // On success the outer part takes ownership of nested, so freeing mime frees both. Only
        // the first file's field name is sent, on the outer part.
        curl_mime_subparts(outer, nested);
        curl_mime_name(outer, files.front().name.c_str());
    } else {
        for (const MimeFile& file : files) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, file.name.c_str());
            curl_mime_data(part, file.content.data(), file.content.size());
            curl_mime_filename(part, file.fileName.c_str());
        }
    }
    for (const MimeText& text : texts) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_name(part, text.name.c_str());
        curl_mime_data(part, text.value.data(), text.value.size());
    }
    curl_easy_setopt(h.curl, CURLOPT_MIMEPOST, mime.get());
    return Perform(h, url);
}

}  // namespace standintest
