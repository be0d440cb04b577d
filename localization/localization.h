#pragma once
// Localization: the process-wide key → text table of the app, one text per language. It loads the
// table lazily from the CSV text resource "Localization", keeps the selected language in the
// settings store under "Language", shapes texts for right-to-left display when asked to, and answers
// lookups with a fixed fallback order. Main thread only.

#include "localization/composite_format.h"
#include "localization/localize_event.h"
#include "localization/types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Orvale::Utilities {

struct TextResource;

class Localization {
public:
    /// Fetches a resource's bytes by name instead of the app's text resources; none when it has none.
    using LoadFunction = std::function<std::optional<std::string>(std::string_view path)>;
    /// Called after a language is selected or a table is loaded.
    using OnLocalizeNotification = LocalizeEvent::Notification;

    Localization() = delete;

    // ---- Fields, in the order the table keeps them -------------------------------------------------

    /// When set, used instead of the app's text resources to fetch a resource's bytes by name.
    static LoadFunction loadFunction;
    /// Subscribers called after a language is selected or a table is loaded.
    static LocalizeEvent onLocalize;
    /// True once a table load was attempted or a table was set; guards the lazy first load.
    static bool localizationHasBeenSet;

    // ---- Language ------------------------------------------------------------------------------

    /// The selected language; loads the table and selects the stored language when none is selected yet.
    static std::string language();
    /// Selects a language by name (start-up language choice); assigning the current one does nothing.
    static void language(std::string_view value);

    // ---- Lookups -------------------------------------------------------------------------------

    /// The text of `key` in the selected language, falling back to the cascading language, the first
    /// column, the single-language table and the key itself; "{c}" becomes ",". None when no table
    /// is loaded (logged), or when a merged-in key has no text in any of those columns.
    static std::optional<std::string> Get(std::string_view key);
    /// Same as Get.
    static std::optional<std::string> Localize(std::string_view key);
    /// Get(key) with its placeholders {0}, {1}, … (and {i,width}, {i:format}) filled from
    /// `parameters`. When there is no text or formatting fails (a placeholder without an argument,
    /// a malformed placeholder) an error is logged and the text comes back unformatted ("" for none).
    static std::string Format(std::string_view key, std::span<const FormatArgument> parameters);
    /// Format with the arguments written in place: Format("KEY", {3, "cats"}).
    static std::string Format(std::string_view key, std::initializer_list<FormatArgument> parameters);
    /// Whether either table holds the key or its " Mobile" variant; loads the table first if needed.
    static bool Exists(std::string_view key);

    /// Overrides the text of `key` with `val`; an empty or absent `val` removes the override.
    static void ReplaceKey(std::string_view key, std::optional<std::string_view> val);
    /// Removes every override.
    static void ClearReplacements();

    // ---- Loading -------------------------------------------------------------------------------

    /// Loads a table if none is loaded, then selects `value` and the cascading language (empty means
    /// DefaultLanguageName); false when either selection fails and no single-language table is present.
    static bool LoadAndSelect(std::string_view value, std::string_view defaultCascadingLanguage);
    /// Loads the main CSV table on the first call; otherwise, or when that fails, the key=value
    /// resource named `value` (or the selected language). False when neither is there.
    static bool LoadDictionary(std::string_view value);
    /// Reads a CSV table: a fresh load replaces the table, a merge load adds its keys and languages.
    /// False (and nothing changed) for no bytes or a header without a language column.
    static bool LoadCSV(std::optional<Bytes> bytes, bool merge = false);
    /// LoadCSV over the raw bytes of `resource`.
    static bool LoadCSV(const TextResource& resource, bool merge = false);
    /// LoadCSV(bytes, merge); `resource` is not used.
    static bool LoadCSV(std::optional<Bytes> bytes, const TextResource& resource, bool merge = false);
    /// Reads a key=value resource as the single-language table named after the resource.
    static void Load(const TextResource& resource);
    /// Reads key=value bytes and installs them as the single-language table of `languageName`.
    static void Set(std::string_view languageName, Bytes bytes);
    /// Installs a ready key → text map as the single-language table of `languageName`.
    static void Set(std::string_view languageName, StringMap dictionary);
    /// Adds or replaces one entry of the single-language table.
    static void Set(std::string_view key, std::string_view value);

    /// Selects the column named `language`, stores it as "Language" and notifies; false when the
    /// multi-language table is empty or has no such column (the selection is then cleared).
    static bool SelectLanguage(std::string_view language);
    /// Selects the column used when the selected language's text is empty; false when there is none.
    static bool SelectDefaultCascadingLanguage(std::string_view language);
    /// Whether the known languages include `languageName`.
    static bool HasLanguage(std::string_view languageName);
    /// Forgets the selection and the single-language table; the multi-language table stays until the
    /// next load replaces it.
    static void Reset();
    /// `s` with every key of the replacement table ("{c}") replaced by its value (",").
    static std::optional<std::string> ReplaceCharacters(std::optional<std::string> s);

    // ---- Properties ----------------------------------------------------------------------------

    /// The multi-language table, after the lazy first load.
    static const Dictionary& dictionary();
    /// Replaces the multi-language table; none empties it and marks no table as set.
    static void dictionary(std::optional<Dictionary> value);
    /// The language names of the columns, after the lazy first load.
    static const std::vector<std::string>& knownLanguages();
    /// The text resource that holds the CSV table ("Localization").
    static const std::string& DefaultLocalizationFileName();
    static void DefaultLocalizationFileName(std::string value);
    /// The language used when none is stored ("English"); the cascading one when none is named.
    static const std::string& DefaultLanguageName();
    static void DefaultLanguageName(std::string value);
    /// Right-to-left mode: texts are shaped for right-to-left display when their record is read.
    static bool IsRTL();
    /// Changing the mode resets the table state, so the next lookup reloads the table shaped anew.
    static void IsRTL(bool value);
    /// Always true.
    static bool isActive() { return true; }

    /// Name of the cascading language; empty means DefaultLanguageName.
    static std::string defaultCascadingLanguage;

private:
    friend struct LocalizationTestAccess;

    // Column index of each language name; looked up by string_view.
    using LanguageIndices = std::unordered_map<std::string, std::int32_t, StringHash, std::equal_to<>>;

    static void AddCSV(const std::vector<std::string>& values, const std::vector<std::string>* newLanguages,
                       const LanguageIndices& languageIndices);
    static TextArray* ExtractStrings(TextArray& fresh, const std::vector<std::string>& added,
                                     const std::vector<std::string>* newLanguages,
                                     const LanguageIndices& languageIndices);
    static const std::string& LanguageRef();
    static void LazyFirstLoad();
    static std::optional<std::string> Fetch(std::string_view name);
    static void NotifyTakenOut();
    static std::string Replaced(std::string_view text);

    static const StringMap replaceDictionary;
    static std::vector<std::string> mLanguages;
    static StringMap mOldDictionary;
    static Dictionary mDictionary;
    static StringMap mReplacement;
    static std::int32_t mLanguageIndex;
    static std::int32_t mDefaultCascadingLanguageIndex;
    static std::string mLanguage;
    static std::string defaultLocalizationFileName;
    static std::string defaultLanguageName;
    static bool isRTL;
    static bool mMerging;
};

} // namespace Orvale::Utilities
