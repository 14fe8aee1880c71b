// Failed items of a run, gathered from workers and shown once afterwards.
#include "uikit/FailureReporter.h"

#include "support/ScopedResponders.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(FailureReporter, ShowsOneWarningWithAtMostTwentyLines)
{
    struct Case { int failures; int boxes; int lines; };
    // The text is a heading, up to twenty failures and, beyond twenty, one closing line: 25
    // failures give 1 + 20 + 1 = 22 lines. Without failures there is no box at all.
    for (const Case& c : {Case{0, 0, 0}, Case{3, 1, 4}, Case{20, 1, 21}, Case{25, 1, 22}}) {
        testsupport::ScopedMessageResponder messages;
        FailureReporter reporter;
        std::vector<std::thread> workers;
        // One thread per failure makes the Add calls overlap; w is captured by value because the
        // loop goes on changing it.
        for (int w = 0; w < c.failures; ++w)
            workers.emplace_back([&reporter, w] { reporter.Add(QStringLiteral("发票%1").arg(w), QStringLiteral("下载失败")); });
        // Joining first makes sure that each failure has been added before Show reads them.
        for (auto& worker : workers)
            worker.join();
        reporter.Show(QStringLiteral("%1 项未能导出:"));
        ASSERT_EQ(messages.count(), c.boxes) << c.failures;
        if (c.boxes == 0)
            continue;
        const auto request = messages.requests().front();
        EXPECT_EQ(request.caption, QStringLiteral("Talvorium"));
        EXPECT_EQ(request.flags & platform::MsgIconMask, unsigned(platform::MsgIconWarning));
        const QStringList lines = request.text.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.front(), QStringLiteral("%1 项未能导出:").arg(c.failures));
        // The order of the lines depends on which thread came first, so only the ending is
        // compared.
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": 下载失败"))) << lines[1].toStdString();
    }
}

}  // namespace
