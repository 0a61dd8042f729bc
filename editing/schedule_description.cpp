// schedule_description.cpp - the wording of a schedule, chosen by the kinds of its fields.
#include "editing/schedule_description.h"

#include <bit>
#include <cerrno>
#include <utility>

#include "common/faults.h"
#include "common/locale.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/occurrence.h"

namespace bravik::editing {
namespace {

using namespace resources::ids::bravikmc;
using taskdoc::FieldKind;
using taskdoc::Schedule;

// Turns a schedule into a sentence by sorting its fields into every value, one value or several,
// and picking a resource text for that combination. describe() works out these kinds once, and the
// time and date parts branch on them; the days of the week are worded from their mask. Lists use
// separators from the resources, names and hours follow the interface locale, and a single time or
// date follows the user locale. Names and the first weekday are looked up on first use and kept in
// the describer, even though its methods are const.
constexpr std::uint32_t kWeekdays = 0x3E;  // Monday to Friday
// Bit 0 is Sunday and bit 6 Saturday, so this is 1 + 64. The mask is compared as a whole: Saturday
// alone, 0x40, is listed by name instead.
constexpr std::uint32_t kWeekends = 0x41;  // Saturday and Sunday

// ICU gives an empty text for a date that does not exist and for a locale it cannot serve; the
// system's formatting failed then, and the caller reports it like any failed call.
const std::string& checked(const std::string& text) {
    if (text.empty()) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    // Returns its own argument, so a caller that passes a temporary must copy the result in the
    // same statement, as the callers here do by returning a std::string.
    return text;
}

int lowestValue(std::uint64_t mask) {
    // The mask must have a bit set; for 0 this would give 64. For a field with one value it is
    // that value: 0x80 gives 7.
    return std::countr_zero(mask);
}

std::string numbersList(std::uint64_t mask, const taskdoc::SeparatorTable& separators) {
    return taskdoc::formatValueSet(mask, separators, taskdoc::printNumber);
}

}  // namespace

ScheduleDescriber::ScheduleDescriber(const resources::ResourceModule& strings,
                                     DescriptionLocales locales)
    : m_strings(strings),
      m_locales(std::move(locales)),
      m_separators{strings.string(kDescriptionRangeSeparator),
                   strings.string(kDescriptionListSeparator),
                   strings.string(kDescriptionLastItemSeparator)} {}

std::string ScheduleDescriber::describe(const Schedule& schedule) const {
    const unsigned kinds = taskdoc::fieldKinds(schedule);
    std::string text = timePart(schedule, kinds);
    // The time part always has words, but the date and weekday parts are empty when they limit
    // nothing. Skipping them avoids a trailing or double space.
    for (const std::string& part :
         {datePart(schedule, kinds), daysOfWeekText(schedule.daysOfWeek())}) {
        if (!part.empty()) {
            text += ' ';
            text += part;
        }
    }
    return text;
}

std::string ScheduleDescriber::format(unsigned id,
                                      const std::vector<resources::MessageInsert>& inserts) const {
    std::optional<std::string> text = resources::formatMessage(m_strings.string(id), inserts);
    // A text that cannot be filled in raises the same fault as an empty locale text, so callers
    // have one kind of failure to handle.
    if (!text) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    return *std::move(text);
}

std::string ScheduleDescriber::hoursText(std::uint32_t hours) const {
    // The lambda returns std::string by value, so the temporary that checked() refers to is copied
    // before it goes away.
    return taskdoc::formatValueSet(hours, m_separators, [this](unsigned hour) {
        return checked(locale::hourText(m_locales.interfaceLocale, static_cast<int>(hour)));
    });
}

std::string ScheduleDescriber::monthsText(std::uint32_t months) const {
    return taskdoc::formatValueSet(months, m_separators, [this](unsigned month) {
        return monthName(static_cast<int>(month));
    });
}

std::string ScheduleDescriber::timePart(const Schedule& schedule, unsigned kinds) const {
    const FieldKind minutes = taskdoc::fieldKind(kinds, taskdoc::kMinutesShift);
    const FieldKind hours = taskdoc::fieldKind(kinds, taskdoc::kHoursShift);
    // Unlimited hours are handled first, then unlimited minutes, so the code further down can
    // count on both fields being limited.
    if (hours == taskdoc::kEveryValue) {
        return minutes == taskdoc::kEveryValue
                   ? m_strings.string(kEveryMinute)
                   : format(kEveryHourAtMinutes, {numbersList(schedule.minutes(), m_separators)});
    }
    if (minutes == taskdoc::kEveryValue) {
        return format(kEveryMinuteOfHours, {hoursText(schedule.hours())});
    }
    // Only with one minute and one hour is this a time of day: 7 and 30 are shown as the locale
    // writes 7:30. Hours 7 and 8 with minute 30 take the list wording below.
    if (minutes == taskdoc::kOneValue && hours == taskdoc::kOneValue) {
        return checked(locale::shortTime(m_locales.userLocale, lowestValue(schedule.hours()),
                                         lowestValue(schedule.minutes())));
    }
    return format(kMinutesAndHours,
                  {numbersList(schedule.minutes(), m_separators), hoursText(schedule.hours())});
}

std::string ScheduleDescriber::datePart(const Schedule& schedule, unsigned kinds) const {
    const FieldKind days = taskdoc::fieldKind(kinds, taskdoc::kDaysShift);
    const FieldKind months = taskdoc::fieldKind(kinds, taskdoc::kMonthsShift);
    const FieldKind years = taskdoc::fieldKind(kinds, taskdoc::kYearsShift);
    const bool everyDay = days == taskdoc::kEveryValue;
    const bool everyMonth = months == taskdoc::kEveryValue;
    // The lists are lambdas so that each is built only in a branch whose text uses it.
    const auto daysList = [&] { return numbersList(schedule.days(), m_separators); };
    const auto yearsList = [&] {
        return taskdoc::formatYears(schedule.years(), m_separators, taskdoc::printNumber);
    };
    // The branches remove one unlimited field at a time: years, then months, then days. Each later
    // branch relies on the earlier fields being limited, so their order matters.
    if (years == taskdoc::kEveryValue) {
        if (everyMonth) {
            // With no limit at all the part is empty, and describe() leaves it out.
            return everyDay ? std::string() : format(kDaysOfEveryMonth, {daysList()});
        }
        return everyDay ? format(kEveryDayInMonths, {monthsText(schedule.months())})
                        : format(kDaysOfMonths, {daysList(), monthsText(schedule.months())});
    }
    if (everyMonth) {
        return everyDay ? format(kEveryDayInYears, {yearsList()})
                        : format(kDaysOfEveryMonthInYears, {daysList(), yearsList()});
    }
    if (everyDay) {
        return format(kEveryDayInMonthsOfYears, {monthsText(schedule.months()), yearsList()});
    }
    if (days == taskdoc::kOneValue && months == taskdoc::kOneValue && years == taskdoc::kOneValue) {
        // A single year is one range whose two ends are equal, so its lower end is the year.
        const int year = schedule.years().ranges().front().lo;
        const int month = lowestValue(schedule.months());
        const int day = lowestValue(schedule.days());
        std::string date = locale::shortDate(m_locales.userLocale, year, month, day);
        // ICU formats no date that the calendar lacks (31 February); it is shown as written.
        if (date.empty() && neverOccurs(schedule)) {
            return format(kImpossibleDate, {day, month, year});
        }
        return checked(date);
    }
    // At least one of the three fields has several values here, so no single date can be shown.
    return format(kDaysMonthsAndYears, {daysList(), monthsText(schedule.months()), yearsList()});
}

std::string ScheduleDescriber::daysOfWeekText(std::uint32_t mask) const {
    if (mask == taskdoc::kAllDaysOfWeek) {
        return {};
    }
    if (mask == kWeekdays) {
        return m_strings.string(kOnWeekdays);
    }
    if (mask == kWeekends) {
        return m_strings.string(kAtWeekends);
    }
    // Looked up only when days must be listed; the fixed phrases above do not need it.
    if (!m_firstDayOfWeek) {
        m_firstDayOfWeek = locale::firstDayOfWeek(m_locales.interfaceLocale);
    }
    // The days in the order of the locale's week, as its calendar shows them; no ranges, so that
    // a week starting on Monday never reads "Sat-Mon".
    std::string text;
    for (int i = 0; i < 7; ++i) {
        // Wraps from Saturday to Sunday. With Monday (1) first, Sunday, Monday and Saturday read
        // as Monday, Saturday, Sunday; with Sunday (0) first, Sunday leads.
        const int day = (*m_firstDayOfWeek + i) % 7;
        if ((mask & (1u << day)) == 0) {
            continue;
        }
        if (!text.empty()) {
            text += m_separators.list;
        }
        text += dayName(day);
    }
    return text;
}

const std::string& ScheduleDescriber::dayName(int weekday) const {
    // The reference lets the name be stored in place. There is no lock, so one describer must not
    // be used by several threads at once.
    auto& name = m_dayNames.at(static_cast<std::size_t>(weekday));
    if (!name) {
        name = locale::dayName(m_locales.interfaceLocale, weekday, locale::NameForm::Abbreviated);
    }
    // An empty name is stored as well, so a locale that fails throws on every call without being
    // asked again. The result refers to the stored name and lives as long as the describer.
    return checked(*name);
}

const std::string& ScheduleDescriber::monthName(int month) const {
    // Indexed by the month's own number, the same number as its bit in the mask, with no shift by
    // one.
    auto& name = m_monthNames.at(static_cast<std::size_t>(month));
    if (!name) {
        name = locale::monthName(m_locales.interfaceLocale, month, locale::NameForm::Abbreviated);
    }
    return checked(*name);
}

bool neverOccurs(const Schedule& schedule) {
    // Searches from time 0 and not from now, so a schedule whose dates have merely passed does not
    // count as never occurring.
    return taskdoc::nextOccurrence(schedule, 0) == taskdoc::kNever;
}

std::string describeSchedule(const Schedule& schedule, const resources::ResourceModule& strings,
                             const DescriptionLocales& locales) {
    // The describer lives for this one call, so its stored names are lost. To word many schedules,
    // keep one ScheduleDescriber and call describe() on it.
    return ScheduleDescriber(strings, locales).describe(schedule);
}

}  // namespace bravik::editing
