#include "platform/QueuedCall.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

TEST(QueuedCall, RunsOnTheReceiversThreadOrIsDroppedWithWhatItCarries)
{
    QObject receiver;
    std::optional<int> seen;
    QThread* ranOn = nullptr;
    auto carried = std::make_unique<int>(7);  // a call may carry what can only be moved
    std::thread([&] {
        EXPECT_TRUE(platform::PostQueued(&receiver, [&, value = std::move(carried)] {
            seen = *value;
            ranOn = QThread::currentThread();
        }));
    }).join();
    EXPECT_FALSE(seen) << "nothing runs before the receiver's thread turns its loop";
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(ranOn, QThread::currentThread());

    // A receiver that is gone before its loop turns drops the call and what it carried.
    const auto shared = std::make_shared<int>(1);
    {
        QObject doomed;
        std::thread([&] { platform::PostQueued(&doomed, [shared, &seen] { seen = 0; }); }).join();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(shared.use_count(), 1);

    EXPECT_FALSE(platform::PostQueued(nullptr, [] {}));
}
