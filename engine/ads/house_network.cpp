#include "engine/ads/house_network.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "engine/ads/ad_objects.h"
#include "engine/ads/ad_slot.h"
#include "engine/ads/ad_view.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/pause.h"
#include "engine/core/random.h"

namespace qh::ads {
namespace detail {

const char* EventName(EventKind kind) {
  switch (kind) {
    case EventKind::Loaded: return "loaded";
    case EventKind::FailedToLoad: return "failed to load";
    case EventKind::Opening: return "opening";
    case EventKind::FailedToShow: return "failed to show";
    case EventKind::EarnedReward: return "earned reward";
    case EventKind::Closed: return "closed";
    case EventKind::LeavingApplication: return "leaving application";
  }
  return "?";
}

namespace {

const char kAdPause = 0;  // the owner of the pause under a full-screen ad

// One piece of work for the worker: answer a load, or raise an event now.
struct Job {
  std::weak_ptr<AdSlot> slot;
  AdFormat format = AdFormat::Rewarded;
  std::string unitId;  // copied on the main thread: the worker never reads the slot
  std::uint64_t generation = 0;
  bool isLoad = false;
  RaisedEvent event;     // when not a load
  bool resumes = false;  // the scene runs again once this event has been handed over
  std::function<void()> initDone;  // initialisation
};

// The network's thread. It decides loads with its own random source and raises every
// event; events reach the ad objects only through the main-thread queue.
class Worker {
 public:
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Main thread: the job is announced, so a deterministic frame waits for its answer.
  void Submit(Job job) {
    MainThread::BeginWork();
#ifdef __EMSCRIPTEN__
    // A page has no threads: the browser's event loop answers, between frames.
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    // A deterministic run (a replay checked under Node) waits for each answer within the
    // frame, and nothing else could give it: answered at once, in the order asked.
    if (MainThread::Deterministic()) {
      RunQueued();
      return;
    }
    emscripten_async_call([](void* self) { static_cast<Worker*>(self)->RunQueued(); }, this, 0);
#else
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
#endif
  }

  void Configure(const HouseConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
    random_.Seed(config.seed);
  }

  void SetMode(FillMode mode) {
    std::lock_guard lock(mutex_);
    config_.mode = mode;
  }

  void SetObserver(std::function<void(std::string_view)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_ && jobs_.empty()) return;
      TakeNext();
    }
  }

  // The browser's form of Run: everything queued, at once.
  void RunQueued() {
    std::lock_guard lock(mutex_);
    while (!jobs_.empty()) TakeNext();
  }

  // Under the lock: answers the oldest job and hands its event to the main thread.
  void TakeNext() {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (job.initDone) {
      MainThread::PostWorkDone(std::move(job.initDone));
      return;
    }
    if (job.isLoad) job.event = Answer(job);
    if (observer_) observer_(EventName(job.event.kind));
    MainThread::PostWorkDone([job = std::move(job)] { HandOver(job); });
  }

  // Under the lock: how a load comes out.
  RaisedEvent Answer(const Job& job) {
    const std::string& unit = job.unitId;
    if (unit.rfind(kHouseUnitPrefix, 0) != 0)
      return {EventKind::FailedToLoad, "Ad unit '" + unit + "' is not served by the house network", {}};
    bool fill = true;
    if (config_.mode == FillMode::Fail) fill = false;
    if (config_.mode == FillMode::Rate) fill = random_.Range(0.0f, 1.0f) < config_.fillRate;
    if (!fill) return {EventKind::FailedToLoad, "No fill: the house network has no ad for this request", {}};
    return {EventKind::Loaded, {}, {}};
  }

  // A failing handler ends alone, with a log line, as a failing hook does.
  static void Guarded(const std::function<void(const RaisedEvent&)>& deliver, const Job& job) {
    try {
      deliver(job.event);
    } catch (const std::exception& e) {
      Debug::LogError("ads: a handler of the " + std::string(EventName(job.event.kind)) + " event of '" + job.unitId +
                      "' failed: " + e.what());
    } catch (...) {
      Debug::LogError("ads: a handler of the " + std::string(EventName(job.event.kind)) + " event of '" + job.unitId +
                      "' failed");
    }
  }

