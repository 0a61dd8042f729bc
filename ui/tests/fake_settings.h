// fake_settings.h - settings for the theme tests: string values of HKEY_CURRENT_USER
// "ControlPanel\Home" held in memory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "ui/theme_scheme.h"

namespace bravik::ui {

// Answers settings reads from a map by value name, which lets a test change what a theme will read
// between two loads. Both setHome overloads fill the same map, and a second call for a name
// replaces its value.
class FakeSettings : public settings::Reader {
public:
    void setHome(const std::string& name, const std::string& text) {
        m_values[name] = settings::Value::string(text);
    }
    // Takes values of other types than text.
    void setHome(const std::string& name, settings::Value value) {
        m_values[name] = std::move(value);
    }

    std::optional<settings::Value> read(settings::Hive hive, std::string_view key,
                                        std::string_view name) const override {
        if (hive != settings::Hive::CurrentUser || key != kHomeKey) {
            return std::nullopt;
        }
        // The map is keyed by std::string, so the view is copied for the search.
        const auto found = m_values.find(std::string(name));
        return found == m_values.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::map<std::string, settings::Value> m_values;
};

}  // namespace bravik::ui
