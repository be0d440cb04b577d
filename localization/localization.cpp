/*
 * Answers text lookups by key from static tables shared by the whole process. CSV data fills
 * mDictionary, which holds one text per language column, while key=value data fills
 * mOldDictionary, which holds the texts of a single language. The first lookup runs
 * LoadDictionary, which tries the CSV and then the key=value resource; selecting a language then
 * fixes mLanguageIndex, the column that Get reads. Loading and selecting also call the onLocalize
 * subscribers, which may call back in and change the same state, so fields are updated before they
 * are notified. Nothing here locks.
 */
#include "localization/localization.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/platform/arabic_shaper.h"
#include "engine/settings/settings_store.h"
#include "localization/byte_reader.h"
#include "localization/internal/localization_test_access.h"
#include "localization/text_resource.h"

#include <algorithm>
#include <exception>

namespace Orvale::Utilities {

namespace {

constexpr std::string_view kTag = "[OrvaleUtilities] [Localization] ";
constexpr std::string_view kLanguageKey = "Language";

std::string Tagged(std::string_view message) {
    std::string text(kTag);
    text += message;
    return text;
}

Engine::SettingsStore& Settings() {
    return Engine::SettingsStore::Current();
}

// Treats a null pointer, an absent text and "" alike, so that Get moves on to its next candidate
// for each of them.
bool IsEmpty(const std::optional<std::string>* text) {
    return text == nullptr || !text->has_value() || (*text)->empty();
}

// Keeps absence apart from emptiness: no value stays none, which LoadCSV refuses before it builds
// a reader, while an empty string goes on as data to be read.
std::optional<Bytes> ViewOf(const std::optional<std::string>& bytes) {
    if (!bytes)
        return std::nullopt;
    return AsBytes(*bytes);
}

} // namespace

// Class-level state, in declaration order.
const StringMap Localization::replaceDictionary{{"{c}", ","}};
Localization::LoadFunction Localization::loadFunction;
LocalizeEvent Localization::onLocalize;
bool Localization::localizationHasBeenSet = false;
// A name's position here is its column in each mDictionary array, so a merge may only append
// names; inserting or reordering would pair texts with the wrong language.
std::vector<std::string> Localization::mLanguages;
// Get consults this table only for keys that mDictionary gives no texts for.
StringMap Localization::mOldDictionary;
Dictionary Localization::mDictionary;
// Overrides by key. They win over both tables in every language, and they survive Reset and new
// loads.
StringMap Localization::mReplacement;
// -1 means that no column is resolved yet; Get then looks up mLanguage in mLanguages and keeps the
// result.
std::int32_t Localization::mLanguageIndex = -1;
// SelectDefaultCascadingLanguage changes this only when it finds the name, so a failed selection
// keeps the former column. Get checks it against the length of each array before use.
std::int32_t Localization::mDefaultCascadingLanguageIndex = 0;
// Empty means that nothing is selected yet; LoadCSV then treats any load as a first one.
std::string Localization::mLanguage;
std::string Localization::defaultLocalizationFileName = "Localization";
std::string Localization::defaultLanguageName = "English";
bool Localization::isRTL = false;
std::string Localization::defaultCascadingLanguage;
bool Localization::mMerging = false;

// ---- Language -----------------------------------------------------------------------------------

const std::string& Localization::LanguageRef() {
    // The name is stored before the load starts, so a subscriber that asks for the language during
    // the selection finds it and does not start a second load. The result is a reference to the
    // field itself and changes with the next selection.
    if (mLanguage.empty()) {
        mLanguage = Settings().GetString(kLanguageKey, defaultLanguageName);
        LoadAndSelect(std::string(mLanguage), defaultCascadingLanguage);
    }
    return mLanguage;
}

std::string Localization::language() {
    return LanguageRef();
}

void Localization::language(std::string_view value) {
    if (value == mLanguage)
        return;
    mLanguage = value;
    LoadAndSelect(std::string(mLanguage), defaultCascadingLanguage);
}

// ---- Lookups ------------------------------------------------------------------------------------

void Localization::LazyFirstLoad() {
    // The flag records an attempt, not a success. After a failed load, lookups do not fetch the
    // resource again until Reset or the dictionary setter clears the flag.
    if (!localizationHasBeenSet)
        LoadDictionary(Settings().GetString(kLanguageKey, defaultLanguageName));
}

std::optional<std::string> Localization::Get(std::string_view key) {
    LazyFirstLoad();
    if (mLanguages.empty()) {
        Engine::Log::Error("No localization data present");
        return std::nullopt;
    }
    const std::string& lang = LanguageRef();
    // NOTE: selecting the language notifies subscribers, and one of them may have reset the table.
    if (mLanguages.empty()) {
        Engine::Log::Error("No localization data present");
        return std::nullopt;
    }
    // Set and Reset leave the index unset, so the name is matched to a column here, once, and
    // later lookups skip the search.
    if (mLanguageIndex == -1) {
        for (std::size_t i = 0; i < mLanguages.size(); ++i)
            if (mLanguages[i] == lang) {
                mLanguageIndex = static_cast<std::int32_t>(i);
                break;
            }
    }
    if (mLanguageIndex == -1) {
        // `lang` refers to mLanguage itself, so the name is copied before it is overwritten;
        // otherwise the warning would name the replacement. Storing index 0 also keeps the warning
        // from repeating on each lookup. The stored setting is left alone.
        const std::string missing = lang;
        mLanguageIndex = 0;
        mLanguage = mLanguages[0];
        Engine::Log::Warning(Tagged("Language not found: ") + missing);
    }

    // The text is copied once, with the replacements made while copying.
    if (!mReplacement.empty()) {
        if (auto r = mReplacement.find(key); r != mReplacement.end())
            return Replaced(r->second);
    }
    if (auto d = mDictionary.find(key); d != mDictionary.end()) {
        const TextArray& texts = d->second;
        const auto length = static_cast<std::int64_t>(texts.size());
        if (length != 0) {
            // With the texts "Yes", "" and "Oui", language index 1 and cascading index 2, the
            // empty text is passed over and "Oui" is chosen. With cascading index 5 the range test
            // fails, and texts[0], "Yes", is used.
            const std::optional<std::string>* text;
            // The index is at least 0 by now, so only the upper bound is tested. An array from the
            // dictionary setter may be shorter than the list of languages.
            if (mLanguageIndex < length) {
                text = &texts[static_cast<std::size_t>(mLanguageIndex)];
                if (IsEmpty(text) && mDefaultCascadingLanguageIndex >= 0 &&
                    mDefaultCascadingLanguageIndex < length)
                    text = &texts[static_cast<std::size_t>(mDefaultCascadingLanguageIndex)];
                if (IsEmpty(text))
                    text = &texts[0];
            } else {
                text = &texts[0];
            }
            // Only an absent text gives none. If the last candidate is present but blank, the
            // result is "" and not the key.
            if (!text->has_value())
                return std::nullopt;
            return Replaced(**text);
        }
        // Only a table installed through the dictionary setter can hold a key without texts.
        Engine::Log::Error(Tagged("Key '") + std::string(key) +
                           "' has no texts in the table; it is looked up as a missing key");
    }
    if (auto o = mOldDictionary.find(key); o != mOldDictionary.end())
        return Replaced(o->second);
    // The key stands in for its own text and gets the same replacements, so a missing key "a{c}b"
    // comes back as "a,b".
    return Replaced(key);
}

std::optional<std::string> Localization::Localize(std::string_view key) {
    return Get(key);
}

std::string Localization::Format(std::string_view key, std::span<const FormatArgument> parameters) {
    std::optional<std::string> text = Get(key);
    if (!text) {
        Engine::Log::Error(Tagged("There is no text to format for '") + std::string(key) + "'");
        return {};
    }
    std::string error;
    if (std::optional<std::string> formatted = CompositeFormat(*text, parameters, &error))
        return std::move(*formatted);
    Engine::Log::Error(Tagged("Unable to format the text of '") + std::string(key) + "': " + error);
    return std::move(*text);
}

std::string Localization::Format(std::string_view key, std::initializer_list<FormatArgument> parameters) {
    // The span only borrows the list's array, which lives until the caller's full expression ends
    // and so outlasts this call.
    return Format(key, std::span<const FormatArgument>(parameters.begin(), parameters.size()));
}

// Tests presence only: a key whose texts are all blank counts, while one known only through
// ReplaceKey does not.
bool Localization::Exists(std::string_view key) {
    // Goes through the language setter rather than LazyFirstLoad, so a column is selected as well
    // as the table loaded.
    if (!localizationHasBeenSet)
        language(Settings().GetString(kLanguageKey, defaultLanguageName));
    std::string mobile(key);
    mobile += " Mobile";
    return mDictionary.contains(mobile) || mOldDictionary.contains(mobile) || mDictionary.contains(key) ||
           mOldDictionary.contains(key);
}

void Localization::ReplaceKey(std::string_view key, std::optional<std::string_view> val) {
    if (val && !val->empty())
        mReplacement.insert_or_assign(std::string(key), std::string(*val));
    else if (auto it = mReplacement.find(key); it != mReplacement.end())
        mReplacement.erase(it);
}

void Localization::ClearReplacements() {
    mReplacement.clear();
}

std::optional<std::string> Localization::ReplaceCharacters(std::optional<std::string> s) {
    if (!s)
        return s;
    return Replaced(*s);
}

// Applies the replacement pairs one after another, each to the result of the one before. For
// "a{c}b{c}" the first match is at 1, so "a" and "," are appended and `done` becomes 4; the next
// is at 5, which adds "b" and ",", giving "a,b,".
std::string Localization::Replaced(std::string_view text) {
    std::string out;
    bool replacedAny = false;
    for (const auto& [from, to] : replaceDictionary) {
        const std::string_view current = replacedAny ? std::string_view(out) : text;
        std::size_t at = current.find(from);
        if (at == std::string_view::npos)
            continue;
        // A separate buffer is needed because `current` may view `out`, which must stay intact
        // until the last piece is copied.
        std::string replaced;
        replaced.reserve(current.size());
        std::size_t done = 0;
        while (at != std::string_view::npos) {
            replaced.append(current, done, at - done);
            replaced += to;
            done = at + from.size();
            // The search resumes behind the match, so inserted text is not scanned again for the
            // same pair. A pair with an empty `from` would never advance and the loop would not
            // end.
            at = current.find(from, done);
        }
        replaced.append(current, done);
        out = std::move(replaced);
        replacedAny = true;
    }
    if (!replacedAny) // the common case: one copy, straight from the table
        return std::string(text);
    return out;
}

// ---- Loading ------------------------------------------------------------------------------------

std::optional<std::string> Localization::Fetch(std::string_view name) {
    // A load function takes over completely: when it returns none, the app's resources are not
    // tried.
    if (loadFunction)
        return loadFunction(name);
    return Engine::Resources::LoadText(name);
}

bool Localization::LoadAndSelect(std::string_view valueIn, std::string_view defaultCascadingLanguageIn) {
    // Copies: the arguments may view fields that loading and selecting overwrite.
    const std::string value(valueIn);
    std::string cascading(defaultCascadingLanguageIn);
    if (cascading.empty())
        cascading = defaultLanguageName;
    if (!value.empty()) {
        // A filled multi-language table is reused, so switching between its columns needs no
        // reload.
        if (mDictionary.empty() && !LoadDictionary(value))
            return false;
        if (SelectLanguage(value) && SelectDefaultCascadingLanguage(cascading))
            return true;
    }
    // This is the normal way out after a key=value load: LoadDictionary succeeded through Set,
    // mDictionary is still empty, and so SelectLanguage returned false although the texts are
    // there.
    if (!mOldDictionary.empty())
        return true;
    mOldDictionary.clear();
    mDictionary.clear();
    // Only a call without a name removes the stored choice; a name that could not be selected
    // leaves it in place.
    if (value.empty())
        Settings().DeleteKey(kLanguageKey);
    return false;
}

bool Localization::LoadDictionary(std::string_view valueIn) {
    std::string value(valueIn);
    std::optional<std::string> bytes;
    if (!localizationHasBeenSet) {
        bytes = Fetch(defaultLocalizationFileName);
        localizationHasBeenSet = true;
    }
    // On later calls nothing was fetched, so `bytes` is none, LoadCSV refuses it at once and the
    // per-language resource is read.
    if (LoadCSV(ViewOf(bytes), false))
        return true;
    if (value.empty())
        value = mLanguage;
    if (value.empty())
        return false;
    // The per-language resource; without one, the bytes fetched above (if any) are read instead.
    if (loadFunction)
        bytes = loadFunction(value);
    else if (std::optional<std::string> resource = Engine::Resources::LoadText(value))
        bytes = std::move(resource);
    if (!bytes)
        return false;
    Set(value, AsBytes(*bytes));
    return true;
}

bool Localization::LoadCSV(std::optional<Bytes> bytes, bool merge) {
    if (!bytes)
        return false;
    ByteReader reader(*bytes);
    const std::vector<std::string>* header = reader.ReadCSV();
    // Quietly refused: the per-language fallback reads tables through here in normal use.
    if (header == nullptr || header->size() < 2)
        return false;
    // The first header cell stands over the keys and is dropped, so columns[i] belongs to cell i +
    // 1 of a record.
    const std::vector<std::string> columns(header->begin() + 1, header->end());
    for (std::size_t i = 1; i < columns.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (columns[i] == columns[j]) {
                Engine::Log::Error(Tagged("The CSV header names the language '") + columns[i] +
                                   "' in more than one column; lookups may take either");
                break;
            }

    // Without a selected language this counts as a first load. Clearing the flag forces the
    // replacing branch below, even for a merge, and lets it take the language from the setting or
    // else from the first column.
    if (mLanguage.empty())
        localizationHasBeenSet = false;

    // Filled only for a merge. AddCSV and ExtractStrings get it as a pointer, and null tells them
    // to place cells by position instead of by language name.
    std::optional<std::vector<std::string>> newLanguages;
    if (!localizationHasBeenSet || (!merge && !mMerging) || mLanguages.empty()) {
        mDictionary.clear();
        mLanguages = columns;
        if (!localizationHasBeenSet) {
            mLanguage = Settings().GetString(kLanguageKey, columns[0]);
            localizationHasBeenSet = true;
        }
        for (std::size_t i = 0; i < mLanguages.size(); ++i)
            if (mLanguages[i] == mLanguage)
                mLanguageIndex = static_cast<std::int32_t>(i);
    } else {
        newLanguages = columns;
        std::size_t shortArrays = 0;
        for (const std::string& name : columns) {
            if (HasLanguage(name))
                continue;
            const std::size_t index = mLanguages.size();
            mLanguages.push_back(name);
            // A new language starts with the first language's texts.
            for (auto& [key, texts] : mDictionary) {
                // The new text must land at position `index`, so a short array is padded first:
                // with two languages known and one text present, it grows to two and the push
                // fills position 2. A key is counted once, since its array then keeps pace with
                // the languages added after it.
                if (texts.size() < index) {
                    ++shortArrays;
                    texts.resize(index);
                }
                // A longer array already has something in this column and is left as it is.
                if (texts.size() == index)
                    texts.push_back(texts.empty() ? std::nullopt : texts[0]);
            }
        }
        if (shortArrays > 0)
            Engine::Log::Error(Tagged("") + std::to_string(shortArrays) +
                               " keys had fewer texts than languages; the missing texts are left empty");
    }

    LanguageIndices languageIndices;
    // When a name stands twice, try_emplace keeps the first column.
    for (std::size_t i = 0; i < mLanguages.size(); ++i)
        languageIndices.try_emplace(mLanguages[i], static_cast<std::int32_t>(i));

    for (;;) {
        const std::vector<std::string>* record = reader.ReadCSV();
        // The end of the data or an empty record ends the table, whereas a record with an empty
        // key is only skipped.
        if (record == nullptr || record->empty())
            break;
        if ((*record)[0].empty())
            continue;
        AddCSV(*record, newLanguages ? &*newLanguages : nullptr, languageIndices);
    }

    if (!mMerging && onLocalize.HasSubscribers())
        NotifyTakenOut();
    return true;
}

bool Localization::LoadCSV(const TextResource& resource, bool merge) {
    return LoadCSV(resource.data(), merge);
}

bool Localization::LoadCSV(std::optional<Bytes> bytes, const TextResource& /*resource*/, bool merge) {
    return LoadCSV(bytes, merge);
}

void Localization::NotifyTakenOut() {
    // Subscribers that load another table meanwhile merge it into this one and are not notified again.
    mMerging = true;
    // Clears the flag in a destructor so that it also happens when a subscriber throws. If the
    // flag stayed set, every later load would merge and no load would notify.
    struct Clear {
        ~Clear() { mMerging = false; }
    } clear;
    onLocalize.CallTakenOut();
}

void Localization::AddCSV(const std::vector<std::string>& values,
                          const std::vector<std::string>* newLanguages,
                          const LanguageIndices& languageIndices) {
    // A record with a key but no cells adds nothing, so the key is later looked up as a missing
    // one.
    if (values.size() < 2 || values[0].empty())
        return;
    const std::string& key = values[0];
    TextArray fresh;
    TextArray* texts = ExtractStrings(fresh, values, newLanguages, languageIndices);
    if (texts != &fresh)
        return; // a merge updated the key's texts in place
    // Set only when a key stands twice in one CSV of a replacing load; in a merge, ExtractStrings
    // has already found the present keys.
    TextArray* present = nullptr;
    // A failure costs this one record: it is logged and the load goes on with the next.
    try {
        auto [entry, added] = mDictionary.try_emplace(key, std::move(fresh)); // leaves `fresh` if present
        if (!added)
            present = &entry->second;
    } catch (const std::exception& failure) {
        Engine::Log::Error("Unable to add '" + key + "' to the Localization dictionary.\n" + failure.what());
        return;
    }
    if (present) { // the later record wins
        *present = std::move(fresh);
        if (newLanguages == nullptr)
            Engine::Log::Warning(Tagged("Localization key '") + key + "' is already present");
    }
}

// Returns `fresh`, filled for the caller to insert, or the key's own array inside mDictionary,
// already updated. The caller tells them apart by address, so a copy must not be returned.
TextArray* Localization::ExtractStrings(TextArray& fresh, const std::vector<std::string>& added,
                                        const std::vector<std::string>* newLanguages,
                                        const LanguageIndices& languageIndices) {
    // Only the texts this record gives are shaped: texts already in the table were shaped when their
    // own record was read, and shaping twice would turn them back.
    auto text = [](const std::string& cell) -> std::string {
        if (isRTL && !cell.empty())
            return Engine::ShapeArabicForDisplay(cell);
        return cell;
    };
    if (newLanguages == nullptr) {
        fresh.assign(mLanguages.size(), std::nullopt);
        // Clamps to both lengths. With three languages, the record "HI", "Hello", "Bonjour" gives
        // end 3 and leaves the third text absent; a record of six cells gives end 4, and its last
        // two cells are ignored.
        const std::size_t end = std::min(added.size(), mLanguages.size() + 1);
        for (std::size_t i = 1; i < end; ++i)
            fresh[i - 1] = text(added[i]);
        return &fresh;
    }
    TextArray* texts = &fresh;
    if (auto it = mDictionary.find(added[0]); it != mDictionary.end())
        texts = &it->second;
    else
        fresh.assign(mLanguages.size(), std::nullopt);
    // Cells follow the merged file's own header. If English and French are known and the header
    // names French and German, cell 1 goes to column 1 and cell 2 to the added column 2, while the
    // English text stays as it was. A record that ends early leaves its remaining columns
    // untouched.
    for (std::size_t j = 0; j < newLanguages->size(); ++j) {
        if (j + 1 >= added.size())
            break;
        auto index = languageIndices.find((*newLanguages)[j]);
        if (index == languageIndices.end())
            continue; // every name of the header was added to the languages above
        const auto column = static_cast<std::size_t>(index->second);
        if (column >= texts->size()) {
            Engine::Log::Error(Tagged("Key '") + added[0] + "' had fewer texts than languages; " +
                               "the missing texts are left empty");
            texts->resize(mLanguages.size());
        }
        (*texts)[column] = text(added[j + 1]);
    }
    return texts;
}

void Localization::Load(const TextResource& resource) {
    ByteReader reader(resource);
    Set(resource.name, reader.ReadDictionary());
}

void Localization::Set(std::string_view languageName, Bytes bytes) {
    ByteReader reader(bytes);
    Set(languageName, reader.ReadDictionary());
}

void Localization::Set(std::string_view languageNameIn, StringMap dictionary) {
    // Copied first because the argument may view mLanguage or an entry of mLanguages, and both are
    // overwritten below.
    const std::string languageName(languageNameIn);
    mLanguage = languageName;
    Settings().SetString(kLanguageKey, languageName);
    mOldDictionary = std::move(dictionary);
    localizationHasBeenSet = true;
    mLanguageIndex = -1;
    mLanguages.assign(1, languageName);
    // Comes last, so that subscribers calling Get see the new table, name and language list
    // together.
    if (onLocalize.HasSubscribers())
        onLocalize.Invoke();
}

void Localization::Set(std::string_view key, std::string_view value) {
    // Neither notifies nor marks a table as set, so a following lookup may still run the lazy
    // first load. An entry with texts in mDictionary hides this one.
    mOldDictionary.insert_or_assign(std::string(key), std::string(value));
}

bool Localization::SelectLanguage(std::string_view languageIn) {
    const std::string language(languageIn);
    mLanguageIndex = -1;
    if (mDictionary.empty())
        return false;
    for (std::size_t i = 0; i < mLanguages.size(); ++i) {
        if (mLanguages[i] != language)
            continue;
        // Dropped so that a key without a column entry is not answered with a text left over from
        // the single-language table.
        mOldDictionary.clear();
        mLanguageIndex = static_cast<std::int32_t>(i);
        mLanguage = language;
        Settings().SetString(kLanguageKey, language);
        // The index, name and setting are already in place for subscribers. The function must
        // return right after the call, since a subscriber may change the mLanguages that the loop
        // walks.
        if (onLocalize.HasSubscribers())
            onLocalize.Invoke();
        return true;
    }
    return false;
}

bool Localization::SelectDefaultCascadingLanguage(std::string_view language) {
    if (mDictionary.empty())
        return false;
    for (std::size_t i = 0; i < mLanguages.size(); ++i)
        if (mLanguages[i] == language) {
            mDefaultCascadingLanguageIndex = static_cast<std::int32_t>(i);
            return true;
        }
    return false;
}

bool Localization::HasLanguage(std::string_view languageName) {
    for (const std::string& name : mLanguages)
        if (name == languageName)
            return true;
    return false;
}

void Localization::Reset() {
    // With the name empty and the flag down, the next lookup reads the setting and loads again as
    // a first load. Overrides and the cascading column are kept.
    mLanguage.clear();
    mOldDictionary.clear();
    localizationHasBeenSet = false;
    mLanguageIndex = -1;
    mLanguages.clear();
}

// ---- Properties ---------------------------------------------------------------------------------

const Dictionary& Localization::dictionary() {
    LazyFirstLoad();
    return mDictionary;
}

void Localization::dictionary(std::optional<Dictionary> value) {
    // Passing none lowers the flag, so the next lookup loads a table. The language list is not
    // touched, so the arrays given must follow the order of the languages already known.
    localizationHasBeenSet = value.has_value();
    mDictionary = value ? std::move(*value) : Dictionary{};
}

const std::vector<std::string>& Localization::knownLanguages() {
    LazyFirstLoad();
    return mLanguages;
}

const std::string& Localization::DefaultLocalizationFileName() {
    return defaultLocalizationFileName;
}
void Localization::DefaultLocalizationFileName(std::string value) {
    // Takes effect at the next first load: LoadDictionary fetches this name only while
    // localizationHasBeenSet is false.
    defaultLocalizationFileName = std::move(value);
}
const std::string& Localization::DefaultLanguageName() {
    return defaultLanguageName;
}
void Localization::DefaultLanguageName(std::string value) {
    defaultLanguageName = std::move(value);
}

bool Localization::IsRTL() {
    return isRTL;
}

void Localization::IsRTL(bool value) {
    if (value == isRTL)
        return;
    isRTL = value;
    Reset();
}

// ---- Test access --------------------------------------------------------------------------------

void LocalizationTestAccess::ResetAll() {
    // Restores the initial values from the top, so a new static field needs a line here too, or
    // its value would leak from one test into the next. The setting stored under "Language" is not
    // cleared.
    Localization::loadFunction = nullptr;
    Localization::onLocalize.RemoveAll();
    Localization::localizationHasBeenSet = false;
    Localization::mLanguages.clear();
    Localization::mOldDictionary.clear();
    Localization::mDictionary.clear();
    Localization::mReplacement.clear();
    Localization::mLanguageIndex = -1;
    Localization::mDefaultCascadingLanguageIndex = 0;
    Localization::mLanguage.clear();
    Localization::defaultLocalizationFileName = "Localization";
    Localization::defaultLanguageName = "English";
    Localization::isRTL = false;
    Localization::defaultCascadingLanguage.clear();
    Localization::mMerging = false;
}

} // namespace Orvale::Utilities
