// locale.cpp - the locale services on ICU: formats, names, language ids, folding and collation.
#include "common/locale.h"

#include <unicode/calendar.h>
#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "common/faults.h"
#include "common/recently_used.h"
#include "common/text.h"

namespace bravik::locale {

namespace {

// A POSIX locale name ("de_DE.UTF-8", "sr_RS@latin") as an ICU locale id ("de_DE", "sr_RS").
// The codeset never matters to ICU. An "@" part without "=" is a POSIX modifier and is dropped;
// one with "=" holds ICU keywords ("es_ES@collation=traditional") and is kept.
std::string icuLocaleId(std::string_view name) {
    const std::size_t at = name.find('@');
    std::string_view base = name.substr(0, at);
    base = base.substr(0, base.find('.'));
    std::string id(base);
    if (at != std::string_view::npos) {
        const std::string_view keywords = name.substr(at);
        if (keywords.find('=') != std::string_view::npos) {
            id += keywords;
        }
    }
    return id;
}

// The ICU locale of an id, or none when ICU cannot represent it: a language part of 12 letters
// or more, a keyword part it cannot read. ICU then makes a "bogus" locale, and its formatters
// crash on that, so such a locale never reaches them: every query fails as for a locale that
// has no data.
std::optional<icu::Locale> usableLocale(const std::string& id) {
    icu::Locale loc(id.c_str());
    if (loc.isBogus()) {
        return std::nullopt;
    }
    return loc;
}

// The locales whose formats and collators are kept: a program works in one or two, and a caller
// that goes through many (bravikctl describing in every locale) keeps only the last few.
constexpr std::size_t kKeptLocales = 8;

std::string toUtf8(const icu::UnicodeString& text) {
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

// ICU puts U+202F (and in some locales U+00A0) between the time and the day period; our texts
// are built into sentences and shown in fonts that may lack those, so they get a plain space.
std::string plainSpaces(icu::UnicodeString text) {
    text.findAndReplace(icu::UnicodeString(u'\u202F'), icu::UnicodeString(u' '));
    text.findAndReplace(icu::UnicodeString(u'\u00A0'), icu::UnicodeString(u' '));
    return toUtf8(text);
}

// Schedules reach back to the year 1400, before ICU's default switch from the Julian calendar in
// 1582; fields are Gregorian throughout, as in the rest of the system.
void makeProleptic(icu::Calendar& calendar) {
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(&calendar)) {
        UErrorCode status = U_ZERO_ERROR;
        gregorian->setGregorianChange(U_DATE_MIN, status);
    }
}

// The three formats of one locale. Wall-clock fields go in and come out unchanged because the
// calendar that builds the instant and the formats share one zone without offsets ("UTC").
struct DateTimeFormats {
    std::unique_ptr<icu::Calendar> fields;  // strict: Feb 30 or hour 24 is an error, not Mar 2
    std::unique_ptr<icu::DateFormat> date;
    std::unique_ptr<icu::DateFormat> time;
    std::unique_ptr<icu::DateFormat> hour;
};

std::unique_ptr<icu::DateFormat> prepared(icu::DateFormat* format, const icu::TimeZone& zone) {
    std::unique_ptr<icu::DateFormat> owned(format);
    if (owned) {
        std::unique_ptr<icu::Calendar> calendar(owned->getCalendar()->clone());
        makeProleptic(*calendar);
        calendar->setTimeZone(zone);
        owned->adoptCalendar(calendar.release());
    }
    return owned;
}

std::unique_ptr<icu::DateFormat> patternFormat(icu::DateTimePatternGenerator* generator,
                                               const char16_t* skeleton, const icu::Locale& loc,
                                               const icu::TimeZone& zone) {
    if (!generator) {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator->getBestPattern(skeleton, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, loc, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return prepared(format.release(), zone);
}

// No formats at all for a locale that ICU cannot use.
DateTimeFormats buildFormats(const std::string& id) {
    DateTimeFormats formats;
    const std::optional<icu::Locale> usable = usableLocale(id);
    if (!usable) {
        return formats;
    }
    const icu::Locale& loc = *usable;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(u"UTC"));
    UErrorCode status = U_ZERO_ERROR;
    formats.fields = std::make_unique<icu::GregorianCalendar>(*zone, loc, status);
    if (U_FAILURE(status)) {
        formats.fields.reset();
    } else {
        formats.fields->setLenient(false);
        makeProleptic(*formats.fields);
    }
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(loc, status));
    if (U_FAILURE(status)) {
        generator.reset();
    }
    formats.date = patternFormat(generator.get(), u"yMd", loc, *zone);
    formats.hour = patternFormat(generator.get(), u"j", loc, *zone);
    formats.time =
        prepared(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, loc), *zone);
    return formats;
}

// Building the formats of a locale costs far more than using them, and the task list formats a
// time for every schedule it shows. The cache depends on nothing but the locale ids asked for;
// like every program here it is used from one thread only (an ICU format is not safe to use
// from two at once).
class FormatCache {
public:
    using Which = std::unique_ptr<icu::DateFormat> DateTimeFormats::*;

