#pragma once
// The answers that end the session: the account signed in elsewhere (-90016), the sign-in
// expired (-90017), the user's rights changed (-90020). Each is announced (its box, then the
// main window's close) through the announcer the shell installs, which posts both to the GUI
// thread, so the thread that received the answer never waits on the box.

#include <QString>
#include <atomic>
#include <functional>
#include <string_view>

// Set when the first once-per-run box was shown; never reset during a run.
extern std::atomic<bool> g_bSessionEndShown;

namespace webservice {

enum class SessionEndPolicy {
    // Every code at most once per run (the form poster).
    OncePerRun,
    // -90016 and -90017 every time, only -90020 once per run (column-list poster, uploads).
    RepeatSignOutCodes,
};

// Searches the decoded answer (UTF-8) for "code":-90016, -90017, -90020 in that order (a plain text
// search, so -900160 counts as -90016) and handles the first code found. Returns true when a
// box was shown.
bool HandleSessionEndingAnswer(std::string_view decodedAnswer, SessionEndPolicy policy);
// The same for a code already read from the answer.
bool HandleSessionEndingCode(int code, SessionEndPolicy policy);

// Announces a session end with the text of its box; called on the thread that received the
// answer, so it must only post. Without an announcer the box is shown through the message channel
// (at once on the GUI thread, posted to it from any other) and nothing closes (a program with no
// main window yet).
using SessionEndAnnouncer = std::function<void(const QString& boxText)>;
// Installs the announcer and returns the previous one.
SessionEndAnnouncer SetSessionEndAnnouncer(SessionEndAnnouncer announcer);
// The session-end box itself: the text with an OK button and the stop icon, captioned
// "Talvorium", through the message channel.
void ShowSessionEndBox(const QString& text);

}  // namespace webservice
