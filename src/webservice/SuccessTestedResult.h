#pragma once
// The result of an endpoint that reads its answer only when the service reports success in so
// many words ("code" 0 and "msg" "成功"). Callers take 0 as "done", so a "code" 0 with any other
// message must not reach them as 0: it would report a bill created or a list loaded when the
// service did neither.

#include "webservice/EndpointAnswer.h"

namespace webservice {

// "code" 0 whose message is not the word of success.
inline constexpr int kUnconfirmedSuccess = -2;

inline int SuccessTestedResult(const EndpointAnswer& answer)
{
    if (answer.parsed() && answer.code() == 0 && !answer.succeeded()) return kUnconfirmedSuccess;
    return answer.result();
}

}  // namespace webservice
