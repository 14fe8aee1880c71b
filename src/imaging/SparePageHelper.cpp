#include "imaging/SparePageHelper.h"

#include "foundation/WorkerFailure.h"
#include "imaging/PdfPageChild.h"

namespace {
// A spare that ends again and again as it is taken is not waited for more than this many times:
// the picture's own request then starts a helper of its own.
constexpr int kLostSparesAtMost = 2;
}  // namespace

SparePageHelper::Shared::Shared() = default;
SparePageHelper::Shared::~Shared() = default;

SparePageHelper::SparePageHelper() : m_shared(std::make_shared<Shared>()) {}

SparePageHelper::~SparePageHelper()
{
    m_stop.request_stop();
    // The thread kills and reaps the spare it kept as it ends.
    m_starter.JoinWithin();
}

void SparePageHelper::Prepare()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->wanted = true;
    if (!m_starter.Joinable())
        m_starter = platform::BoundedThread([shared = m_shared, stop = m_stop.get_token()] { StartSpares(*shared, stop); });
    m_shared->changed.notify_all();
}

std::unique_ptr<PdfPageChild> SparePageHelper::Take(const std::stop_token& stop)
{
    Prepare();
    Shared& shared = *m_shared;
    std::unique_lock lock(shared.mutex);
    for (int lost = 0;; ++lost) {
        if (!shared.changed.wait(lock, stop, [&shared] { return shared.spare != nullptr || shared.starterFailed; }))
            return nullptr;
        if (!shared.spare)
            return std::make_unique<PdfPageChild>();
        std::unique_ptr<PdfPageChild> taken = std::move(shared.spare);
        shared.changed.notify_all();  // the next spare
        if (!taken->HelperLost() || lost + 1 >= kLostSparesAtMost)
            return taken;
    }
}

bool SparePageHelper::SpareReady()
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->spare != nullptr;
}

void SparePageHelper::StartSpares(Shared& shared, const std::stop_token& stop)
{
    std::unique_lock lock(shared.mutex);
    const bool keptStarting = CatchWorkerFailure(
        QStringLiteral("page helper start"),
        [&] {
            while (shared.changed.wait(lock, stop, [&shared] { return shared.wanted && shared.spare == nullptr; })) {
                lock.unlock();
                auto helper = std::make_unique<PdfPageChild>();
                // A first request that asks next to nothing: the spare is handed out only once it
                // has loaded what it draws with, and one that cannot start is found out here.
                if (helper->StartHelper())
                    helper->OpensWithPages(QString(), stop);
                lock.lock();
                shared.spare = std::move(helper);
                shared.changed.notify_all();
            }
            return true;
        },
        [](const QString&) { return false; });
    if (!lock.owns_lock())
        lock.lock();
    // A picture waiting for a spare is not left waiting: it starts a helper of its own.
    shared.starterFailed = !keptStarting;
    shared.changed.notify_all();
    // The spare's helper ends with this thread: killed and reaped here, not left to the kernel.
    shared.spare.reset();
}
