/*
 * Sends one HTTP request on a lane borrowed from the shared pool and reports how it ended. Perform
 * settles which stop token applies and checks the address, then resets the borrowed handle and
 * sets its options before running the transfer, repeating it only while no connection was made.
 * During a run libcurl calls back into OnProgress and OnConnected, which share one
 * InactivityWatch, and into OnBody, which counts bytes before passing them to the sink. The flags
 * these leave behind let Perform tell a stop, a stall and an oversized answer apart. Two
 * thread-local pointers carry the current job's stop and the running handle.
 */
#include "webservice/CurlExchange.h"

#include "platform/NetworkProbe.h"
#include "webservice/ConnectionPool.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace webservice {

bool IsUsableUrl(const QString& url)
{
    // Text without a scheme, such as "host/a", parses as a relative path with an empty host and is
    // refused below.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && platform::IsLoopbackHost(parsed.host()));
}

namespace {

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The stop of the innermost TransferStopScope on this thread (it lives in that scope). A plain
// pointer needs no clean-up at thread exit, so a new thread's first request registers nothing.
thread_local const std::stop_token* t_jobStop = nullptr;
// The handle of the exchange running on this thread, for AnswerStatus().
thread_local CURL* t_runningHandle = nullptr;

// Watches for a stalled or stopped transfer: libcurl calls this as data moves and about once a
// second while idle. Until the connection stands only the connect time-out applies.
struct InactivityWatch {
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    // No byte total equals -1, so the first progress call after connecting counts as movement and
    // restarts the clock.
    curl_off_t seen = -1;
    std::chrono::milliseconds limit;
    std::stop_token stop;
    bool connected = false;
    bool expired = false;
    bool stopped = false;
};

// A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK; the flag set
// beforehand is how Perform learns the reason. The stop is checked before the connected test so
// that it also works during a connect.
int OnProgress(void* data, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* watch = static_cast<InactivityWatch*>(data);
    if (watch->stop.stop_requested()) {
        watch->stopped = true;
        return 1;
    }
    if (!watch->connected) return 0;
    const auto now = std::chrono::steady_clock::now();
    if (downloaded + uploaded != watch->seen) {
        watch->seen = downloaded + uploaded;
        watch->lastProgress = now;
        return 0;
    }
    // With a limit of 5000 ms and the last change in the total at 2.0 s, a call at 6.9 s lets the
    // transfer go on and one at 7.1 s ends it.
    if (now - watch->lastProgress > watch->limit) {
        watch->expired = true;
        return 1;
    }
    return 0;
}

// Called once the connection stands (TLS included), before the request goes out.
int OnConnected(void* data, char*, char*, int, int)
{
    auto* watch = static_cast<InactivityWatch*>(data);
    watch->connected = true;
    watch->lastProgress = std::chrono::steady_clock::now();
    watch->seen = -1;
    return CURL_PREREQFUNC_OK;
}

struct SinkState {
    const CurlExchange::BodySink* sink;
    std::uint64_t received = 0;
    std::uint64_t limit = 0;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* state)
{
    const size_t bytes = size * count;
    auto* sinkState = static_cast<SinkState*>(state);
    // received never exceeds limit, so the subtraction cannot wrap. With limit 10 and 8 received,
    // a piece of 4 is over the 2 left and is refused whole; the sink sees none of it.
    if (bytes > sinkState->limit - sinkState->received) {
        sinkState->tooLarge = true;
        return 0;
    }
    sinkState->received += bytes;
    // A count short of bytes makes libcurl fail the transfer; tooLarge stays false, so a sink's
    // refusal is not taken for an oversized answer.
    return (*sinkState->sink)(data, bytes) ? bytes : 0;
}

// Waits out the pause before a connect is tried again; true when the stop came first.
bool PauseUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds pause)
{
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // The predicate is always false, so a spurious wake-up goes back to waiting; just the time-out
    // or the stop ends it. The return value is therefore useless and the token is asked instead.
    woken.wait_for(lock, stop, pause, [] { return false; });
    return stop.stop_requested();
}

// Optional extra CA bundle, e.g. a private CA; the system's CAs stay trusted beside it.
QByteArray ExtraCaFile()
{
    return qgetenv("TALVORIUM_CA_FILE");
}

