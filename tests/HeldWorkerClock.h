#pragma once
// Tests of the decode-ahead worker: a tick source that holds the worker at its first look at
// the clock (a decoding's first progress step) while the GUI thread goes on.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/rtl/TickCount.h"

// A clock that holds the worker at its first look while the GUI thread's decodings go on,
// and counts the worker's looks once it is let go.  The waits are only guards against a
// worker that never comes: every assertion is about the order of things.
class HeldWorkerClock {
 public:
  HeldWorkerClock() : gui_(std::this_thread::get_id()) {
    rtl::SetTickCountSource([this] { return Tick(); });
  }
  // Only once the worker is idle: it reads the source.
  ~HeldWorkerClock() { rtl::SetTickCountSource(nullptr); }

  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return held_; });
  }
  bool StillHeld() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_ && !released_;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  int LooksAfterRelease() {
    std::lock_guard<std::mutex> lock(mutex_);
    return afterRelease_;
  }

 private:
  uint32_t Tick() {
    std::unique_lock<std::mutex> lock(mutex_);
    now_ += 600;
    if (std::this_thread::get_id() == gui_) return now_;
    if (!held_) {
      held_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, std::chrono::seconds(60), [&] { return released_; });
    } else {
      ++afterRelease_;
    }
    return now_;
  }

  const std::thread::id gui_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t now_ = 1000;
  bool held_ = false, released_ = false;
  int afterRelease_ = 0;
};

