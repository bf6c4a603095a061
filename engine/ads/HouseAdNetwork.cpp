/*
 * Simulates an ad network on a clock of its own that moves only when Advance is called. Banner and
 * interstitial handles share one Core, where a load or a close becomes a task with a due time.
 * Where the platform has threads a worker carries out the due tasks and Advance waits for it;
 * otherwise Advance runs them itself, so either way they are done when it returns. The handles
 * keep Core alive by shared ownership, while Core holds the ads weakly.
 */
#include "engine/ads/HouseAdNetwork.h"

#include <algorithm>

#include "engine/platform/Platform.h"

namespace td::ads {

namespace {
enum class Load { None, Loading, Loaded, Failed };
}

// Everything below is guarded by Core::m; the worker holds it except while calling handlers.
struct AdState {
  bool interstitial = false;
  std::string adUnitId;
  Load load = Load::None;
  bool shown = false;  // banner: Show() was called; interstitial: on screen
  bool destroyed = false;
  unsigned long long loadSeq = 0;  // the load a finishing task belongs to
  // Stays -1 until a load first succeeds; a later failed load leaves the earlier value.
  int creative = -1;
  std::vector<AdEventHandler> closed;
};

struct HouseAdNetwork::Core {
  enum class Kind { FinishLoad, RaiseClosed };
  struct Task {
    double due;
    unsigned long long seq;
    Kind kind;
    // Weak, so a queued task does not keep a dropped ad alive; Do skips it once the ad is gone.
    std::weak_ptr<AdState> ad;
    unsigned long long loadSeq;
    bool fail;
  };

  HouseAdOptions options;
  mutable std::mutex m;
  // `wake` tells the worker to look at the tasks again; `idle` tells Advance that the worker found
  // nothing due.
  std::condition_variable wake, idle;
  std::vector<Task> tasks;
  std::vector<std::weak_ptr<AdState>> ads;
  double now = 0;
  unsigned long long taskSeq = 0, loadSeq = 0;
  bool busy = false, stop = false;
  std::mt19937 rng;
  int nextBanner = 0, nextInterstitial = 0;
  int bannersCreated = 0, interstitialsCreated = 0, shown = 0, closed = 0, failed = 0;

  // The caller holds m. The ad's loadSeq is copied here, so StartLoad must set the new number
  // before queuing.
  void Queue(Kind kind, const std::shared_ptr<AdState>& ad, double due, bool fail = false) {
    tasks.push_back(Task{due, ++taskSeq, kind, ad, ad->loadSeq, fail});
    wake.notify_all();
  }
  void StartLoad(const std::shared_ptr<AdState>& ad) {
    if (ad->destroyed) return;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // A load without an ad unit id is refused, as a real network refuses it.
    const bool fail = ad->adUnitId.empty() || chance(rng) < options.failureRate;
    // A reload gives up an ad that was already loaded: IsLoaded is false again until the new task
    // finishes.
    ad->load = Load::Loading;
    ad->loadSeq = ++loadSeq;
    Queue(Kind::FinishLoad, ad, now + options.loadSeconds, fail);
  }
  // The earliest task due by now, if any.
  std::vector<Task>::iterator NextDue() {
    auto best = tasks.end();
    // The slack of 1e-9 absorbs rounding in the summed clock: ten steps of 0.1 add up to just
    // under 1, yet a task due at 1 must run. Equal due times go by seq, so tasks queued first run
    // first.
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
      if (it->due <= now + 1e-9 && (best == tasks.end() || std::tie(it->due, it->seq) < std::tie(best->due, best->seq)))
        best = it;
    return best;
  }

  // The worker's loop: each task as it falls due, waiting in between.
  void Run() {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      auto it = NextDue();
      // Tested before any task is taken, so whatever is still queued at shutdown is dropped.
      if (stop) return;
      if (it == tasks.end()) {
        busy = false;
        idle.notify_all();
        wake.wait(lock);
        continue;
      }
      // Do erases the task and may release the lock for handlers; without this flag Advance could
      // see an empty queue and return while they still run.
      busy = true;
      Do(it, lock);
    }
  }

  // Without threads the frame loop does what is due itself, in the same order.
  void RunDue(std::unique_lock<std::mutex>& lock) {
    // Searches afresh after each task, because Do erases from the vector and handlers may queue
    // more, which invalidates iterators.
    for (auto it = NextDue(); it != tasks.end() && !stop; it = NextDue()) Do(it, lock);
  }

