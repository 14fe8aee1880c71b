#include "shell/RequestPoller.h"

RequestPoller::RequestPoller(QObject* parent)
    : QObject(parent)
    , m_requests(std::make_unique<BackgroundRequests>())
{
    connect(&m_timer, &QTimer::timeout, this, &RequestPoller::OnTimer);
}

// The worker is joined (and a running request stopped) before the timer and the tick go.
RequestPoller::~RequestPoller()
{
    m_timer.stop();
    m_requests.reset();
}

void RequestPoller::StartTimer(std::chrono::milliseconds interval)
{
    ++m_generation;
    m_timer.start(interval);
}

void RequestPoller::Stop()
{
    ++m_generation;
    m_timer.stop();
}

void RequestPoller::OnTimer()
{
    if (m_outstanding > 0 || !m_tick)
        return;
    m_tick();
}