    // "" when the locale's format could not be built or a field is out of range.
    std::string format(const std::string& localeId, Which which, int year, int month, int day,
                       int hour, int minute) {
        DateTimeFormats& formats = m_formats.get(icuLocaleId(localeId), buildFormats);
        const auto& format = formats.*which;
        if (!formats.fields || !format) {
            return {};
        }
        formats.fields->clear();
        formats.fields->set(year, month - 1, day, hour, minute, 0);
        UErrorCode status = U_ZERO_ERROR;
        const UDate instant = formats.fields->getTime(status);
        if (U_FAILURE(status)) {
            return {};
        }
        icu::UnicodeString text;
        format->format(instant, text);
        return plainSpaces(text);
    }

private:
    RecentlyUsed<std::string, DateTimeFormats> m_formats{kKeptLocales};
};

FormatCache& formatCache() {
    static FormatCache cache;
    return cache;
}

// Sorting a list compares O(n log n) pairs; a collator is built once per locale and, like the
// formats, used from one thread only.
class CollatorCache {
public:
    int compare(const std::string& localeId, std::string_view a, std::string_view b) {
        if (icu::Collator* collator = find(localeId)) {
            UErrorCode status = U_ZERO_ERROR;
            const UCollationResult result = collator->compareUTF8(
                icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
            if (U_SUCCESS(status)) {
                return static_cast<int>(result);
            }
        }
        // Without a collator the order is still total and stable: by bytes.
        const int byBytes = a.compare(b);
        return byBytes < 0 ? -1 : (byBytes > 0 ? 1 : 0);
    }

    std::string key(const std::string& localeId, std::string_view text) {
        icu::Collator* collator = find(localeId);
        if (!collator) {
            return std::string(text);
        }
        const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
            icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        std::string key(64, '\0');
        for (;;) {
            const int32_t length = collator->getSortKey(
                unicode, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
            if (length <= static_cast<int32_t>(key.size())) {
                // The key ends with a zero byte, which adds nothing to the order.
                key.resize(static_cast<std::size_t>(std::max(length - 1, 0)));
                return key;
            }
            key.resize(static_cast<std::size_t>(length));
        }
    }

private:
    icu::Collator* find(const std::string& localeId) {
        return m_collators.get(icuLocaleId(localeId), create).get();
    }

    static std::unique_ptr<icu::Collator> create(const std::string& id) {
        const std::optional<icu::Locale> loc = usableLocale(id);
        if (!loc) {
            return nullptr;
        }
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(*loc, status));
        if (U_FAILURE(status)) {
            return nullptr;
        }
        collator->setStrength(icu::Collator::SECONDARY);
        return collator;
    }

    RecentlyUsed<std::string, std::unique_ptr<icu::Collator>> m_collators{kKeptLocales};
};

// The abbreviations Windows gives these languages. They differ from ISO 639-2 by the country
// letter ("ENU", "DES") or by history ("TRK", "PLK", "CSY"), so they cannot be derived.
struct Abbreviation {
    LangId id;
    const char* name;
};
constexpr Abbreviation kAbbreviations[] = {
    {0x0402, "BGR"}, {0x0404, "CHT"}, {0x0405, "CSY"}, {0x0406, "DAN"}, {0x0407, "DEU"},
    {0x0409, "ENU"}, {0x040A, "ESP"}, {0x040B, "FIN"}, {0x040C, "FRA"}, {0x0410, "ITA"},
    {0x0411, "JPN"}, {0x0412, "KOR"}, {0x0413, "NLD"}, {0x0414, "NOR"}, {0x0415, "PLK"},
    {0x0416, "PTB"}, {0x0418, "ROM"}, {0x0419, "RUS"}, {0x041B, "SKY"}, {0x041D, "SVE"},
    {0x041F, "TRK"}, {0x0425, "ETI"}, {0x0426, "LVI"}, {0x0427, "LTH"}, {0x042A, "VIT"},
    {0x0804, "CHS"}, {0x0807, "DES"}, {0x0809, "ENG"}, {0x080A, "ESM"}, {0x080C, "FRB"},
    {0x0810, "ITS"}, {0x0813, "NLB"}, {0x0814, "NON"}, {0x0816, "PTG"}, {0x0C04, "ZHH"},
    {0x0C07, "DEA"}, {0x0C09, "ENA"}, {0x0C0A, "ESN"}, {0x0C0C, "FRC"}, {0x1009, "ENC"},
    {0x100C, "FRS"}, {0x1409, "ENZ"}, {0x1809, "ENI"},
};

}  // namespace

std::string userDefaultLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        const std::string id = icuLocaleId(value);
        if (id.empty() || id == "C" || id == "POSIX") {
            break;
        }
        return id;
    }
    return "en_US";
}

LangId userDefaultLanguage() {
    return languageForLocale(userDefaultLocale()).value_or(kEnglishUnitedStates);
}

