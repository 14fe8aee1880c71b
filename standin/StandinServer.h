#pragma once
// The loopback stand-in of the business web service and the update service.
//
// Listens on 127.0.0.1 only, one thread per connection, keep-alive honoured. Every request is
// recorded exactly (method, target, header lines in arrival order and spelling, raw body) together
// with what the service decodes from it. A test may script the answer of a path; otherwise the
// registered handler families answer, and unknown paths get 404.

#include "standin/RecordedRequest.h"
#include "standin/Router.h"
#include "standin/ScriptedAnswer.h"
#include "standin/ServiceContext.h"
#include "standin/StandinConfig.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin {

class StandinServer {
public:
    explicit StandinServer(StandinConfig config = {});
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // Binds and starts serving; false with a message when the port or the TLS files fail.
    bool start(std::string* error = nullptr);
    // Closes the listener and every open connection and waits for their threads. Idempotent.
    void stop();

    unsigned short port() const;
    // "http://127.0.0.1:<port>/" (https with TLS); ends with a slash as the program's base address does.
    std::string baseUrl() const;
    ServiceContext& context();
    // A change whose handler throws is undone and answered 500. With keep set, a request that
    // only reads runs beside other reads, and one that changes something runs alone, holding the
    // context's change lock exclusively; without it, requests run as they come and a change holds
    // the lock from its first change on. keep makes the changes a handler made durable before its answer is sent,
    // while the change still holds the lock; false with a reason answers the request 500 instead
    // (and is expected to have undone the change). Set before start().
    using KeepChanges = std::function<bool(std::string* reason)>;
    void setKeepChanges(KeepChanges keep);
    // Adds or replaces a handler while running.
    void addHandler(const std::string& path, Handler handler);
    // The handler now answering the path (empty when none), so a test can wrap it.
    Handler handler(const std::string& path) const;

    // The answer for every request of the path until cleared.
    void setAnswer(const std::string& path, ScriptedAnswer answer);
    // Answers for the next requests of the path, used before any setAnswer answer. A
    // ScriptedAnswer::PassThrough() entry, queued or standing, hands its request to the path's
    // handler, whose answer then leaves after the entry's delay (a slow service).
    void queueAnswer(const std::string& path, ScriptedAnswer answer);
    void clearAnswers();
    // The standing and queued answers of one path cleared: its handler answers it again.
    void clearAnswers(const std::string& path);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsFor(const std::string& path) const;
    std::optional<RecordedRequest> lastRequest() const;
    size_t requestCount() const;
    void clearRequests();
    // Connections accepted since start.
    int connectionCount() const;
    // Waits until at least count requests were recorded; false on time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    // Whole answers to requests of the path written out since start (also to a client that had
    // stopped waiting), a held-back one once its time came: a test that checks that a late answer
    // changes nothing waits until it was sent. Dropped answers never count.
    size_t answersSentFor(const std::string& path) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace standin
