// schedule.cpp - parsing, validating and printing the six schedule fields.
#include "taskdoc/schedule.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <iterator>
#include <optional>
#include <string>

#include "taskdoc/schedule_fields.h"

namespace bravik::taskdoc {

Task::InvalidFormatException::InvalidFormatException(int code)
    : m_code(code), m_text("invalid task document (format error " + std::to_string(code) + ")") {}

std::string_view Task::attributeOf(int formatError) {
    if (formatError == kNoProgram) {
        return "appname";
    }
    const ScheduleField* field = scheduleFieldOf(formatError);
    return field ? field->name : std::string_view();
}

namespace {

using Invalid = Task::InvalidFormatException;

// Years are stored in 16 bits; a larger number is refused rather than silently wrapped.
constexpr unsigned kMaxYear = 0xFFFF;

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Walks a value list and hands every item to add(lo, hi) with lo <= hi; a single value v comes
// as (v, v). Any syntax error, or a number above limit, throws with errorCode.
template <typename AddRange>
void parseList(std::string_view text, unsigned limit, int errorCode, AddRange add) {
    const auto fail = [errorCode] { throw Invalid(errorCode); };
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos) {
        return;
    }
    bool rangePending = false;
    unsigned rangeStart = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isWhiteSpace(text[pos])) {
            ++pos;
        }
        const std::size_t digitsStart = pos;
        unsigned value = 0;
        bool tooLarge = false;
        // Once the value is past the limit the remaining digits are only skipped, so a digit
        // string of any length cannot overflow into a small, valid number.
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            if (!tooLarge) {
                value = value * 10 + static_cast<unsigned>(text[pos] - '0');
                tooLarge = value > limit;
            }
        }
        if (pos == digitsStart || tooLarge) {
            fail();
        }
        while (pos < text.size() && text[pos] == ' ') {
            ++pos;
        }
        if (pos < text.size() && text[pos] == '-') {
            if (rangePending) {
                fail();
            }
            rangePending = true;
            rangeStart = value;
            ++pos;
            continue;
        }
        if (pos < text.size() && text[pos] != ',') {
            fail();
        }
        if (rangePending) {
            add(std::min(rangeStart, value), std::max(rangeStart, value));
            rangePending = false;
        } else {
            add(value, value);
        }
        if (pos < text.size()) {
            ++pos;  // the ","
        }
    }
    if (rangePending) {
        fail();
    }
}

// The parser's limit keeps every value within the mask; the setter then checks the field's range.
std::uint64_t parseField(std::string_view text, unsigned limit, int errorCode) {
    try {
        return parseValueList(text, limit);
    } catch (const Invalid&) {
        throw Invalid(errorCode);
    }
}

// How a run of exactly two values prints: as two list items ("4,5"), or as a range ("4-5").
enum class PairForm { Items, Range };

// Prints one run of values: alone, as a pair in pairForm, or as a range.
void appendRun(std::string& out, unsigned lo, unsigned hi, PairForm pairForm,
               const SeparatorTable& separators, const ValuePrinter& print) {
    out += print(lo);
    if (hi == lo) {
        return;
    }
    out += hi == lo + 1 && pairForm == PairForm::Items ? separators.list : separators.range;
    out += print(hi);
}

// Joins runs given in order; the last of several is preceded by the last-item separator.
// pairForm(i) says how run i prints when it holds two values.
template <typename PairFormOf>
std::string joinRuns(const std::vector<YearRange>& runs, const SeparatorTable& separators,
                     const ValuePrinter& print, PairFormOf pairForm) {
    std::string out;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i > 0) {
            out += i + 1 == runs.size() ? separators.lastItem : separators.list;
        }
        appendRun(out, runs[i].lo, runs[i].hi, pairForm(i), separators, print);
    }
    return out;
}

template <typename Mask>
unsigned maskKind(Mask mask, Mask every) {
    if (mask == every) {
        return kEveryValue;
    }
    return std::popcount(mask) == 1 ? kOneValue : kSomeValues;
}

}  // namespace

