/*
 * Turns the answer code of a change into what the user is told and, when the outcome is unknown,
 * polls the service until it answers. Tell picks the message and may start Follow, which stores
 * the probe and show callbacks and probes at once. ProbeNow runs the probe on a worker, and Probed
 * either starts the pause timer for another round or finishes by calling show. A generation number
 * ties each result to the follow-up that asked for it.
 */
#include "shell/ChangeOutcomeFollowUp.h"

#include "platform/MessageBox.h"
#include "shell/BackgroundRequests.h"
#include "webservice/CWebServiceClient.h"

#include <QPointer>

#include <algorithm>

QString UnknownChangeText(const QString& subject, const QString& step)
{
    // The two-argument arg fills both places in one pass, so a subject that itself contains "%2"
    // stays as it is.
    return QStringLiteral("%1是否已%2未能确认：请求已发出，服务却没有给出完整的应答。\n"
                          "页面将自动重新读取%1，显示服务上的状态；请查看后再决定，以免重复%2。")
        .arg(subject, step);
}

QString RefusedChangeText(const QString& subject, const QString& step, int code, const QString& message)
{
    return QStringLiteral("%1未能%2：%3").arg(subject, step, AnswerFailureText(code, message));
}

ChangeOutcomeFollowUp::ChangeOutcomeFollowUp(QObject* parent)
    : QObject(parent)
{
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, [this] { ProbeNow(); });
}

ChangeOutcomeFollowUp::~ChangeOutcomeFollowUp() = default;

webservice::ChangeOutcome ChangeOutcomeFollowUp::Tell(int code, const QString& message, const QString& subject,
                                                      const QString& step, Probe probe, Show show,
                                                      const QString& refusedText)
{
    const webservice::ChangeOutcome outcome = webservice::ChangeOutcomeOf(code);
    if (outcome == webservice::ChangeOutcome::Refused) {
        platform::ShowMessage(refusedText.isEmpty() ? RefusedChangeText(subject, step, code, message) : refusedText,
                              platform::MsgOk | platform::MsgIconError);
    } else if (outcome == webservice::ChangeOutcome::Unknown) {
        // This object may be destroyed while the message is up, so it is checked before its
        // members are touched again.
        QPointer<ChangeOutcomeFollowUp> alive(this);
        platform::ShowMessage(UnknownChangeText(subject, step), platform::MsgOk | platform::MsgIconError);
        if (alive)
            Follow(std::move(probe), std::move(show));
    }
    return outcome;
}

void ChangeOutcomeFollowUp::Follow(Probe probe, Show show)
{
    Stop();
    m_probe = std::move(probe);
    m_show = std::move(show);
    m_nextPauseMs = m_firstPauseMs;
    ProbeNow();
}

void ChangeOutcomeFollowUp::Stop()
{
    // Raising the number makes Probed ignore a result still queued from the earlier follow-up.
    ++m_generation;
    m_pause.stop();
    m_probe = nullptr;
    m_show = nullptr;
    // A probe on its way stops with its worker; its result, if it still comes, is of an old generation.
    m_requests.reset();
}

void ChangeOutcomeFollowUp::SetPauses(int firstMs, int longestMs)
{
    m_firstPauseMs = firstMs;
    m_longestPauseMs = longestMs;
}

void ChangeOutcomeFollowUp::ProbeNow()
{
    if (!m_probe)
        return;
    if (!m_requests)
        m_requests = std::make_unique<BackgroundRequests>();
    const int generation = m_generation;
    // The member keeps the probe, because later rounds run it again.
    m_requests->post<int>(m_probe, this, [this, generation](int code) { Probed(generation, code); });
}

void ChangeOutcomeFollowUp::Probed(int generation, int code)
{
    if (generation != m_generation || !m_probe)
        return;
    if (NoAnswerCame(code)) {
        m_pause.start(m_nextPauseMs);
        // With the default limits the pauses are 2000, 4000, 8000, 16000 and then 30000 ms, since
        // 32000 is capped.
        m_nextPauseMs = std::min(m_nextPauseMs * 2, m_longestPauseMs);
        return;
    }
    // Both callbacks are cleared before show runs: show may call Follow, and clearing afterwards
    // would wipe out the new follow-up.
    const Show show = std::move(m_show);
    m_probe = nullptr;
    m_show = nullptr;
    if (show)
        show();
}

ChangeOutcomeFollowUp::Probe BillReadProbe(int bid)
{
    return [bid] {
        std::vector<InvoiceInfo> shown;
        std::vector<InvoiceInfo> all;
        return theWebClient.GetReim(bid, 0, &shown, &all, nullptr);
    };
}
