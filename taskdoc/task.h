// task.h - a task in memory: the program to start, its command line and its schedules.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::taskdoc {

class Schedule;

class Task {
public:
    // A task document or schedule field that cannot be read. Deliberately outside the faults
    // family: it carries only its code, and what() names it for the command-line tool.
    //   0 inside the field parsers only, replaced by the field's code before it leaves them
    //   1 no "task" root element      2 "appname" and "cmd" both empty
    //   4 years  5 months  6 days  7 daysOfWeek  8 hours  9 minutes (not a string, or no parse)
    class InvalidFormatException : public std::exception {
    public:
        explicit InvalidFormatException(int code);
        int code() const { return m_code; }
        const char* what() const noexcept override { return m_text.c_str(); }

    private:
        int m_code;
        std::string m_text;
    };

    enum FormatError : int {
        kFieldSyntax = 0,
        kNoTaskElement = 1,
        kNoProgram = 2,
        kBadYears = 4,
        kBadMonths = 5,
        kBadDays = 6,
        kBadDaysOfWeek = 7,
        kBadHours = 8,
        kBadMinutes = 9,
    };

    // The attribute that a format error is about ("hours", "appname"); empty for the codes that
    // are about the whole document.
    static std::string_view attributeOf(int formatError);

    using Schedules = std::vector<std::shared_ptr<Schedule>>;

    Task(std::string appName, std::string commandLine, Schedules schedules)
        : m_appName(std::move(appName)),
          m_commandLine(std::move(commandLine)),
          m_schedules(std::move(schedules)) {}

    const std::string& appName() const { return m_appName; }
    const std::string& commandLine() const { return m_commandLine; }
    const Schedules& schedules() const { return m_schedules; }

private:
    std::string m_appName;
    std::string m_commandLine;
    Schedules m_schedules;
};

}  // namespace bravik::taskdoc
