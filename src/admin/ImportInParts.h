#pragma once
// An import's rows sent to the service in parts, so that a big workbook moves with progress and
// a part whose answer never comes leaves the others' outcome known: the parts before it were
// answered, its own rows were sent with their outcome unknown, the rows after it were not sent.

#include "foundation/AnswerFailureText.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <vector>

namespace ImportInParts {

// Rows of one request: small enough that a service answers each within seconds.
inline constexpr std::size_t kRowsPerPart = 500;

// The service's answer to one part.
template <class Record>
struct PartAnswer {
    // The answer's code: kNoTimelyAnswerCode when the part was sent but no answer came in time
    // and kConnectionLostCode when its connection broke off (its rows may have been taken either
    // way); -1 when no connection was made and -100 off line (nothing sent).
    int code = -1;
    QString message;
    std::vector<Record> refused;  // the rows it refused, with their reasons
    std::vector<QString> reasons;
};

// Why the sending ended.
enum class End {
    AllAnswered,     // every part was answered
    PartRefused,     // the service refused the last answered part as a whole (refusedCode)
    NotConnected,    // a part could not be sent: no connection, or off line (refusedCode)
    NoTimelyAnswer,  // the service stayed silent on a part past its bound
    ConnectionLost,  // the connection broke off while a part was under way
    Stopped,         // the user stopped the sending
};

// What became of the rows, which are taken in their order: the first `answered` rows were
// answered, the `unknown` after them were sent without an answer, the rest were not sent.
template <class Record>
struct Outcome {
    End end = End::AllAnswered;
    std::size_t answered = 0;
    std::size_t unknown = 0;
    // Of the answered rows, those of parts the service took (code 0), some of them maybe refused.
    std::size_t taken = 0;
    // The rows the service refused one by one, with their reasons.
    std::vector<Record> refused;
    std::vector<QString> reasons;
    // The last `refusedPartRows` answered rows are those of the part the service refused as a
    // whole (End::PartRefused), none of them taken.
    std::size_t refusedPartRows = 0;
    // The code and message of that refusal, or of the connection that could not be made
    // (End::NotConnected); code 0 otherwise.
    int refusedCode = 0;
    QString refusedMessage;
};

// Whether a part with that code never left the computer: off line, or no connection made.
inline bool NothingSent(int code)
{
    return code == -1 || code == -100;
}

// Sends the rows part by part through send (on the calling thread) until every part was
// answered, a part is refused as a whole (a code other than 0, whose rows the service did not
// take) or could not be sent, a part gets no whole answer, or stop is requested: a stop ends the
// sending at once, no part is sent after it and the part under way is not waited for (send's
// exchange ends with the stop). progress(sent, total) is called before each part and once at
// the end.
template <class Record>
Outcome<Record> Send(const std::vector<Record>& rows, const std::function<PartAnswer<Record>(std::vector<Record>)>& send,
                     std::stop_token stop, const std::function<void(std::size_t, std::size_t)>& progress)
{
    Outcome<Record> outcome;
    for (std::size_t first = 0; first < rows.size();) {
        if (stop.stop_requested()) {
            outcome.end = End::Stopped;
            break;
        }
        const std::size_t count = std::min(kRowsPerPart, rows.size() - first);
        progress(first, rows.size());
        PartAnswer<Record> answer = send(std::vector<Record>(rows.begin() + std::ptrdiff_t(first),
                                                             rows.begin() + std::ptrdiff_t(first + count)));
        for (std::size_t i = 0; i < answer.refused.size() && i < answer.reasons.size(); ++i) {
            outcome.refused.push_back(std::move(answer.refused[i]));
            outcome.reasons.push_back(std::move(answer.reasons[i]));
        }
        if (answer.code == 0) {
            outcome.answered += count;
            outcome.taken += count;
            first += count;
            continue;
        }
        // A part without a whole answer: the user's stop ended its wait, its connection broke
        // off, or the service stayed silent. Sent, so its rows may have been taken.
        if (answer.code == kNoTimelyAnswerCode || answer.code == kConnectionLostCode) {
            outcome.unknown = count;
            outcome.end = stop.stop_requested()                ? End::Stopped
                          : answer.code == kConnectionLostCode ? End::ConnectionLost
                                                               : End::NoTimelyAnswer;
            break;
        }
        // Off line or without a connection nothing left the computer: the part is one of those
        // not sent, and the reason is the connection's unless the user stopped.
        if (NothingSent(answer.code)) {
            outcome.end = stop.stop_requested() ? End::Stopped : End::NotConnected;
            if (outcome.end == End::NotConnected) {
                outcome.refusedCode = answer.code;
                outcome.refusedMessage = answer.message;
            }
            break;
        }
        outcome.answered += count;
        outcome.refusedPartRows = count;
        outcome.refusedCode = answer.code;
        outcome.refusedMessage = answer.message;
        outcome.end = End::PartRefused;
        break;
    }
    progress(outcome.answered + outcome.unknown, rows.size());
    return outcome;
}

// The sheet rows (from 0) as the user counts them, in runs: "3-502、505", the first runs only
// and "等" after them when there are more.
QString SheetRowsText(const std::vector<int>& sheetRows);

}  // namespace ImportInParts
