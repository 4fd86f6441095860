#pragma once
// Which peers may read a route: address blocks such as "10.0.0.0/8", "fd00::/8" or a
// bare address; loopback unless told otherwise.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh::lb {

class PeerFilter {
 public:
  // Loopback only (127.0.0.0/8 and ::1).
  PeerFilter();
  // Loopback and `blocks`; nullopt with *bad set to the first text that is not a block.
  static std::optional<PeerFilter> Parse(const std::vector<std::string>& blocks, std::string* bad);
  // peer: an address as text ("127.0.0.1", "::ffff:10.0.0.7", "::1").
  bool Allows(std::string_view peer) const;

 private:
  struct Block {
    std::array<unsigned char, 16> base{};
    int bits = 128;
  };
  std::vector<Block> blocks_;
};

}  // namespace qh::lb
