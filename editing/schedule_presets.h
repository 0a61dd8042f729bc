// schedule_presets.h - the schedule editor's presets: which one a schedule matches, and the
// schedules the preset pages produce; the field texts of the value selectors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/resource_module.h"
#include "editing/schedule_description.h"
#include "taskdoc/schedule.h"

namespace bravik::editing {

// In the order of the editor's preset list.
enum class Preset { Once, Daily, Weekdays, Weekends, Weekly, Monthly, Custom };
inline constexpr int kPresetCount = 7;

inline constexpr std::uint32_t kWeekdaysMask = 0x3E;  // Monday to Friday
inline constexpr std::uint32_t kWeekendsMask = 0x41;  // Sunday and Saturday

// Every preset needs one hour and one minute, so a schedule with several times is Custom:
//   daily at one time                                   Daily
//   several days of the week: Mon-Fri, Sun+Sat, others  Weekdays, Weekends, Weekly
//   one day of the week                                 Weekly
//   days of the month (with or without days of week)    Monthly
//   one year, one month, one day                        Once, unless that date does not exist
//   anything else                                       Custom
Preset recognisePreset(const taskdoc::Schedule& schedule);

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The time a time picker starts at: the lowest hour and minute, when neither field is every.
std::optional<TimeOfDay> pickerTime(const taskdoc::Schedule& schedule);
// The date the Once page starts at: the first year, the lowest month and day. Nothing when the
// years are every.
std::optional<CalendarDate> pickerDate(const taskdoc::Schedule& schedule);

// True for a schedule of one year, one month and one day that no calendar has: 31 April 2011,
// 29 February 2011. Such a schedule would never fire.
bool namesImpossibleDate(const taskdoc::Schedule& schedule);
int daysInMonth(int year, int month);

// What the pages write into a schedule with every field every.
void setTime(taskdoc::Schedule& schedule, TimeOfDay time);
void setDate(taskdoc::Schedule& schedule, CalendarDate date);

// Days of the week are numbered Sunday = 0 in schedules and Monday = 0 in the value list.
std::uint64_t mondayFirstMask(std::uint32_t scheduleMask);
std::uint32_t scheduleDaysMask(std::uint64_t mondayFirst);

// The fields a value selector edits, with their every-value masks in the selector's numbering.
enum class ValueKind { Minutes, Hours, DaysOfWeek, Days, Months };

struct ValueItem {
    std::string text;
    unsigned value = 0;
};

// The items of the value list, in order: minutes 0-59, hours as the locale writes the hour
// alone, the full day names from the locale's first day of the week (values Monday-first), days
// 1-31, the full month names. Throws faults::W32Fault (EINVAL) when a name cannot be formatted.
std::vector<ValueItem> valueItems(ValueKind kind, const std::string& interfaceLocale);

// The mask that selects every value of the kind, in the selector's numbering.
std::uint64_t everyValueMask(ValueKind kind);

// A selector label's text for the page's mask (schedule numbering): "every minute", "every day"
// for every value, else the values as a description lists them; days of week as "on weekdays",
// "at weekends" or the abbreviated names in the week's order.
std::string valueSelectorText(ValueKind kind, std::uint64_t mask,
                              const resources::ResourceModule& strings,
                              const DescriptionLocales& locales);

// The years as the Custom page shows them, "2008-2010,2012", which parseYears reads back.
std::string yearsText(const taskdoc::YearRanges& years);

// A locale's time format for a picker without its seconds field: "h:mm:ss AP" -> "h:mm AP",
// "HH:mm:ss" -> "HH:mm". The separator is the character that follows the hours.
std::string timeFormatWithoutSeconds(const std::string& format);

}  // namespace bravik::editing
