#pragma once
// A periodic service request that never makes the window wait on the network. Each tick of its
// timer asks the owner, on the GUI thread, for the request to send now (it takes the page's
// current state by value), runs that request on a BackgroundRequests worker and hands the answer
// back to the owner on the GUI thread. A tick that comes while the previous request is still out
// is skipped, so requests never overlap and answers come in order. Stop() (or a new Start())
// drops the answer of a request still out. Destroying the poller stops a running request and
// joins its worker.
//
//     m_poller.Start<Answer>(std::chrono::milliseconds(3000),
//         [this] { return [fields = CurrentFields()] { return Ask(fields); }; },   // GUI thread
//         [this](Answer answer) { Show(answer); });                                // GUI thread

#include "shell/BackgroundRequests.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class RequestPoller : public QObject
{
    Q_OBJECT
public:
    explicit RequestPoller(QObject* parent = nullptr);
    ~RequestPoller() override;

    // Polls every `interval`, the first request one interval from now; replaces an earlier start.
    // `prepare` returns the blocking request (never touching a widget or a shared record);
    // `take` receives its answer.
    template <class Answer>
    void Start(std::chrono::milliseconds interval, std::function<std::function<Answer()>()> prepare,
               std::function<void(Answer)> take)
    {
        m_tick = [this, prepare = std::move(prepare), take = std::move(take)] {
            const quint64 generation = m_generation;
            ++m_outstanding;
            m_requests->post<Answer>(prepare(), this, [this, generation, take](Answer answer) {
                --m_outstanding;
                if (generation == m_generation)
                    take(std::move(answer));
            });
        };
        StartTimer(interval);
    }
    // No further tick; the answer of a request still out is dropped.
    void Stop();
    // True between Start() and Stop().
    bool IsActive() const { return m_timer.isActive(); }
    // True while a request is out (also one whose answer Stop() dropped).
    bool IsWaiting() const { return m_outstanding > 0; }

private:
    void StartTimer(std::chrono::milliseconds interval);
    void OnTimer();

    QTimer m_timer;
    std::function<void()> m_tick;
    quint64 m_generation = 0;
    int m_outstanding = 0;
    std::unique_ptr<BackgroundRequests> m_requests;
};
