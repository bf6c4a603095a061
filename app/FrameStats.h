#pragma once
#include <array>
#include <cstdint>

namespace td::app {

// Frame-time figures in constant memory, however long the run: count, mean and maximum exactly,
// the 99th percentile from a histogram of log-spaced bins (within 2% of the true value).
class FrameStats {
 public:
  void Add(double ms);
  long long Count() const { return count_; }
  double Mean() const { return count_ ? sum_ / static_cast<double>(count_) : 0; }
  double Max() const { return max_; }
  // The smallest bin edge at or above the q-quantile, capped at the maximum; 0 when empty.
  double Quantile(double q) const;

 private:
  static constexpr int kBins = 1200;  // 1 µs to beyond 10 s in steps of 1.6%
  static constexpr double kFirstMs = 0.001;
  static int BinOf(double ms);
  static double UpperEdge(int bin);
  std::array<uint64_t, kBins> bins_{};
  long long count_ = 0;
  double sum_ = 0, max_ = 0;
};

}  // namespace td::app
