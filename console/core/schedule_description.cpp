// schedule_description.cpp - the wording of a schedule, chosen by the kinds of its fields.
#include "console/core/schedule_description.h"

#include <bit>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "common/faults.h"
#include "common/locale.h"
#include "common/message_format.h"
#include "resources/bravikmc_ids.h"

namespace bravik::console {
namespace {

using namespace resources::ids::bravikmc;
using taskdoc::FieldKind;
using taskdoc::Schedule;

// Bit 0 is Sunday and bit 6 Saturday, the numbering weekdayPart also tests: 0x3E sets bits 1 to 5,
// 0x41 bits 0 and 6.
constexpr std::uint32_t kWeekdays = 0x3E;  // Monday to Friday
constexpr std::uint32_t kWeekends = 0x41;  // Saturday and Sunday

// ICU gives an empty text for a date that does not exist and for a locale it cannot serve; the
// system's formatting failed then, and the caller reports it like any failed call.
std::string checked(std::string text) {
    if (text.empty()) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    return text;
}

// The number of the lowest set bit is the value itself, so a mask with only bit 9 set gives 9. An
// empty mask would give 64, which is no valid hour, day or month; callers therefore ask only once
// the field's kind is kOneValue.
unsigned lowestValue(std::uint64_t mask) {
    return static_cast<unsigned>(std::countr_zero(mask));
}

// Words one schedule for one call. The constructor loads the separators and works out the field
// kinds once, and the three part methods then pick a resource string by those kinds and fill it
// with the value lists. It keeps references to the schedule, the strings and the locales, so it
// must not outlive any of them.
class Describer {
public:
    Describer(const Schedule& schedule, const resources::ResourceModule& strings,
              const DescriptionLocales& locales)
        : m_schedule(schedule),
          m_strings(strings),
          m_locales(locales),
          m_separators{strings.string(kDescriptionRangeSeparator),
                       strings.string(kDescriptionListSeparator),
                       strings.string(kDescriptionLastItemSeparator)},
          m_kinds(taskdoc::fieldKinds(schedule)) {}

    // The time part comes first; the date and weekday parts follow, each after one space. An empty
    // part means that the schedule sets no limit there, and skipping it avoids stray spaces.
    std::string describe() const {
        std::string text = timePart();
        for (const std::string& part : {datePart(), weekdayPart()}) {
            if (!part.empty()) {
                text += ' ';
                text += part;
            }
        }
        return text;
    }

private:
    FieldKind kind(taskdoc::FieldShift field) const { return taskdoc::fieldKind(m_kinds, field); }

    // Inserts are matched by position, so their order here must agree with the placeholders of the
    // resource string. A string that cannot be formatted ends the whole description with a fault
    // instead of leaving a gap in it.
    std::string format(unsigned id, const std::vector<resources::MessageInsert>& inserts) const {
        std::optional<std::string> text = resources::formatMessage(m_strings.string(id), inserts);
        if (!text) {
            throw faults::W32Fault::fromSystemError(EINVAL);
        }
        return *std::move(text);
    }

    std::string minutesList() const {
        return taskdoc::formatValueSet(m_schedule.minutes(), m_separators, taskdoc::printNumber);
    }
    std::string hoursList() const {
        return taskdoc::formatValueSet(m_schedule.hours(), m_separators, [this](unsigned hour) {
            return checked(locale::hourText(m_locales.interfaceLocale, static_cast<int>(hour)));
        });
    }
    std::string daysList() const {
        return taskdoc::formatValueSet(m_schedule.days(), m_separators, taskdoc::printNumber);
    }
    std::string monthsList() const {
        return taskdoc::formatValueSet(m_schedule.months(), m_separators, [this](unsigned month) {
            return checked(locale::monthName(m_locales.interfaceLocale, static_cast<int>(month),
                                             locale::NameForm::Abbreviated));
        });
    }
    // Years are held as ranges and not as a bit mask, hence a formatter of their own.
    std::string yearsList() const {
        return taskdoc::formatYears(m_schedule.years(), m_separators, taskdoc::printNumber);
    }

