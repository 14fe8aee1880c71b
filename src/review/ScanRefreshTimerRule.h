#pragma once
// When the scan-and-compare dialog stops refreshing. Timer 1 refreshes until a tick finds nothing
// changing; timer 2 then confirms that once more a second later and stops at its own first quiet
// tick. A tick is quiet when the fetch succeeded, every upload of the dialog is listed, the
// number of pages stayed the same and no page is still being recognised.

#include "foundation/ScanCheckInfo.h"

#include <vector>

// What the dialog does with its timers after a tick; 0 names no timer.
struct ScanTimerCommand
{
    int stopTimer = 0;
    int startTimer = 0;
    int startPeriodMs = 0;

    bool operator==(const ScanTimerCommand&) const = default;
};

class ScanRefreshTimerRule
{
public:
    static constexpr int kRefreshTimer = 1;
    static constexpr int kConfirmTimer = 2;
    static constexpr int kConfirmPeriodMs = 1000;
    static constexpr int kRecognisingState = 4;

    // Before the fetch: the number of pages shown so far.
    void BeginTick(int pageCount);
    // After the fetch: its answer code, whether every batch of the dialog was listed, and the
    // pages it returned. Returns whether the tick was quiet.
    bool FetchDone(int code, bool complete, const std::vector<ScanCheckInfo>& pages);
    bool IsQuiet() const { return m_quiet; }
    // The timer change that ends a tick of that timer.
    ScanTimerCommand EndTick(int timerId) const;

private:
    int m_pageCount = 0;
    bool m_quiet = true;
};
