/*
 * A list ordered by last use holds one reply per address, and a running total of body bytes
 * decides with the entry count when the oldest go.
 */
#include "engine/net/kept_replies.h"

#include <algorithm>

namespace qh::net_detail {

std::string_view KeptReplies::Validator(const std::string& url) {
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.url == url; });
  if (it == kept_.end()) return {};
  // Splicing moves the node without copying, and the returned view lasts only while this entry is
  // kept.
  kept_.splice(kept_.begin(), kept_, it);
  return kept_.front().etag;
}

const std::string* KeptReplies::Body(const std::string& url, std::string_view etag) const {
  for (const Kept& k : kept_)
    if (k.url == url) return k.etag == etag ? &k.body : nullptr;
  return nullptr;
}

void KeptReplies::Keep(const std::string& url, std::string etag, std::string body) {
  Forget(url);
  // The old entry is already gone, so an oversized reply leaves nothing kept.
  if (body.size() > kMaxBytes) return;
  bytes_ += body.size();
  kept_.push_front({url, std::move(etag), std::move(body)});
  while (kept_.size() > kMaxReplies || bytes_ > kMaxBytes) {
    bytes_ -= kept_.back().body.size();
    kept_.pop_back();
  }
}

void KeptReplies::Forget(const std::string& url) {
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.url == url; });
  if (it == kept_.end()) return;
  bytes_ -= it->body.size();
  kept_.erase(it);
}

}  // namespace qh::net_detail