std::optional<std::string> localeForLanguage(LangId id) {
    char buffer[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getLocaleForLCID(id, buffer, sizeof buffer, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) {
        return std::nullopt;
    }
    std::string name(buffer, static_cast<std::size_t>(length));
    // Id 0 maps to the root locale, which is no language.
    if (name == "root") {
        return std::nullopt;
    }
    return name;
}

std::optional<LangId> languageForLocale(std::string_view localeId) {
    const std::string id = icuLocaleId(localeId);
    if (id.empty()) {
        return std::nullopt;
    }
    const std::uint32_t lcid = uloc_getLCID(id.c_str());
    // An LCID's language is in its low 16 bits; the bits above select a sort order.
    if (lcid == 0 || lcid > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<LangId>(lcid);
}

std::string localeOf(LangId id) {
    if (auto locale = localeForLanguage(id)) {
        return *std::move(locale);
    }
    return userDefaultLocale();
}

std::string shortDate(const std::string& localeId, int year, int month, int day) {
    return formatCache().format(localeId, &DateTimeFormats::date, year, month, day, 0, 0);
}

std::string shortTime(const std::string& localeId, int hour, int minute) {
    return formatCache().format(localeId, &DateTimeFormats::time, 2000, 1, 1, hour, minute);
}

std::string hourText(const std::string& localeId, int hour) {
    return formatCache().format(localeId, &DateTimeFormats::hour, 2000, 1, 1, hour, 0);
}

namespace {

enum class NameList { Weekdays, Months };

// Entry index of the locale's day or month names, in the format context.
std::string nameFromSymbols(const std::string& localeId, NameList list, int index, NameForm form) {
    const std::optional<icu::Locale> loc = usableLocale(icuLocaleId(localeId));
    if (!loc) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(*loc, status);
    if (U_FAILURE(status)) {
        return {};
    }
    const auto width =
        form == NameForm::Full ? icu::DateFormatSymbols::WIDE : icu::DateFormatSymbols::ABBREVIATED;
    int32_t count = 0;
    const icu::UnicodeString* names =
        list == NameList::Weekdays
            ? symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, width)
            : symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, width);
    return index < count ? toUtf8(names[index]) : std::string();
}

}  // namespace

std::string dayName(const std::string& localeId, int weekday, NameForm form) {
    if (weekday < 0 || weekday > 6) {
        return {};
    }
    // ICU numbers the days from UCAL_SUNDAY = 1; entry 0 is empty.
    return nameFromSymbols(localeId, NameList::Weekdays, weekday + UCAL_SUNDAY, form);
}

std::string monthName(const std::string& localeId, int month, NameForm form) {
    if (month < 1 || month > 12) {
        return {};
    }
    return nameFromSymbols(localeId, NameList::Months, month - 1, form);
}

int firstDayOfWeek(const std::string& localeId) {
    const std::optional<icu::Locale> loc = usableLocale(icuLocaleId(localeId));
    if (!loc) {
        return 0;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(*loc, status));
    if (U_FAILURE(status)) {
        return 0;
    }
    const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
    return U_SUCCESS(status) ? first - UCAL_SUNDAY : 0;
}

std::string nativeLanguageName(LangId id) {
    const auto localeId = localeForLanguage(id);
    if (!localeId) {
        return {};
    }
    const icu::Locale loc(localeId->c_str());
    icu::UnicodeString name;
    loc.getDisplayName(loc, name);
    return toUtf8(name);
}

std::string abbreviatedLanguageName(LangId id) {
    const auto localeId = localeForLanguage(id);
    if (!localeId) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    const auto known = std::find_if(std::begin(kAbbreviations), std::end(kAbbreviations),
                                    [id](const Abbreviation& a) { return a.id == id; });
    if (known != std::end(kAbbreviations)) {
        return known->name;
    }
    std::string name = uloc_getISO3Language(localeId->c_str());
    if (name.empty()) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return name;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    const auto wideA = text::toWide(a);
    const auto wideB = text::toWide(b);
    if (!wideA || !wideB) {
        return a == b;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order =
        u_strCaseCompare(wideA->data(), static_cast<int32_t>(wideA->size()), wideB->data(),
                         static_cast<int32_t>(wideB->size()), U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) && order == 0;
}

std::string foldCase(std::string_view text) {
    const auto wide = text::toWide(text);
    if (!wide) {
        // Left as it is, so that it matches only itself, as in equalsIgnoreCase.
        return std::string(text);
    }
    icu::UnicodeString folded(wide->data(), static_cast<int32_t>(wide->size()));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    return toUtf8(folded);
}

static CollatorCache& collators() {
    static CollatorCache cache;
    return cache;
}

int collate(const std::string& localeId, std::string_view a, std::string_view b) {
    return collators().compare(localeId, a, b);
}

std::string collationKey(const std::string& localeId, std::string_view text) {
    return collators().key(localeId, text);
}

}  // namespace bravik::locale
