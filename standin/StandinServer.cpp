#include "standin/StandinServer.h"

#include "standin/ChangeUndo.h"
#include "standin/HandlerFamily.h"
#include "standin/RequestBodyParser.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <sys/socket.h>
#include <strings.h>
#include <thread>

namespace standin {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {
// The service's code for a request it failed inside.
constexpr int kServerFault = 500;

// A request that failed inside the service (a handler that threw, a change that could not be
// kept): undone, and answered as the service answers every failure, a code and its reason,
// never as a success.
Reply FailedRequest(const std::string& reason)
{
    return Reply::CodeAndMessage(kServerFault, "服务器内部错误：" + reason);
}
}  // namespace

class StandinServer::Impl {
public:
    explicit Impl(StandinConfig startConfig) : context(std::move(startConfig)) {}

    bool start(std::string* error);
    void stop();

    void acceptLoop();
    void serveConnection(tcp::socket socket, int connectionId);
    template <class Stream> void serveRequests(Stream& stream, int connectionId);
    // Sends a chunked 200 answer that never ends, until the client goes or the server stops.
    template <class Stream> void sendWithoutEnd(Stream& stream, const Reply& reply);
    Reply answer(const RecordedRequest& request);
    // The path's handler answers the request (the scripted answers had none for it).
    Reply handled(const std::string& path, const RecordedRequest& request);
    struct HandlerRun {
        Reply reply;
        bool failed;  // it threw: the reply is a 500 naming why
    };
    // The handler's answer; 500 when it throws.
    HandlerRun RunHandler(const Handler& handler, const RecordedRequest& request);
    void forgetConnection(int fd);
    // Sleeps for the delay unless the server stops first; true when it stopped.
    bool waitOrStop(std::chrono::milliseconds delay);

    ServiceContext context;
    Router router;
    std::mutex routerMutex;
    KeepChanges keepChanges;  // set before start

    asio::io_context io;
    std::unique_ptr<asio::ssl::context> tls;
    std::unique_ptr<tcp::acceptor> acceptor;
    unsigned short boundPort = 0;
    std::thread acceptThread;
    bool running = false;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, ScriptedAnswer> standingAnswers;
    std::map<std::string, std::deque<ScriptedAnswer>> queuedAnswers;
    std::vector<RecordedRequest> records;
    std::map<std::string, size_t> sentAnswers;  // by normalised path
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::list<Connection> connections;
    std::set<int> openSockets;
    int acceptedConnections = 0;
};

bool StandinServer::Impl::start(std::string* error)
{
    try {
        if (context.config.usesTls()) {
            tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3);
            tls->use_certificate_chain_file(context.config.tlsCertFile);
            tls->use_private_key_file(context.config.tlsKeyFile, asio::ssl::context::pem);
        }
        acceptor = std::make_unique<tcp::acceptor>(io);
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), context.config.port);
        acceptor->open(endpoint.protocol());
        acceptor->set_option(asio::socket_base::reuse_address(true));
        acceptor->bind(endpoint);
        acceptor->listen(asio::socket_base::max_listen_connections);
        boundPort = acceptor->local_endpoint().port();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        acceptor.reset();
        return false;
    }
    {
        std::lock_guard lock(routerMutex);
        HandlerFamily::RegisterAll(router, context);
    }
    running = true;
    acceptThread = std::thread([this] {
        try {
            acceptLoop();
        } catch (...) {
            std::fputs("stand-in: the accept loop failed\n", stderr);
        }
    });
    return true;
}

void StandinServer::Impl::stop()
{
    if (!running) return;
    std::list<Connection> ending;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        // shutdown() wakes the blocked accept() and every blocked read.
        ::shutdown(acceptor->native_handle(), SHUT_RDWR);
        for (const int fd : openSockets) ::shutdown(fd, SHUT_RDWR);
    }
    changed.notify_all();
    acceptThread.join();
    {
        std::lock_guard lock(mutex);
        ending.swap(connections);
    }
    for (Connection& connection : ending) connection.thread.join();
    beast::error_code ignored;
    acceptor->close(ignored);
    running = false;
}

