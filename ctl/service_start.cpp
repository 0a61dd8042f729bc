// service_start.cpp - the notification service started after a change.
#include "ctl/service_start.h"

#include <ostream>

#include "common/faults.h"
#include "ctl/command.h"
#include "platform/service_control.h"

namespace bravik::ctl {

// Checks that the notification service runs and reports the result in the session's streams.
// Nothing is printed when it was already running. Every exception becomes a warning, so the
// calling command goes on and its exit code is not affected.
void ensureServiceAfterChange(Session& session, std::string_view command) {
    try {
        if (platform::ensureServiceRunning() == platform::ServiceStart::Started) {
            session.out() << kStartedLine << '\n';
        }
    } catch (...) {
        session.err() << "bravikctl " << command << ": warning: cannot start the notification "
                      << "service, so nothing scheduled starts until it runs: "
                      << faults::currentExceptionText(faults::TextRule::AnyException,
                                                      "unexpected error")
                      << '\n';
    }
}

}  // namespace bravik::ctl
