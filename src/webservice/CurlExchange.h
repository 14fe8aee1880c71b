#pragma once
// One HTTP exchange over libcurl on a handle borrowed from the process's connection pool, so a
// request on any thread reuses a warm connection (keep-alive) and no two threads ever use one
// handle at the same time.
// Requests go out exactly as described: method, object path unchanged (double slashes and dot
// segments kept), header lines in list order and spelling, HTTP/1.1, no "Expect: 100-continue".

#include "webservice/TransferLimits.h"

#include <curl/curl.h>

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace webservice {

// Whether the address is one the program sends requests to: https with a host, or http to this
// computer (a loopback host). Plain http elsewhere would carry the sign-in form and the setup
// program readable and changeable on the way, so no byte is sent there.
bool IsUsableUrl(const QString& url);

struct HttpRequestSpec {
    enum class Method { Post, Get };
    Method method = Method::Post;
    std::string url;
    // libcurl list syntax: "name:value" as is; "name;" sends the header with an empty value.
    std::vector<std::string> headerLines;
    std::string body;              // POST body, sent without terminator
    curl_mime* mime = nullptr;     // multipart body instead (not owned; built on ThreadHandle())
    std::chrono::milliseconds connectTimeout{2000};
    // A connect that fails or times out is tried this many times more, each after the pause;
    // nothing has been sent by then.
    int connectRetries = 0;
    std::chrono::milliseconds connectRetryPause{500};
    // Once connected, the exchange fails when no byte moves either way for this long.
    std::chrono::milliseconds inactivityTimeout{5000};
    // The whole exchange, connects and pauses included, fails after this long.
    std::chrono::milliseconds totalTimeout = CurrentTransferLimits().postTotal;
    // An answer body beyond this many bytes ends the exchange as failed.
    std::uint64_t maxAnswerBytes = CurrentTransferLimits().answerBytes;
    // When both are set, the exchange fails once fewer than slowBytesPerSecond moved each second
    // for slowTime on end (a trickle that the inactivity limit never catches).
    std::uint64_t slowBytesPerSecond = 0;
    std::chrono::seconds slowTime{0};
    bool reuseConnection = true;   // false: a fresh connection, closed afterwards
    // The job's own stop: once requested, the exchange ends within a fraction of a second, also
    // while no byte moves; requested before the start, nothing is sent. Without one, the stop of
    // the job running on this thread (TransferStopScope) applies.
    std::stop_token stopToken;

    // A file download's or an upload's bounds instead of a post's.
    void boundAsDownload()
    {
        const TransferLimits limits = CurrentTransferLimits();
        totalTimeout = limits.downloadTotal;
        maxAnswerBytes = limits.downloadBytes;
        slowBytesPerSecond = limits.slowBytesPerSecond;
        slowTime = limits.slowDownloadTime;
    }
    void boundAsUpload() { totalTimeout = CurrentTransferLimits().uploadTotal; }
};

struct HttpOutcome {
    bool completed = false;  // the whole answer arrived (whatever its status)
    CURLcode curlCode = CURLE_OK;
    long status = 0;         // 0 when no answer head arrived
    std::int64_t announcedLength = -1;  // the answer's Content-Length; -1 when it named none
    std::string errorText;
    bool stopped = false;    // ended by the stop token (curlCode CURLE_ABORTED_BY_CALLBACK)
    bool tooLarge = false;   // the answer outgrew maxAnswerBytes
    // A connection was made and the request began to go out: false when nothing of it left the
    // computer (a refused or failed connection, an address refused, a stop before connecting).
    bool connected = false;

    // The service did not answer within the bounds (no connection in time, no byte for the
    // inactivity limit, or the whole exchange too long); a refused connection is no such case.
    bool timedOut() const { return !completed && !stopped && curlCode == CURLE_OPERATION_TIMEDOUT; }
};

// Lends a job's stop token to every transfer the calling thread makes while the scope lives,
// so endpoint methods run by a job stop with it without each taking a token. Scopes nest; the
// innermost holds.
class TransferStopScope {
public:
    explicit TransferStopScope(std::stop_token stop);
    ~TransferStopScope();
    TransferStopScope(const TransferStopScope&) = delete;
    TransferStopScope& operator=(const TransferStopScope&) = delete;

    // The stop of the innermost scope on this thread; an empty token outside any scope.
    static std::stop_token Current();

private:
    std::stop_token m_stop;
    const std::stop_token* m_previous;
};

class CurlExchange {
public:
    // Receives the answer body piece by piece; returning false aborts the exchange.
    using BodySink = std::function<bool(const char* data, size_t size)>;

    static HttpOutcome Perform(const HttpRequestSpec& spec, const BodySink& sink);
    // Perform, collecting the body into a string.
    static HttpOutcome Perform(const HttpRequestSpec& spec, std::string& body);

    // An easy handle of the calling thread to build multipart bodies on (created on first use,
    // cleaned up at thread exit); transfers themselves run on pooled handles.
    static CURL* ThreadHandle();
    // Inside a body sink: the status of the answer arriving on this thread; 0 outside Perform.
    static long AnswerStatus();
    // libcurl's global initialisation; done once per process, before the first handle.
    static void EnsureGlobalInit();
};

}  // namespace webservice
