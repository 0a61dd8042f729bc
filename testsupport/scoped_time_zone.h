// scoped_time_zone.h - a time zone (TZ) for one scope, read by the C library at once and the
// previous one read again at the end.
#pragma once

#include <time.h>

#include <optional>
#include <string>

#include "testsupport/temp_home.h"

namespace bravik::testsupport {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) : m_variable(std::in_place, "TZ", zone) {
        tzset();
    }
    ~ScopedTimeZone() {
        m_variable.reset();
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnvironment> m_variable;
};

}  // namespace bravik::testsupport
