// The scan-and-compare dialog's refresh: timers 1 and 2 fetch the pages again off the GUI thread,
// one request at a time; the pages are matched and counted on the GUI thread.
#include "review/CDlgExpenseManageScanCheck.h"

#include "review/CListViewEX.h"
#include "review/ScanPageMatching.h"
#include "shell/RequestPoller.h"
#include "webservice/CWebServiceClient.h"

int CDlgExpenseManageScanCheck::ActiveTimer() const
{
    return m_poller->IsActive() ? m_activeTimer : 0;
}

// Setting a timer again replaces its period. Timer 2 only confirms a quiet tick of timer 1, so
// starting timer 1 takes its place: the ticks never overlap.
void CDlgExpenseManageScanCheck::SetTimer(int timerId, int periodMs)
{
    m_activeTimer = timerId;
    m_activePeriodMs = periodMs;
    m_poller->Start<RefreshAnswer>(
        std::chrono::milliseconds(periodMs),
        [this] {
            m_refreshRule.BeginTick(int(m_vecScans.size()));
            return [bid = m_bill.bid, batchNos = m_vecBatchNo] {
                RefreshAnswer answer;
                QString msg;
                int complete = 1;
                answer.code = theWebClient.GetInvoiceScan(bid, answer.scans, msg, complete, batchNos);
                answer.complete = complete != 0;
                return answer;
            };
        },
        [this, timerId](RefreshAnswer answer) { OnRefreshAnswer(timerId, std::move(answer)); });
    emit timerStarted(timerId, periodMs);
}

void CDlgExpenseManageScanCheck::StopTimers()
{
    m_poller->Stop();
    m_activeTimer = 0;
    m_activePeriodMs = 0;
}

void CDlgExpenseManageScanCheck::OnRefreshAnswer(int timerId, RefreshAnswer answer)
{
    m_refreshRule.FetchDone(answer.code, answer.complete, answer.scans);
    // A failed fetch shows no page for this tick, as the web object leaves the list empty.
    m_vecScans = std::move(answer.scans);
    RefreshScanLayouts(m_vecScans, m_vecPaperGroups, m_vecBillGroups);
    m_pPaperPane->SetGroups(m_vecPaperGroups);
    m_pBillPane->SetGroups(m_vecBillGroups);
    CountBothSides();

    const ScanTimerCommand command = m_refreshRule.EndTick(timerId);
    if (command.stopTimer == timerId && m_activeTimer == timerId)
        StopTimers();
    if (command.startTimer != 0)
        SetTimer(command.startTimer, command.startPeriodMs);
}
