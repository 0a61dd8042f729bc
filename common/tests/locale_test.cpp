// locale_test.cpp - language ids, formats, names, case folding and collation against ICU's data.
#include "common/locale.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/faults.h"
#include "testsupport/temp_home.h"

namespace bravik {

namespace {

using locale::NameForm;
using testsupport::ScopedEnvironment;

// ICU's locale data puts these two characters into some formats, for example U+202F between the
// time and AM or PM in newer data. They look like plain spaces but would break comparisons with
// typed text.
constexpr const char* kNarrowNoBreakSpace = "\u202F";
constexpr const char* kNoBreakSpace = "\u00A0";

// An id holds the language in its low ten bits and the regional variant above them: 0x0809 is
// language 0x09 with variant 2, which is en_GB, while 1033 is 0x0409, the same language with
// variant 1.
TEST(LocaleLanguageTest, MapsIdsAndLocalesBothWays) {
    const struct {
        locale::LangId id;
        const char* locale;
    } kCases[] = {
        {1033, "en_US"}, {0x0407, "de_DE"}, {0x0809, "en_GB"}, {0x040C, "fr_FR"}, {0x041F, "tr_TR"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(locale::localeForLanguage(c.id), c.locale);
        EXPECT_EQ(locale::languageForLocale(c.locale), c.id);
        EXPECT_EQ(locale::localeOf(c.id), c.locale);
    }
    // The codeset of a POSIX name must not change the answer: ICU alone reads "de_DE.UTF-8" as
    // plain German (0x0007).
    EXPECT_EQ(locale::languageForLocale("de_DE.UTF-8"), 0x0407);
    // Both the codeset and the modifier after "@" have to be dropped before the lookup.
    EXPECT_EQ(locale::languageForLocale("de_DE.UTF-8@euro"), 0x0407);
}

TEST(LocaleLanguageTest, UnknownIdsAndLocalesHaveNoCounterpart) {
    for (const locale::LangId id :
         std::initializer_list<locale::LangId>{0x0000, 0x00FF, 0x1234, 0xFFFF}) {
        SCOPED_TRACE(id);
        // "No counterpart" is an empty optional, not an empty string, so callers must test for it
        // before using the result.
        EXPECT_EQ(locale::localeForLanguage(id), std::nullopt);
    }
    for (const char* id : {"", "C", "xx_YY"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(locale::languageForLocale(id), std::nullopt);
    }
    const ScopedEnvironment lcAll("LC_ALL", "de_DE.UTF-8");
    // Unlike localeForLanguage, localeOf falls back to the user's default locale for an unknown
    // id. LC_ALL is set above to make that default predictable.
    EXPECT_EQ(locale::localeOf(0x00FF), "de_DE");
}

TEST(LocaleLanguageTest, UserDefaultComesFromTheEnvironment) {
    const struct {
        // Optional strings keep "unset" apart from "set but empty". The second row shows that an
        // empty variable is passed over like an unset one.
        std::optional<std::string> lcAll, lcMessages, lang;
        const char* locale;
        locale::LangId id;
    } kCases[] = {
        {std::nullopt, std::nullopt, "de_DE.UTF-8", "de_DE", 0x0407},
        {"", "", "de_DE.UTF-8", "de_DE", 0x0407},
        {"fr_FR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR", 0x040C},
        {std::nullopt, "en_GB.UTF-8", "de_DE.UTF-8", "en_GB", 0x0809},
        {std::nullopt, std::nullopt, "de_AT@euro", "de_AT", 0x0C07},
        {std::nullopt, std::nullopt, "C", "en_US", 1033},
        {std::nullopt, std::nullopt, "C.UTF-8", "en_US", 1033},
        {"POSIX", std::nullopt, "de_DE.UTF-8", "en_US", 1033},
        {std::nullopt, std::nullopt, std::nullopt, "en_US", 1033},
        // A language ICU has no id for still names the locale, but the id falls back.
        {std::nullopt, std::nullopt, "xx_YY.UTF-8", "xx_YY", 1033},
    };
    // The first non-empty variable in the order LC_ALL, LC_MESSAGES, LANG decides. The search ends
    // there even when the value is "POSIX" or "C": with LC_ALL=POSIX the German LANG is not
    // consulted and the result is en_US.
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.lcAll.value_or("-")) + " " + c.lcMessages.value_or("-") + " " +
                     c.lang.value_or("-"));
        // Each row fixes the three variables together, since one inherited from the shell running
        // the tests could outrank the one being tested.
        const ScopedEnvironment lcAll("LC_ALL", c.lcAll);
        const ScopedEnvironment lcMessages("LC_MESSAGES", c.lcMessages);
        const ScopedEnvironment lang("LANG", c.lang);
        EXPECT_EQ(locale::userDefaultLocale(), c.locale);
        EXPECT_EQ(locale::userDefaultLanguage(), c.id);
    }
}

// Expected texts use plain spaces, also before AM and PM. The row with a codeset must read exactly
// like the plain de_DE row, and hourText leaves out the minutes but keeps the locale's hour word,
// as in "08 Uhr".
TEST(LocaleFormatTest, DatesAndTimesAsTheLocaleWritesThem) {
    const struct {
        const char* locale;
        const char* date;
        const char* morning;
        const char* evening;
        const char* hour;
        const char* eveningHour;
    } kCases[] = {
        {"en_US", "3/2/2009", "7:30 AM", "8:05 PM", "8 AM", "8 PM"},
        {"de_DE", "2.3.2009", "07:30", "20:05", "08 Uhr", "20 Uhr"},
        {"de_DE.UTF-8", "2.3.2009", "07:30", "20:05", "08 Uhr", "20 Uhr"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(locale::shortDate(c.locale, 2009, 3, 2), c.date);
        EXPECT_EQ(locale::shortTime(c.locale, 7, 30), c.morning);
        EXPECT_EQ(locale::shortTime(c.locale, 20, 5), c.evening);
        EXPECT_EQ(locale::hourText(c.locale, 8), c.hour);
        EXPECT_EQ(locale::hourText(c.locale, 20), c.eveningHour);
    }
}

TEST(LocaleFormatTest, WritesNoNoBreakSpaces) {
    for (const char* id : {"en_US", "en_IN", "fr_FR", "ko_KR"}) {
        // The strings are copied into the list's backing array, which lives as long as the loop,
        // so the reference stays valid in the body.
        for (const std::string& text : {locale::shortTime(id, 19, 45), locale::hourText(id, 0),
                                        locale::shortDate(id, 2024, 12, 31)}) {
            SCOPED_TRACE(std::string(id) + ": " + text);
            // An empty text would pass both searches below without showing anything, so it is
            // ruled out first.
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find(kNarrowNoBreakSpace), std::string::npos);
            EXPECT_EQ(text.find(kNoBreakSpace), std::string::npos);
        }
    }
}

// Sets ICU's default time zone for one scope, then restores it.
class ScopedIcuTimeZone {
public:
    // The member initializer runs before the body, so m_saved holds a copy of the zone that was in
    // force before the change.
    explicit ScopedIcuTimeZone(const char16_t* id) : m_saved(icu::TimeZone::createDefault()) {
        // adoptDefault takes ownership of the zone it is given, so nothing here deletes it.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
    }
    // release() hands the saved zone over to ICU. With get() both ICU and the unique_ptr would
    // delete it.
    ~ScopedIcuTimeZone() { icu::TimeZone::adoptDefault(m_saved.release()); }
    ScopedIcuTimeZone(const ScopedIcuTimeZone&) = delete;
    ScopedIcuTimeZone& operator=(const ScopedIcuTimeZone&) = delete;

private:
    std::unique_ptr<icu::TimeZone> m_saved;
};

TEST(LocaleFormatTest, FieldsPrintAsGivenInAnyTimeZone) {
    // Midnight and the turn of the year are where a zone offset would move the printed fields
    // to another day or year. Each zone meets one locale whose formats are already built and
    // one whose formats are built under that zone.
    const struct {
        // The zones lie on opposite sides of UTC, at +14 and, in January, -8 hours. Mixing zones
        // would show: midnight UTC on 1 January 2010 is still 16:00 on 31 December 2009 in Los
        // Angeles.
        const char16_t* zone;
        // These locales must not be formatted by an earlier test in this file, or their formats
        // would already be built under another zone.
        const char* freshLocale;
        const char* newYear;
        const char* midnight;
    } kCases[] = {
        {u"Pacific/Kiritimati", "en_CA", "1/1/2010", "12:00 a.m."},
        {u"America/Los_Angeles", "de_AT", "1.1.2010", "00:00"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.freshLocale);
        // The zone has to be in place before the first format call for freshLocale, because that
        // call builds the formats.
        const ScopedIcuTimeZone zone(c.zone);
        EXPECT_EQ(locale::shortDate(c.freshLocale, 2010, 1, 1), c.newYear);
        EXPECT_EQ(locale::shortTime(c.freshLocale, 0, 0), c.midnight);
        EXPECT_EQ(locale::shortDate("en_US", 2010, 1, 1), "1/1/2010");
        EXPECT_EQ(locale::shortDate("en_US", 2009, 12, 31), "12/31/2009");
        EXPECT_EQ(locale::hourText("en_US", 0), "12 AM");
        EXPECT_EQ(locale::shortTime("en_US", 23, 59), "11:59 PM");
    }
}

TEST(LocaleFormatTest, UsesTheGregorianCalendarForEveryYear) {
    // Before 1582 ICU's default calendar would be Julian; 1500 was not a leap year in the
    // Gregorian calendar, 2000 was, and 10000 is the scheduler's last year.
    EXPECT_EQ(locale::shortDate("en_US", 1400, 1, 1), "1/1/1400");
    EXPECT_EQ(locale::shortDate("en_US", 1500, 3, 1), "3/1/1500");
    // 1500 is divisible by 100 but not by 400, so this day exists only in the Julian calendar. The
    // answer must be empty and not a date rolled on to 1 March.
    EXPECT_EQ(locale::shortDate("en_US", 1500, 2, 29), "");
    EXPECT_EQ(locale::shortDate("en_US", 2000, 2, 29), "2/29/2000");
    // The year is written with as many digits as it needs; a fixed width of four would lose one
    // here.
    EXPECT_EQ(locale::shortDate("de_DE", 10000, 12, 31), "31.12.10000");
}

// Fields are checked strictly. A lenient calendar would turn 29 February 2009 into 1 March and
// 7:60 into 8:00, while here hours run from 0 to 23, minutes from 0 to 59, and anything else gives
// an empty text.
TEST(LocaleFormatTest, FieldsOutOfRangeGiveAnEmptyText) {
    EXPECT_EQ(locale::shortDate("en_US", 2009, 2, 29), "");  // 2009 is not a leap year
    EXPECT_EQ(locale::shortDate("en_US", 2009, 13, 1), "");
    EXPECT_EQ(locale::shortDate("en_US", 2009, 0, 1), "");
    EXPECT_EQ(locale::shortTime("en_US", 24, 0), "");
    EXPECT_EQ(locale::shortTime("en_US", 7, 60), "");
    EXPECT_EQ(locale::hourText("en_US", -1), "");
    // A failed call leaves nothing behind for the next one.
    EXPECT_EQ(locale::shortDate("en_US", 2009, 3, 2), "3/2/2009");
}

TEST(LocaleFormatTest, LocalesThatIcuCannotRepresentFailEveryQuery) {
    // ICU makes a "bogus" locale of these, and its formatters crash on one.
    for (const char* id : {"aaaaaaaaaaaa", "abcdefghijklmnopqrstuvwxyz_DE", "de@x=",
                           "de_DE@aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                           "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa=b"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(locale::shortDate(id, 2009, 3, 2), "");
        EXPECT_EQ(locale::shortTime(id, 8, 0), "");
        EXPECT_EQ(locale::hourText(id, 8), "");
        EXPECT_EQ(locale::dayName(id, 1, NameForm::Full), "");
        EXPECT_EQ(locale::monthName(id, 1, NameForm::Abbreviated), "");
        // 0 also stands for Sunday, so from this result alone a caller cannot tell a failed query
        // from a week that starts on Sunday.
        EXPECT_EQ(locale::firstDayOfWeek(id), 0);
        // Without a collator the order is by bytes.
        EXPECT_EQ(locale::collate(id, "b", "A"), 1);
    }
    // An unknown language of up to eleven letters is ICU's root locale, and formats.
    EXPECT_EQ(locale::shortTime("aaaaaaaaaaa", 8, 0), "08:00");
}

TEST(LocaleFormatTest, FormatsStayRightWhileGoingThroughManyLocales) {
    // Only a few locales' formats are kept; one dropped for others is built again.
    const std::vector<std::string> locales{"en_US", "de_DE", "fr_FR", "ja_JP", "es_ES", "it_IT",
                                           "nl_NL", "pt_BR", "sv_SE", "pl_PL", "ru_RU", "ko_KR"};
    // The second round asks again for locales that others have pushed out in the meantime, so
    // their formats have to be rebuilt and not merely found.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& id : locales) {
            EXPECT_NE(locale::shortTime(id, 8, 0), "") << id;
            // By bytes "B" (0x42) would come before "a" (0x61) and give 1. The -1 therefore shows
            // that a real collator was at work.
            EXPECT_EQ(locale::collate(id, "a", "B"), -1) << id;
        }
        EXPECT_EQ(locale::shortTime("en_US", 8, 0), "8:00 AM");
        EXPECT_EQ(locale::shortDate("de_DE", 2009, 3, 2), "2.3.2009");
    }
}

