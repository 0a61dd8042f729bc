// schedule_description.h - the one-line sentence the console shows for a schedule, such as
// "8:00 AM on weekdays".
#pragma once

#include <string>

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

// The description of a schedule: the time part, then the date part and the weekday part, each
// after a space when it is not empty. The wording is chosen by the kind of each field (every
// value, one value, several) from the console's strings in strings, whose satellite may reword
// them; value lists are printed in runs joined by the description separators:
//
//   minutes=0 hours=8 daysOfWeek=1-5    8:00 AM on weekdays
//   minutes=0,30 hours=9-17             minutes: 0 and 30 hours: 9 AM-5 PM
//   minutes=0 hours=8 days=15 months=2,3   8:00 AM on the 15 of Feb,Mar
//
// Throws faults::W32Fault (EINVAL) when a time, a date or a name cannot be formatted (a single
// date that does not exist, such as 31 April 2011) or a pattern does not fit its inserts.
std::string describeSchedule(const taskdoc::Schedule& schedule,
                             const resources::ResourceModule& strings,
                             const DescriptionLocales& locales);

}  // namespace bravik::console
