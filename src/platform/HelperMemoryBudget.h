#pragma once
// The memory all the program's helper processes may take together (platform/HelperProcess.h):
// each is held by the kernel to an address space of its own, and a helper's work on one request
// takes a share of this budget as large as that address space for as long as it lasts. Work
// beyond the budget waits its turn, first come first served, instead of starting another helper
// that might grow as large; a wait for a turn ends at once when the caller's stop is requested.
// A share larger than the whole budget is taken when nothing else is, so every request is
// served in its turn.

#include <QtGlobal>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <stop_token>

namespace platform {

class HelperMemoryBudget {
public:
    // A quarter of the machine's memory: the program itself, the desktop and the user's other
    // programs keep the rest whatever the helpers are asked to draw.
    static qint64 DefaultBytes();
    // The program's one budget, of DefaultBytes unless a test or bench set another.
    static HelperMemoryBudget& Program();

    explicit HelperMemoryBudget(qint64 bytes);
    HelperMemoryBudget(const HelperMemoryBudget&) = delete;
    HelperMemoryBudget& operator=(const HelperMemoryBudget&) = delete;

    // A share taken: given back when it goes (or is replaced), unless it was empty.
    class Share {
    public:
        Share() = default;
        ~Share() { Release(); }
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        bool Held() const { return m_budget != nullptr; }
        void Release();

    private:
        friend class HelperMemoryBudget;
        Share(HelperMemoryBudget* budget, qint64 bytes) : m_budget(budget), m_bytes(bytes) {}
        HelperMemoryBudget* m_budget = nullptr;
        qint64 m_bytes = 0;
    };

    // Waits for the turn of a share of bytes and takes it; an empty share when stop was requested
    // first. The budget must outlive the share.
    Share Take(qint64 bytes, const std::stop_token& stop);

    // From now on: shares already taken stay, waits are judged against the new size.
    void SetBytes(qint64 bytes);
    qint64 Bytes() const;
    // How many takers wait for their turn now.
    int Waiting() const;

private:
    void Give(qint64 bytes);
    bool Fits(qint64 bytes) const;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    qint64 m_bytes;
    qint64 m_taken = 0;
    std::list<std::uint64_t> m_queue;  // the waiting takers' tickets, first come first
    std::uint64_t m_nextTicket = 0;
};

}  // namespace platform
