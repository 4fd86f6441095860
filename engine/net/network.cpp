/*
 * Answers whether the device is online. A forced value wins; otherwise the interface list is read,
 * or in a web build the browser is asked. The forced value is one atomic, read without a lock,
 * while the real answer is cached in statics under a mutex that callers share.
 */
#include "engine/net/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <atomic>
#include <chrono>
#include <mutex>

namespace qh::Network {
namespace {

// -1 no override, 0 off, 1 on.
std::atomic<int> overrideState{-1};

}  // namespace

bool AnyUsableInterface(const ifaddrs* list) {
  for (const ifaddrs* it = list; it; it = it->ifa_next) {
    // An interface can be listed without an address, so the null test must come before the family
    // is read.
    if (!it->ifa_addr || !(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
    if (it->ifa_addr->sa_family == AF_INET) return true;
    if (it->ifa_addr->sa_family == AF_INET6) {
      // Every up interface gets an fe80:: address on its own; it reaches no one.
      const auto* a6 = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr);
      if (!IN6_IS_ADDR_LINKLOCAL(&a6->sin6_addr)) return true;
    }
  }
  return false;
}

bool IsReachable() {
  const int forced = overrideState.load();
  if (forced >= 0) return forced == 1;

  using Clock = std::chrono::steady_clock;
  static std::mutex mutex;
  static Clock::time_point checkedAt;
  static bool checked = false;
  static bool reachable = false;
  std::lock_guard lock(mutex);
  const auto now = Clock::now();
  // The flag forces the first look. A look at 5.0 s then serves calls until 6.0 s.
  if (!checked || now - checkedAt >= std::chrono::seconds(1)) {
#ifdef __EMSCRIPTEN__
    // A page sees no interfaces; the browser says whether it is online.
    reachable = EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
#else
    ifaddrs* list = nullptr;
    // A failed call counts as unreachable, and the list is then not walked.
    reachable = getifaddrs(&list) == 0 && AnyUsableInterface(list);
    if (list) freeifaddrs(list);
#endif
    checked = true;
    checkedAt = now;
  }
  return reachable;
}

void SetOverride(std::optional<bool> reachable) {
  overrideState.store(reachable ? (*reachable ? 1 : 0) : -1);
}

std::optional<bool> Override() {
  const int forced = overrideState.load();
  if (forced < 0) return std::nullopt;
  return forced == 1;
}

}  // namespace qh::Network