// Days count from 0 for Sunday and months from 1 for January, so one number serves both columns
// only from 1 to 6. Rows with 0 or 12 leave the other pair null, and the loop skips it.
TEST(LocaleNamesTest, DayAndMonthNames) {
    const struct {
        const char* locale;
        int number;
        const char* shortDay;
        const char* fullDay;
        const char* shortMonth;
        const char* fullMonth;
    } kCases[] = {
        {"en_US", 0, "Sun", "Sunday", nullptr, nullptr},
        {"en_US", 1, "Mon", "Monday", "Jan", "January"},
        {"en_US", 6, "Sat", "Saturday", "Jun", "June"},
        {"en_US", 12, nullptr, nullptr, "Dec", "December"},
        {"de_DE", 0, "So.", "Sonntag", nullptr, nullptr},
        {"de_DE", 3, "Mi.", "Mittwoch", "März", "März"},
        {"de_DE", 6, "Sa.", "Samstag", "Juni", "Juni"},
        {"de_DE", 12, nullptr, nullptr, "Dez.", "Dezember"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.number));
        if (c.shortDay) {
            EXPECT_EQ(locale::dayName(c.locale, c.number, NameForm::Abbreviated), c.shortDay);
            EXPECT_EQ(locale::dayName(c.locale, c.number, NameForm::Full), c.fullDay);
        }
        if (c.shortMonth) {
            EXPECT_EQ(locale::monthName(c.locale, c.number, NameForm::Abbreviated), c.shortMonth);
            EXPECT_EQ(locale::monthName(c.locale, c.number, NameForm::Full), c.fullMonth);
        }
    }
    // Numbers just outside 0 to 6 for days and 1 to 12 for months give an empty name; they do not
    // wrap around to the other end.
    EXPECT_EQ(locale::dayName("en_US", 7, NameForm::Full), "");
    EXPECT_EQ(locale::dayName("en_US", -1, NameForm::Full), "");
    EXPECT_EQ(locale::monthName("en_US", 0, NameForm::Full), "");
    EXPECT_EQ(locale::monthName("en_US", 13, NameForm::Abbreviated), "");
}

