#pragma once
// How a request that changes a bill or an invoice on the service ended, in the three outcomes a
// page must tell apart: done; refused (the service said no, or the request never reached it); and
// unknown (the request went out and no whole answer came back in time, so the service may have
// made the change or not). The change endpoints post with CWebServiceClient::PostChange, which
// gives kNoTimelyAnswerCode for every unknown outcome.

#include "foundation/AnswerFailureText.h"

namespace webservice {

enum class ChangeOutcome { Done, Refused, Unknown };

inline ChangeOutcome ChangeOutcomeOf(int code)
{
    if (code == 0) return ChangeOutcome::Done;
    if (code == kNoTimelyAnswerCode) return ChangeOutcome::Unknown;
    return ChangeOutcome::Refused;
}

}  // namespace webservice
