#pragma once
// Whether the device has a network, as the game's network watch asks every frame.
#include <optional>

struct ifaddrs;

namespace qh::Network {

// The override when one is set, else a real look at the machine's interfaces: any
// non-loopback interface that is up and has an IPv4 or a routable IPv6 address. The
// real answer is refreshed at most once a second.
bool IsReachable();

// --network on|off: a fixed answer for tests and deterministic runs. With the override
// off, HTTP requests fail at once with a network error. nullopt: back to the real check.
void SetOverride(std::optional<bool> reachable);
std::optional<bool> Override();

// The interface test itself, on a getifaddrs() list.
bool AnyUsableInterface(const ifaddrs* list);

}  // namespace qh::Network
