// signal_channel.h - signals read from a descriptor in the event loop, not by handlers.
#pragma once

#include <initializer_list>
#include <vector>

namespace bravik::platform {

// The numbers of the signals an event loop handles, for callers that keep the system's headers
// out of their rules: a child process ended (SIGCHLD), and the requests to end (SIGTERM, SIGINT,
// SIGHUP).
extern const int kChildEndedSignal;
extern const int kTerminateSignal;
extern const int kInterruptSignal;
extern const int kHangUpSignal;

// Blocks the given signals for the process and delivers them through fd(), so a
// single-threaded event loop handles them between its other events. Programs started later
// get an empty signal mask (startDetached resets it).
class SignalChannel {
public:
    // Throws W32Fault.
    explicit SignalChannel(std::initializer_list<int> numbers);
    ~SignalChannel();
    SignalChannel(const SignalChannel&) = delete;
    SignalChannel& operator=(const SignalChannel&) = delete;

    int fd() const { return m_fd; }
    // The signals that arrived, without blocking; a signal that arrived several times before it
    // was read may be reported once.
    std::vector<int> read();

private:
    int m_fd = -1;
};

}  // namespace bravik::platform
