#include "webservice/SessionEnding.h"

#include "platform/MessageBox.h"

#include <mutex>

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

std::function<void()>& Hook()
{
    static std::function<void()> hook;
    return hook;
}

bool ShowAndClose(const SessionEndCode& entry, SessionEndPolicy policy)
{
    const bool repeats = policy == SessionEndPolicy::RepeatSignOutCodes && entry.code != -90020;
    // exchange() lets exactly one thread win the once-per-run box even when answers race.
    if (!repeats && g_bSessionEndShown.exchange(true)) return false;
    platform::ShowMessage(QString::fromUtf16(entry.text), platform::MsgOk | platform::MsgIconError);
    std::function<void()> hook;
    {
        std::lock_guard lock(HookMutex());
        hook = Hook();
    }
    if (hook) hook();
    return true;
}

}  // namespace

bool HandleSessionEndingAnswer(const QString& decodedAnswer, SessionEndPolicy policy)
{
    for (const SessionEndCode& entry : kCodes) {
        if (decodedAnswer.contains(QStringLiteral("\"code\":") + QString::number(entry.code)))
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

std::function<void()> SetCloseRequestHook(std::function<void()> hook)
{
    std::lock_guard lock(HookMutex());
    std::swap(Hook(), hook);
    return hook;
}

}  // namespace webservice
