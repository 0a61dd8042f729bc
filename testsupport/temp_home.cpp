// temp_home.cpp - temporary HOME and XDG folders for tests.
#include "testsupport/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bravik::testsupport {
namespace {

// Copied into a string because a later setenv or unsetenv may invalidate getenv's pointer. An
// unset variable gives nullopt, distinct from one set to an empty text.
std::optional<std::string> currentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Without a value the variable is removed, so one that was absent before a test becomes absent
// again, not empty.
void assign(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace

TempHome::TempHome() {
    // The folder comes from the TMPDIR in force now, so a TempHome created inside another one lies
    // in the outer one's tmp and must end first.
    std::string pattern = (std::filesystem::temp_directory_path() / "bravik-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
    std::filesystem::create_directories(m_path + "/run");
    std::filesystem::permissions(m_path + "/run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(m_path + "/tmp");
    // The variables change only after the folders they name exist.
    setVariable("HOME", m_path);
    setVariable("XDG_CONFIG_HOME", m_path + "/.config");
    setVariable("XDG_DATA_HOME", m_path + "/.local/share");
    setVariable("XDG_STATE_HOME", m_path + "/.local/state");
    setVariable("XDG_RUNTIME_DIR", m_path + "/run");
    setVariable("TMPDIR", m_path + "/tmp");
}

// The variables are restored before the folder goes, and the error_code overload keeps a failed
// removal from throwing out of the destructor.
TempHome::~TempHome() {
    for (const auto& [name, value] : m_saved) {
        assign(name.c_str(), value);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempHome::file(const std::string& relative) const {
    return m_path + "/" + relative;
}

void TempHome::write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path target = file(relative);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << content;
}

void TempHome::setVariable(const char* name, const std::optional<std::string>& value) {
    // The old value must be read before assign overwrites it.
    m_saved.emplace(name, currentValue(name));
    assign(name, value);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : m_name(name), m_saved(currentValue(name)) {
    assign(name, value);
}

// Restores the value found at construction, so nested scopes for one variable must end in reverse
// order.
ScopedEnvironment::~ScopedEnvironment() {
    assign(m_name.c_str(), m_saved);
}

}  // namespace bravik::testsupport