  // Main thread: give the event to its ad object, if that object still lives.
  static void HandOver(const Job& job);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::thread thread_;
  bool stop_ = false;
  HouseConfig config_;
  RandomSource random_{1};
  std::function<void(std::string_view)> observer_;
};

// Main-thread side.
struct Network {
  bool replaying = false;
  std::function<void(const HouseAds::HandedOver&)> handOverObserver;
  std::vector<std::weak_ptr<AdSlot>> slots;  // every ad object's, oldest first
  HouseConfig config;
  double now = 0.0;
  struct PendingLoad {
    std::weak_ptr<AdSlot> slot;
    std::string unitId;
    AdFormat format;
    std::uint64_t generation;
    double due;
  };
  std::vector<PendingLoad> loads;
  CreativeFactory creatives;
  std::unique_ptr<FullScreenView> fullScreen;
  std::vector<std::unique_ptr<BannerStrip>> banners;
  Worker worker;  // last: it stops before the rest goes
};

Network& N() {
  static Network n;
  return n;
}

void Worker::HandOver(const Job& job) {
  HouseAds::HandedOver told{job.format, static_cast<std::uint8_t>(job.event.kind), false, job.resumes};
  if (auto slot = job.slot.lock()) {
    const bool current = !job.isLoad || job.generation == slot->loadGeneration;
    if (current) {
      if (job.event.kind == EventKind::Loaded) slot->loaded = true;
      if (job.event.kind == EventKind::FailedToLoad) slot->loaded = false;
      told.delivered = true;
      if (N().handOverObserver) N().handOverObserver(told);
      // A copy: a handler may release the very ad that raised the event.
      const auto deliver = slot->deliver;
      if (deliver) Guarded(deliver, job);
    }
  }
  if (!told.delivered && job.resumes && N().handOverObserver) N().handOverObserver(told);
  if (job.resumes) ResumeScene(&kAdPause);
}

std::shared_ptr<AdSlot> NewestSlot(AdFormat format) {
  auto& slots = N().slots;
  for (auto it = slots.rbegin(); it != slots.rend(); ++it)
    if (auto slot = it->lock(); slot && slot->format == format) return slot;
  return nullptr;
}

std::unique_ptr<AdCreative> CreativeFor(AdFormat format) {
  if (N().creatives)
    if (auto c = N().creatives(format)) return c;
  return PlainCreative(format);
}

void RaiseNow(const std::shared_ptr<AdSlot>& slot, RaisedEvent event, bool resumes) {
  if (N().replaying) return;  // the recording brings every event
  Job job;
  job.slot = slot;
  job.format = slot->format;
  job.unitId = slot->unitId;
  job.event = std::move(event);
  job.resumes = resumes;
  N().worker.Submit(std::move(job));
}

// The full-screen view ended: with the reward (watched to the end) or without.
void EndFullScreen(bool rewarded) {
  Network& n = N();
  if (!n.fullScreen) return;
  std::unique_ptr<FullScreenView> view = std::move(n.fullScreen);
  auto slot = view->slot().lock();
  view->TakeDown();
  if (!slot) {
    if (!n.replaying) ResumeScene(&kAdPause);
    return;
  }
  if (rewarded) RaiseNow(slot, {EventKind::EarnedReward, {}, Reward{"revival", 1.0}}, false);
  RaiseNow(slot, {EventKind::Closed, {}, {}}, true);
}

}  // namespace

void Register(const std::shared_ptr<AdSlot>& slot) {
  auto& slots = N().slots;
  std::erase_if(slots, [](const std::weak_ptr<AdSlot>& s) { return s.expired(); });
  slots.push_back(slot);
}

void Load(const std::shared_ptr<AdSlot>& slot) {
  slot->loaded = false;
  const std::uint64_t generation = ++slot->loadGeneration;
  if (N().config.mode == FillMode::None || N().replaying) return;  // never answers
  N().loads.push_back({slot, slot->unitId, slot->format, generation, N().now + std::max(0.0, N().config.loadDelay)});
}

void RaiseSoon(const std::shared_ptr<AdSlot>& slot, RaisedEvent event) { RaiseNow(slot, std::move(event), false); }

bool PresentFullScreen(const std::shared_ptr<AdSlot>& slot, std::string* why) {
  Network& n = N();
  if (!slot->loaded) {
    if (why) *why = "The ad has not loaded yet";
    return false;
  }
  if (n.fullScreen) {
    if (why) *why = "Another ad is on screen";
    return false;
  }
  slot->loaded = false;  // an ad shows once
  FullScreenView::Spec spec;
  spec.rewarded = slot->format == AdFormat::Rewarded;
  spec.length = spec.rewarded ? n.config.videoLength : 0.0;
  spec.closeAfter = spec.rewarded ? 0.0 : n.config.interstitialCloseDelay;
  spec.onClose = [] { EndFullScreen(false); };
  spec.onClickThrough = [weak = std::weak_ptr<AdSlot>(slot)] {
    if (auto s = weak.lock()) RaiseNow(s, {EventKind::LeavingApplication, {}, {}}, false);
  };
  n.fullScreen = std::make_unique<FullScreenView>(slot, spec, CreativeFor(slot->format), n.now);
  PauseScene(&kAdPause);
  RaiseNow(slot, {EventKind::Opening, {}, {}}, false);
  return true;
}

void Dismiss(const AdSlot* slot) {
  Network& n = N();
  if (n.fullScreen && n.fullScreen->slot().lock().get() == slot) {
    n.fullScreen->TakeDown();
    n.fullScreen.reset();
    ResumeScene(&kAdPause);
  }
  HideBanner(slot);
  std::erase_if(n.banners, [slot](const auto& b) { return b->slot() == slot; });
}

