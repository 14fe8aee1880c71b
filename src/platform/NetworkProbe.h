#pragma once
// Answers "is this computer on line?". The default probe says yes when the service lives on this
// machine (a loopback address) or when a network interface other than loopback is up; tests
// switch the answer with SetNetworkProbe.

#include <QString>

#include <functional>

namespace platform {

using NetworkProbe = std::function<bool()>;

// True when the computer is on line. Thread-safe.
bool IsOnline();
// Installs a probe (an empty one restores the default) and returns the previous one.
NetworkProbe SetNetworkProbe(NetworkProbe probe);
// The probe used when none is installed.
bool DefaultNetworkProbe();
// Tells the default probe which host the service lives on (a host name or address).
void SetProbedServiceHost(const QString& host);
// True for "localhost" and loopback addresses (127.0.0.0/8, ::1).
bool IsLoopbackHost(const QString& host);

}  // namespace platform
