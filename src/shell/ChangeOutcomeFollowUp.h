#pragma once
// How a page tells the outcome of a change it sent to the service (提交, 编辑, 删除, a saved
// figure, a decision) and learns what became of it when no whole answer came. A refusal is told
// with its reason. An unknown outcome is told as unknown, naming the records and the step, never
// as not done; the page then reads the records again by itself: at once, and, while the service
// still gives no answer, again after growing pauses until it answers, and then shows what the
// service holds. Every bill and invoice change of the pages goes through one of these.

#include "webservice/ChangeOutcome.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class BackgroundRequests;

// subject names the records ("报销单“5月差旅”"), step the change ("送交审核").
QString UnknownChangeText(const QString& subject, const QString& step);
QString RefusedChangeText(const QString& subject, const QString& step, int code, const QString& message);

class ChangeOutcomeFollowUp : public QObject
{
public:
    // A read of the service on a worker (inputs by value, no widget): its answer's code.
    using Probe = std::function<int()>;
    // On the GUI thread, once the service answered: reads the changed records again and shows them
    // as after a change that was done.
    using Show = std::function<void()>;

    static constexpr int kFirstPauseMs = 2000;
    static constexpr int kLongestPauseMs = 30000;

    explicit ChangeOutcomeFollowUp(QObject* parent = nullptr);
    ~ChangeOutcomeFollowUp() override;

    // Says nothing and returns Done for code 0. A refusal shows refusedText (empty: the words of
    // RefusedChangeText) in an error box. An unknown outcome shows UnknownChangeText in an error
    // box and then follows (Follow). Returns the outcome.
    webservice::ChangeOutcome Tell(int code, const QString& message, const QString& subject, const QString& step,
                                   Probe probe, Show show, const QString& refusedText = QString());
    // Runs probe at once and after each pause while no answer of the service came; show follows
    // the first answer. Replaces a follow-up still running.
    void Follow(Probe probe, Show show);
    // Ends a follow-up (the page shows other records now); a probe on its way is stopped.
    void Stop();
    bool IsFollowing() const { return static_cast<bool>(m_probe); }
    void SetPauses(int firstMs, int longestMs);

private:
    void ProbeNow();
    void Probed(int generation, int code);

    std::unique_ptr<BackgroundRequests> m_requests;
    QTimer m_pause;
    Probe m_probe;
    Show m_show;
    int m_generation = 0;
    int m_nextPauseMs = kFirstPauseMs;
    int m_firstPauseMs = kFirstPauseMs;
    int m_longestPauseMs = kLongestPauseMs;
};

// The probe after a change of a bill or of its invoices: a read of the bill's invoices, the first
// thing its panes need; its answer, whatever it says, tells that the service answers again.
ChangeOutcomeFollowUp::Probe BillReadProbe(int bid);
