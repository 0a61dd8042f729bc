// schedule_presets.cpp - preset recognition and the schedules of the preset pages.
#include "editing/schedule_presets.h"

#include <bit>
#include <cerrno>

#include "common/faults.h"
#include "common/locale.h"
#include "resources/bravikmc_ids.h"

namespace bravik::editing {
namespace {

using namespace resources::ids::bravikmc;
using taskdoc::Schedule;

// The field kinds packed as fieldKinds() packs them: years, months, days, days of week, hours,
// minutes from the most significant pair down.
constexpr unsigned kDailyPattern = 0x005;
// Each field takes two bits: 0 for every value, 1 for one value, 3 for several. 0x035 is 11 01 01
// in its low pairs: several days of the week, one hour, one minute.
constexpr unsigned kSomeDaysOfWeekPattern = 0x035;
constexpr unsigned kOneDayOfWeekPattern = 0x015;
constexpr unsigned kOncePattern = 0x545;
// The days pair is one (0x040) or several (0x0C0), each combined with days of the week as every,
// one (0x010) or several (0x030). The years and months pairs are zero in all six, so a schedule
// limited to certain months is not Monthly.
constexpr unsigned kMonthlyPatterns[] = {0x045, 0x055, 0x075, 0x0C5, 0x0D5, 0x0F5};

// The position of the lowest set bit is the value itself: 0x3E gives 1. An empty mask would give
// 64, which is no valid value, so callers need at least one bit set.
int lowest(std::uint64_t mask) {
    return std::countr_zero(mask);
}

// Empty text counts as a failed lookup and becomes an exception, so a value list never shows a
// blank item.
std::string checked(std::string text) {
    if (text.empty()) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    return text;
}

}  // namespace

Preset recognisePreset(const Schedule& schedule) {
    const unsigned pattern = taskdoc::fieldKinds(schedule);
    if (pattern == kDailyPattern) {
        return Preset::Daily;
    }
    if (pattern == kSomeDaysOfWeekPattern) {
        // The masks are in schedule numbering, Sunday as bit 0. Any other set of several days,
        // such as 0x2A for Monday, Wednesday and Friday, is Weekly.
        if (schedule.daysOfWeek() == kWeekdaysMask) {
            return Preset::Weekdays;
        }
        return schedule.daysOfWeek() == kWeekendsMask ? Preset::Weekends : Preset::Weekly;
    }
    if (pattern == kOneDayOfWeekPattern) {
        return Preset::Weekly;
    }
    for (const unsigned monthly : kMonthlyPatterns) {
        if (pattern == monthly) {
            return Preset::Monthly;
        }
    }
    // The date picker cannot show a date that does not exist; the Custom page shows its fields.
    if (pattern == kOncePattern && !namesImpossibleDate(schedule)) {
        return Preset::Once;
    }
    return Preset::Custom;
}

std::optional<TimeOfDay> pickerTime(const Schedule& schedule) {
    // A field of every value has no time to offer; its lowest bit would pass for a chosen hour or
    // minute 0. With hours=9-17 and minutes=0,30 the result is 9:00.
    if (schedule.hours() == taskdoc::kAllHours || schedule.minutes() == taskdoc::kAllMinutes) {
        return std::nullopt;
    }
    return TimeOfDay{lowest(schedule.hours()), lowest(schedule.minutes())};
}

std::optional<CalendarDate> pickerDate(const Schedule& schedule) {
    // Empty year ranges stand for every year, and front() below needs at least one range.
    if (schedule.years().empty()) {
        return std::nullopt;
    }
    return CalendarDate{schedule.years().ranges().front().lo, lowest(schedule.months()),
                        lowest(schedule.days())};
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2012 and 2000 are leap years, 1900 is not. The month must be 1 to 12, as it indexes the
    // table unchecked.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool namesImpossibleDate(const Schedule& schedule) {
    const unsigned kinds = taskdoc::fieldKinds(schedule);
    // Only a single year, month and day name one date. With several of any of them, another
    // combination may exist, so the answer is false.
    if (taskdoc::fieldKind(kinds, taskdoc::kYearsShift) != taskdoc::kOneValue ||
        taskdoc::fieldKind(kinds, taskdoc::kMonthsShift) != taskdoc::kOneValue ||
        taskdoc::fieldKind(kinds, taskdoc::kDaysShift) != taskdoc::kOneValue) {
        return false;
    }
    // The dereference relies on the test above: a years field of one value is not empty, so
    // pickerDate returns a date.
    const CalendarDate date = *pickerDate(schedule);
    return date.day > daysInMonth(date.year, date.month);
}

void setTime(Schedule& schedule, TimeOfDay time) {
    // Each field is replaced by a single bit, so earlier hours and minutes are dropped: hour 8
    // sets 0x100.
    schedule.setHours(1u << time.hour);
    // Minutes run to 59, so the shifted one must be 64 bits wide.
    schedule.setMinutes(std::uint64_t{1} << time.minute);
}

void setDate(Schedule& schedule, CalendarDate date) {
    // One range from the year to the year, as the years text of that year reads.
    taskdoc::YearRanges years;
    taskdoc::parseYears(std::to_string(date.year), years);
    schedule.setYears(years);
    schedule.setMonths(1u << date.month);
    schedule.setDays(1u << date.day);
}

std::uint64_t mondayFirstMask(std::uint32_t scheduleMask) {
    std::uint64_t mask = 0;
    for (unsigned m = 0; m < 7; ++m) {
        // Bit m of the result, Monday as 0, comes from schedule bit (m + 1) % 7, so Sunday, m = 6,
        // reads bit 0. Monday to Friday, 0x3E, becomes 0x1F, and the weekend, 0x41, becomes 0x60.
        if (scheduleMask & (1u << ((m + 1) % 7))) {
            mask |= std::uint64_t{1} << m;
        }
    }
    return mask;
}

std::uint32_t scheduleDaysMask(std::uint64_t mondayFirst) {
    std::uint32_t mask = 0;
    for (unsigned m = 0; m < 7; ++m) {
        if (mondayFirst & (std::uint64_t{1} << m)) {
            // The inverse of mondayFirstMask: 0x60 turns back into 0x41. Bits above the seventh
            // are ignored.
            mask |= 1u << ((m + 1) % 7);
        }
    }
    return mask;
}

std::vector<ValueItem> valueItems(ValueKind kind, const std::string& interfaceLocale) {
    std::vector<ValueItem> items;
    switch (kind) {
        case ValueKind::Minutes:
            for (unsigned minute = 0; minute < 60; ++minute) {
                items.push_back({std::to_string(minute), minute});
            }
            break;
        case ValueKind::Hours:
            for (unsigned hour = 0; hour < 24; ++hour) {
                items.push_back(
                    {checked(locale::hourText(interfaceLocale, static_cast<int>(hour))), hour});
            }
            break;
        case ValueKind::DaysOfWeek: {
            const int first = locale::firstDayOfWeek(interfaceLocale);
            for (int k = 0; k < 7; ++k) {
                // Here day counts from Sunday as 0, while the item's value counts from Monday,
                // hence (day + 6) % 7. In a locale whose week starts on Sunday the first item is
                // Sunday with value 6, then Monday with value 0.
                const int day = (first + k) % 7;
                items.push_back(
                    {checked(locale::dayName(interfaceLocale, day, locale::NameForm::Full)),
                     static_cast<unsigned>((day + 6) % 7)});
            }
            break;
        }
        case ValueKind::Days:
            for (unsigned day = 1; day <= 31; ++day) {
                items.push_back({std::to_string(day), day});
            }
            break;
        case ValueKind::Months:
            for (unsigned month = 1; month <= 12; ++month) {
                items.push_back({checked(locale::monthName(interfaceLocale, static_cast<int>(month),
                                                           locale::NameForm::Full)),
                                 month});
            }
            break;
    }
    return items;
}

std::uint64_t everyValueMask(ValueKind kind) {
    switch (kind) {
        case ValueKind::Minutes:
            return taskdoc::kAllMinutes;
        case ValueKind::Hours:
            return taskdoc::kAllHours;
        case ValueKind::DaysOfWeek:
            return taskdoc::kAllDaysOfWeek;
        case ValueKind::Days:
            return taskdoc::kAllDays;
        case ValueKind::Months:
            return taskdoc::kAllMonths;
    }
    return 0;
}

std::string valueSelectorText(ValueKind kind, std::uint64_t mask,
                              const resources::ResourceModule& strings,
                              const DescriptionLocales& locales) {
    const taskdoc::SeparatorTable separators{strings.string(kDescriptionRangeSeparator),
                                             strings.string(kDescriptionListSeparator),
                                             strings.string(kDescriptionLastItemSeparator)};
    // Full masks must be caught before the describer is asked: daysOfWeekText gives empty text for
    // all seven days, which would leave the label blank.
    if (mask == everyValueMask(kind)) {
        switch (kind) {
            case ValueKind::Minutes:
                return strings.string(kEveryMinute);
            case ValueKind::Hours:
                return strings.string(kEveryHour);
            case ValueKind::DaysOfWeek:
            case ValueKind::Days:
                return strings.string(kEveryDay);
            case ValueKind::Months:
                return strings.string(kEveryMonth);
        }
    }
    const ScheduleDescriber describer(strings, locales);
    switch (kind) {
        case ValueKind::Minutes:
        case ValueKind::Days:
            return taskdoc::formatValueSet(mask, separators, taskdoc::printNumber);
        case ValueKind::Hours:
            return describer.hoursText(static_cast<std::uint32_t>(mask));
        case ValueKind::Months:
            return describer.monthsText(static_cast<std::uint32_t>(mask));
        case ValueKind::DaysOfWeek:
            break;
    }
    // The mask goes on in schedule numbering, so a page holding Monday-first values has to convert
    // them with scheduleDaysMask first.
    return describer.daysOfWeekText(static_cast<std::uint32_t>(mask));
}

std::string yearsText(const taskdoc::YearRanges& years) {
    return taskdoc::formatYears(years, taskdoc::kDocumentSeparators, taskdoc::printNumber);
}

std::string timeFormatWithoutSeconds(const std::string& format) {
    const std::size_t hours = format.find_first_of("hH");
    // The whole run of hour letters is skipped, so "hh" and "h" both lead to the character after
    // them. A format without hours, or with nothing after them, falls back to a colon.
    const std::size_t afterHours =
        hours == std::string::npos ? std::string::npos : format.find_first_not_of("hH", hours);
    const std::string separator =
        afterHours == std::string::npos ? std::string(":") : format.substr(afterHours, 1);

    const std::size_t seconds = format.find('s');
    if (seconds == std::string::npos) {
        return format;
    }
    std::size_t cut = seconds;
    // Spaces before the seconds go first, so that a separator standing ahead of them is found: "H.
    // mm. ss" is cut back to "H. mm." here and to "H. mm" below.
    while (cut > 0 && format[cut - 1] == ' ') {
        --cut;
    }
    // The size test keeps the subtraction from wrapping below zero and requires some text to
    // remain before the separator.
    if (cut > separator.size() &&
        format.compare(cut - separator.size(), separator.size(), separator) == 0) {
        cut -= separator.size();
    }
    // One or two letters are removed, and what follows is kept. In "h:mm:ss AP" the seconds start
    // at 5, cut ends at 4 and rest is 7, which joins "h:mm" and " AP".
    const std::size_t rest = format.compare(seconds, 2, "ss") == 0 ? seconds + 2 : seconds + 1;
    return format.substr(0, cut) + format.substr(rest);
}

}  // namespace bravik::editing