void StandinServer::Impl::acceptLoop()
{
    for (;;) {
        tcp::socket socket(io);
        beast::error_code ec;
        acceptor->accept(socket, ec);
        std::unique_lock lock(mutex);
        if (stopping) return;
        if (ec) {
            // Out of descriptors or a connection reset before accept: try again shortly.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        socket.set_option(tcp::no_delay(true), ec);
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->finished->load()) {
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        const int fd = socket.native_handle();
        // A connection that gets no thread (memory or threads run out) is closed unanswered, as a
        // service past its capacity does; the server goes on with the next one.
        bool serving = false;
        try {
            openSockets.insert(fd);
            const int connectionId = ++acceptedConnections;
            auto finished = std::make_shared<std::atomic<bool>>(false);
            connections.push_back(Connection{std::thread(), finished});
            try {
                connections.back().thread = std::thread([this, s = std::move(socket), connectionId, finished]() mutable {
                    serveConnection(std::move(s), connectionId);
                    finished->store(true);
                });
                serving = true;
            } catch (...) {
                connections.pop_back();
                throw;
            }
        } catch (...) {
            if (!serving) {
                beast::error_code ignored;
                socket.close(ignored);  // unless the thread's start took it and closed it already
                openSockets.erase(fd);
            }
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void StandinServer::Impl::forgetConnection(int fd)
{
    std::lock_guard lock(mutex);
    openSockets.erase(fd);
}

void StandinServer::Impl::serveConnection(tcp::socket socket, int connectionId)
{
    const int fd = socket.native_handle();
    try {
        if (tls) {
            asio::ssl::stream<tcp::socket&> stream(socket, *tls);
            beast::error_code ec;
            stream.handshake(asio::ssl::stream_base::server, ec);
            if (!ec) serveRequests(stream, connectionId);
        } else {
            serveRequests(socket, connectionId);
        }
    } catch (...) {
        // A broken connection (or one that ran out of memory) ends only itself.
    }
    // Deregister before the descriptor is closed, so stop() never shuts down a reused number.
    forgetConnection(fd);
    beast::error_code ignored;
    socket.close(ignored);
}

template <class Stream>
void StandinServer::Impl::serveRequests(Stream& stream, int connectionId)
{
    beast::flat_buffer buffer;
    for (;;) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(1U << 20);
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        beast::error_code ec;
        http::read_header(stream, buffer, parser, ec);
        if (ec) return;
        if (strcasecmp(std::string(parser.get()[http::field::expect]).c_str(), "100-continue") == 0) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::write(stream, asio::buffer(kContinue), ec);
            if (ec) return;
        }
        http::read(stream, buffer, parser, ec);
        if (ec) return;
        const http::request<http::string_body>& request = parser.get();

        RecordedRequest record;
        record.method = std::string(request.method_string());
        record.target = std::string(request.target());
        record.path = record.target.substr(0, record.target.find('?'));
        for (const auto& field : request) {
            record.headers.push_back(HeaderLine{std::string(field.name_string()), std::string(field.value())});
        }
        record.body = request.body();
        record.connectionId = connectionId;
        RequestBodyParser::Parse(record);
        const bool keepAlive = request.keep_alive();
        const unsigned version = request.version();

        const Reply reply = answer(record);
        if (reply.delay.count() > 0 && waitOrStop(reply.delay)) return;
        if (reply.drop == ScriptedAnswer::Drop::BeforeAnswer) return;
        if (reply.drop == ScriptedAnswer::Drop::MidAnswer) {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType +
                                     "\r\nContent-Length: " + std::to_string(reply.body.size() + 1000) + "\r\n\r\n";
            asio::write(stream, asio::buffer(head + reply.body), ec);
            return;
        }

        if (reply.flow != ScriptedAnswer::Flow::Whole) {
            sendWithoutEnd(stream, reply);
            return;
        }

        http::response<http::string_body> response;
        response.version(version);
        response.result(static_cast<unsigned>(reply.status));
        response.set(http::field::content_type, reply.contentType);
        response.body() = reply.body;
        response.keep_alive(keepAlive);
        response.prepare_payload();
        {
            // Counted as it goes out, so a client holding the answer always finds it counted;
            // counted also when the client has gone meanwhile: its time came and it was sent.
            std::lock_guard lock(mutex);
            ++sentAnswers[NormalisedPath(record.path)];
            changed.notify_all();
        }
        http::write(stream, response, ec);
        if (ec || !keepAlive) return;
    }
}

template <class Stream>
void StandinServer::Impl::sendWithoutEnd(Stream& stream, const Reply& reply)
{
    beast::error_code ec;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType +
                             "\r\nTransfer-Encoding: chunked\r\n\r\n";
    asio::write(stream, asio::buffer(head), ec);
    if (reply.flow == ScriptedAnswer::Flow::Endless) {
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'A') + "\r\n";
        // stop() shuts the socket down, which ends the writes too.
        while (!ec) asio::write(stream, asio::buffer(chunk), ec);
        return;
    }
    static const std::string kOneByte = "1\r\nA\r\n";
    while (!ec && !waitOrStop(reply.tricklePeriod)) asio::write(stream, asio::buffer(kOneByte), ec);
}

bool StandinServer::Impl::waitOrStop(std::chrono::milliseconds delay)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, delay, [this] { return stopping; });
}

