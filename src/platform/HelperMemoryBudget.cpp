/*
 * Rations a number of bytes among threads with a ticket queue under one mutex. Take queues a
 * ticket and sleeps until it is at the front and its bytes fit, then adds them to the taken total;
 * the returned Share subtracts them through Give when released. Leaving the queue, giving back and
 * resizing each wake all waiters to check again.
 */
#include "platform/HelperMemoryBudget.h"

#include <algorithm>
#include <utility>
#include <unistd.h>

namespace platform {

qint64 HelperMemoryBudget::DefaultBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageBytes <= 0)
        return qint64(2) << 30;
    return qint64(pages) * pageBytes / 4;
}

HelperMemoryBudget& HelperMemoryBudget::Program()
{
    static HelperMemoryBudget budget(DefaultBytes());
    return budget;
}

HelperMemoryBudget::HelperMemoryBudget(qint64 bytes) : m_bytes(bytes) {}

HelperMemoryBudget::Share::Share(Share&& other) noexcept : m_budget(other.m_budget), m_bytes(other.m_bytes)
{
    other.m_budget = nullptr;
}

HelperMemoryBudget::Share& HelperMemoryBudget::Share::operator=(Share&& other) noexcept
{
    if (this != &other) {
        Release();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = other.m_bytes;
    }
    return *this;
}

void HelperMemoryBudget::Share::Release()
{
    // The pointer is cleared as Give is called, so releasing twice gives the bytes back once.
    if (m_budget)
        std::exchange(m_budget, nullptr)->Give(m_bytes);
}

bool HelperMemoryBudget::Fits(qint64 bytes) const
{
    // With a budget of 100 and 60 taken, 40 more fit and 41 wait; with nothing taken, even 150
    // pass.
    return m_taken == 0 || m_taken + bytes <= m_bytes;
}

HelperMemoryBudget::Share HelperMemoryBudget::Take(qint64 bytes, const std::stop_token& stop)
{
    bytes = std::max<qint64>(bytes, 0);
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = m_nextTicket++;
    // A list iterator survives other takers' erasures, so a taker stopped in mid-queue can still
    // remove its own ticket.
    const auto place = m_queue.insert(m_queue.end(), ticket);
    const bool turn = m_changed.wait(lock, stop, [&] { return m_queue.front() == ticket && Fits(bytes); });
    m_queue.erase(place);
    if (turn)
        m_taken += bytes;
    // The next in line may fit beside this one, or be first now that this one gave up.
    m_changed.notify_all();
    return turn ? Share(this, bytes) : Share();
}

void HelperMemoryBudget::Give(qint64 bytes)
{
    {
        const std::lock_guard lock(m_mutex);
        m_taken -= bytes;
    }
    m_changed.notify_all();
}

void HelperMemoryBudget::SetBytes(qint64 bytes)
{
    {
        const std::lock_guard lock(m_mutex);
        m_bytes = bytes;
    }
    m_changed.notify_all();
}

qint64 HelperMemoryBudget::Bytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_bytes;
}

int HelperMemoryBudget::Waiting() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_queue.size());
}

}  // namespace platform
