// schedule_description.h - the one-line sentence the console shows for a schedule, such as
// "8:00 AM on weekdays".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/message_format.h"
#include "common/resource_module.h"
#include "taskdoc/schedule.h"

namespace bravik::editing {

// The locales a description is written in, as ICU locale ids ("en_US").
struct DescriptionLocales {
    // The interface language's: hours ("8 AM"), month and day names, the first day of the week.
    std::string interfaceLocale;
    // The user's: the time of day ("8:00 AM") and a single date ("12/25/2010").
    std::string userLocale;
};

// Describes schedules in one language: a sentence of the time part, then the date part and the
// weekday part, each after a space when it is not empty. The wording is chosen by the kind of each
// field (every value, one value, several) from the console's strings in strings, whose
// satellite may reword them; value lists are printed in runs joined by the description
// separators:
//
//   minutes=0 hours=8 daysOfWeek=1-5        8:00 AM on weekdays
//   minutes=0,30 hours=9-17                 minutes: 0 and 30 hours: 9 AM-5 PM
//   minutes=0 hours=8 days=15 months=2,3    8:00 AM on the 15 of Feb,Mar
//
// A describer keeps the separators and every day and month name it has looked up, since ICU
// takes far longer to find a name than to build a whole sentence: a list of many schedules
// describes them all with one describer. It refers to strings, which must outlive it and keep
// its language.
class ScheduleDescriber {
public:
    ScheduleDescriber(const resources::ResourceModule& strings, DescriptionLocales locales);

    // A single date that does not exist (31 April 2011) is described as written, with a note
    // that it never occurs. Throws faults::W32Fault (EINVAL) when a time, a date or a name cannot
    // be formatted or a pattern does not fit its inserts.
    std::string describe(const taskdoc::Schedule& schedule) const;

    // The words of one field's values, as the descriptions use them and the schedule editor's
    // value selectors show them: hours "8 AM-5 PM", months "Feb,Mar", days of the week "on
    // weekdays", "at weekends" or the days in the order of the locale's week (empty for all).
    // Bit i of a mask is the value i (the day of the week from Sunday, 0). Throw as describe().
    std::string hoursText(std::uint32_t hours) const;
    std::string monthsText(std::uint32_t months) const;
    std::string daysOfWeekText(std::uint32_t daysOfWeek) const;

private:
    std::string format(unsigned id, const std::vector<resources::MessageInsert>& inserts) const;
    std::string timePart(const taskdoc::Schedule& schedule, unsigned kinds) const;
    std::string datePart(const taskdoc::Schedule& schedule, unsigned kinds) const;
    const std::string& dayName(int weekday) const;
    const std::string& monthName(int month) const;

    const resources::ResourceModule& m_strings;
    const DescriptionLocales m_locales;
    const taskdoc::SeparatorTable m_separators;
    // Filled as they are first needed; an entry that ICU could not give stays empty.
    mutable std::array<std::optional<std::string>, 7> m_dayNames;
    mutable std::array<std::optional<std::string>, 13> m_monthNames;
    mutable std::optional<int> m_firstDayOfWeek;
};

// True when no minute at all, from the earliest time on, matches the schedule (the occurrence
// search of the scheduler): a date that does not exist, or one whose weekday is excluded.
bool neverOccurs(const taskdoc::Schedule& schedule);

// One description with a describer of its own, for a caller that needs only one.
std::string describeSchedule(const taskdoc::Schedule& schedule,
                             const resources::ResourceModule& strings,
                             const DescriptionLocales& locales);

}  // namespace bravik::editing
