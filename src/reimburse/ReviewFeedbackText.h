#pragma once
// What the review area of a bill shows from the reviewer's errorInfo.

#include "webservice/BillRejectionReason.h"

#include <QString>

// "报销单驳回原因:", the reason (see BillRejectionReason) and a line break; empty without one.
// The service keeps a bill's last rejection after it is submitted again, so a bill waiting for
// review (2) or approved (4) shows none: its rejection is an earlier one, not its feedback.
QString ReviewFeedbackText(const QString& errorInfo, int billState);

// Whether the bill's last review, with its reviewer (operatorName) and any rejection, is still the
// bill's own. Not while the bill waits for review (2): nobody has decided on this submission. A
// bill back with its author (1) came back either from a rejection, which still holds, or from a
// submission taken back, after which the rejection is an earlier one: the service clears the
// reviewer when a bill is submitted (or an approval withdrawn), so a bill with its author and a
// reviewer was not submitted again since that review. Rejected (3) and approved (4) bills hold
// their review.
bool ReviewIsCurrent(const QString& operatorName, int billState);
