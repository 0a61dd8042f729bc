// service_start.h - the notification service started after a change, as the console does.
#pragma once

#include <string_view>

namespace bravik::ctl {

class Session;

// The line printed when a command started the service.
inline constexpr std::string_view kStartedLine =
    "started the notification service (bravik-notifyd)";

// Makes sure the notification service runs, so that what was just scheduled comes: prints
// kStartedLine when it started it, and a warning on standard error when it cannot (the change
// itself stands).
void ensureServiceAfterChange(Session& session, std::string_view command);

}  // namespace bravik::ctl