namespace {

bool isSingleYear(const YearRange& r) {
    return r.lo == r.hi;
}

// Two ranges that touch in one year stay apart ("2005-2010,2010-2012") unless one of them is just
// that year, which the other already lists.
bool staysApart(const YearRange& earlier, const YearRange& later) {
    return earlier.hi < later.lo ||
           (earlier.hi == later.lo && !isSingleYear(earlier) && !isSingleYear(later));
}

}  // namespace

void YearRanges::add(YearRange range) {
    assert(range.lo <= range.hi);
    // The first stored range that reaches as far as the new one.
    auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), range.hi,
                               [](const YearRange& r, unsigned hi) { return r.hi < hi; });
    if (it == m_ranges.end() || staysApart(range, *it)) {
        it = m_ranges.insert(it, range);
    } else {
        it->lo = std::min(it->lo, range.lo);
    }
    // The new or widened range may now reach back over earlier ranges; it swallows them.
    while (it != m_ranges.begin() && !staysApart(*std::prev(it), *it)) {
        it->lo = std::min(it->lo, std::prev(it)->lo);
        it = m_ranges.erase(std::prev(it));
    }
}

namespace {

// The ranges with every pair that touches or overlaps joined, so that one set of years has one
// form.
std::vector<YearRange> joined(const std::vector<YearRange>& ranges) {
    std::vector<YearRange> result;
    for (const YearRange& range : ranges) {
        if (!result.empty() && range.lo <= result.back().hi + 1u) {
            result.back().hi = std::max(result.back().hi, range.hi);
            result.back().lo = std::min(result.back().lo, range.lo);
        } else {
            result.push_back(range);
        }
    }
    return result;
}

}  // namespace

bool operator==(const YearRanges& a, const YearRanges& b) {
    return a.m_ranges == b.m_ranges || joined(a.m_ranges) == joined(b.m_ranges);
}

bool YearRanges::contains(unsigned year) const {
    const auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), year,
                                     [](const YearRange& r, unsigned y) { return r.hi < y; });
    return it != m_ranges.end() && it->lo <= year;
}

std::optional<unsigned> YearRanges::firstAtOrAfter(unsigned year) const {
    const auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), year,
                                     [](const YearRange& r, unsigned y) { return r.hi < y; });
    if (it == m_ranges.end()) {
        return std::nullopt;
    }
    return std::max<unsigned>(year, it->lo);
}

void Schedule::setMonths(std::uint32_t mask) {
    if ((mask & ~kAllMonths) != 0) {
        throw Invalid(Task::kBadMonths);
    }
    m_months = mask;
}

void Schedule::setDays(std::uint32_t mask) {
    if ((mask & 1u) != 0) {
        throw Invalid(Task::kBadDays);
    }
    m_days = mask;
}

void Schedule::setDaysOfWeek(std::uint32_t mask) {
    constexpr std::uint32_t kSunday = 1u << 0;
    constexpr std::uint32_t kSeventh = 1u << 7;
    if ((mask & kSeventh) != 0) {
        // 7 is another name for Sunday, but naming Sunday twice is refused.
        if ((mask & kSunday) != 0) {
            throw Invalid(Task::kBadDaysOfWeek);
        }
        mask = (mask & ~kSeventh) | kSunday;
    }
    if ((mask & ~kAllDaysOfWeek) != 0) {
        throw Invalid(Task::kBadDaysOfWeek);
    }
    m_daysOfWeek = mask;
}

void Schedule::setHours(std::uint32_t mask) {
    if ((mask & ~kAllHours) != 0) {
        throw Invalid(Task::kBadHours);
    }
    m_hours = mask;
}

void Schedule::setMinutes(std::uint64_t mask) {
    if ((mask & ~kAllMinutes) != 0) {
        throw Invalid(Task::kBadMinutes);
    }
    m_minutes = mask;
}

void Schedule::setMonths(std::string_view text) {
    if (!isBlank(text)) {
        setMonths(static_cast<std::uint32_t>(parseField(text, 31, Task::kBadMonths)));
    }
}