    std::string timePart() const {
        const FieldKind minutes = kind(taskdoc::kMinutesShift);
        const FieldKind hours = kind(taskdoc::kHoursShift);
        // The kEveryValue cases must come first, as the later branches list values and would
        // otherwise spell out all 24 hours or 60 minutes. Minutes 0 and 30 with every hour take
        // kEveryHourAtMinutes.
        if (hours == taskdoc::kEveryValue) {
            return minutes == taskdoc::kEveryValue ? m_strings.string(kEveryMinute)
                                                   : format(kEveryHourAtMinutes, {minutesList()});
        }
        if (minutes == taskdoc::kEveryValue) {
            return format(kEveryMinuteOfHours, {hoursList()});
        }
        // One minute and one hour make a clock time: bits 9 and 30 become shortTime(9, 30). This
        // follows the user's locale, while the lists of hours follow the interface language.
        if (minutes == taskdoc::kOneValue && hours == taskdoc::kOneValue) {
            return checked(locale::shortTime(m_locales.userLocale,
                                             static_cast<int>(lowestValue(m_schedule.hours())),
                                             static_cast<int>(lowestValue(m_schedule.minutes()))));
        }
        return format(kMinutesAndHours, {minutesList(), hoursList()});
    }

    std::string datePart() const {
        const FieldKind days = kind(taskdoc::kDaysShift);
        const FieldKind months = kind(taskdoc::kMonthsShift);
        const FieldKind years = kind(taskdoc::kYearsShift);
        const bool everyDay = days == taskdoc::kEveryValue;
        const bool everyMonth = months == taskdoc::kEveryValue;
        // Years, months and days are each either unrestricted or listed, which gives eight
        // wordings; with all three unrestricted the part is empty and describe leaves it out.
        if (years == taskdoc::kEveryValue) {
            if (everyMonth) {
                return everyDay ? std::string() : format(kDaysOfEveryMonth, {daysList()});
            }
            return everyDay ? format(kEveryDayInMonths, {monthsList()})
                            : format(kDaysOfMonths, {daysList(), monthsList()});
        }
        if (everyMonth) {
            return everyDay ? format(kEveryDayInYears, {yearsList()})
                            : format(kDaysOfEveryMonthInYears, {daysList(), yearsList()});
        }
        if (everyDay) {
            return format(kEveryDayInMonthsOfYears, {monthsList(), yearsList()});
        }
        // Only a single day, month and year together name one calendar date. Year 2024 with month
        // bit 3 and day bit 5 calls shortDate with 2024, 3, 5. For a date that does not exist,
        // such as 30 February, the text is empty and checked throws.
        if (days == taskdoc::kOneValue && months == taskdoc::kOneValue &&
            years == taskdoc::kOneValue) {
            return checked(locale::shortDate(m_locales.userLocale,
                                             m_schedule.years().ranges().front().lo,
                                             static_cast<int>(lowestValue(m_schedule.months())),
                                             static_cast<int>(lowestValue(m_schedule.days()))));
        }
        return format(kDaysMonthsAndYears, {daysList(), monthsList(), yearsList()});
    }

    std::string weekdayPart() const {
        const std::uint32_t mask = m_schedule.daysOfWeek();
        // A full week is no restriction, so nothing is said about it. The two common sets have
        // fixed phrases, and only other masks are spelled out day by day.
        if (mask == taskdoc::kAllDaysOfWeek) {
            return {};
        }
        if (mask == kWeekdays) {
            return m_strings.string(kOnWeekdays);
        }
        if (mask == kWeekends) {
            return m_strings.string(kAtWeekends);
        }
        // The days in the order of the locale's week, as its calendar shows them; no ranges, so
        // that a week starting on Monday never reads "Sat-Mon".
        const int first = locale::firstDayOfWeek(m_locales.interfaceLocale);
        std::string text;
        for (int i = 0; i < 7; ++i) {
            // The modulo wraps past Saturday to Sunday. With first = 1 the mask 0x43 is read as
            // Monday, Saturday, Sunday; with first = 0 as Sunday, Monday, Saturday.
            const int day = (first + i) % 7;
            if ((mask & (1u << day)) == 0) {
                continue;
            }
            if (!text.empty()) {
                // The plain list separator also stands before the last day, as this loop does not
                // look ahead.
                text += m_separators.list;
            }
            text += checked(
                locale::dayName(m_locales.interfaceLocale, day, locale::NameForm::Abbreviated));
        }
        return text;
    }

    const Schedule& m_schedule;
    const resources::ResourceModule& m_strings;
    const DescriptionLocales& m_locales;
    const taskdoc::SeparatorTable m_separators;
    const unsigned m_kinds;
};

}  // namespace

// The Describer is a temporary that lives until the returned string is built, so its references
// stay valid. Faults from missing texts or failed formatting pass through to the caller.
std::string describeSchedule(const Schedule& schedule, const resources::ResourceModule& strings,
                             const DescriptionLocales& locales) {
    return Describer(schedule, strings, locales).describe();
}

}  // namespace bravik::console
