#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/AdNetwork.h"

namespace td::testing {

// An ad network that does only what a test says: it writes down every call the game makes
// ("banner1 load", "interstitial2 loaded?"), loads an ad when the test calls FinishLoad and
// raises the closed event on whatever thread calls RaiseClosed.
class ScriptedAdNetwork : public ads::AdNetwork {
 public:
  struct Interstitial;

  ScriptedAdNetwork() { ads::SetNetwork(this); }
  ~ScriptedAdNetwork() override {
    if (ads::Network() == this) ads::SetNetwork(nullptr);
  }

  std::shared_ptr<ads::BannerView> CreateBannerView(const std::string& id, ads::AdSize size, ads::AdPosition pos) override {
    auto b = std::make_shared<Banner>(this, "banner" + std::to_string(++banners_));
    Note("create " + b->name + " " + id + " " + std::to_string(size.width) + "x" + std::to_string(size.height) +
         (pos == ads::AdPosition::Top ? " top" : " bottom"));
    return b;
  }
  std::shared_ptr<ads::InterstitialAd> CreateInterstitial(const std::string& id) override {
    std::shared_ptr<Interstitial> i;
    {
      std::lock_guard<std::mutex> lock(m_);
      i = std::make_shared<Interstitial>(this, "interstitial" + std::to_string(++interstitials_));
      latest_ = i;
    }
    Note("create " + i->name + " " + id);
    return i;
  }

  // The calls so far, and clears them.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
  }
  int InterstitialsCreated() const {
    std::lock_guard<std::mutex> lock(m_);
    return interstitials_;
  }
  std::shared_ptr<Interstitial> Latest() const {
    std::lock_guard<std::mutex> lock(m_);
    return latest_.lock();
  }
  // Raises the newest interstitial's closed event on the calling thread.
  void RaiseClosed() {
    if (auto i = Latest()) i->RaiseClosed();
  }
  // The same, only once the n-th interstitial is the newest and has its handler: false before.
  bool RaiseClosedOn(int n) {
    auto i = Latest();
    if (!i || i->name != "interstitial" + std::to_string(n)) return false;
    {
      std::lock_guard<std::mutex> lock(i->m);
      if (i->handlers.empty()) return false;
    }
    i->RaiseClosed();
    return true;
  }

  struct Banner : ads::BannerView {
    Banner(ScriptedAdNetwork* n, std::string nm) : net(n), name(std::move(nm)) {}
    void LoadAd(const ads::AdRequest&) override { net->Note(name + " load"); }
    void Show() override { net->Note(name + " show"); }
    void Hide() override { net->Note(name + " hide"); }
    void Destroy() override { net->Note(name + " destroy"); }
    ScriptedAdNetwork* net;
    std::string name;
  };

  struct Interstitial : ads::InterstitialAd {
    Interstitial(ScriptedAdNetwork* n, std::string nm) : net(n), name(std::move(nm)) {}
    void LoadAd(const ads::AdRequest&) override { net->Note(name + " load"); }
    bool IsLoaded() override {
      net->Note(name + " loaded?");
      std::lock_guard<std::mutex> lock(m);
      return loaded;
    }
    void Show() override { net->Note(name + " show"); }
    void Destroy() override {
      net->Note(name + " destroy");
      std::lock_guard<std::mutex> lock(m);
      handlers.clear();
    }
    void SubscribeOnAdClosed(ads::AdEventHandler h) override {
      net->Note(name + " subscribe");
      std::lock_guard<std::mutex> lock(m);
      handlers.push_back(std::move(h));
    }
    void FinishLoad() {
      std::lock_guard<std::mutex> lock(m);
      loaded = true;
    }
    void RaiseClosed() {
      std::vector<ads::AdEventHandler> copy;
      {
        std::lock_guard<std::mutex> lock(m);
        copy = handlers;
      }
      for (auto& h : copy) h(this, ads::AdEventArgs{});
    }
    ScriptedAdNetwork* net;
    std::string name;
    std::mutex m;
    bool loaded = false;
    std::vector<ads::AdEventHandler> handlers;
  };

  void Note(const std::string& call) {
    std::lock_guard<std::mutex> lock(m_);
    calls_.push_back(call);
  }

 private:
  mutable std::mutex m_;
  std::vector<std::string> calls_;
  int banners_ = 0, interstitials_ = 0;
  std::weak_ptr<Interstitial> latest_;
};

}  // namespace td::testing
