// locale.h - dates, times, day and month names, language ids and names, and text comparison,
// in the user's language, from ICU's locale data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bravik::locale {

// A Windows-style language id, as ICU maps them: 1033 = en_US, 0x0407 = de_DE.
using LangId = std::uint16_t;
inline constexpr LangId kEnglishUnitedStates = 1033;

// The user's default locale from LC_ALL, LC_MESSAGES or LANG ("de_DE" for "de_DE.UTF-8");
// "en_US" when none is set or it is "C"/"POSIX".
std::string userDefaultLocale();
// The language id of userDefaultLocale(); 1033 when ICU knows none for it.
LangId userDefaultLanguage();

// "de_DE" for 0x0407; nothing for an id ICU does not know (0 included). ICU maps an unknown
// sublanguage to its language (0x7C07 gives "de") and some ids to a locale with keywords
// (0x040A gives "es_ES@collation=traditional").
std::optional<std::string> localeForLanguage(LangId id);
// 0x0407 for "de_DE" or "de_DE.UTF-8"; nothing when ICU knows no id for it.
std::optional<LangId> languageForLocale(std::string_view localeId);

// The locale of a language id, falling back to the user's default locale for an unknown id.
std::string localeOf(LangId id);

// The formats below take wall-clock fields (month 1-12, hour 0-23) and print them as given, with
// no time-zone conversion. A locale id may be an ICU id or a POSIX name ("de_DE.UTF-8"). They
// return "" when ICU cannot build the locale's format or a field is out of range (February 30).
// Any no-break space ICU puts before AM/PM is written as a plain space.

// Short date, ICU's best pattern for the skeleton "yMd": "3/2/2009", "2.3.2009".
std::string shortDate(const std::string& localeId, int year, int month, int day);
// Time without seconds, ICU's short time: "7:30 AM", "07:30".
std::string shortTime(const std::string& localeId, int hour, int minute);
// The hour alone, skeleton "j": "8 AM", "08 Uhr".
std::string hourText(const std::string& localeId, int hour);

enum class NameForm { Abbreviated, Full };
// Names in the format context ("Jan", "So."); "" for a number out of range or when ICU fails.
// weekday 0 = Sunday ... 6 = Saturday.
std::string dayName(const std::string& localeId, int weekday, NameForm form);
// month 1 = January ... 12 = December.
std::string monthName(const std::string& localeId, int month, NameForm form);
// 0 = Sunday ... 6 = Saturday; Sunday when ICU fails.
int firstDayOfWeek(const std::string& localeId);

// The language's name in itself: "Deutsch (Deutschland)" for 0x0407; "" for an unknown id.
std::string nativeLanguageName(LangId id);
// The three-letter abbreviated language name that names the scheduler's satellites: "DEU" for
// 0x0407, "ENU" for 1033, "TRK" for 0x041F. Languages outside the Windows table get their
// ISO 639-2 code in upper case. Throws faults::W32Fault (EINVAL) when the id has no locale.
std::string abbreviatedLanguageName(LangId id);

// Equality under full Unicode case folding: "Alarm" equals "ALARM", "ärger" equals "ÄRGER" and
// "straße" equals "STRASSE". Text that is not valid UTF-8 equals only itself, byte for byte.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// The case-folded form, for keys of case-insensitive lookups: two texts fold alike exactly
// when equalsIgnoreCase holds. Text that is not valid UTF-8 is returned unchanged.
std::string foldCase(std::string_view text);
// Order for display lists: ICU's collator for the locale at secondary strength (case ignored,
// accents not). -1, 0 or 1. Text that is not valid UTF-8 sorts as if each bad byte were U+FFFD.
int collate(const std::string& localeId, std::string_view a, std::string_view b);
// A key whose byte order is collate's order (and equal keys collate equal), for sorting many
// texts: computing the keys once is far cheaper than comparing the texts again and again.
std::string collationKey(const std::string& localeId, std::string_view text);

}  // namespace bravik::locale
