/*
 * Turns address text into one 16-byte form and matches it against address blocks, so that a
 * request's client can be worked out from its peer and the forwarded list. ParseClientAddress and
 * Cidr::Parse both trim and then go through FromText, which puts IPv4 in the mapped form. Contains
 * and ResolveClient can therefore compare bytes without asking which family an address belongs to.
 */
#include "services/leaderboard/client_address.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace qh::lb {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<ClientAddress> FromText(std::string_view text) {
  boost::system::error_code ec;
  auto ip = boost::asio::ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  ClientAddress out;
  out.bytes = (ip.is_v4() ? boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, ip.to_v4()) : ip.to_v6())
                  .to_bytes();
  return out;
}

}  // namespace

std::size_t ClientAddressHash::operator()(const ClientAddress& a) const {
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size()));
}

bool ClientAddress::is_v4() const {
  for (int i = 0; i < 10; ++i)
    if (bytes[i] != 0) return false;
  return bytes[10] == 0xFF && bytes[11] == 0xFF;
}

std::string ClientAddress::ToString() const {
  // make_address_v4 throws on an address that is not mapped, so is_v4 has to be asked first.
  boost::asio::ip::address_v6 v6(bytes);
  return is_v4() ? boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string() : v6.to_string();
}

std::optional<ClientAddress> ParseClientAddress(std::string_view text) {
  text = Trim(text);
  if (text.starts_with('[')) {  // [v6] or [v6]:port
    auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    // In "[::1]:80" close is 4, so three characters from index 1 give "::1". "[]" gives empty
    // text, which FromText refuses.
    return FromText(text.substr(1, close - 1));
  }
  // One colon is IPv4 with a port; more is IPv6.
  if (auto colon = text.find(':'); colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos)
    text = text.substr(0, colon);
  return FromText(text);
}

std::optional<Cidr> Cidr::Parse(std::string_view text) {
  text = Trim(text);
  // Without a slash find gives npos and address is the whole text, so the length test below leaves
  // bits at the full width.
  std::string_view address = text.substr(0, text.find('/'));
  auto base = FromText(address);
  if (!base) return std::nullopt;
  const int width = base->is_v4() ? 32 : 128;
  int bits = width;
  if (address.size() < text.size()) {
    std::string_view digits = text.substr(address.size() + 1);
    // Three digits at most keep bits within 999, so the sum cannot overflow before it is compared
    // with width.
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    bits = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      bits = bits * 10 + (c - '0');
    }
    if (bits > width) return std::nullopt;
  }
  Cidr cidr;
  cidr.prefix_bits_ = bits + (128 - width);
  cidr.base_ = *base;
  for (int i = 0; i < 16; ++i) {
    const int keep = std::clamp(cidr.prefix_bits_ - i * 8, 0, 8);
    cidr.base_.bytes[i] &= static_cast<std::uint8_t>(0xFF00 >> keep);
  }
  return cidr;
}

bool Cidr::Contains(const ClientAddress& address) const {
  for (int i = 0; i < 16; ++i) {
    const int keep = std::clamp(prefix_bits_ - i * 8, 0, 8);
    if ((address.bytes[i] & static_cast<std::uint8_t>(0xFF00 >> keep)) != base_.bytes[i]) return false;
  }
  return true;
}

std::optional<std::vector<Cidr>> ParseCidrs(const std::vector<std::string>& texts, std::string* bad) {
  std::vector<Cidr> out;
  for (const std::string& text : texts) {
    auto cidr = Cidr::Parse(text);
    if (!cidr) {
      if (bad) *bad = text;
      return std::nullopt;
    }
    out.push_back(*cidr);
  }
  return out;
}

ClientAddress ResolveClient(const ClientAddress& peer, std::string_view forwarded_for,
                            const std::vector<Cidr>& trusted) {
  auto is_trusted = [&](const ClientAddress& a) {
    for (const Cidr& c : trusted)
      if (c.Contains(a)) return true;
    return false;
  };
  ClientAddress client = peer;
  while (is_trusted(client) && !forwarded_for.empty()) {
    auto comma = forwarded_for.rfind(',');
    std::string_view last = comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1);
    forwarded_for = comma == std::string_view::npos ? std::string_view() : forwarded_for.substr(0, comma);
    // An entry that is not an address leaves the proxy that passed it on as the client.
    auto named = ParseClientAddress(last);
    if (!named) break;
    client = *named;
  }
  return client;
}

}  // namespace qh::lb