// Runs the prepared transfer to its end on the lane's multi handle, whose wait can be woken from
// another thread. A requested stop wakes the wait at once and ends the transfer (its connection
// is closed); stopped then tells so.
CURLcode RunTransfer(CURLM* multi, CURL* curl, const std::stop_token& stop, bool& stopped)
{
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_FAILED_INIT;
    {
        // The inner block matters: the callback's destructor waits for a wake-up running on
        // another thread, so none can touch the multi handle once the lane goes back to the pool.
        const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            if (!running) break;
            if (stop.stop_requested()) {
                stopped = true;
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            // A wake-up that arrives between the stop check and this call is not lost, as it makes
            // the next poll return at once. The 1000 ms cap brings the loop back to
            // curl_multi_perform, and so to OnProgress, while nothing moves.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    int queued = 0;
    // The transfer's own result comes only from its DONE message. After a stop there is none, so
    // the aborted code set above stays.
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) result = message->data.result;
    }
    // The handle must leave the multi handle before a retry can add it again.
    curl_multi_remove_handle(multi, curl);
    return result;
}

}  // namespace

// m_stop is declared before m_previous, so it is already built when its address is published.
// Scopes must end on the thread that made them, in reverse order: with B inside A, the pointer
// goes from B back to A and then to null.
TransferStopScope::TransferStopScope(std::stop_token stop)
    : m_stop(std::move(stop)), m_previous(std::exchange(t_jobStop, &m_stop))
{
}

TransferStopScope::~TransferStopScope()
{
    t_jobStop = m_previous;
}

std::stop_token TransferStopScope::Current()
{
    // The copy shares the stop state, so it remains usable after the scope has ended.
    return t_jobStop ? *t_jobStop : std::stop_token();
}

void CurlExchange::EnsureGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

CURL* CurlExchange::ThreadHandle()
{
    EnsureGlobalInit();
    thread_local std::unique_ptr<CURL, EasyHandleDeleter> handle(curl_easy_init());
    return handle.get();
}

