#pragma once
// Pacing and limit of the automatic binding of uploaded invoices. A list that asks the service
// again after every "code" 0 would keep asking for as long as the service keeps saying so; this
// gives the asking an end: after the limit a 0 counts as a time-out, which the caller reports as
// a failure. The time comes from the program's clock, so tests can move it.

#include <QtGlobal>

class AutoBindPolling {
public:
    static constexpr qint64 kDefaultLimitMs = 30000;
    // Pause before the next request while the service still binds.
    static constexpr int kIntervalMs = 100;
    // The result a caller receives when the limit ran out.
    static constexpr int kTimedOut = -3;

    // Starts counting now.
    explicit AutoBindPolling(qint64 limitMs = kDefaultLimitMs);

    // The result to act on after one request: the request's own result, except that a 0 after
    // the limit becomes kTimedOut. Only a returned 0 means "ask again".
    int Judge(int result) const;
    bool AskAgain(int result) const { return Judge(result) == 0; }

private:
    qint64 m_startMs;
    qint64 m_limitMs;
};
