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
    // The answer's code: kNoTimelyAnswerCode when the part was sent but no answer came (its rows
    // may have been taken); -1 when no connection was made and -100 off line (nothing sent).
    int code = -1;
    QString message;
    std::vector<Record> refused;  // the rows it refused, with their reasons
    std::vector<QString> reasons;
};

// What became of the rows, which are taken in their order: the first `answered` rows were
// answered, the `unknown` after them were sent without an answer, the rest were not sent.
template <class Record>
struct Outcome {
    std::size_t answered = 0;
    std::size_t unknown = 0;
    // Of the answered rows, those of parts the service took (code 0), some of them maybe refused.
    std::size_t taken = 0;
    std::vector<Record> refused;
    std::vector<QString> reasons;
    // The first part the service refused as a whole (its code and message), which ends the
    // sending; code 0 when none was.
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
// take) or could not be sent, a part gets no answer, or stop is requested. progress(sent, total)
// is called before each part and once at the end. A part the user's stop kept from being sent
// ends the sending without a refusal: its rows are among those not sent.
template <class Record>
Outcome<Record> Send(const std::vector<Record>& rows, const std::function<PartAnswer<Record>(std::vector<Record>)>& send,
                     std::stop_token stop, const std::function<void(std::size_t, std::size_t)>& progress)
{
    Outcome<Record> outcome;
    for (std::size_t first = 0; first < rows.size() && !stop.stop_requested();) {
        const std::size_t count = std::min(kRowsPerPart, rows.size() - first);
        progress(first, rows.size());
        PartAnswer<Record> answer = send(std::vector<Record>(rows.begin() + std::ptrdiff_t(first),
                                                             rows.begin() + std::ptrdiff_t(first + count)));
        for (std::size_t i = 0; i < answer.refused.size() && i < answer.reasons.size(); ++i) {
            outcome.refused.push_back(std::move(answer.refused[i]));
            outcome.reasons.push_back(std::move(answer.reasons[i]));
        }
        if (answer.code == kNoTimelyAnswerCode) {
            outcome.unknown = count;
            break;
        }
        if (answer.code != 0) {
            // Off line or without a connection nothing left the computer: the part is one of
            // those not sent, and the reason is the connection's unless the user stopped.
            const bool nothingSent = NothingSent(answer.code);
            if (!nothingSent)
                outcome.answered += count;
            if (!nothingSent || !stop.stop_requested()) {
                outcome.refusedCode = answer.code;
                outcome.refusedMessage = answer.message;
            }
            break;
        }
        outcome.answered += count;
        outcome.taken += count;
        first += count;
    }
    progress(outcome.answered + outcome.unknown, rows.size());
    return outcome;
}

// The sheet rows (from 0) as the user counts them, in runs: "3-502、505", the first runs only
// and "等" after them when there are more.
QString SheetRowsText(const std::vector<int>& sheetRows);

}  // namespace ImportInParts
