#pragma once
// SIGTERM as a message of the loop: the signal handler only writes one byte into a pipe of the
// process's own, and the loop, reading it, calls the program's work, where anything is allowed.
// While the object lives the handler is installed; at its end the signal's earlier disposition
// comes back.

#include <functional>
#include <memory>

class QSocketNotifier;

class TTerminationSignal {
 public:
  explicit TTerminationSignal(std::function<void()> onSignal);
  ~TTerminationSignal();
  TTerminationSignal(const TTerminationSignal&) = delete;
  TTerminationSignal& operator=(const TTerminationSignal&) = delete;

  // Whether the pipe and the handler are in place (false: the signal keeps its default).
  bool Installed() const { return installed_; }

 private:
  void Drain();

  std::function<void()> onSignal_;
  int pipe_[2] = {-1, -1};
  bool installed_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
};
