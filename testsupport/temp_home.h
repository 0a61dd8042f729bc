// temp_home.h - a fresh device for one test: HOME and the XDG folders point into a new
// temporary folder, which is removed afterwards.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace bravik::testsupport {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The temporary folder; HOME is this folder.
    const std::string& path() const { return m_path; }
    // path() + "/" + relative.
    std::string file(const std::string& relative) const;
    // Writes a file below path(), creating its folders.
    void write(const std::string& relative, const std::string& content) const;

private:
    void setVariable(const char* name, const std::optional<std::string>& value);

    std::string m_path;
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Sets an environment variable for one scope, then restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

}  // namespace bravik::testsupport
