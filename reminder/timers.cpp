// timers.cpp - delivering timer expiries.
#include "reminder/timers.h"

namespace bravik::reminder {

void Timers::fire(TimerId id) noexcept {
    if (!m_handler) {
        return;
    }
    try {
        m_handler(id);
    } catch (...) {
        // An expiry that fails changes nothing; the alarm goes on.
    }
}

}  // namespace bravik::reminder
