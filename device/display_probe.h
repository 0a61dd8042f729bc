// display_probe.h - whether a window can reach the screen, asked before any window system is
// opened.
#pragma once

#include <string>

namespace bravik::device {

// The window systems that accept a connection now.
struct ReachableDisplays {
    bool x11 = false;
    bool wayland = false;
    // Why neither can be reached, for the user: the variables that were tried and what each
    // said; empty when one can.
    std::string failure;
};

// Connects to the X display of DISPLAY (with its authorization, as any X client) and to the
// Wayland socket of WAYLAND_DISPLAY, and closes both at once. Takes as long as the connections
// take, which for a local display is a few milliseconds.
ReachableDisplays probeDisplays();

}  // namespace bravik::device
