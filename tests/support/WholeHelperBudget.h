#pragma once
// The whole of the helpers' one memory budget taken, as by other helpers' work: every helper's
// work that needs a share waits its turn meanwhile. Given back when released or when this goes,
// and at the latest after the suite's bound, so that a wait nothing else stops fails its test
// instead of hanging it.

#include "platform/HelperMemoryBudget.h"
#include "support/Waits.h"

#include <QTimer>

namespace testsupport {

class WholeHelperBudget {
public:
    WholeHelperBudget() : m_share(platform::HelperMemoryBudget::Program().Take(platform::HelperMemoryBudget::Program().Bytes(), {}))
    {
        m_giveBack.setSingleShot(true);
        QObject::connect(&m_giveBack, &QTimer::timeout, [this] { m_share.Release(); });
        m_giveBack.start(kPatientMs);
    }
    WholeHelperBudget(const WholeHelperBudget&) = delete;
    WholeHelperBudget& operator=(const WholeHelperBudget&) = delete;

    bool Held() const { return m_share.Held(); }
    void Release() { m_share.Release(); }
    // How many works wait for their turn now.
    static int Waiting() { return platform::HelperMemoryBudget::Program().Waiting(); }

private:
    platform::HelperMemoryBudget::Share m_share;
    QTimer m_giveBack;
};

}  // namespace testsupport
