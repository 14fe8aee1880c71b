/*
 * Answers the capture controller's questions from public fields a test sets beforehand, and keeps
 * its requests in vectors and a counter for the test to read afterwards. Nothing is refreshed,
 * timed or relayed here, so a test plays the follow-up itself, if need be from the timer callback.
 */
#pragma once
// A capture host for the tests: a plain widget that records what the controller asks of it.

#include "invoicecapture/CaptureHost.h"
#include "uikit/CDlgProgress.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CaptureTestHost : public CaptureHost {
public:
    // Leaving the bill out gives a host that reports no bill, which differs from a bill numbered
    // 0.
    explicit CaptureTestHost(CaptureFamily family, std::optional<int> bill = std::nullopt)
        : family(family), bill(bill)
    {
    }

    CaptureFamily Family() const override { return family; }
    std::optional<int> BillId() const override { return bill; }
    QString BillDate() const override { return billDate; }
    QWidget* HostWidget() override { return &view; }
    CParvaneSysAgentDoc* Document() override { return document; }
    void SetTimer(int timerId, int intervalMs) override
    {
        // No real timer starts: SetTimer(7, 500) just appends {7, 500}, and repeated settings of
        // one id stay as separate entries.
        timers.emplace_back(timerId, intervalMs);
        if (onTimer)
            onTimer(timerId, intervalMs);
    }
    CDlgProgress& ProgressDialog() override { return progress; }
    int PollInterval() const override { return pollInterval; }
    void RefreshList(ListRefreshSteps steps) override { refreshes.push_back(steps); }
    void RelayHotKey(int key) override { relayedKeys.push_back(key); }
    void EnterPressed() override { ++plainEnters; }

    CaptureFamily family;
    std::optional<int> bill;
    QString billDate;
    int pollInterval = 5000;
    CParvaneSysAgentDoc* document = nullptr;
    std::function<void(int timerId, int intervalMs)> onTimer;  // runs after the setting is recorded
    // Held by value, so a QApplication must exist before the host is built.
    QWidget view;
    CDlgProgress progress;
    std::vector<std::pair<int, int>> timers;
    std::vector<ListRefreshSteps> refreshes;
    std::vector<int> relayedKeys;
    int plainEnters = 0;
};
