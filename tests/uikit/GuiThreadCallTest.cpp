// A worker's call on the GUI thread: it runs and is waited for, unless the worker's job is
// stopped before the GUI thread begins it; then the worker gives up at once and it never runs.

#include "uikit/GuiThreadCall.h"
#include "webservice/CurlExchange.h"
#include "support/Waits.h"

#include <QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <stop_token>
#include <thread>

TEST(GuiThreadCall, AWorkerWaitsForTheCallUnlessItsJobIsStoppedFirst)
{
    struct Case {
        const char* name;
        bool stopWhileWaiting;
        bool expectRan;
    };
    for (const Case c : {Case{"runs and is waited for", false, true}, Case{"stopped before it began", true, false}}) {
        SCOPED_TRACE(c.name);
        std::stop_source stop;
        std::atomic<int> calls{0};
        std::atomic<bool> finished{false};
        bool ran = false;
        std::thread worker([&] {
            const webservice::TransferStopScope lent(stop.get_token());
            ran = uikit::CallOnGuiThread([&] { ++calls; });
            finished = true;
        });
        if (c.stopWhileWaiting) {
            // The GUI thread is busy (as when it waits for a join) and never gets to the call.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stop.request_stop();
            worker.join();
        } else {
            ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.load(); }));
            worker.join();
        }
        QCoreApplication::processEvents();  // an abandoned call must not run late either
        EXPECT_EQ(ran, c.expectRan);
        EXPECT_EQ(calls, c.expectRan ? 1 : 0);
    }
}
