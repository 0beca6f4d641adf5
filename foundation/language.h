#pragma once
// Choice of the interface language at start.
#include <array>

class QLocale;

// The locale ids of the languages the program has texts for.
constexpr std::array<int, 25> SupportedLanguageIDs = {1025, 1026, 1028, 1029, 1030, 1031, 1033, 1035, 1036,
                                                      1040, 1041, 1042, 1045, 1046, 1048, 1049, 1053, 1057,
                                                      1063, 1065, 1066, 1104, 2052, 2068, 3082};

// A regional variant to its supported language; every other id gives 1033.
int MapToSupportedLanguage(int localeId);
// Windows locale id of a locale; 1033 for a language without one.
int LocaleToLanguageID(const QLocale &locale);
// Locale id of the user's interface language (LANGUAGE / LC_MESSAGES / LANG).
int SystemDefaultLanguageID();
// Makes SystemDefaultLanguageID return id (0 restores the real one).
void SetSystemLanguageIDForTests(int id);

// LanguageID := Info.Language, or the system's id when that is 0; loads the
// texts of the supported language it maps to and returns that language.
// LanguageID itself keeps the unmapped id.
int SelectLanguage();
