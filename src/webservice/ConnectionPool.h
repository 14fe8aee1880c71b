#pragma once
// The process's connections to the service, for every thread. A transfer borrows a lane (an easy
// handle in its own multi handle, which keeps that lane's open connections) and gives it back when
// it ends, so the next request on any thread finds the connection warm. While a lane is lent only
// its borrower touches it, which is how libcurl wants handles and connections used across
// threads. The lanes also share one libcurl share object for resolved names and TLS sessions, so a
// lane that must connect anew resumes the TLS session instead of doing a full handshake.

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <vector>

namespace webservice {

class ConnectionPool {
public:
    struct Lane;

    // A borrowed lane; returned to the pool when the lease ends.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // Null when libcurl could not make a handle.
        CURL* easy() const;
        CURLM* multi() const;

    private:
        friend class ConnectionPool;
        Lease(ConnectionPool* pool, std::unique_ptr<Lane> lane);
        void giveBack();

        ConnectionPool* m_pool = nullptr;
        std::unique_ptr<Lane> m_lane;
    };

    ConnectionPool();
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // The pool every transfer of the process uses.
    static ConnectionPool& Shared();

    // The most recently returned lane (the warmest connection), or a new one.
    Lease borrow();
    // Attaches the shared name and TLS session caches; again after every curl_easy_reset.
    void attachShare(CURL* easy) const;
    // Lanes waiting to be borrowed.
    size_t idleLanes() const;

private:
    struct ShareLocks;
    void giveBack(std::unique_ptr<Lane> lane);

    std::unique_ptr<ShareLocks> m_locks;
    CURLSH* m_share = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Lane>> m_idle;
};

}  // namespace webservice
