// backlight.h - keeping the display lit.
#pragma once

#include <memory>
#include <string>

namespace bravik::device {

// A held request that the display stays lit; destroying it releases the request.
class BacklightRequirement {
public:
    virtual ~BacklightRequirement() = default;
};

class Backlight {
public:
    virtual ~Backlight() = default;
    // Keeps the display lit until the requirement is destroyed; reason says why, for a desktop
    // that lists who keeps it awake. Throws a fault when the request cannot be made.
    virtual std::unique_ptr<BacklightRequirement> request(const std::string& reason) = 0;
};

}  // namespace bravik::device
