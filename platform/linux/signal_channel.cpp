// signal_channel.cpp - a signalfd for the blocked signals.
#include "platform/signal_channel.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include "common/faults.h"

namespace bravik::platform {

// Turns signals into values a caller can read: the constructor blocks the given set and opens a
// descriptor on it, and read() drains what is pending. The mask belongs to the calling thread and
// is inherited by threads it starts later, so a channel has to exist before them. Closing it
// leaves the signals blocked.
const int kChildEndedSignal = SIGCHLD;
const int kTerminateSignal = SIGTERM;
const int kInterruptSignal = SIGINT;
const int kHangUpSignal = SIGHUP;

SignalChannel::SignalChannel(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : signals) {
        sigaddset(&set, signal);
    }
    // signalfd(2): the signals must be blocked, or their default action happens first.
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) {
        throw faults::W32Fault::lastError();
    }
    m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        throw faults::W32Fault::lastError();
    }
}

SignalChannel::~SignalChannel() {
    close(m_fd);
}

// Pending standard signals of one number merge, so two children ending between calls can yield a
// single SIGCHLD here.
std::vector<int> SignalChannel::read() {
    std::vector<int> signals;
    signalfd_siginfo info;
    for (;;) {
        const ssize_t size = ::read(m_fd, &info, sizeof info);
        if (size == sizeof info) {
            signals.push_back(static_cast<int>(info.ssi_signo));
        } else if (size < 0 && errno == EINTR) {
            continue;
        } else {
            return signals;
        }
    }
}

}  // namespace bravik::platform
