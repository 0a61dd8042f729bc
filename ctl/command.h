// command.h - what every bravikctl subcommand shares: its signature, its session and the exit
// codes.
#pragma once

#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "platform/settings_store.h"

namespace bravik::ctl {

inline constexpr int kExitSuccess = 0;
// The store or the system failed, or the named key or value does not exist.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadArguments = 2;

// What one run of bravikctl hands its subcommand: where results and messages go, and the
// settings store, opened when a subcommand first asks for it (so that --help and bad arguments
// never create a store).
class Session {
public:
    Session(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    std::ostream& out() { return m_out; }
    std::ostream& err() { return m_err; }

    platform::SettingsStore& settings() {
        if (!m_settings) {
            m_settings =
                std::make_unique<platform::SettingsStore>(platform::SettingsStore::openDefault());
        }
        return *m_settings;
    }

private:
    std::ostream& m_out;
    std::ostream& m_err;
    std::unique_ptr<platform::SettingsStore> m_settings;
};

// A subcommand takes the words after its name and returns the exit code. It reports the faults
// it expects itself.
using Command = int (*)(std::span<const std::string> args, Session& session);

}  // namespace bravik::ctl
