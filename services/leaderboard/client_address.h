#pragma once
// Which address a request comes from: the peer's own, or, when the peer is a proxy we
// trust, the client it names in X-Forwarded-For. Per-address limits key on it, so a
// header from anyone else must never move a client into another's bucket.

#include <array>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh::lb {

// IPv4 is kept in its IPv4-mapped IPv6 form, so one type holds both.
struct ClientAddress {
  std::array<std::uint8_t, 16> bytes{};
  bool operator==(const ClientAddress&) const = default;
  bool is_v4() const;
  std::string ToString() const;
};

struct ClientAddressHash {
  std::size_t operator()(const ClientAddress& a) const;
};

// "127.0.0.1", "::1", "[2001:db8::1]", "10.0.0.7:54321"; nullopt otherwise.
std::optional<ClientAddress> ParseClientAddress(std::string_view text);

// An address block such as "10.0.0.0/8" or "fd00::/8"; a bare address is a block of one.
class Cidr {
 public:
  static std::optional<Cidr> Parse(std::string_view text);
  bool Contains(const ClientAddress& address) const;

 private:
  ClientAddress base_;
  int prefix_bits_ = 128;  // over the 16-byte form
};

// Parses every block, or returns the first text that is not one in *bad.
std::optional<std::vector<Cidr>> ParseCidrs(const std::vector<std::string>& texts, std::string* bad);

// The client of a request from `peer` carrying `forwarded_for` (the X-Forwarded-For
// values, comma-separated). The list is read from its right end, where the nearest
// proxy wrote, past every trusted proxy; the first address that is not one is the
// client. A peer that is not trusted is the client, whatever it sends.
ClientAddress ResolveClient(const ClientAddress& peer, std::string_view forwarded_for, const std::vector<Cidr>& trusted);

}  // namespace qh::lb