  // Entered and left with the lock held. The task is copied first because erasing it ends the
  // iterator's use.
  void Do(std::vector<Task>::iterator it, std::unique_lock<std::mutex>& lock) {
    const Task task = *it;
    tasks.erase(it);
    std::shared_ptr<AdState> ad = task.ad.lock();
    if (!ad || ad->destroyed) return;
    if (task.kind == Kind::FinishLoad) {
      // After two quick LoadAd calls numbered 1 and 2 the state is Loading for both tasks, so only
      // the number tells that task 1 is stale.
      if (ad->load != Load::Loading || ad->loadSeq != task.loadSeq) return;  // a newer load took over
      if (task.fail) {
        ad->load = Load::Failed;
        ++failed;
      } else {
        ad->load = Load::Loaded;
        int& next = ad->interstitial ? nextInterstitial : nextBanner;
        const int count = std::max(1, ad->interstitial ? options.interstitials : options.banners);
        // Successful loads take turns: with three banners they get 0, 1, 2, then 0 again. Failed
        // loads use up no turn, and the minimum of 1 keeps the remainder defined.
        ad->creative = next++ % count;
      }
      return;
    }
    ++closed;
    // A copy, since a handler may subscribe another or destroy the ad, changing the list during
    // the loop.
    const std::vector<AdEventHandler> handlers = ad->closed;
    lock.unlock();  // handlers may call back into the network
    for (const auto& h : handlers) h(ad.get(), AdEventArgs{});
    lock.lock();
  }
};

namespace {

class HouseBanner : public BannerView {
 public:
  HouseBanner(std::shared_ptr<HouseAdNetwork::Core> core, std::shared_ptr<AdState> ad)
      : core_(std::move(core)), ad_(std::move(ad)) {}
  ~HouseBanner() override { Destroy(); }
  void LoadAd(const AdRequest&) override {
    std::lock_guard<std::mutex> lock(core_->m);
    core_->StartLoad(ad_);
  }
  void Show() override { SetShown(true); }
  void Hide() override { SetShown(false); }
  void Destroy() override {
    std::lock_guard<std::mutex> lock(core_->m);
    ad_->destroyed = true;
    ad_->shown = false;
  }

 private:
  void SetShown(bool on) {
    std::lock_guard<std::mutex> lock(core_->m);
    // Show may come before the load finishes; State reports the banner as showing only once both
    // hold.
    if (!ad_->destroyed) ad_->shown = on;
  }
  std::shared_ptr<HouseAdNetwork::Core> core_;
  std::shared_ptr<AdState> ad_;
};

class HouseInterstitial : public InterstitialAd {
 public:
  HouseInterstitial(std::shared_ptr<HouseAdNetwork::Core> core, std::shared_ptr<AdState> ad)
      : core_(std::move(core)), ad_(std::move(ad)) {}
  ~HouseInterstitial() override { Destroy(); }
  void LoadAd(const AdRequest&) override {
    std::lock_guard<std::mutex> lock(core_->m);
    if (!ad_->shown) core_->StartLoad(ad_);
  }
  bool IsLoaded() override {
    std::lock_guard<std::mutex> lock(core_->m);
    return !ad_->destroyed && ad_->load == Load::Loaded;
  }
  void Show() override {
    std::lock_guard<std::mutex> lock(core_->m);
    if (ad_->destroyed || ad_->load != Load::Loaded || ad_->shown) return;
    // Only one interstitial covers the screen at a time.
    for (auto& w : core_->ads)
      if (auto other = w.lock(); other && other->interstitial && other->shown) return;
    ad_->shown = true;
    ad_->load = Load::None;  // an interstitial is shown once
    ++core_->shown;
  }
  void Destroy() override {
    std::lock_guard<std::mutex> lock(core_->m);
    ad_->destroyed = true;
    ad_->shown = false;
    // Handlers are released with whatever they captured. Destroying an ad on screen raises no
    // closed event.
    ad_->closed.clear();
  }
  void SubscribeOnAdClosed(AdEventHandler handler) override {
    std::lock_guard<std::mutex> lock(core_->m);
    if (!ad_->destroyed && handler) ad_->closed.push_back(std::move(handler));
  }

 private:
  std::shared_ptr<HouseAdNetwork::Core> core_;
  std::shared_ptr<AdState> ad_;
};

}  // namespace

