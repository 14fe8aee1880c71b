#pragma once
// A yes-or-no check of data run on a thread of its own beside other work on the same data, so
// that the two together take the time of the longer on a machine with a core to spare. The check
// is handed a stop token: it ends early once its answer is no longer wanted (the work beside it
// refused the data), and the owner waits only for that. Whatever the check throws stays on its
// thread: it is logged and taken as a no, so that data a check could not judge are refused, never
// passed, and the program goes on.

#include <QString>

#include <functional>
#include <stop_token>
#include <thread>

namespace imaging {

class CheckBeside {
public:
    using Check = std::function<bool(std::stop_token)>;

    // Starts the check; what (a few words: "the JPEG probe") names it in the log. Where no thread
    // can be had, the check runs on the caller's thread when its answer is asked for.
    CheckBeside(Check check, QString what);
    ~CheckBeside();  // stops the check and waits for it
    CheckBeside(const CheckBeside&) = delete;
    CheckBeside& operator=(const CheckBeside&) = delete;

    // The check's answer, once it is through; false when it threw.
    bool Answer();
    // Tells the check its answer is not wanted and waits for it to end.
    void Stop();

    // Runs a check on this thread, under the same rule: what it throws is logged and a no.
    static bool RunCaught(const Check& check, std::stop_token stop, const QString& what);

private:
    Check m_check;
    QString m_what;
    bool m_answer = false;
    bool m_answered = false;  // m_answer is, or will be once the thread is joined, the check's
    std::jthread m_thread;  // last: stopped and joined before the members it uses go
};

}  // namespace imaging
