#pragma once
// Answers "is this computer on line?". The default probe looks at the machine's network
// interfaces; tests switch the answer with SetNetworkProbe.

#include <functional>

namespace platform {

using NetworkProbe = std::function<bool()>;

// True when the computer is on line. Thread-safe.
bool IsOnline();
// Installs a probe (an empty one restores the default) and returns the previous one.
NetworkProbe SetNetworkProbe(NetworkProbe probe);
// The probe used when none is installed.
bool DefaultNetworkProbe();

}  // namespace platform
