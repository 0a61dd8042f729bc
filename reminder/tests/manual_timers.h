// manual_timers.h - the alarm window's timers on a clock that a test advances, so that minutes
// of an alarm pass without waiting.
#pragma once

#include <array>
#include <optional>

#include "device/clock.h"
#include "reminder/timers.h"

namespace bravik::reminder {

// Timers and the clock of the simulated device's sounds, on one hand-driven time.
class ManualTimers final : public Timers, public device::Clock {
public:
    void start(TimerId id, std::chrono::milliseconds period) override {
        m_slots[index(id)] = Slot{period, m_now + period};
    }
    void stop(TimerId id) override { m_slots[index(id)].reset(); }
    bool isActive(TimerId id) const override { return m_slots[index(id)].has_value(); }

    std::chrono::milliseconds now() const override { return m_now; }

    // The period of a running timer.
    std::optional<std::chrono::milliseconds> period(TimerId id) const {
        const auto& slot = m_slots[index(id)];
        return slot ? std::optional(slot->period) : std::nullopt;
    }

    // Moves the time forward, delivering every expiry on the way in time order (timers due at
    // the same moment by id).
    void advance(std::chrono::milliseconds step) {
        const auto end = m_now + step;
        for (;;) {
            std::optional<std::size_t> next;
            for (std::size_t i = 0; i < m_slots.size(); ++i) {
                if (m_slots[i] && m_slots[i]->due <= end &&
                    (!next || m_slots[i]->due < m_slots[*next]->due)) {
                    next = i;
                }
            }
            if (!next) {
                break;
            }
            auto& slot = *m_slots[*next];
            m_now = slot.due;
            // A period of 0 fires at once and again a millisecond later, like a busy timer.
            slot.due += std::max(slot.period, std::chrono::milliseconds(1));
            fire(static_cast<TimerId>(*next + 1));
        }
        m_now = end;
    }

private:
    struct Slot {
        std::chrono::milliseconds period;
        std::chrono::milliseconds due;
    };

    static std::size_t index(TimerId id) { return static_cast<std::size_t>(id) - 1; }

    std::chrono::milliseconds m_now{0};
    std::array<std::optional<Slot>, 6> m_slots;
};

}  // namespace bravik::reminder
