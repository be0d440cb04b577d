/*
 * Turns POSIX or BCP 47 locale text into a SystemLanguage, converts those values to and from their
 * names, and clears unreadable locale variables out of the process environment. The desktop path
 * reads three variables through getenv, takes the first usable one, cuts it down to its language
 * code and looks that up in a table; Chinese gets a second look at script and region. Nothing is
 * cached, so a changed environment shows at the next query. KeepLocaleEnvironmentValid edits the
 * environment that those queries read, and both apply the same UTF-8 test.
 */
#include "engine/platform/system_language.h"

#include "engine/core/log.h"
#include "engine/platform/internal/utf8.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

// The POSIX environment array. It is needed because getenv can only look up a known name, while
// the cleanup has to find every variable that starts with LC_.
extern char** environ;

namespace Engine {
namespace {

// Indexed by the enumerator's numeric value, so the order must match the enum exactly: Afrikaans
// is 0 and Unknown is the last slot. The size comes from the enum. One name too many fails to
// compile, but a missing one compiles, shifts the names after it and leaves an empty last entry.
constexpr std::array<std::string_view, static_cast<size_t>(SystemLanguage::Unknown) + 1> kNames = {
    "Afrikaans",
    "Albanian",
    "Amharic",
    "Arabic",
    "Armenian",
    "Azerbaijani",
    "Basque",
    "Belarusian",
    "Bengali",
    "Bosnian",
    "Bulgarian",
    "Burmese",
    "Catalan",
    "Chinese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Croatian",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Filipino",
    "Finnish",
    "French",
    "Galician",
    "Georgian",
    "German",
    "Greek",
    "Gujarati",
    "Hausa",
    "Hebrew",
    "Hindi",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Irish",
    "Italian",
    "Japanese",
    "Kannada",
    "Kazakh",
    "Khmer",
    "Korean",
    "Kurdish",
    "Kyrgyz",
    "Lao",
    "Latvian",
    "Lithuanian",
    "Luxembourgish",
    "Macedonian",
    "Malay",
    "Malayalam",
    "Maltese",
    "Marathi",
    "Mongolian",
    "Nepali",
    "Norwegian",
    "Pashto",
    "Persian",
    "Polish",
    "Portuguese",
    "Punjabi",
    "Romanian",
    "Russian",
    "Serbian",
    "Sinhala",
    "Slovak",
    "Slovenian",
    "Somali",
    "Spanish",
    "Swahili",
    "Swedish",
    "Tajik",
    "Tamil",
    "Telugu",
    "Thai",
    "Turkish",
    "Turkmen",
    "Ukrainian",
    "Urdu",
    "Uzbek",
    "Vietnamese",
    "Welsh",
    "Xhosa",
    "Yoruba",
    "Zulu",
    "Unknown",
};

// One row of the lookup table. Several codes may share a language, as "no", "nb" and "nn" do for
// Norwegian. The two Chinese variants have no row of their own, because a language code alone
// cannot tell them apart.
struct LanguageCode {
    std::string_view code; // ISO 639-1 where one exists, else ISO 639-2/3; lower case
    SystemLanguage language;
};

// Old codes that C libraries and older devices still report are listed beside the current ones.
constexpr LanguageCode kCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"sq", SystemLanguage::Albanian},
    {"am", SystemLanguage::Amharic},       {"ar", SystemLanguage::Arabic},
    {"hy", SystemLanguage::Armenian},      {"az", SystemLanguage::Azerbaijani},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bn", SystemLanguage::Bengali},       {"bs", SystemLanguage::Bosnian},
    {"bg", SystemLanguage::Bulgarian},     {"my", SystemLanguage::Burmese},
    {"ca", SystemLanguage::Catalan},       {"zh", SystemLanguage::Chinese},
    {"hr", SystemLanguage::Croatian},      {"cs", SystemLanguage::Czech},
    {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},       {"fil", SystemLanguage::Filipino},
    {"tl", SystemLanguage::Filipino},      {"fi", SystemLanguage::Finnish},
    {"fr", SystemLanguage::French},        {"gl", SystemLanguage::Galician},
    {"ka", SystemLanguage::Georgian},      {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},         {"gu", SystemLanguage::Gujarati},
    {"ha", SystemLanguage::Hausa},         {"he", SystemLanguage::Hebrew},
    {"iw", SystemLanguage::Hebrew},        {"hi", SystemLanguage::Hindi},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
    {"ga", SystemLanguage::Irish},         {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese},      {"kn", SystemLanguage::Kannada},
    {"kk", SystemLanguage::Kazakh},        {"km", SystemLanguage::Khmer},
    {"ko", SystemLanguage::Korean},        {"ku", SystemLanguage::Kurdish},
    {"ckb", SystemLanguage::Kurdish},      {"kmr", SystemLanguage::Kurdish},
    {"ky", SystemLanguage::Kyrgyz},        {"lo", SystemLanguage::Lao},
    {"lv", SystemLanguage::Latvian},       {"lt", SystemLanguage::Lithuanian},
    {"lb", SystemLanguage::Luxembourgish}, {"mk", SystemLanguage::Macedonian},
    {"ms", SystemLanguage::Malay},         {"ml", SystemLanguage::Malayalam},
    {"mt", SystemLanguage::Maltese},       {"mr", SystemLanguage::Marathi},
    {"mn", SystemLanguage::Mongolian},     {"ne", SystemLanguage::Nepali},
    {"no", SystemLanguage::Norwegian},     {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"ps", SystemLanguage::Pashto},
    {"fa", SystemLanguage::Persian},       {"pl", SystemLanguage::Polish},
    {"pt", SystemLanguage::Portuguese},    {"pa", SystemLanguage::Punjabi},
    {"ro", SystemLanguage::Romanian},      {"mo", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},       {"sr", SystemLanguage::Serbian},
    {"si", SystemLanguage::Sinhala},       {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},     {"so", SystemLanguage::Somali},
    {"es", SystemLanguage::Spanish},       {"sw", SystemLanguage::Swahili},
    {"sv", SystemLanguage::Swedish},       {"tg", SystemLanguage::Tajik},
    {"ta", SystemLanguage::Tamil},         {"te", SystemLanguage::Telugu},
    {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
    {"tk", SystemLanguage::Turkmen},       {"uk", SystemLanguage::Ukrainian},
    {"ur", SystemLanguage::Urdu},          {"uz", SystemLanguage::Uzbek},
    {"vi", SystemLanguage::Vietnamese},    {"cy", SystemLanguage::Welsh},
    {"xh", SystemLanguage::Xhosa},         {"yo", SystemLanguage::Yoruba},
    {"zu", SystemLanguage::Zulu},
};

// Changes ASCII letters only and passes other bytes through. Unlike tolower, the result does not
// depend on the C locale currently set.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Walks the subtags from left to right, and the first one it recognises decides. "Hant_HK" is
// Traditional at "hant", while "Hans_HK" is Simplified because "hans" comes before the region.
// Unrecognised tags are skipped.
SystemLanguage ChineseVariant(std::string_view rest) {
    // Subtags after the language: a four-letter script ("Hant") or a region ("TW"), in either order.
    while (!rest.empty()) {
        size_t end = rest.find_first_of("_-");
        std::string tag = Lower(rest.substr(0, end));
        if (tag == "hant" || tag == "tw" || tag == "hk" || tag == "mo")
            return SystemLanguage::ChineseTraditional;
        if (tag == "hans" || tag == "cn" || tag == "sg" || tag == "my")
            return SystemLanguage::ChineseSimplified;
        // The last tag has no separator after it. Without this exit, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    // No subtag settled it, as with plain "zh", so the general value is returned.
    return SystemLanguage::Chinese;
}

// Unset and empty variables both come back as an empty view. The view points into the environment
// itself, so use it before that variable is changed or removed.
std::string_view EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// Only the decoder's verdict matters here; the decoded text is thrown away.
bool IsValidUtf8(std::string_view text) {
    std::u32string ignored;
    return PlatformInternal::DecodeUtf8(text, ignored);
}

bool IsLocaleVariable(std::string_view name) {
    return name == "LANGUAGE" || name == "LANG" || name.starts_with("LC_");
}

} // namespace

std::string_view ToString(SystemLanguage language) {
    auto index = static_cast<size_t>(language);
    // A negative value turns into a very large index through the cast, so this one comparison
    // catches both ends of the range.
    return index < kNames.size() ? kNames[index] : kNames.back();
}

// The reverse of ToString, case-sensitive. "Unknown" is itself a listed name and yields
// SystemLanguage::Unknown, so callers must tell that apart from an empty result.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name)
            return static_cast<SystemLanguage>(i);
    }
    return std::nullopt;
}