Reply StandinServer::Impl::answer(const RecordedRequest& request)
{
    const std::string path = NormalisedPath(request.path);
    std::chrono::milliseconds heldBack{0};
    {
        std::lock_guard lock(mutex);
        records.push_back(request);
        changed.notify_all();
        bool passedThrough = false;
        auto queued = queuedAnswers.find(path);
        if (queued != queuedAnswers.end() && !queued->second.empty()) {
            ScriptedAnswer scripted = std::move(queued->second.front());
            queued->second.pop_front();
            if (!scripted.passThrough) return Reply::FromScript(scripted);
            passedThrough = true;
            heldBack = scripted.delay;
        }
        auto standing = standingAnswers.find(path);
        if (!passedThrough && standing != standingAnswers.end()) {
            if (!standing->second.passThrough) return Reply::FromScript(standing->second);
            heldBack = standing->second.delay;
        }
    }
    // A pass-through answer with a delay holds the handler's answer back that long (a slow service).
    Reply reply = handled(path, request);
    reply.delay = std::max(reply.delay, heldBack);
    return reply;
}

Reply StandinServer::Impl::handled(const std::string& path, const RecordedRequest& request)
{
    Handler handler;
    {
        std::lock_guard lock(routerMutex);
        if (const Handler* found = router.find(path)) handler = *found;
    }
    if (!handler) return Reply::Status(404, "no handler for " + path);
    // Downloads only read stored files, which the file store guards itself: they neither wait for
    // another request's save nor make one, so a picture never waits behind an upload being kept.
    if (path.starts_with("/download/")) return RunHandler(handler, request).reply;
    if (!keepChanges) {
        // Without a folder to keep changes in, requests run side by side as they come; one that
        // changes something takes the change lock alone from its first change on, so a change
        // whose handler fails is undone without taking another request's change with it.
        std::unique_lock changing(context.changeLock, std::defer_lock);
        std::optional<ChangeUndo> before;
        const model::FirstChangeHook firstChange([&] {
            changing.lock();
            before.emplace(context);
        });
        HandlerRun run = RunHandler(handler, request);
        if (run.failed && before) before->undo();
        return std::move(run.reply);
    }
    // Every request starts as a read, beside other reads and never beside a change or a save; the
    // first change it tries ends the attempt before anything changed, and it runs again alone.
    // The scope tells, also when the handler caught the refusal and answered something else.
    {
        std::shared_lock reading(context.changeLock);
        model::ReadOnlyScope readOnly;
        HandlerRun read = RunHandler(handler, request);
        if (!readOnly.changeRefused()) return std::move(read.reply);
    }
    // One change at a time: a change whose handler fails is undone whole, and a change is kept
    // before its answer leaves, so a change that cannot be kept is undone
    // without taking another request's change with it.
    std::unique_lock changing(context.changeLock);
    ChangeUndo before(context);
    HandlerRun change = RunHandler(handler, request);
    if (change.failed) {
        before.undo();
        return std::move(change.reply);
    }
    std::string notKept;
    if (keepChanges && !keepChanges(&notKept)) return FailedRequest("change not kept: " + notKept);
    return std::move(change.reply);
}

