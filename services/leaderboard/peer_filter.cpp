#include "services/leaderboard/peer_filter.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>

namespace qh::lb {

namespace {

// Every address in its IPv6 form, IPv4 mapped (::ffff:a.b.c.d), so one block type serves.
std::optional<std::array<unsigned char, 16>> Bytes(std::string_view text) {
  boost::system::error_code ec;
  auto a = boost::asio::ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  if (a.is_v4()) return boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, a.to_v4()).to_bytes();
  return a.to_v6().to_bytes();
}

bool InBlock(const std::array<unsigned char, 16>& a, const std::array<unsigned char, 16>& base, int bits) {
  for (int i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
    const unsigned mask = bits >= 8 ? 0xffu : (0xffu << (8 - bits)) & 0xffu;
    if ((a[static_cast<std::size_t>(i)] & mask) != (base[static_cast<std::size_t>(i)] & mask)) return false;
  }
  return true;
}

}  // namespace

PeerFilter::PeerFilter() {
  blocks_.push_back({*Bytes("127.0.0.0"), 96 + 8});
  blocks_.push_back({*Bytes("::1"), 128});
}

std::optional<PeerFilter> PeerFilter::Parse(const std::vector<std::string>& blocks, std::string* bad) {
  PeerFilter filter;
  for (const std::string& text : blocks) {
    std::string_view address = text;
    int bits = -1;
    if (auto slash = address.find('/'); slash != std::string_view::npos) {
      std::string_view len = address.substr(slash + 1);
      auto [end, ec] = std::from_chars(len.data(), len.data() + len.size(), bits);
      if (ec != std::errc() || end != len.data() + len.size()) bits = -2;
      address = address.substr(0, slash);
    }
    auto bytes = Bytes(address);
    const bool v4 = bytes && address.find(':') == std::string_view::npos;
    if (bits == -1) bits = v4 ? 32 : 128;
    if (!bytes || bits < 0 || bits > (v4 ? 32 : 128)) {
      if (bad) *bad = text;
      return std::nullopt;
    }
    filter.blocks_.push_back({*bytes, v4 ? 96 + bits : bits});
  }
  return filter;
}

bool PeerFilter::Allows(std::string_view peer) const {
  auto bytes = Bytes(peer);
  if (!bytes) return false;
  for (const Block& b : blocks_)
    if (InBlock(*bytes, b.base, b.bits)) return true;
  return false;
}

}  // namespace qh::lb
