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

namespace bravik::console {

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

    // Throws faults::W32Fault (EINVAL) when a time, a date or a name cannot be formatted (a
    // single date that does not exist, such as 31 April 2011) or a pattern does not fit its
    // inserts.
    std::string describe(const taskdoc::Schedule& schedule) const;

private:
    std::string format(unsigned id, const std::vector<resources::MessageInsert>& inserts) const;
    std::string hoursList(const taskdoc::Schedule& schedule) const;
    std::string monthsList(const taskdoc::Schedule& schedule) const;
    std::string timePart(const taskdoc::Schedule& schedule, unsigned kinds) const;
    std::string datePart(const taskdoc::Schedule& schedule, unsigned kinds) const;
    std::string weekdayPart(const taskdoc::Schedule& schedule) const;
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

// One description with a describer of its own, for a caller that needs only one.
std::string describeSchedule(const taskdoc::Schedule& schedule,
                             const resources::ResourceModule& strings,
                             const DescriptionLocales& locales);

}  // namespace bravik::console
