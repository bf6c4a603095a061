// What the stand-in ad network costs the frame loop: the clock step every frame (usually with
// nothing due) and a whole load handed to the worker thread and waited for.
#include <benchmark/benchmark.h>

#include "engine/ads/HouseAdNetwork.h"

namespace {

using td::ads::AdRequest;
using td::ads::HouseAdNetwork;
using td::ads::HouseAdOptions;

void BM_AdsAdvanceNothingDue(benchmark::State& state) {
  HouseAdNetwork net(HouseAdOptions{});
  auto banner = net.CreateBannerView("b", td::ads::AdSize::Banner(), td::ads::AdPosition::Top);
  banner->LoadAd(AdRequest::Builder().Build());
  net.Advance(1);
  for (auto _ : state) net.Advance(1.0 / 60.0);
}
BENCHMARK(BM_AdsAdvanceNothingDue);

void BM_AdsLoadOnTheWorker(benchmark::State& state) {
  HouseAdNetwork net(HouseAdOptions{0, 0, 1, 1, 1});
  for (auto _ : state) {
    auto inter = net.CreateInterstitial("i");
    inter->LoadAd(AdRequest::Builder().Build());
    net.Advance(0);
    benchmark::DoNotOptimize(inter->IsLoaded());
  }
}
BENCHMARK(BM_AdsLoadOnTheWorker);

}  // namespace
