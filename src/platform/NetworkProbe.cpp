/*
 * Answers through the installed probe, or else by two checks in turn: a loopback service host
 * counts as reachable, otherwise some other interface must be up. The probe and the host share one
 * mutex, held just while they are read or replaced.
 */
#include "platform/NetworkProbe.h"

#include <arpa/inet.h>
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
QString& serviceHostSlot()
{
    static QString host;
    return host;
}

bool HasNonLoopbackInterfaceUp()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    // Frees the list on both returns below.
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> guard(list, &freeifaddrs);
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) && it->ifa_addr)
            return true;
    }
    return false;
}
}  // namespace

bool IsLoopbackHost(const QString& host)
{
    QString name = host.trimmed().toLower();
    // inet_pton takes no brackets, so "[::1]" is cut to "::1".
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    const QByteArray text = name.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

void SetProbedServiceHost(const QString& host)
{
    std::lock_guard lock(g_probeMutex);
    serviceHostSlot() = host;
}

bool DefaultNetworkProbe()
{
    QString host;
    {
        std::lock_guard lock(g_probeMutex);
        host = serviceHostSlot();
    }
    // A service on this machine is reachable without any network.
    if (!host.isEmpty() && IsLoopbackHost(host))
        return true;
    return HasNonLoopbackInterfaceUp();
}

bool IsOnline()
{
    NetworkProbe probe;
    {
        std::lock_guard lock(g_probeMutex);
        probe = probeSlot();
    }
    // The lock must be released by now, as DefaultNetworkProbe takes the same non-recursive mutex.
    return probe ? probe() : DefaultNetworkProbe();
}

NetworkProbe SetNetworkProbe(NetworkProbe probe)
{
    std::lock_guard lock(g_probeMutex);
    // After the swap the parameter holds the previous probe, which is empty if none was installed.
    std::swap(probeSlot(), probe);
    return probe;
}

}  // namespace platform
