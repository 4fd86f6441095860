#pragma once
// The ads interface the game talks to, shaped like a mobile ads SDK: ad objects for an ad
// unit, a default request, events with a sender and an argument record. The one network
// behind it is the house network (house_network.h), which serves the game's own ads.
//
// Events are raised on the network's worker thread and handed to the main thread; the
// handlers run there, at the start of a frame, like every other hook. An ad object that is
// destroyed (replaced by a new request) takes its queued events with it: they are dropped.
#include <functional>
#include <string>
#include <vector>

namespace qh::ads {

// What a load asks for. The default request has no targeting and no extras.
struct AdRequest {
  std::vector<std::string> keywords;
  static AdRequest Default() { return {}; }
};

enum class AdSize { Banner };          // the standard banner strip
enum class AdPosition { Bottom, Top };

struct AdEventArgs {};
struct AdErrorEventArgs {
  std::string Message;
};
struct Reward {
  std::string Type;
  double Amount = 0.0;
};
struct InitializationStatus {
  bool ready = false;
};

// Handlers subscribed to one event of one ad object; main thread only.
template <class Args>
class AdEvent {
 public:
  using Handler = std::function<void(const void* sender, const Args& args)>;
  AdEvent& operator+=(Handler handler) {
    handlers_.push_back(std::move(handler));
    return *this;
  }
  void Raise(const void* sender, const Args& args) const {
    const auto handlers = handlers_;  // a handler may subscribe more
    for (const auto& h : handlers)
      if (h) h(sender, args);
  }
  bool empty() const { return handlers_.empty(); }

 private:
  std::vector<Handler> handlers_;
};

enum class AdFormat { Rewarded, Interstitial, Banner };

}  // namespace qh::ads