long CurlExchange::AnswerStatus()
{
    long status = 0;
    if (t_runningHandle) curl_easy_getinfo(t_runningHandle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

HttpOutcome CurlExchange::Perform(const HttpRequestSpec& spec, const BodySink& sink)
{
    HttpOutcome outcome;
    // A default token has no stop state, so stop_possible() is false and the thread's scope
    // applies; a token set in the spec wins over the scope.
    const std::stop_token stop = spec.stopToken.stop_possible() ? spec.stopToken : TransferStopScope::Current();
    if (stop.stop_requested()) {
        outcome.stopped = true;
        outcome.curlCode = CURLE_ABORTED_BY_CALLBACK;
        outcome.errorText = curl_easy_strerror(outcome.curlCode);
        return outcome;
    }
    if (!IsUsableUrl(QString::fromStdString(spec.url))) {
        outcome.curlCode = CURLE_UNSUPPORTED_PROTOCOL;
        outcome.errorText = "not sent: the address must be https:// (http:// only to this computer)";
        return outcome;
    }
    EnsureGlobalInit();
    ConnectionPool& pool = ConnectionPool::Shared();
    // Declared before the header list, so it is destroyed after it; each return below also hands
    // the lane back.
    const ConnectionPool::Lease lane = pool.borrow();
    CURL* curl = lane.easy();
    if (!curl) {
        outcome.curlCode = CURLE_FAILED_INIT;
        outcome.errorText = curl_easy_strerror(outcome.curlCode);
        return outcome;
    }
    // Reset drops the previous request's options; the lane keeps its connections.
    curl_easy_reset(curl);
    pool.attachShare(curl);

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const std::string& line : spec.headerLines) {
        // Append returns null on failure and leaves the old list intact, so ownership is released
        // only after success. Resetting without the release would free the nodes that the grown
        // list still uses.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) {
            outcome.curlCode = CURLE_OUT_OF_MEMORY;
            outcome.errorText = curl_easy_strerror(outcome.curlCode);
            return outcome;
        }
        (void)headers.release();
        headers.reset(grown);
    }
    // An empty "Expect:" keeps libcurl from waiting for a 100 Continue the service never sends.
    curl_slist* grown = curl_slist_append(headers.get(), "Expect:");
    if (grown) {
        (void)headers.release();
        headers.reset(grown);
    }

    InactivityWatch watch;
    watch.limit = spec.inactivityTimeout;
    watch.stop = stop;
    SinkState sinkState{&sink};
    sinkState.limit = spec.maxAnswerBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray caFile = ExtraCaFile();

    curl_easy_setopt(curl, CURLOPT_URL, spec.url.c_str());
    // Keeps libcurl from using signals for time-outs, which would be unsafe with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(spec.connectTimeout.count()));
    // Without this libcurl never calls OnProgress, and neither the inactivity limit nor its stop
    // check would work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &OnConnected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &watch);
    // An announced length over the limit fails before the first byte.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::uint64_t>(spec.maxAnswerBytes, INT64_MAX)));
    if (spec.slowBytesPerSecond > 0 && spec.slowTime.count() > 0) {
        // long has 32 bits on Windows, so a larger limit is capped rather than cut.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT,
                         static_cast<long>(std::min<std::uint64_t>(spec.slowBytesPerSecond, LONG_MAX)));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(spec.slowTime.count()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sinkState);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (!spec.reuseConnection) {
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    }
    if (spec.method == HttpRequestSpec::Method::Get) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (spec.mime) {
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, spec.mime);
    } else {
        // The explicit size lets a body with zero bytes in it go out whole. libcurl does not copy
        // the data, so spec.body must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, spec.body.data());
    }

    using Clock = std::chrono::steady_clock;
    // Fixed once for all attempts: of 10000 ms, a connect that fails after 2000 ms and a pause of
    // 500 ms leave about 7500 ms for the next try.
    const Clock::time_point deadline = Clock::now() + spec.totalTimeout;
    bool stoppedWhileWaiting = false;
    for (int attempt = 0;; ++attempt) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // At least 1, because libcurl takes 0 as no time-out at all.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, left.count())));
        watch.connected = false;
        // The previous handle is put back afterwards, so a sink that runs an exchange of its own
        // still gets the outer answer from AnswerStatus().
        CURL* const outerHandle = std::exchange(t_runningHandle, curl);
        outcome.curlCode = RunTransfer(lane.multi(), curl, stop, stoppedWhileWaiting);
        t_runningHandle = outerHandle;
        // A time-out can also strike after the request went out; the connected flag rules that
        // out, so a request is never sent twice by this loop.
        const bool connectFailed = !watch.connected && !watch.stopped && !stoppedWhileWaiting &&
                                   (outcome.curlCode == CURLE_COULDNT_CONNECT ||
                                    outcome.curlCode == CURLE_OPERATION_TIMEDOUT);
        // connectRetries of 2 allows attempts 0, 1 and 2. A pause that would reach the deadline is
        // skipped and the last failure stands.
        if (!connectFailed || attempt >= spec.connectRetries ||
            Clock::now() + spec.connectRetryPause >= deadline)
            break;
        if (PauseUnlessStopped(stop, spec.connectRetryPause)) {
            stoppedWhileWaiting = true;
            outcome.curlCode = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        errorBuffer[0] = '\0';
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
    curl_off_t announced = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK)
        outcome.announcedLength = announced;
    // An answer with status 404 is completed too; callers must look at status themselves.
    outcome.completed = outcome.curlCode == CURLE_OK;
    outcome.connected = watch.connected;
    if (!outcome.completed) {
        outcome.tooLarge = sinkState.tooLarge || outcome.curlCode == CURLE_FILESIZE_EXCEEDED;
        outcome.stopped = watch.stopped || stoppedWhileWaiting;
        // An expired watch surfaces as an aborted callback; the code is rewritten so that
        // timedOut() holds for it.
        if (watch.expired) outcome.curlCode = CURLE_OPERATION_TIMEDOUT;
        outcome.errorText = errorBuffer[0] && !watch.expired && !outcome.stopped ? errorBuffer
                                                                                 : curl_easy_strerror(outcome.curlCode);
    }
    // The handle outlives this call; it must not keep pointers into our locals.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
    return outcome;
}

HttpOutcome CurlExchange::Perform(const HttpRequestSpec& spec, std::string& body)
{
    // After a failed exchange the string may hold the part of the body that had arrived.
    body.clear();
    return Perform(spec, [&body](const char* data, size_t size) {
        body.append(data, size);
        return true;
    });
}

}  // namespace webservice