// The result uses the same numbering as dayName, so 6 for ar_EG is Saturday. ICU itself counts
// Sunday as 1, which makes its numbers one higher.
TEST(LocaleNamesTest, FirstDayOfWeek) {
    const struct {
        const char* locale;
        int first;
    } kCases[] = {
        {"en_US", 0}, {"de_DE", 1}, {"de_DE.UTF-8", 1}, {"en_GB", 1}, {"ar_EG", 6},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(locale::firstDayOfWeek(c.locale), c.first);
    }
}

TEST(LocaleNamesTest, LanguagesAreNamedInThemselves) {
    EXPECT_EQ(locale::nativeLanguageName(0x0407), "Deutsch (Deutschland)");
    EXPECT_EQ(locale::nativeLanguageName(1033), "English (United States)");
    EXPECT_EQ(locale::nativeLanguageName(0x040C), "français (France)");
    // An id without a locale gives an empty name here, whereas abbreviatedLanguageName throws for
    // the same id.
    EXPECT_EQ(locale::nativeLanguageName(0x00FF), "");
}

// The region matters: 0x0407, 0x0807 and 0x0C07 share the language bits 0x07 but give DEU, DES and
// DEA, so the lookup needs the whole id. These names can become part of satellite file names such
// as "prog.DEU.mui", so changing one changes which file is looked for.
TEST(LocaleNamesTest, AbbreviatedLanguageNames) {
    const struct {
        locale::LangId id;
        const char* name;
    } kCases[] = {
        {0x0407, "DEU"},
        {1033, "ENU"},
        {0x0809, "ENG"},
        {0x040C, "FRA"},
        {0x0C0A, "ESN"},
        {0x040A, "ESP"},
        {0x0416, "PTB"},
        {0x0816, "PTG"},
        {0x0807, "DES"},
        {0x0C07, "DEA"},
        {0x041F, "TRK"},
        {0x0804, "CHS"},
        {0x0404, "CHT"},
        {0x0414, "NOR"},
        {0x0C09, "ENA"},
        // Outside the table: the ISO 639-2 code.
        {0x0408, "ELL"},
        {0x040E, "HUN"},
        {0x0422, "UKR"},
        {0x0007, "DEU"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(locale::abbreviatedLanguageName(c.id), c.name);
    }
}

TEST(LocaleNamesTest, AbbreviatedNameOfAnIdWithoutLocaleThrows) {
    for (const locale::LangId id : std::initializer_list<locale::LangId>{0x0000, 0x00FF, 0x1234}) {
        SCOPED_TRACE(id);
        try {
            locale::abbreviatedLanguageName(id);
            // Reached only when the call returns normally, which would otherwise let the test pass
            // without checking the fault.
            ADD_FAILURE() << "no fault";
        } catch (const faults::W32Fault& fault) {
            // The fault carries EINVAL in wrapped form; with the Linux value 22 that is
            // 0x80070016.
            EXPECT_EQ(fault.code(), faults::codeFromSystemError(EINVAL));
        }
    }
}

// Folding can change the length: "straße" folds to "strasse" and so equals "STRASSE", which means
// lengths cannot be compared first as a shortcut. Text that is not UTF-8 is left unfolded as a
// whole, so even the plain letters in "A\xFF" and "a\xFF" stay different.
TEST(LocaleCaseTest, EqualityIgnoresCase) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } kCases[] = {
        {"Alarm", "ALARM", true},
        {"/usr/bin/Reminder", "/USR/BIN/reminder", true},
        {"ÄRGER", "ärger", true},
        {"ΣΟΦΟΣ", "σοφος", true},  // final sigma folds like any sigma
        {"straße", "STRASSE", true},
        {"", "", true},
        {"ärger", "arger", false},
        {"Alarm", "Alarms", false},
        {"", "a", false},
        {"a\xFF", "a\xFF", true},  // not UTF-8: byte for byte
        {"A\xFF", "a\xFF", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(locale::equalsIgnoreCase(c.a, c.b), c.equal);
        EXPECT_EQ(locale::equalsIgnoreCase(c.b, c.a), c.equal);
        // A folded key must find exactly what the comparison finds.
        EXPECT_EQ(locale::foldCase(c.a) == locale::foldCase(c.b), c.equal);
    }
    EXPECT_EQ(locale::foldCase("Vibrate ÄRGER"), "vibrate ärger");
    EXPECT_EQ(locale::foldCase("a\xFF"), "a\xFF");
}

