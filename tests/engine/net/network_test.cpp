/*
 * Checks the rule that decides from a list of network interfaces whether one is usable, and the
 * process-wide override that wins over the real state. The lists are built in memory by chained
 * Add calls and passed on as a raw pointer. That pointer is good only while the builder lives,
 * which for these temporaries is until the end of the full expression.
 */
#include "engine/net/network.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <deque>

namespace qh {
namespace {

// A hand-made getifaddrs() list, so the rule is tested without depending on this machine.
class InterfaceList {
 public:
  InterfaceList& Add(const char* name, unsigned flags, const char* address) {
    // The new entry starts zeroed, so ifa_next is null, and ifa_addr stays null when no address is
    // given.
    auto& entry = entries_.emplace_back();
    entry.ifa_name = const_cast<char*>(name);
    entry.ifa_flags = flags;
    if (address) {
      auto& storage = addresses_.emplace_back();
      // inet_pton returns 1 only for text valid in the given family, so "fe80::1" fails here and
      // is parsed as IPv6 below.
      if (inet_pton(AF_INET, address, &reinterpret_cast<sockaddr_in&>(storage).sin_addr) == 1) {
        storage.ss_family = AF_INET;
      } else {
        EXPECT_EQ(inet_pton(AF_INET6, address, &reinterpret_cast<sockaddr_in6&>(storage).sin6_addr), 1);
        storage.ss_family = AF_INET6;
      }
      entry.ifa_addr = reinterpret_cast<sockaddr*>(&storage);
    }
    // Relinks the whole list after each addition; the last entry keeps its null ifa_next, which
    // ends the list.
    for (size_t i = 0; i + 1 < entries_.size(); ++i) entries_[i].ifa_next = &entries_[i + 1];
    return *this;
  }
  const ifaddrs* head() const { return entries_.empty() ? nullptr : &entries_.front(); }

 private:
  std::deque<ifaddrs> entries_;  // deque: links stay valid as entries are added
  std::deque<sockaddr_storage> addresses_;
};

TEST(Network, UsableInterfaceRule) {
  constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
  EXPECT_FALSE(Network::AnyUsableInterface(nullptr));
  EXPECT_FALSE(Network::AnyUsableInterface(InterfaceList().Add("lo", kUp | IFF_LOOPBACK, "127.0.0.1").head()));
  EXPECT_FALSE(Network::AnyUsableInterface(InterfaceList().Add("eth0", 0, "192.168.1.5").head()));  // down
  EXPECT_FALSE(Network::AnyUsableInterface(InterfaceList().Add("eth0", kUp, nullptr).head()));       // no address
  EXPECT_FALSE(Network::AnyUsableInterface(InterfaceList().Add("wlan0", kUp, "fe80::1").head()));    // link-local only
  EXPECT_TRUE(Network::AnyUsableInterface(InterfaceList().Add("eth0", kUp, "192.168.1.5").head()));
  EXPECT_TRUE(Network::AnyUsableInterface(InterfaceList().Add("wlan0", kUp, "2001:db8::5").head()));
  // One usable interface is enough, even behind a loopback and one that is down.
  EXPECT_TRUE(Network::AnyUsableInterface(InterfaceList()
                                              .Add("lo", kUp | IFF_LOOPBACK, "127.0.0.1")
                                              .Add("eth0", 0, "10.0.0.2")
                                              .Add("wlan0", kUp, "10.0.0.3")
                                              .head()));
}

TEST(Network, OverrideWinsAndCanBeCleared) {
  // The real answer depends on the machine, so it is recorded first and only compared once the
  // override is cleared.
  const bool real = Network::IsReachable();
  Network::SetOverride(false);
  EXPECT_FALSE(Network::IsReachable());
  // An empty optional does not equal false, so this also proves that an override is set.
  EXPECT_EQ(Network::Override(), false);
  Network::SetOverride(true);
  EXPECT_TRUE(Network::IsReachable());
  Network::SetOverride(std::nullopt);
  EXPECT_EQ(Network::Override(), std::nullopt);
  EXPECT_EQ(Network::IsReachable(), real);
}

}  // namespace
}  // namespace qh
