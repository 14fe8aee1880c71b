/*
 * Matches an answer against a table of session-ending codes and announces the one it finds. Both
 * entry points end in ShowAndClose, which applies the once-per-run flag, copies the installed
 * announcer and picks the way the text is shown. The flag is atomic and the announcer has a mutex,
 * since answers may arrive on several threads.
 */
#include "webservice/SessionEnding.h"

#include "platform/MessageBox.h"
#include "platform/QueuedCall.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>
#include <string>

std::atomic<bool> g_bSessionEndShown{false};

namespace webservice {

namespace {

struct SessionEndCode {
    int code;
    const char16_t* text;
};

constexpr SessionEndCode kCodes[] = {
    {-90016, u"账号已在其他地方登陆"},
    {-90017, u"账号已登录过期，请重新登录"},
    {-90020, u"用户权限已变更"},
};

std::mutex& HookMutex()
{
    static std::mutex mutex;
    return mutex;
}

SessionEndAnnouncer& Announcer()
{
    static SessionEndAnnouncer announcer;
    return announcer;
}

bool ShowAndClose(const SessionEndCode& entry, SessionEndPolicy policy)
{
    // The flag is shared by all codes. A repeating code neither reads nor sets it, so a -90020
    // after it still gets its box; after a once-per-run box for -90016, a -90020 gets none.
    const bool repeats = policy == SessionEndPolicy::RepeatSignOutCodes && entry.code != -90020;
    // exchange() lets exactly one thread win the once-per-run box even when answers race.
    if (!repeats && g_bSessionEndShown.exchange(true)) return false;
    SessionEndAnnouncer announcer;
    {
        // Only the copy is made under the lock. An announcer that installs another one would
        // otherwise block on the mutex its own thread holds.
        std::lock_guard lock(HookMutex());
        announcer = Announcer();
    }
    const QString text = QString::fromUtf16(entry.text);
    QCoreApplication* application = QCoreApplication::instance();
    if (announcer)
        announcer(text);
    else if (application && QThread::currentThread() != application->thread())
        platform::PostQueued(application, [text] { ShowSessionEndBox(text); });  // a worker shows no box
    else
        ShowSessionEndBox(text);
    return true;
}

}  // namespace

bool HandleSessionEndingAnswer(std::string_view decodedAnswer, SessionEndPolicy policy)
{
    for (const SessionEndCode& entry : kCodes) {
        // The first row found ends the search even if its box is held back, so false can also mean
        // a code already announced.
        if (decodedAnswer.find("\"code\":" + std::to_string(entry.code)) != std::string_view::npos)
            return ShowAndClose(entry, policy);
    }
    return false;
}

bool HandleSessionEndingCode(int code, SessionEndPolicy policy)
{
    for (const SessionEndCode& entry : kCodes) {
        if (entry.code == code) return ShowAndClose(entry, policy);
    }
    return false;
}

SessionEndAnnouncer SetSessionEndAnnouncer(SessionEndAnnouncer announcer)
{
    std::lock_guard lock(HookMutex());
    // After the swap the parameter holds the previous announcer, which is what gets returned.
    std::swap(Announcer(), announcer);
    return announcer;
}

void ShowSessionEndBox(const QString& text)
{
    platform::ShowMessage(text, platform::MsgOk | platform::MsgIconError);
}

}  // namespace webservice
