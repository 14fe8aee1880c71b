#pragma once
// The review states of a bill and of each of its invoices (reimbursementState) that the review
// page acts on; a month's state is the waiting state while bills of it wait for review.

namespace review {

inline constexpr int kWaitingState = 2;   // 待审核
inline constexpr int kRejectedState = 3;  // 被驳回
inline constexpr int kPassedState = 4;    // 审核通过

}  // namespace review