HouseAdNetwork::HouseAdNetwork(HouseAdOptions options) : core_(std::make_shared<Core>()) {
  options.failureRate = std::clamp(options.failureRate, 0.0, 1.0);  // NaN stays NaN: never fails
  // With 0.0 as the first argument, a NaN also comes out as 0.
  options.loadSeconds = std::max(0.0, options.loadSeconds);
  core_->options = options;
  core_->rng.seed(options.seed);
  if (!platform::kThreads) return;
  core_->busy = true;  // until the worker first finds nothing to do
  // The thread captures core rather than this, and starts only after the options and seed are set,
  // since those are written without the lock.
  worker_ = std::thread([core = core_] { core->Run(); });
}

HouseAdNetwork::~HouseAdNetwork() {
  {
    std::lock_guard<std::mutex> lock(core_->m);
    // Set under the lock so the worker cannot miss it between testing stop and starting to wait.
    core_->stop = true;
  }
  core_->wake.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::shared_ptr<BannerView> HouseAdNetwork::CreateBannerView(const std::string& adUnitId, AdSize, AdPosition) {
  auto ad = std::make_shared<AdState>();
  ad->adUnitId = adUnitId;
  std::lock_guard<std::mutex> lock(core_->m);
  std::erase_if(core_->ads, [](const std::weak_ptr<AdState>& w) { return w.expired(); });
  core_->ads.push_back(ad);
  ++core_->bannersCreated;
  return std::make_shared<HouseBanner>(core_, ad);
}

std::shared_ptr<InterstitialAd> HouseAdNetwork::CreateInterstitial(const std::string& adUnitId) {
  auto ad = std::make_shared<AdState>();
  ad->interstitial = true;
  ad->adUnitId = adUnitId;
  std::lock_guard<std::mutex> lock(core_->m);
  std::erase_if(core_->ads, [](const std::weak_ptr<AdState>& w) { return w.expired(); });
  core_->ads.push_back(ad);
  ++core_->interstitialsCreated;
  return std::make_shared<HouseInterstitial>(core_, ad);
}

void HouseAdNetwork::Advance(double seconds) {
  std::unique_lock<std::mutex> lock(core_->m);
  // Zero, negative or NaN seconds leave the clock alone, but tasks already due still run:
  // Advance(0) completes a load of zero seconds.
  if (seconds > 0) core_->now += seconds;
  if (!worker_.joinable()) return core_->RunDue(lock);
  // Most frames nothing falls due: no need to wake the worker then.
  if (core_->NextDue() != core_->tasks.end()) core_->wake.notify_all();
  // Both tests are needed: busy covers a task already taken off the queue, NextDue one the worker
  // has not picked up yet.
  core_->idle.wait(lock, [this] { return !core_->busy && core_->NextDue() == core_->tasks.end(); });
}

void HouseAdNetwork::CloseShown() {
  std::lock_guard<std::mutex> lock(core_->m);
  for (auto& w : core_->ads) {
    auto ad = w.lock();
    if (!ad || !ad->interstitial || !ad->shown) continue;
    ad->shown = false;
    // Due at once, but without a worker the handlers wait for the next Advance. If the ad is
    // destroyed first, the close is neither raised nor counted.
    core_->Queue(Core::Kind::RaiseClosed, ad, core_->now);
  }
}

HouseAdsState HouseAdNetwork::State() const {
  HouseAdsState s;
  std::lock_guard<std::mutex> lock(core_->m);
  for (auto& w : core_->ads) {
    auto ad = w.lock();
    // Destroyed ads drop out of the lists here, while the totals below still include them.
    if (!ad || ad->destroyed) continue;
    const bool loaded = ad->load == Load::Loaded;
    if (!ad->interstitial) {
      s.banners.push_back({ad->adUnitId, loaded, loaded && ad->shown, ad->creative});
    } else {
      s.interstitialLoaded = s.interstitialLoaded || loaded;
      if (ad->shown) {
        s.interstitialShowing = true;
        s.interstitialCreative = ad->creative;
      }
    }
  }
  s.bannersCreated = core_->bannersCreated;
  s.interstitialsCreated = core_->interstitialsCreated;
  s.interstitialsShown = core_->shown;
  s.interstitialsClosed = core_->closed;
  s.loadsFailed = core_->failed;
  return s;
}

}  // namespace td::ads
