#include <benchmark/benchmark.h>

#include "game/state/BinaryFormatter.h"
#include "game/state/GameData.h"

namespace {

// The save store writes the record after every death and on leaving a level, and reads it at
// every level start.
void BM_SerializeFreshRecord(benchmark::State& state) {
  const td::GameData data = td::MakeFreshGameData();
  for (auto _ : state) {
    auto bytes = td::BinaryFormatter::Serialize(data);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_SerializeFreshRecord);

void BM_DeserializeFreshRecord(benchmark::State& state) {
  const auto bytes = td::BinaryFormatter::Serialize(td::MakeFreshGameData());
  for (auto _ : state) {
    auto data = td::BinaryFormatter::Deserialize(bytes);
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DeserializeFreshRecord);

// What a level start and a save cost together.
void BM_SaveRoundTripFreshRecord(benchmark::State& state) {
  const td::GameData data = td::MakeFreshGameData();
  for (auto _ : state) {
    auto again = td::BinaryFormatter::Deserialize(td::BinaryFormatter::Serialize(data));
    benchmark::DoNotOptimize(again);
  }
}
BENCHMARK(BM_SaveRoundTripFreshRecord);

}  // namespace
