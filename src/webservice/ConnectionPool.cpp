#include "webservice/ConnectionPool.h"

#include <array>
#include <utility>

namespace webservice {

namespace {

// Lanes kept beyond this many at once are closed when returned: more threads than this rarely
// talk to the service at the same time.
constexpr size_t kMaxIdleLanes = 16;

}  // namespace

struct ConnectionPool::Lane {
    Lane() : multi(curl_multi_init()), easy(curl_easy_init()) {}
    ~Lane()
    {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    CURLM* multi;
    CURL* easy;
};

// One mutex for each kind of data the share object holds, as libcurl asks.
struct ConnectionPool::ShareLocks {
    std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes;

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        static_cast<ShareLocks*>(self)->mutexes[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* self)
    {
        static_cast<ShareLocks*>(self)->mutexes[data].unlock();
    }
};

ConnectionPool::Lease::Lease(ConnectionPool* pool, std::unique_ptr<Lane> lane)
    : m_pool(pool), m_lane(std::move(lane))
{
}

ConnectionPool::Lease::Lease(Lease&& other) noexcept
    : m_pool(std::exchange(other.m_pool, nullptr)), m_lane(std::move(other.m_lane))
{
}

ConnectionPool::Lease& ConnectionPool::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        giveBack();
        m_pool = std::exchange(other.m_pool, nullptr);
        m_lane = std::move(other.m_lane);
    }
    return *this;
}

ConnectionPool::Lease::~Lease()
{
    giveBack();
}

CURL* ConnectionPool::Lease::easy() const
{
    return m_lane ? m_lane->easy : nullptr;
}

CURLM* ConnectionPool::Lease::multi() const
{
    return m_lane ? m_lane->multi : nullptr;
}

void ConnectionPool::Lease::giveBack()
{
    if (m_pool && m_lane) m_pool->giveBack(std::move(m_lane));
    m_pool = nullptr;
}

ConnectionPool::ConnectionPool() : m_locks(std::make_unique<ShareLocks>()), m_share(curl_share_init())
{
    if (!m_share) return;
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &ShareLocks::Lock);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &ShareLocks::Unlock);
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, m_locks.get());
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    // The connection cache stays with the lanes: libcurl's shared connection cache is not safe
    // for transfers running on several threads at once.
}

ConnectionPool::~ConnectionPool()
{
    m_idle.clear();  // every easy handle leaves the share before it is cleaned up
    if (m_share) curl_share_cleanup(m_share);
}

ConnectionPool& ConnectionPool::Shared()
{
    static ConnectionPool pool;
    return pool;
}

ConnectionPool::Lease ConnectionPool::borrow()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<Lane> lane = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(this, std::move(lane));
        }
    }
    auto lane = std::make_unique<Lane>();
    if (!lane->easy || !lane->multi) return Lease(nullptr, nullptr);
    return Lease(this, std::move(lane));
}

void ConnectionPool::attachShare(CURL* easy) const
{
    if (m_share) curl_easy_setopt(easy, CURLOPT_SHARE, m_share);
}

size_t ConnectionPool::idleLanes() const
{
    std::lock_guard lock(m_mutex);
    return m_idle.size();
}

void ConnectionPool::giveBack(std::unique_ptr<Lane> lane)
{
    std::unique_lock lock(m_mutex);
    if (m_idle.size() < kMaxIdleLanes) {
        m_idle.push_back(std::move(lane));
        return;
    }
    lock.unlock();  // closing the lane's connections needs no lock
}

}  // namespace webservice
