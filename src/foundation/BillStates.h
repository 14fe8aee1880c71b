#pragma once
// The states of a reimbursement bill and of each invoice on it (reimbursementState), as the
// service codes and names them; a month carries the state its bills wait in.

#include <QString>

#include <array>

namespace billstate {

inline constexpr int kNotSubmittedState = 1;  // 未提交
inline constexpr int kWaitingState = 2;       // 待审核
inline constexpr int kRejectedState = 3;      // 被驳回
inline constexpr int kPassedState = 4;        // 审核通过

// The states' names in the order of their codes, from kNotSubmittedState on.
inline constexpr std::array<const char*, 4> kStateNames = {"未提交", "待审核", "被驳回", "审核通过"};

// The name of a state; empty for a code that is none of them.
inline QString StateName(int state)
{
    return state >= kNotSubmittedState && state <= kPassedState ? QString::fromUtf8(kStateNames[std::size_t(state - 1)])
                                                                : QString();
}

}  // namespace billstate
