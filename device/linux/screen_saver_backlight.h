// screen_saver_backlight.h - keeping the display lit with an idle inhibitor on the session bus.
#pragma once

#include "device/backlight.h"

namespace bravik::device {

// org.freedesktop.ScreenSaver Inhibit and UnInhibit. The calls are asynchronous, so that a slow
// or absent screen saver never holds up the alarm; an inhibition whose answer comes after its
// release is lifted when the answer comes.
class ScreenSaverBacklight final : public Backlight {
public:
    // Throws faults::COMFault (source "D-Bus") when there is no session bus.
    std::unique_ptr<BacklightRequirement> request(const std::string& reason) override;
};

}  // namespace bravik::device