void Schedule::setDays(std::string_view text) {
    if (!isBlank(text)) {
        setDays(static_cast<std::uint32_t>(parseField(text, 31, Task::kBadDays)));
    }
}

void Schedule::setDaysOfWeek(std::string_view text) {
    if (!isBlank(text)) {
        setDaysOfWeek(static_cast<std::uint32_t>(parseField(text, 31, Task::kBadDaysOfWeek)));
    }
}

void Schedule::setHours(std::string_view text) {
    if (!isBlank(text)) {
        setHours(static_cast<std::uint32_t>(parseField(text, 31, Task::kBadHours)));
    }
}

void Schedule::setMinutes(std::string_view text) {
    if (!isBlank(text)) {
        setMinutes(parseField(text, 63, Task::kBadMinutes));
    }
}

void Schedule::setYears(std::string_view text) {
    if (!isBlank(text)) {
        YearRanges years;
        parseYears(text, years);
        m_years = std::move(years);
    }
}

std::uint64_t parseValueList(std::string_view text, unsigned limit) {
    assert(limit < 64);
    std::uint64_t mask = 0;
    parseList(text, limit, Task::kFieldSyntax, [&mask](unsigned lo, unsigned hi) {
        for (unsigned v = lo; v <= hi; ++v) {
            mask |= std::uint64_t{1} << v;
        }
    });
    return mask;
}

void parseYears(std::string_view text, YearRanges& years) {
    // Parsed into a copy so that a failure leaves years as it was.
    YearRanges result = years;
    parseList(text, kMaxYear, Task::kBadYears, [&result](unsigned lo, unsigned hi) {
        result.add({static_cast<std::uint16_t>(lo), static_cast<std::uint16_t>(hi)});
    });
    years = std::move(result);
}

std::string printNumber(unsigned value) {
    return std::to_string(value);
}

std::string formatValueSet(std::uint64_t mask, const SeparatorTable& separators,
                           const ValuePrinter& print) {
    std::vector<YearRange> runs;
    for (unsigned v = 0; v < 64;) {
        if ((mask >> v & 1u) == 0) {
            ++v;
            continue;
        }
        const unsigned lo = v;
        while (v < 64 && (mask >> v & 1u) != 0) {
            ++v;
        }
        runs.push_back({static_cast<std::uint16_t>(lo), static_cast<std::uint16_t>(v - 1)});
    }
    return joinRuns(runs, separators, print, [](std::size_t) { return PairForm::Items; });
}

std::string formatYears(const YearRanges& years, const SeparatorTable& separators,
                        const ValuePrinter& print) {
    // Two years that share one with a neighbouring range print as a range: as two single years
    // they would read back as singles that the neighbour absorbs, and "2009-2010,2010-2012"
    // would print as "2009,2010,2010-2012", then read and print as "2009,2010-2012".
    const auto& ranges = years.ranges();
    return joinRuns(ranges, separators, print, [&ranges](std::size_t i) {
        const bool sharesWithEarlier = i > 0 && ranges[i - 1].hi == ranges[i].lo;
        const bool sharesWithLater = i + 1 < ranges.size() && ranges[i + 1].lo == ranges[i].hi;
        return sharesWithEarlier || sharesWithLater ? PairForm::Range : PairForm::Items;
    });
}

unsigned fieldKinds(const Schedule& schedule) {
    const auto& years = schedule.years().ranges();
    const unsigned yearsKind = years.empty()                                     ? kEveryValue
                               : years.size() == 1 && years[0].lo == years[0].hi ? kOneValue
                                                                                 : kSomeValues;
    return maskKind(schedule.minutes(), kAllMinutes) << kMinutesShift |
           maskKind(schedule.hours(), kAllHours) << kHoursShift |
           maskKind(schedule.daysOfWeek(), kAllDaysOfWeek) << kDaysOfWeekShift |
           maskKind(schedule.days(), kAllDays) << kDaysShift |
           maskKind(schedule.months(), kAllMonths) << kMonthsShift | yearsKind << kYearsShift;
}

}  // namespace bravik::taskdoc
