// default_settings.h - the settings an alarm rings with when the settings store cannot be opened.
#pragma once

#include "common/settings.h"

namespace bravik::reminder {

// What a new settings store holds for the reminder: the clock sound from the desktop's sound
// theme. Every other value is absent, so its default applies.
class DefaultSettings final : public settings::Reader {
public:
    std::optional<settings::Value> read(settings::Hive hive, std::string_view key,
                                        std::string_view name) const override;
};

}  // namespace bravik::reminder
