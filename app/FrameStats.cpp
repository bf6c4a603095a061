/*
 * Counts frame times in bins whose edges grow by 1.6%, so a quantile comes from walking the counts
 * and no sample is stored; BinOf and UpperEdge undo each other and must share kStep.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace td::app {
namespace {
const double kStep = std::log(1.016);
}

int FrameStats::BinOf(double ms) {
  if (!(ms > kFirstMs)) return 0;
  // Rounding up puts 1 ms, at 435.2 steps, in bin 436, whose upper edge is 1.013 ms.
  const double b = std::ceil(std::log(ms / kFirstMs) / kStep);
  return static_cast<int>(std::min<double>(b, kBins - 1));
}

double FrameStats::UpperEdge(int bin) { return kFirstMs * std::exp(kStep * bin); }

void FrameStats::Add(double ms) {
  if (!std::isfinite(ms) || ms < 0) ms = 0;
  ++bins_[static_cast<size_t>(BinOf(ms))];
  ++count_;
  sum_ += ms;
  max_ = std::max(max_, ms);
}

double FrameStats::Quantile(double q) const {
  if (count_ == 0) return 0;
  const auto rank = static_cast<uint64_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(count_)));
  uint64_t seen = 0;
  for (int b = 0; b < kBins; ++b) {
    seen += bins_[static_cast<size_t>(b)];
    // A rank of at least 1 makes q = 0 skip the empty bins below the smallest sample.
    if (seen >= std::max<uint64_t>(rank, 1)) return std::min(UpperEdge(b), max_);
  }
  return max_;
}

}  // namespace td::app
