/*
 * Feeds frame times one by one into a running summary and compares its count, mean, maximum and
 * 99th percentile with figures worked out from the full list. A second test overfills the log and
 * checks which lines survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/FrameStats.h"
#include "engine/platform/Log.h"

namespace td::app {
namespace {

// Sorts its own copy and takes the value at rank ceil(q * n), counted from 1. For 301 values and q
// 0.99 that is rank 298, index 297. The list must not be empty.
double ExactQuantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t idx = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(idx, v.size() - 1)];
}

// The streamed figures stay close to the exact ones for the shapes frame times take.
TEST(FrameStats, MeanMaxExactAndP99WithinTwoPercent) {
  struct Case {
    const char* name;
    std::vector<double> ms;
  };
  std::vector<double> spiky(5000, 2.0), ramp, tiny(300, 0.0004);
  // This makes 136 of 5000 frames slow, more than 1%, so the exact 99th percentile is the 45 ms
  // spike.
  for (int i = 0; i < 5000; i += 37) spiky[static_cast<size_t>(i)] = 45.0;
  for (int i = 1; i <= 10000; ++i) ramp.push_back(i * 0.003);
  tiny.push_back(3.0);
  const Case cases[] = {{"steady with spikes", spiky}, {"ramp", ramp}, {"below a microsecond", tiny}, {"one frame", {16.7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameStats s;
    double sum = 0;
    for (double v : c.ms) {
      s.Add(v);
      sum += v;
    }
    EXPECT_EQ(s.Count(), static_cast<long long>(c.ms.size()));
    EXPECT_NEAR(s.Mean(), sum / static_cast<double>(c.ms.size()), 1e-9);
    EXPECT_EQ(s.Max(), *std::max_element(c.ms.begin(), c.ms.end()));
    const double exact = ExactQuantile(c.ms, 0.99);
    // The 0.001 allowance carries the tiny case, whose exact value of 0.0004 would make a 2% band
    // uselessly narrow.
    EXPECT_GE(s.Quantile(0.99), exact * 0.98 - 0.001);
    EXPECT_LE(s.Quantile(0.99), exact * 1.02 + 0.001);
  }
  EXPECT_EQ(FrameStats().Quantile(0.99), 0);
}

// A long run's log keeps its latest lines, in order, in bounded memory.
TEST(LogRing, KeepsTheLatestLinesInOrder) {
  Log::SetEcho(false);
  Log::ClearLines();
  const int total = static_cast<int>(Log::kKeptLines) * 5 + 7;
  size_t most = 0;
  for (int i = 0; i < total; ++i) {
    Log::Write("line " + std::to_string(i));
    // The peak is taken after each write, since the final size alone would not show a temporary
    // overshoot.
    most = std::max(most, Log::Lines().size());
  }
  EXPECT_LE(most, 2 * Log::kKeptLines);
  ASSERT_GE(Log::Lines().size(), Log::kKeptLines);
  EXPECT_EQ(Log::Lines().back(), "line " + std::to_string(total - 1));
  // Lines are numbered from 0, so the oldest kept line's number equals the count of lines dropped
  // before it.
  const long long first = total - static_cast<long long>(Log::Lines().size());
  EXPECT_EQ(Log::Lines().front(), "line " + std::to_string(first));
  EXPECT_EQ(Log::DroppedLines(), first);
  Log::ClearLines();
  Log::SetEcho(true);
}

}  // namespace
}  // namespace td::app