// Accents break ties only between equal base letters: "ä" comes after "a" but still before "b".
// Digits compare one by one and not as numbers, so "task 2" comes after "Task 10" because 2 is
// greater than 1.
TEST(LocaleCollateTest, SortsIgnoringCaseButNotAccents) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } kCases[] = {
        {"alarm", "Bravik", -1},  {"Bravik", "zebra", -1}, {"a", "A", 0},
        {"a", "ä", -1},           {"ä", "b", -1},          {"Ärger", "ärger", 0},
        {"task 2", "Task 10", 1},
    };
    for (const char* id : {"en_US", "de_DE"}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(id) + ": " + c.a + " / " + c.b);
            EXPECT_EQ(locale::collate(id, c.a, c.b), c.order);
            EXPECT_EQ(locale::collate(id, c.b, c.a), -c.order);
            // The keys order alike.
            const int byKeys = locale::collationKey(id, c.a).compare(locale::collationKey(id, c.b));
            // compare() promises only a sign, so the difference of the two tests brings it to -1,
            // 0 or 1: a result of 7 gives 1 - 0 = 1 and -3 gives 0 - 1 = -1. Texts that differ
            // only in case have equal keys, so a key cannot serve as a unique name.
            EXPECT_EQ((byKeys > 0) - (byKeys < 0), c.order);
        }
    }
}

TEST(LocaleCollateTest, SortsAListAsTheLocaleDoes) {
    std::vector<std::string> names = {"zebra", "Bravik", "Öl", "alarm", "Ofen", "Ähre"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // std::sort needs a strict order, so equal names must give false; "<= 0" would break that
        // rule.
        return locale::collate("de_DE", a, b) < 0;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Ähre", "alarm", "Bravik", "Ofen", "Öl", "zebra"}));
    std::vector<std::string> byKeys = {"zebra", "Bravik", "Öl", "alarm", "Ofen", "Ähre"};
    std::sort(byKeys.begin(), byKeys.end(), [](const std::string& a, const std::string& b) {
        return locale::collationKey("de_DE", a) < locale::collationKey("de_DE", b);
    });
    // Both ways of sorting must agree, so a caller may build a key once per name instead of
    // collating at each comparison. No two names here are equal to the collator, so the unstable
    // std::sort still has a single right answer.
    EXPECT_EQ(byKeys, names);
    // Swedish sorts Ö after Z.
    EXPECT_GT(locale::collate("sv_SE", "Öl", "zebra"), 0);
}

}  // namespace

}  // namespace bravik