StandinServer::Impl::HandlerRun StandinServer::Impl::RunHandler(const Handler& handler, const RecordedRequest& request)
{
    try {
        return {handler(request, context), false};
    } catch (const model::ChangeNeeded&) {
        // Only inside a read: the read's scope has noted it, and the request runs again as a change.
        return {FailedRequest("change refused in a read"), true};
    } catch (const std::exception& e) {
        return {FailedRequest(e.what()), true};
    } catch (...) {
        return {FailedRequest("handler failed"), true};
    }
}

StandinServer::StandinServer(StandinConfig config) : d(std::make_unique<Impl>(std::move(config))) {}

StandinServer::~StandinServer()
{
    stop();
}

bool StandinServer::start(std::string* error)
{
    return d->start(error);
}

void StandinServer::stop()
{
    d->stop();
}

unsigned short StandinServer::port() const
{
    return d->boundPort;
}

std::string StandinServer::baseUrl() const
{
    return std::string(d->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(d->boundPort) + "/";
}

ServiceContext& StandinServer::context()
{
    return d->context;
}

void StandinServer::setKeepChanges(KeepChanges keep)
{
    d->keepChanges = std::move(keep);
}

void StandinServer::addHandler(const std::string& path, Handler handler)
{
    std::lock_guard lock(d->routerMutex);
    d->router.add(path, std::move(handler));
}

Handler StandinServer::handler(const std::string& path) const
{
    std::lock_guard lock(d->routerMutex);
    const Handler* found = d->router.find(NormalisedPath(path));
    return found ? *found : Handler();
}

void StandinServer::setAnswer(const std::string& path, ScriptedAnswer answer)
{
    std::lock_guard lock(d->mutex);
    d->standingAnswers[NormalisedPath(path)] = std::move(answer);
}

void StandinServer::queueAnswer(const std::string& path, ScriptedAnswer answer)
{
    std::lock_guard lock(d->mutex);
    d->queuedAnswers[NormalisedPath(path)].push_back(std::move(answer));
}

void StandinServer::clearAnswers()
{
    std::lock_guard lock(d->mutex);
    d->standingAnswers.clear();
    d->queuedAnswers.clear();
}

void StandinServer::clearAnswers(const std::string& path)
{
    std::lock_guard lock(d->mutex);
    d->standingAnswers.erase(NormalisedPath(path));
    d->queuedAnswers.erase(NormalisedPath(path));
}

std::vector<RecordedRequest> StandinServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->records;
}

std::vector<RecordedRequest> StandinServer::requestsFor(const std::string& path) const
{
    const std::string wanted = NormalisedPath(path);
    std::vector<RecordedRequest> result;
    std::lock_guard lock(d->mutex);
    for (const RecordedRequest& request : d->records) {
        if (NormalisedPath(request.path) == wanted) result.push_back(request);
    }
    return result;
}

std::optional<RecordedRequest> StandinServer::lastRequest() const
{
    std::lock_guard lock(d->mutex);
    if (d->records.empty()) return std::nullopt;
    return d->records.back();
}

size_t StandinServer::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return d->records.size();
}

void StandinServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->records.clear();
}

int StandinServer::connectionCount() const
{
    std::lock_guard lock(d->mutex);
    return d->acceptedConnections;
}

size_t StandinServer::answersSentFor(const std::string& path) const
{
    std::lock_guard lock(d->mutex);
    const auto sent = d->sentAnswers.find(NormalisedPath(path));
    return sent == d->sentAnswers.end() ? 0 : sent->second;
}

bool StandinServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(d->mutex);
    return d->changed.wait_for(lock, timeout, [&] { return d->records.size() >= count; });
}

}  // namespace standin
