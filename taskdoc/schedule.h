// schedule.h - when a task fires: six fields of allowed values, as bit masks and year ranges.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "taskdoc/task.h"

namespace bravik::taskdoc {

// An inclusive range of years.
struct YearRange {
    std::uint16_t lo = 0;
    std::uint16_t hi = 0;
    friend bool operator==(const YearRange&, const YearRange&) = default;
};

// The years a schedule allows: inclusive ranges in ascending order of their upper bounds that do
// not overlap, except that neighbours may share one end year ("2005-2010,2010-2012"). Empty means
// every year.
class YearRanges {
public:
    // Inserts a range, absorbing every stored range it overlaps.
    void add(YearRange range);

    // Whether year is listed. An empty list lists no year; callers treat it as every year.
    bool contains(unsigned year) const;
    // The first listed year at or after year; nothing when no range reaches it.
    std::optional<unsigned> firstAtOrAfter(unsigned year) const;

    bool empty() const { return m_ranges.empty(); }
    const std::vector<YearRange>& ranges() const { return m_ranges; }
    // Equal when the same years are allowed, however the ranges are cut: "2009-2010" is written
    // as "2009,2010", which reads back as two ranges, and is still the same schedule.
    friend bool operator==(const YearRanges& a, const YearRanges& b);

private:
    std::vector<YearRange> m_ranges;
};

// The every-value masks, which a new Schedule holds.
inline constexpr std::uint32_t kAllMonths = 0x00001FFE;
inline constexpr std::uint32_t kAllDays = 0xFFFFFFFE;
inline constexpr std::uint32_t kAllDaysOfWeek = 0x0000007F;
inline constexpr std::uint32_t kAllHours = 0x00FFFFFF;
inline constexpr std::uint64_t kAllMinutes = 0x0FFFFFFFFFFFFFFF;

class Schedule {
public:
    // Setters from a mask validate it and throw Task::InvalidFormatException with the field's
    // code. Days of the week accept bit 7 as another name for Sunday (bit 0), but not both.
    void setMonths(std::uint32_t mask);
    void setDays(std::uint32_t mask);
    void setDaysOfWeek(std::uint32_t mask);
    void setHours(std::uint32_t mask);
    void setMinutes(std::uint64_t mask);
    void setYears(YearRanges years) { m_years = std::move(years); }

    // Setters from the document text. A blank text leaves the field unchanged; anything that does
    // not parse or validate throws Task::InvalidFormatException with the field's code.
    void setMonths(std::string_view text);
    void setDays(std::string_view text);
    void setDaysOfWeek(std::string_view text);
    void setHours(std::string_view text);
    void setMinutes(std::string_view text);
    void setYears(std::string_view text);

    std::uint32_t months() const { return m_months; }
    std::uint32_t days() const { return m_days; }
    std::uint32_t daysOfWeek() const { return m_daysOfWeek; }
    std::uint32_t hours() const { return m_hours; }
    std::uint64_t minutes() const { return m_minutes; }
    const YearRanges& years() const { return m_years; }

    friend bool operator==(const Schedule&, const Schedule&) = default;

private:
    std::uint32_t m_months = kAllMonths;
    std::uint32_t m_days = kAllDays;
    std::uint32_t m_daysOfWeek = kAllDaysOfWeek;
    std::uint32_t m_hours = kAllHours;
    std::uint64_t m_minutes = kAllMinutes;
    YearRanges m_years;
};

// A value list: item { "," item } [","], item = number [ "-" number ], spaces around numbers.
// "17-8" is the range 8..17; a trailing comma is accepted, an empty item is not. Values above
// limit (31 or 63) fail. Throws Task::InvalidFormatException with code 0.
std::uint64_t parseValueList(std::string_view text, unsigned limit);

// The same syntax for years, added to years; a year above 65535 fails. Throws code 4.
void parseYears(std::string_view text, YearRanges& years);

// The words a printed field is joined with: "8-17", "0,15,30,45" in a document; "8 to 17",
// "0, 15, 30 and 45" in a description.
struct SeparatorTable {
    std::string range;
    std::string list;
    std::string lastItem;
};
inline const SeparatorTable kDocumentSeparators{"-", ",", ","};

using ValuePrinter = std::function<std::string(unsigned)>;
std::string printNumber(unsigned value);

// Runs of one value print alone, runs of two as two list items, longer runs as ranges.
std::string formatValueSet(std::uint64_t mask, const SeparatorTable& separators,
                           const ValuePrinter& print);
std::string formatYears(const YearRanges& years, const SeparatorTable& separators,
                        const ValuePrinter& print);

// Per field a 2-bit kind: 0 every value, 1 exactly one value, 3 anything else. Minutes in bits
// 0-1, hours 2-3, days of week 4-5, days 6-7, months 8-9, years 10-11.
enum FieldKind : unsigned { kEveryValue = 0, kOneValue = 1, kSomeValues = 3 };
enum FieldShift : unsigned {
    kMinutesShift = 0,
    kHoursShift = 2,
    kDaysOfWeekShift = 4,
    kDaysShift = 6,
    kMonthsShift = 8,
    kYearsShift = 10,
};
unsigned fieldKinds(const Schedule& schedule);
inline FieldKind fieldKind(unsigned kinds, FieldShift field) {
    return static_cast<FieldKind>((kinds >> field) & 3u);
}

}  // namespace bravik::taskdoc