void ShowBanner(const std::shared_ptr<AdSlot>& slot, AdPosition position) {
  Network& n = N();
  for (auto& b : n.banners)
    if (b->slot() == slot.get()) {
      b->SetVisible(true);
      return;
    }
  n.banners.push_back(std::make_unique<BannerStrip>(slot.get(), position, n.config.safeAreaBottom,
                                                    CreativeFor(AdFormat::Banner)));
}

void HideBanner(const AdSlot* slot) {
  for (auto& b : N().banners)
    if (b->slot() == slot) b->SetVisible(false);
}

}  // namespace detail

namespace MobileAds {
void Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  detail::Job job;
  job.initDone = [onComplete = std::move(onComplete)] {
    if (onComplete) onComplete(InitializationStatus{true});
  };
  detail::N().worker.Submit(std::move(job));
}
}  // namespace MobileAds

namespace HouseAds {

void Configure(const HouseConfig& config) {
  Reset();
  detail::N().config = config;
  detail::N().worker.Configure(config);
}

const HouseConfig& Config() { return detail::N().config; }

void SetMode(FillMode mode) {
  detail::N().config.mode = mode;
  detail::N().worker.SetMode(mode);
}

void Reset() {
  detail::Network& n = detail::N();
  n.loads.clear();
  if (n.fullScreen) {
    n.fullScreen->TakeDown();
    n.fullScreen.reset();
    ResumeScene(&detail::kAdPause);
  }
  for (auto& b : n.banners) b->SetVisible(false);
  n.banners.clear();
}

void SetCreatives(CreativeFactory factory) { detail::N().creatives = std::move(factory); }

void BeginFrame(double runTime) {
  detail::Network& n = detail::N();
  n.now = runTime;
  // Loads that are due go to the worker in the order they were asked for.
  std::vector<detail::Network::PendingLoad> due;
  std::erase_if(n.loads, [&](const auto& l) {
    if (l.due > n.now + 1e-9) return false;
    due.push_back(l);
    return true;
  });
  for (auto& l : due) {
    detail::Job job;
    job.slot = l.slot;
    job.format = l.format;
    job.unitId = l.unitId;
    job.generation = l.generation;
    job.isLoad = true;
    n.worker.Submit(std::move(job));
  }
  if (n.fullScreen && n.fullScreen->Step(n.now)) detail::EndFullScreen(true);
  for (auto& b : n.banners) b->Step(n.now);
}

double Now() { return detail::N().now; }

bool FullScreenShowing() { return detail::N().fullScreen != nullptr; }

void SetRaiseObserver(std::function<void(std::string_view)> observer) {
  detail::N().worker.SetObserver(std::move(observer));
}

void SetHandOverObserver(std::function<void(const HandedOver&)> observer) {
  detail::N().handOverObserver = std::move(observer);
}

void SetReplaying(bool on) { detail::N().replaying = on; }

void HandOver(const HandedOver& told) {
  if (told.delivered) {
    if (auto slot = detail::NewestSlot(told.format)) {
      const auto kind = static_cast<detail::EventKind>(told.event);
      if (kind == detail::EventKind::Loaded) slot->loaded = true;
      if (kind == detail::EventKind::FailedToLoad) slot->loaded = false;
      detail::RaisedEvent event{kind, {}, {}};
      if (kind == detail::EventKind::EarnedReward) event.reward = Reward{"revival", 1.0};
      if (kind == detail::EventKind::FailedToLoad || kind == detail::EventKind::FailedToShow)
        event.message = "(replayed)";
      const auto deliver = slot->deliver;
      if (deliver) deliver(event);
    }
  }
  if (told.resumes) ResumeScene(&detail::kAdPause);
}

bool IsLoaded(AdFormat format) {
  auto slot = detail::NewestSlot(format);
  return slot && slot->loaded;
}

void SetLoaded(AdFormat format, bool loaded) {
  if (auto slot = detail::NewestSlot(format)) slot->loaded = loaded;
}

std::optional<AdFormat> FullScreenFormat() {
  const auto& view = detail::N().fullScreen;
  if (!view) return std::nullopt;
  auto slot = view->slot().lock();
  if (!slot) return std::nullopt;
  return slot->format;
}

void PresentForReplay(AdFormat format) {
  auto slot = detail::NewestSlot(format);
  if (!slot) return;
  slot->loaded = true;
  std::string why;
  if (!detail::PresentFullScreen(slot, &why)) Debug::LogError("replay: cannot present the ad on screen: " + why);
}

}  // namespace HouseAds

bool ParseFillMode(std::string_view text, FillMode& mode) {
  if (text == "fill") mode = FillMode::Fill;
  else if (text == "fail") mode = FillMode::Fail;
  else if (text == "none") mode = FillMode::None;
  else return false;
  return true;
}

}  // namespace qh::ads
