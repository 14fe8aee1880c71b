#include "imaging/SparePageHelper.h"

#include "foundation/WorkerFailure.h"
#include "imaging/PdfPageChild.h"

namespace {
// A spare that ends again and again as it is taken is not waited for more than this many times:
// the picture's own request then starts a helper of its own.
constexpr int kLostSparesAtMost = 2;
}  // namespace

SparePageHelper::SparePageHelper() = default;

SparePageHelper::~SparePageHelper()
{
    if (m_starter.joinable()) {
        m_starter.request_stop();
        m_starter.join();
    }
    // The thread killed and reaped the spare it kept as it ended.
}

void SparePageHelper::Prepare()
{
    const std::lock_guard lock(m_mutex);
    m_wanted = true;
    if (!m_starter.joinable())
        m_starter = std::jthread([this](std::stop_token stop) { StartSpares(stop); });
    m_changed.notify_all();
}

std::unique_ptr<PdfPageChild> SparePageHelper::Take(const std::stop_token& stop)
{
    Prepare();
    std::unique_lock lock(m_mutex);
    for (int lost = 0;; ++lost) {
        if (!m_changed.wait(lock, stop, [this] { return m_spare != nullptr || m_starterFailed; }))
            return nullptr;
        if (!m_spare)
            return std::make_unique<PdfPageChild>();
        std::unique_ptr<PdfPageChild> taken = std::move(m_spare);
        m_changed.notify_all();  // the next spare
        if (!taken->HelperLost() || lost + 1 >= kLostSparesAtMost)
            return taken;
    }
}

bool SparePageHelper::SpareReady()
{
    const std::lock_guard lock(m_mutex);
    return m_spare != nullptr;
}

void SparePageHelper::StartSpares(const std::stop_token& stop)
{
    std::unique_lock lock(m_mutex);
    const bool keptStarting = CatchWorkerFailure(
        QStringLiteral("page helper start"),
        [&] {
            while (m_changed.wait(lock, stop, [this] { return m_wanted && m_spare == nullptr; })) {
                lock.unlock();
                auto helper = std::make_unique<PdfPageChild>();
                // A first request that asks next to nothing: the spare is handed out only once it
                // has loaded what it draws with, and one that cannot start is found out here.
                if (helper->StartHelper())
                    helper->OpensWithPages(QString(), stop);
                lock.lock();
                m_spare = std::move(helper);
                m_changed.notify_all();
            }
            return true;
        },
        [](const QString&) { return false; });
    if (!lock.owns_lock())
        lock.lock();
    // A picture waiting for a spare is not left waiting: it starts a helper of its own.
    m_starterFailed = !keptStarting;
    m_changed.notify_all();
    // The spare's helper ends with this thread: killed and reaped here, not left to the kernel.
    m_spare.reset();
}