// For "pt_BR.UTF-8" the cut leaves "pt_BR", the code becomes "pt" and the result is Portuguese.
// The territory "BR" is kept in `rest`, which matters for Chinese alone.
SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; the codeset and modifier never change the language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Tested after the codeset is cut off, so "C.UTF-8" reads as English too.
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return SystemLanguage::English;
    size_t split = locale.find_first_of("_-");
    std::string code = Lower(locale.substr(0, split));
    // `split + 1` would wrap to 0 for a bare code such as "zh" and hand the whole locale over as
    // its own subtags, hence the test.
    std::string_view rest = split == std::string_view::npos ? std::string_view() : locale.substr(split + 1);
    for (const LanguageCode& entry : kCodes) {
        // Whole codes are compared, so "fil" cannot be taken for "fi".
        if (entry.code == code)
            return entry.language == SystemLanguage::Chinese ? ChineseVariant(rest) : entry.language;
    }
    return SystemLanguage::Unknown;
}

SystemLanguage SystemLanguageFromLocaleVariables(std::string_view lcAll, std::string_view lcMessages,
                                                 std::string_view lang) {
    // The list order is the precedence. The first usable value decides even if its language is not
    // in the table: "xx_YY" in LC_ALL gives Unknown although LANG says "fr_FR".
    for (std::string_view value : {lcAll, lcMessages, lang}) {
        if (!value.empty() && IsValidUtf8(value))
            return SystemLanguageFromLocale(value);
    }
    return SystemLanguage::English;
}

// Works in two passes: collect the names, then remove them. unsetenv changes data shared by the
// whole process, so no other thread should be using the environment during this call.
std::vector<std::string> KeepLocaleEnvironmentValid() {
    std::vector<std::string> bad;
    // The array ends with a null entry, and the array pointer itself may be null when the
    // environment has been cleared.
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = text.substr(0, equals);
        // The name is copied into a string because `name` points into the entry that is about to
        // be removed.
        if (IsLocaleVariable(name) && !IsValidUtf8(text.substr(equals + 1)))
            bad.emplace_back(name);
    }
    // Removal waits until the walk is over, since unsetenv shifts the entries of the array being
    // walked.
    for (const std::string& name : bad) {
        ::unsetenv(name.c_str());
        Log::Warning("[Platform] The locale variable " + name + " is not valid UTF-8; it is ignored");
    }
    return bad;
}

SystemLanguage DesktopLanguage::GetSystemLanguage() const {
    return SystemLanguageFromLocaleVariables(EnvironmentValue("LC_ALL"), EnvironmentValue("LC_MESSAGES"),
                                             EnvironmentValue("LANG"));
}

} // namespace Engine
