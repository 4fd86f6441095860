/*
 * Steps through a recorded run one frame at a time and puts its events back into the input core,
 * the interface and the ads. BeginFrame, FeedFrame and EndFrame must run in that order, since all
 * three look at the frame at next_ and only EndFrame moves it on. Once the last frame is over they
 * do nothing. A differing pause is noted but does not stop the feeding.
 */
#include "engine/replay/player.h"

#include "engine/ads/house_network.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace qh::replay {

void Player::BeginFrame(bool paused) {
  if (done() || !divergence_.empty()) return;
  if (paused != replay_.frames[next_].paused)
    divergence_ = "frame " + std::to_string(next_) + " is " + (paused ? "paused" : "running") + ", the recording's " +
                  (paused ? "ran" : "was paused");
}

void Player::FeedFrame() {
  if (done()) return;
  const auto& events = replay_.frames[next_].events;
  const bool restarts = next_ == 0 && replay_.start.restart == Start::Restart::InInput;
  const std::size_t before = restarts ? std::min<std::size_t>(replay_.start.restartAfterEvents, events.size()) : 0;
  // With restartAfterEvents at 3, events 0 to 2 are fed without their presses and typing, then the
  // restart runs, then event 3 and later follow.
  for (std::size_t i = 0; i < before; ++i)
    if (events[i].kind != Event::Kind::Press && events[i].kind != Event::Kind::Type) Feed(events[i]);
  if (restarts && restart_) restart_();
  for (std::size_t i = before; i < events.size(); ++i)
    if (!events[i].afterPlay) Feed(events[i]);
}

void Player::EndFrame() {
  if (done()) return;
  for (const Event& e : replay_.frames[next_].events)
    if (e.afterPlay) Feed(e);
  ++next_;
}

void Player::Feed(const Event& e) {
  switch (e.kind) {
      case Event::Kind::Down:
      case Event::Kind::Move:
      case Event::Kind::Up:
      case Event::Kind::Cancel:
      case Event::Kind::Key: {
        InputEvent in;
        // The bare cast needs both enums to number these five kinds alike; the recorder casts the
        // other way.
        in.kind = static_cast<InputEvent::Kind>(e.kind);
        in.finger = e.finger;
        in.position = e.position;
        in.key = static_cast<KeyCode>(e.key);
        Input::Enqueue(in);
        break;
      }
      case Event::Kind::Press: UISystem::Press(e.text, nullptr); break;
      case Event::Kind::Type: UISystem::Type(e.text); break;
      case Event::Kind::Ad:
        ads::HouseAds::HandOver({static_cast<ads::AdFormat>(e.adFormat), e.adEvent, e.adDelivered, e.adResumes});
        break;
    }
}

}  // namespace qh::replay
