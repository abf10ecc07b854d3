#include "platform/vcl/TerminationSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "platform/vcl/Application.h"

namespace {

// The write end of the pipe of the one installed object; read by the handler only.
volatile sig_atomic_t writeEnd = -1;
struct sigaction previous {};

void OnTerm(int) {
  const int saved = errno;
  const char byte = 1;
  // Async-signal-safe; a full pipe already holds a wake-up, so a failed write loses nothing.
  if (writeEnd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(writeEnd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

TTerminationSignal::TTerminationSignal(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  if (writeEnd >= 0 || ::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
  writeEnd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnTerm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  installed_ = ::sigaction(SIGTERM, &action, &previous) == 0;
  if (!installed_) writeEnd = -1;
}

TTerminationSignal::~TTerminationSignal() {
  if (installed_) ::sigaction(SIGTERM, &previous, nullptr);
  writeEnd = -1;
  notifier_.reset();
  for (int fd : pipe_)
    if (fd >= 0) ::close(fd);
}

void TTerminationSignal::Drain() {
  char bytes[64];
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  if (onSignal_) SafeCall(onSignal_);
}
