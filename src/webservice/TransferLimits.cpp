/*
 * Keeps the limits in force behind a mutex and hands them out as copies, so that no reader sees a
 * half-written set while another thread installs new ones.
 */
#include "webservice/TransferLimits.h"

#include <mutex>

namespace webservice {

namespace {

std::mutex g_limitsMutex;

TransferLimits& LimitsSlot()
{
    static TransferLimits limits;
    return limits;
}

}  // namespace

TransferLimits CurrentTransferLimits()
{
    std::lock_guard lock(g_limitsMutex);
    return LimitsSlot();
}

TransferLimits SetTransferLimits(const TransferLimits& limits)
{
    std::lock_guard lock(g_limitsMutex);
    TransferLimits previous = LimitsSlot();
    LimitsSlot() = limits;
    return previous;
}

}  // namespace webservice
