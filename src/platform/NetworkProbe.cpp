#include "platform/NetworkProbe.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <memory>
#include <mutex>

namespace platform {
namespace {
std::mutex g_probeMutex;
NetworkProbe& probeSlot()
{
    static NetworkProbe probe;
    return probe;
}
}  // namespace

bool DefaultNetworkProbe()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> guard(list, &freeifaddrs);
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) && it->ifa_addr)
            return true;
    }
    return false;
}

bool IsOnline()
{
    NetworkProbe probe;
    {
        std::lock_guard lock(g_probeMutex);
        probe = probeSlot();
    }
    return probe ? probe() : DefaultNetworkProbe();
}

NetworkProbe SetNetworkProbe(NetworkProbe probe)
{
    std::lock_guard lock(g_probeMutex);
    std::swap(probeSlot(), probe);
    return probe;
}

}  // namespace platform
