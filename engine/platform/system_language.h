#pragma once
// The device's system language: the values the platform reports, their names, and the desktop
// reading of it from the locale environment.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The languages a device can report, in alphabetical order, with Unknown last.
/// NOTE: scene data stores these by value; never reorder or remove an entry, append new ones at the end.
enum class SystemLanguage {
    Afrikaans,
    Albanian,
    Amharic,
    Arabic,
    Armenian,
    Azerbaijani,
    Basque,
    Belarusian,
    Bengali,
    Bosnian,
    Bulgarian,
    Burmese,
    Catalan,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Croatian,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Filipino,
    Finnish,
    French,
    Galician,
    Georgian,
    German,
    Greek,
    Gujarati,
    Hausa,
    Hebrew,
    Hindi,
    Hungarian,
    Icelandic,
    Indonesian,
    Irish,
    Italian,
    Japanese,
    Kannada,
    Kazakh,
    Khmer,
    Korean,
    Kurdish,
    Kyrgyz,
    Lao,
    Latvian,
    Lithuanian,
    Luxembourgish,
    Macedonian,
    Malay,
    Malayalam,
    Maltese,
    Marathi,
    Mongolian,
    Nepali,
    Norwegian,
    Pashto,
    Persian,
    Polish,
    Portuguese,
    Punjabi,
    Romanian,
    Russian,
    Serbian,
    Sinhala,
    Slovak,
    Slovenian,
    Somali,
    Spanish,
    Swahili,
    Swedish,
    Tajik,
    Tamil,
    Telugu,
    Thai,
    Turkish,
    Turkmen,
    Ukrainian,
    Urdu,
    Uzbek,
    Vietnamese,
    Welsh,
    Xhosa,
    Yoruba,
    Zulu,
    Unknown,
};

/// The enumerator's name, e.g. "Italian"; "Unknown" for a value outside the list.
std::string_view ToString(SystemLanguage language);

/// The language whose enumerator name is exactly `name`; nothing for any other text.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name);

/// The language of a POSIX or BCP 47 locale name ("it_IT.UTF-8", "pt-BR", "zh_TW"); "C", "POSIX" and
/// the empty name read as English, an unlisted language as Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

/// The language of the first non-empty value of LC_ALL, LC_MESSAGES and LANG, as the C library
/// picks the message locale; English when all three are empty. A value that is not valid UTF-8 is
/// no locale name and counts as empty.
SystemLanguage SystemLanguageFromLocaleVariables(std::string_view lcAll, std::string_view lcMessages,
                                                 std::string_view lang);

/// Removes from the process's environment every locale variable (LANGUAGE, LANG, LC_ALL and the
/// other LC_ ones) whose value is not valid UTF-8, with a warning for each. The libraries the app
/// loads read these and some abort on such a value, so the host calls this before anything loads.
/// Returns the names removed.
std::vector<std::string> KeepLocaleEnvironmentValid();

/// Tells the device's system language.
class LanguageService {
public:
    virtual ~LanguageService() = default;
    /// The language the user chose for the device; read when asked, never cached.
    virtual SystemLanguage GetSystemLanguage() const = 0;
};

/// Reads the language from the process's locale environment.
class DesktopLanguage final : public LanguageService {
public:
    SystemLanguage GetSystemLanguage() const override;
};

/// A language set by a test or a headless script; English until set.
class TestLanguage final : public LanguageService {
public:
    SystemLanguage GetSystemLanguage() const override { return language_; }
    /// Makes `language` the device's language from now on.
    void SetSystemLanguage(SystemLanguage language) { language_ = language; }

private:
    SystemLanguage language_ = SystemLanguage::English;
};

} // namespace Engine
