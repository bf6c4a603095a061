#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace td {

// Calls handed to the main thread by other threads (an ad network's own thread, say). Post may
// be called from any thread; the engine runs what was posted at the start of its next frame,
// so game state is only ever touched on the main thread.
class Inbox {
 public:
  void Post(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(m_);
    calls_.push_back(std::move(call));
  }
  // Main thread: takes everything posted so far. Calls posted meanwhile wait for the next take.
  std::vector<std::function<void()>> Take() {
    std::vector<std::function<void()>> out;
    std::lock_guard<std::mutex> lock(m_);
    out.swap(calls_);
    return out;
  }

 private:
  std::mutex m_;
  std::vector<std::function<void()>> calls_;
};

}  // namespace td
