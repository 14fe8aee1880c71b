/*
 * Derives the seconds left from the moment of opening instead of decrementing a counter, so late
 * or skipped calls to CountDeleteRight lose no time.
 */
#include "invoicemanage/DeleteRight.h"

#include "platform/Clock.h"

#include <algorithm>

int theDeleteRightSeconds = 0;
QString theDeleteMobileCode;
QString theDeleteSession;

namespace {
qint64 g_openedAt = 0;
}

void OpenDeleteRight(const QString& code)
{
    theDeleteMobileCode = code;
    theDeleteRightSeconds = kDeleteRightSeconds;
    g_openedAt = platform::NowMSecs();
}

int CountDeleteRight()
{
    if (theDeleteRightSeconds <= 0) {
        theDeleteRightSeconds = 0;
        return 0;
    }
    // A clock set back counts as no time passed.
    const qint64 elapsedSeconds = std::max<qint64>(0, platform::NowMSecs() - g_openedAt) / 1000;
    // Opened 45900 ms ago, the division gives 45 whole seconds and 555 remain.
    theDeleteRightSeconds = static_cast<int>(std::max<qint64>(0, kDeleteRightSeconds - elapsedSeconds));
    return theDeleteRightSeconds;
}
