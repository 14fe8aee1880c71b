#pragma once
// The answers that end the session: the account signed in elsewhere (-90016), the sign-in
// expired (-90017), the user's rights changed (-90020). Each shows its box (through the
// message-box channel, which reaches the GUI thread from any thread) and then asks the main
// window to close through the hook the shell installs.

#include <QString>
#include <atomic>
#include <functional>

// Set when the first once-per-run box was shown; never reset during a run.
extern std::atomic<bool> g_bSessionEndShown;

namespace webservice {

enum class SessionEndPolicy {
    // Every code at most once per run (the form poster).
    OncePerRun,
    // -90016 and -90017 every time, only -90020 once per run (column-list poster, uploads).
    RepeatSignOutCodes,
};

// Searches the decoded answer for "code":-90016, -90017, -90020 in that order (a plain text
// search, so -900160 counts as -90016) and handles the first code found. Returns true when a
// box was shown.
bool HandleSessionEndingAnswer(const QString& decodedAnswer, SessionEndPolicy policy);
// The same for a code already read from the answer.
bool HandleSessionEndingCode(int code, SessionEndPolicy policy);

// The shell's way to close its main window (queued to the GUI thread by the shell). Returns
// the previous hook.
std::function<void()> SetCloseRequestHook(std::function<void()> hook);

}  // namespace webservice
