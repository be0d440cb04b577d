// Localization: lookups and their fallbacks, language selection and the "Language" setting, table
// loads and merges, the change notification and its guard, right-to-left shaping.

#include "localization_fixture.h"

#include "engine/platform/arabic_shaper.h"
#include "localization/text_resource.h"

#include <fstream>

namespace Orvale::Utilities {
namespace {

using Engine::LogLevel;
using L = Localization;
using Access = LocalizationTestAccess;

// The same bytes as the Arabic cell of HELLO in kTable, before shaping, so a lookup can be
// compared with the raw text or with its shaped form.
const std::string kMarhaba = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";

// ---- Get and its fallback order ---------------------------------------------------------------

struct GetCase {
    const char* behaviour;
    const char* language;
    const char* cascading; // empty: the default language name, English
    const char* key;
    std::optional<std::string> replacement = std::nullopt;       // ReplaceKey(key, …) before Get
    std::optional<std::pair<std::string, std::string>> old = {}; // Set(key, value) before Get
    std::optional<std::string> expected = std::nullopt;
};

// The columns of kTable are IT 0, English 1, French 2, German 3, Spanish 4, Arabic 5. ONLY_IT in
// French shows the whole chain: column 2 is absent, the cascading column 1 is absent too, so
// column 0 gives Solo. Column 0 is the last resort even when its text is empty, so ONLY_FR in IT
// gives an empty text and not the key.
const GetCase kGetCases[] = {
    {"the selected language's text", "IT", "", "HELLO", {}, {}, "Ciao"},
    {"another column", "English", "", "HELLO", {}, {}, "Hello"},
    {"the Arabic column, unshaped while IsRTL is off", "Arabic", "", "HELLO", {}, {}, kMarhaba},
    {"an empty text falls back to the cascading language", "IT", "", "ONLY_EN", {}, {}, "Only English"},
    {"a named cascading language", "French", "IT", "ONLY_IT", {}, {}, "Solo"},
    {"a missing cell falls back like an empty one, then to column 0",
     "French",
     "English",
     "ONLY_IT",
     {},
     {},
     "Solo"},
    {"with the cascading text empty too, column 0's text, here the empty text",
     "IT",
     "",
     "ONLY_FR",
     {},
     {},
     ""},
    {"every fallback absent or empty gives column 0's empty text",
     "German",
     "English",
     "ONLY_FR",
     {},
     {},
     ""},
    {"{c} becomes a comma", "IT", "", "COMMA", {}, {}, "a,b"},
    {"a quoted cell keeps its comma", "IT", "", "QUOTED", {}, {}, "uno, due"},
    {"doubled quotes are one", "English", "", "QUOTED", {}, {}, "say \"hi\""},
    {"a quoted cell over two lines keeps its line feed", "French", "", "QUOTED", {}, {}, "deux\nlignes"},
    {"a key found nowhere comes back itself, after {c} replacement", "IT", "", "NOPE{c}X", {}, {}, "NOPE,X"},
    {"an override wins over the table, and is replaced too", "IT", "", "HELLO", "Salve{c}!", {}, "Salve,!"},
    {"an override of a key found nowhere", "IT", "", "NOPE", "override", {}, "override"},
    {"the single-language table answers what the multi-language one lacks",
     "IT",
     "",
     "EXTRA",
     {},
     std::pair<std::string, std::string>{"EXTRA", "single"},
     "single"},
    {"the multi-language table wins over the single-language one",
     "IT",
     "",
     "HELLO",
     {},
     std::pair<std::string, std::string>{"HELLO", "single"},
     "Ciao"},
    {"an override wins over the single-language table", "IT", "", "EXTRA", "override",
     std::pair<std::string, std::string>{"EXTRA", "single"}, "override"},
};

// Runs every row from the initial state, because overrides and single-language entries left by one
// row would answer lookups of the next. Localize must agree with Get in each case.
TEST_F(LocalizationTest, GetFallsBackInItsFixedOrder) {
    for (const GetCase& c : kGetCases) {
        LocalizationTestAccess::ResetAll();
        Localization::loadFunction = [](std::string_view name) -> std::optional<std::string> {
            if (name == "Localization")
                return kTable;
            return std::nullopt;
        };
        // Set before the language is selected, since the selection also looks up the cascading
        // column.
        L::defaultCascadingLanguage = c.cascading;
        L::language(c.language);
        if (c.replacement)
            L::ReplaceKey(c.key, *c.replacement);
        // Comes after the language assignment, because selecting a column clears the
        // single-language table and would drop the entry.
        if (c.old)
            L::Set(std::string_view(c.old->first), std::string_view(c.old->second));
        EXPECT_EQ(L::Get(c.key), c.expected) << c.behaviour;
        EXPECT_EQ(L::Localize(c.key), c.expected) << c.behaviour;
    }
    EXPECT_EQ(Warnings() + Errors(), 0);
}

// The first lookup loads the main table. With nothing stored, the load selects column 0, not the
// default language that the language getter would choose before a load.
TEST_F(LocalizationTest, GetLoadsLazilyAndStartsWithTheFirstColumn) {
    resources["Localization"] = kTable;
    EXPECT_EQ(L::Get("HELLO"), "Ciao");
    EXPECT_EQ(fetched, std::vector<std::string>{"Localization"});
    EXPECT_EQ(L::language(), "IT");
    EXPECT_EQ(StoredLanguage(), "<none>") << "a first load selects without storing";
    EXPECT_EQ(L::Get("HELLO"), "Ciao");
    EXPECT_EQ(fetched.size(), 1u) << "the table is read once";
}

// Loading tries two names and then gives up. Get returns no value here, unlike a key missing from
// a loaded table, which comes back as itself.
TEST_F(LocalizationTest, GetWithoutAnyTableLogsAndGivesNone) {
    EXPECT_EQ(L::Get("HELLO"), std::nullopt);
    EXPECT_EQ(Logged(LogLevel::Error, "No localization data present"), 1);
    EXPECT_EQ(fetched, (std::vector<std::string>{"Localization", "English"}))
        << "the main table, then the stored (default) language's own resource";
}

// The stored name has no column, so the load warns and picks index 0. The second lookup finds that
// index valid and does not search again, so the warning stays single.
TEST_F(LocalizationTest, AStoredLanguageWithoutAColumnFallsBackToColumnZeroOnce) {
    resources["Localization"] = kTable;
    settings->SetString("Language", "Klingon");
    EXPECT_EQ(L::Get("HELLO"), "Ciao");
    EXPECT_EQ(Logged(LogLevel::Warning, "[OrvaleUtilities] [Localization] Language not found: Klingon"), 1);
    EXPECT_EQ(L::language(), "IT");
    EXPECT_EQ(StoredLanguage(), "Klingon") << "column 0 is selected in memory only";
    EXPECT_EQ(L::Get("HELLO"), "Ciao");
    EXPECT_EQ(Warnings(), 1) << "later lookups find the index set";
}

TEST_F(LocalizationTest, TablesSetDirectlyWithOddTextArraysDoNotBreakLookups) {
    resources["Localization"] = kTable;
    // Selecting first loads the table and sets index 1; the table put in afterwards is then read
    // with that index, which neither of its arrays reaches.
    L::language("English"); // column 1
    Dictionary odd;
    odd["SHORT"] = TextArray{std::string("zero")}; // fewer texts than the selected column
    odd["NONE"] = TextArray{};                     // no texts at all
    L::dictionary(std::move(odd));
    L::Set(std::string_view("NONE"), std::string_view("single"));
    EXPECT_EQ(L::Get("SHORT"), "zero") << "column 0 when the selected one is beyond the texts";
    EXPECT_EQ(L::Get("NONE"), "single") << "a key without texts is looked up further";
    EXPECT_EQ(Logged(LogLevel::Error, "[OrvaleUtilities] [Localization] Key 'NONE' has no texts"), 1);
}

TEST_F(LocalizationTest, ReplaceKeySetsAndRemovesOverrides) {
    resources["Localization"] = kTable;
    L::ReplaceKey("HELLO", "one");
    L::ReplaceKey("ONLY_IT", "two");
    EXPECT_EQ(L::Get("HELLO"), "one");
    L::ReplaceKey("HELLO", "");
    EXPECT_EQ(L::Get("HELLO"), "Ciao") << "an empty value removes the override";
    L::ReplaceKey("ONLY_IT", std::nullopt);
    EXPECT_EQ(L::Get("ONLY_IT"), "Solo") << "no value removes it too";
    L::ReplaceKey("HELLO", "again");
    L::ClearReplacements();
    EXPECT_EQ(L::Get("HELLO"), "Ciao");
}

TEST_F(LocalizationTest, ReplaceCharactersTurnsEveryBraceCIntoAComma) {
    EXPECT_EQ(L::ReplaceCharacters(std::nullopt), std::nullopt);
    EXPECT_EQ(L::ReplaceCharacters("{c}{c}x{c"), ",,x{c");
    // The match starts at the second brace: the first stays, {c} becomes a comma and c} is left,
    // giving {,c}.
    EXPECT_EQ(L::ReplaceCharacters("{{c}c}"), "{,c}");
}

// Exists accepts a key when either table has it or has it with " Mobile" appended. TOUCH is found
// through TOUCH Mobile in the multi-language table, SINGLE through SINGLE Mobile in the
// single-language one.
TEST_F(LocalizationTest, ExistsLooksForTheKeyAndItsMobileVariantInBothTables) {
    resources["Localization"] = "KEY,IT,English\nPLAIN,a,b\nTOUCH Mobile,c,d\n";
    settings->SetString("Language", "English");
    EXPECT_TRUE(L::Exists("PLAIN")) << "the first call loads and selects the stored language";
    EXPECT_EQ(L::language(), "English");
    EXPECT_TRUE(L::Exists("TOUCH")) << "only its Mobile variant is in the table";
    EXPECT_TRUE(L::Exists("TOUCH Mobile"));
    EXPECT_FALSE(L::Exists("MISSING"));
    L::Set(std::string_view("SINGLE Mobile"), std::string_view("x"));
    L::Set(std::string_view("OTHER"), std::string_view("y"));
    EXPECT_TRUE(L::Exists("SINGLE"));
    EXPECT_TRUE(L::Exists("OTHER"));
    EXPECT_EQ(L::Get("TOUCH"), "TOUCH") << "lookups have no Mobile variant";
}

// ---- Format -----------------------------------------------------------------------------------

TEST_F(LocalizationTest, FormatFillsPlaceholdersAndFallsBackToTheUnformattedText) {
    resources["Localization"] = "KEY,IT,English\n"
                                "MOVES,\"Massimo {0} mosse, {1}\",\"At most {0} moves, {1}\"\n"
                                "BROKEN,Rotto {0\n";
    L::language("English");
    EXPECT_EQ(L::Format("MOVES", {60, "ok"}), "At most 60 moves, ok");
    EXPECT_EQ(Errors(), 0);

    EXPECT_EQ(L::Format("MOVES", {60}), "At most {0} moves, {1}") << "a placeholder without an argument";
    EXPECT_EQ(
        Logged(LogLevel::Error, "[OrvaleUtilities] [Localization] Unable to format the text of 'MOVES'"), 1);
    L::language("IT");
    EXPECT_EQ(L::Format("BROKEN", {1}), "Rotto {0") << "a malformed placeholder";
    // An unknown key comes back as its own text and is then formatted like any other; its
    // placeholder has no argument, so the text is returned unformatted and the third error is
    // logged.
    EXPECT_EQ(L::Format("NOT_A_KEY {0}", {}), "NOT_A_KEY {0}");
    EXPECT_EQ(Errors(), 3);

    // Starts over without any table, so Get has no value to hand on and Format turns that into an
    // empty text. Clearing the log lets the count below begin at zero.
    LocalizationTestAccess::ResetAll();
    Localization::loadFunction = [](std::string_view) { return std::optional<std::string>(); };
    Engine::Log::ClearCapture();
    EXPECT_EQ(L::Format("MOVES", {1}), "") << "no table, no text";
    EXPECT_EQ(
        Logged(LogLevel::Error, "[OrvaleUtilities] [Localization] There is no text to format for 'MOVES'"),
        1);
}

// ---- Language selection and the "Language" setting -------------------------------------------

TEST_F(LocalizationTest, AssigningTheLanguageSelectsAndStoresIt) {
    resources["Localization"] = kTable;
    L::language("IT");
    EXPECT_EQ(StoredLanguage(), "IT");
    EXPECT_EQ(Access::languageIndex(), 0);
    EXPECT_EQ(Access::defaultCascadingLanguageIndex(), 1) << "English";
    L::language("French");
    EXPECT_EQ(StoredLanguage(), "French");
    EXPECT_EQ(L::Get("HELLO"), "Bonjour");
    EXPECT_EQ(fetched.size(), 1u);
}

TEST_F(LocalizationTest, AssigningTheCurrentLanguageDoesNothing) {
    resources["Localization"] = kTable;
    L::language("IT");
    int calls = 0;
    // Subscribed after the first assignment, whose load and selection would otherwise be counted.
    // Deleting the setting makes a second store visible as well.
    L::onLocalize.Add([&] { ++calls; });
    settings->DeleteKey("Language");
    L::language("IT");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(StoredLanguage(), "<none>");
}

// The getter is not a plain read: with no language selected it loads the table and selects the
// stored language, German in column 3.
TEST_F(LocalizationTest, TheGetterSelectsTheStoredLanguageOnAFreshStart) {
    resources["Localization"] = kTable;
    settings->SetString("Language", "German");
    EXPECT_EQ(L::language(), "German");
    EXPECT_EQ(Access::languageIndex(), 3);
    EXPECT_EQ(L::Get("HELLO"), "Hallo");
    EXPECT_EQ(StoredLanguage(), "German");
}

// With no name stored, the getter takes the default language name. The same name serves as the
// cascading language while none is set separately, so both follow it to column 4.
TEST_F(LocalizationTest, TheGetterUsesTheDefaultLanguageWhenNoneIsStored) {
    resources["Localization"] = kTable;
    L::DefaultLanguageName("Spanish");
    EXPECT_EQ(L::language(), "Spanish");
    EXPECT_EQ(L::Get("HELLO"), "Hola");
    EXPECT_EQ(Access::defaultCascadingLanguageIndex(), 4) << "the default language also cascades";
}

// Selecting an unknown language is destructive: the texts go and the index becomes -1, while the
// stored name stays IT. The known languages remain, so the lookup does not reload and HELLO comes
// back as its key.
TEST_F(LocalizationTest, ALanguageWithoutAColumnClearsBothTables) {
    resources["Localization"] = kTable;
    L::language("IT");
    L::language("Klingon");
    EXPECT_TRUE(Access::dictionaryField().empty());
    EXPECT_EQ(Access::languageIndex(), -1);
    EXPECT_EQ(StoredLanguage(), "IT") << "the failed selection stored nothing";
    EXPECT_FALSE(L::LoadAndSelect("Klingon", ""));
    EXPECT_EQ(L::Get("HELLO"), "HELLO") << "the languages are still known, the texts are gone";
}

// The counterpart with a non-empty single-language table: that is enough for LoadAndSelect to
// succeed without a Klingon column, and both tables survive.
TEST_F(LocalizationTest, ASingleLanguageTableKeepsTheTablesWhenSelectionFails) {
    resources["Localization"] = kTable;
    L::language("IT");
    L::Set(std::string_view("EXTRA"), std::string_view("kept"));
    EXPECT_TRUE(L::LoadAndSelect("Klingon", ""));
    EXPECT_FALSE(Access::dictionaryField().empty());
    EXPECT_EQ(Access::oldDictionary().size(), 1u);
}

// Selection runs in steps and does not undo them. The load notifies, selecting IT stores the name
// and notifies again, and only then does the search for an English column fail, which empties the
// table and gives false.
TEST_F(LocalizationTest, WithoutTheCascadingColumnSelectionFailsAfterStoringTheLanguage) {
    resources["Localization"] = "KEY,IT,French\nHELLO,Ciao,Bonjour\n"; // no English column
    int calls = 0;
    L::onLocalize.Add([&] { ++calls; });
    EXPECT_FALSE(L::LoadAndSelect("IT", ""));
    EXPECT_EQ(StoredLanguage(), "IT") << "SelectLanguage stored it before the cascading language failed";
    EXPECT_EQ(calls, 2) << "the load notified, and so did the selection";
    EXPECT_TRUE(Access::dictionaryField().empty());
    // The failed call emptied the table; Reset makes the next call load it again.
    L::Reset();
    EXPECT_TRUE(L::LoadAndSelect("French", "IT")) << "a cascading language the table has";
}

// An empty name removes the setting instead of storing an empty one, and the call then fails and
// clears the table as for an unknown language.
TEST_F(LocalizationTest, LoadAndSelectWithAnEmptyNameDeletesTheStoredLanguage) {
    resources["Localization"] = kTable;
    L::language("French");
    EXPECT_FALSE(L::LoadAndSelect("", ""));
    EXPECT_EQ(StoredLanguage(), "<none>");
    EXPECT_TRUE(Access::dictionaryField().empty());
}

TEST_F(LocalizationTest, LoadAndSelectFailsWhenNothingCanBeLoaded) {
    EXPECT_FALSE(L::LoadAndSelect("IT", ""));
    EXPECT_EQ(fetched, (std::vector<std::string>{"Localization", "IT"}));
    EXPECT_EQ(StoredLanguage(), "<none>");
}

TEST_F(LocalizationTest, SelectLanguageTakesTheFirstMatchingColumn) {
    resources["Localization"] = kTable;
    L::language("IT");
    L::Set(std::string_view("EXTRA"), std::string_view("x"));
    EXPECT_TRUE(L::SelectLanguage("Spanish"));
    EXPECT_EQ(Access::languageIndex(), 4);
    EXPECT_TRUE(Access::oldDictionary().empty()) << "selecting a column clears the single-language table";
    // A failed language selection drops the index to -1; a failed cascading selection keeps the
    // former index, here 1 for English.
    EXPECT_FALSE(L::SelectLanguage("Klingon"));
    EXPECT_EQ(Access::languageIndex(), -1);
    EXPECT_FALSE(L::SelectDefaultCascadingLanguage("Klingon"));
    EXPECT_EQ(Access::defaultCascadingLanguageIndex(), 1) << "a failed cascading selection keeps the index";
    EXPECT_TRUE(L::HasLanguage("Arabic"));
    EXPECT_FALSE(L::HasLanguage("arabic")) << "names compare exactly";
    L::dictionary(Dictionary{});
    EXPECT_FALSE(L::SelectLanguage("IT")) << "an empty table selects nothing";
    EXPECT_FALSE(L::SelectDefaultCascadingLanguage("IT"));
}

// ---- Loading ----------------------------------------------------------------------------------

TEST_F(LocalizationTest, AFreshLoadReplacesTheTable) {
    // No resource is served, so this keeps just the name, and the loads below pick that language's
    // column. HELLO is gone after the second one because a load without merging starts from an
    // empty table.
    L::language("IT");
    ASSERT_TRUE(L::LoadCSV(AsBytes(kTable)));
    EXPECT_TRUE(L::LoadCSV(AsBytes("KEY,IT,English\nNEW,Nuovo,New\n"), false));
    EXPECT_EQ(Access::dictionaryField().size(), 1u);
    EXPECT_EQ(L::knownLanguages(), (std::vector<std::string>{"IT", "English"}));
    EXPECT_EQ(L::Get("NEW"), "Nuovo");
    EXPECT_EQ(L::Get("HELLO"), "HELLO");
}

// The header fixes the length of each array: FULL loses its third cell, and PART gets an absent
// second text, which differs from an empty one. The last record needs no line feed.
TEST_F(LocalizationTest, RecordsKeepTheirCellsByColumn) {
    L::language("IT");
    ASSERT_TRUE(L::LoadCSV(AsBytes("KEY,IT,English\n"
                                   "FULL,a,b,beyond the last language\n"
                                   "PART,only\n"
                                   ",no key\n"
                                   "LONELY\n"
                                   "LAST,x,y")));
    const Dictionary& d = Access::dictionaryField();
    EXPECT_EQ(d.at("FULL"), (TextArray{"a", "b"}));
    EXPECT_EQ(d.at("PART"), (TextArray{"only", std::nullopt}));
    EXPECT_EQ(d.at("LAST"), (TextArray{"x", "y"}));
    EXPECT_FALSE(d.contains("")) << "an empty key is skipped";
    EXPECT_FALSE(d.contains("LONELY")) << "a record of one cell is skipped";
    EXPECT_EQ(d.size(), 3u);
}

TEST_F(LocalizationTest, ReadingStopsAtARecordWithoutCells) {
    // The only record without cells that the reader gives is the end; an open quote ends the data too.
    L::language("IT");
    // The quote in B stays open, so the rest of the data belongs to that cell and the record is
    // dropped. A is kept and the load still counts as successful.
    ASSERT_TRUE(L::LoadCSV(AsBytes("KEY,IT,English\nA,a,b\nB,\"open\n")));
    EXPECT_EQ(Access::dictionaryField().size(), 1u);
    EXPECT_EQ(Logged(LogLevel::Error, "ends inside a quoted cell"), 1);
}

TEST_F(LocalizationTest, AHeaderWithoutALanguageChangesNothing) {
    L::language("IT");
    ASSERT_TRUE(L::LoadCSV(AsBytes(kTable)));
    Engine::Log::ClearCapture();
    // Each of these has no usable language: a header of one cell, no data, blank lines, and a
    // header whose only language name is empty. They are refused both as a fresh load and as a
    // merge.
    for (std::string_view bytes : {"KEY\nHELLO,x\n", "", "\n\n", "KEY,\nHELLO,x"}) {
        EXPECT_FALSE(L::LoadCSV(AsBytes(bytes))) << bytes;
        EXPECT_FALSE(L::LoadCSV(AsBytes(bytes), true)) << bytes;
    }
    EXPECT_FALSE(L::LoadCSV(std::nullopt));
    EXPECT_EQ(L::knownLanguages().size(), 6u);
    EXPECT_EQ(L::Get("HELLO"), "Ciao");
    // The per-language fallback reads tables this way in normal use, so a refused header is quiet.
    EXPECT_TRUE(Engine::Log::Captured().empty())
        << "first message: " << Engine::Log::Captured().front().message;
}

TEST_F(LocalizationTest, ARepeatedKeyInAFreshLoadWarnsAndTheLaterRecordWins) {
    L::language("IT");
    ASSERT_TRUE(L::LoadCSV(AsBytes("KEY,IT,English\nK,first,1\nK,second\n")));
    // The later record replaces the whole array, so the English 1 is gone and not kept beside
    // second. A merge works differently and leaves texts whose cell is missing.
    EXPECT_EQ(Access::dictionaryField().at("K"), (TextArray{"second", std::nullopt}));
    EXPECT_EQ(
        Logged(LogLevel::Warning, "[OrvaleUtilities] [Localization] Localization key 'K' is already present"),
        1);
}

// A fresh load chooses its column in a fixed order: the name selected in memory, then the stored
// one, then column 0. Each part removes one source, by Reset or by deleting the setting, to let
// the next take over.
TEST_F(LocalizationTest, AFreshLoadPicksTheSelectedLanguagesColumn) {
    L::language("French"); // no table yet: the name is kept
    settings->SetString("Language", "German");
    ASSERT_TRUE(L::LoadCSV(AsBytes(kTable)));
    EXPECT_EQ(Access::languageIndex(), 2) << "the selected name wins over the stored one";

    L::Reset();
    ASSERT_TRUE(L::LoadCSV(AsBytes(kTable)));
    EXPECT_EQ(L::language(), "German") << "after a reset the stored language is taken";
    EXPECT_EQ(Access::languageIndex(), 3);

    L::Reset();
    settings->DeleteKey("Language");
    ASSERT_TRUE(L::LoadCSV(AsBytes("KEY,Spanish,IT\nA,b,c")));
    EXPECT_EQ(L::language(), "Spanish") << "with nothing stored, the first column";
}

// One load on top of kBase. The entries list the whole table, so a leftover key fails the row just
// as a wrong text does.
struct MergeCase {
    const char* behaviour;
    std::string_view merged;
    bool merge;
    std::vector<std::string> languages;
    std::vector<std::pair<std::string, TextArray>> entries; // the whole table afterwards
};

const std::string_view kBase = "KEY,IT,English\nHELLO,Ciao,Hello\nBYE,Addio,Bye\n";

// A new language's column is first filled from column 0, then the merged cells are written over
// it. So BYE shows Addio under French, and in the German row HELLO gets Ciao, the text from before
// Salve replaced it. A key new to the table has nothing to copy, so NEW is absent in IT and
// English.
const MergeCase kMergeCases[] = {
    {"a new language starts with the first language's texts unless the merged table gives one",
     "KEY,French\nHELLO,Bonjour\nNEW,Nouveau\n",
     true,
     {"IT", "English", "French"},
     {{"HELLO", {"Ciao", "Hello", "Bonjour"}},
      {"BYE", {"Addio", "Bye", "Addio"}},
      {"NEW", {std::nullopt, std::nullopt, "Nouveau"}}}},
    {"a known language's texts are replaced, the others kept",
     "KEY,English\nHELLO,Hi\n",
     true,
     {"IT", "English"},
     {{"HELLO", {"Ciao", "Hi"}}, {"BYE", {"Addio", "Bye"}}}},
    {"columns in another order land in their own language",
     "KEY,English,IT\nBYE,Goodbye,Arrivederci\n",
     true,
     {"IT", "English"},
     {{"HELLO", {"Ciao", "Hello"}}, {"BYE", {"Arrivederci", "Goodbye"}}}},
    {"missing cells leave the texts as they were",
     "KEY,IT,English,German\nHELLO,Salve\n",
     true,
     {"IT", "English", "German"},
     {{"HELLO", {"Salve", "Hello", "Ciao"}}, {"BYE", {"Addio", "Bye", "Addio"}}}},
    {"a repeated key in a merge: the later record wins",
     "KEY,IT\nHELLO,uno\nHELLO,due\n",
     true,
     {"IT", "English"},
     {{"HELLO", {"due", "Hello"}}, {"BYE", {"Addio", "Bye"}}}},
    {"without merge the table is replaced",
     "KEY,French\nHELLO,Bonjour\n",
     false,
     {"French"},
     {{"HELLO", {"Bonjour"}}}},
};

TEST_F(LocalizationTest, MergeLoadsAddKeysAndLanguages) {
    for (const MergeCase& c : kMergeCases) {
        LocalizationTestAccess::ResetAll();
        Engine::Log::ClearCapture();
        ASSERT_TRUE(L::LoadCSV(AsBytes(kBase)));
        ASSERT_TRUE(L::LoadCSV(AsBytes(c.merged), c.merge)) << c.behaviour;
        EXPECT_EQ(L::knownLanguages(), c.languages) << c.behaviour;
        const Dictionary expected(c.entries.begin(), c.entries.end());
        EXPECT_EQ(Access::dictionaryField(), expected) << c.behaviour;
        EXPECT_EQ(Warnings(), 0) << c.behaviour << ": a merge does not warn about repeated keys";
    }
}

// A key that exists without a reachable text gives no value, whereas an unknown key comes back as
// itself and an empty column 0 gives an empty text.
TEST_F(LocalizationTest, AMergedKeyWithoutATextInItsFallbackColumnsGivesNone) {
    L::language("IT");
    ASSERT_TRUE(L::LoadCSV(AsBytes(kBase)));
    ASSERT_TRUE(L::LoadCSV(AsBytes("KEY,French\nNEW,Nouveau\n"), true));
    EXPECT_EQ(L::Get("NEW"), std::nullopt) << "IT, the cascading English and column 0 are all absent";
    L::language("French");
    EXPECT_EQ(L::Get("NEW"), "Nouveau");
}

// Asking for a merge with no languages known behaves like a plain load. After the Reset this
// matters, because A is still in the table and must not be mixed with the new language: one key,
// B, is left.
TEST_F(LocalizationTest, AMergeIntoNothingIsAFreshLoad) {
    EXPECT_TRUE(L::LoadCSV(AsBytes("KEY,IT\nA,a\n"), true));
    EXPECT_EQ(L::knownLanguages(), std::vector<std::string>{"IT"});
    L::Reset(); // forgets the languages; the texts stay until the next load
    EXPECT_TRUE(L::LoadCSV(AsBytes("KEY,English\nB,b\n"), true));
    EXPECT_EQ(L::knownLanguages(), std::vector<std::string>{"English"});
    EXPECT_EQ(Access::dictionaryField().size(), 1u);
}

// The directly set array is empty though two languages are known. The merge adds French as index 2
// and must stretch the array to three before writing, or its cells would land past the end: IT
// stays absent, Empty goes to 1 and Vide to 2.
TEST_F(LocalizationTest, AMergeFitsTextArraysSetDirectlyToTheLanguages) {
    ASSERT_TRUE(L::LoadCSV(AsBytes(kBase)));
    Dictionary odd;
    odd["EMPTY"] = TextArray{};
    L::dictionary(std::move(odd));
    ASSERT_TRUE(L::LoadCSV(AsBytes("KEY,French,English\nEMPTY,Vide,Empty\n"), true));
    EXPECT_EQ(Access::dictionaryField().at("EMPTY"), (TextArray{std::nullopt, "Empty", "Vide"}));
    EXPECT_EQ(Logged(LogLevel::Error, "fewer texts than languages"), 1);
}

// The two calls with the same name do different things. The first takes the main table and its six
// languages; the second reads the German resource as key and value lines into the single-language
// table, leaves German as the sole known language and keeps the main table's texts.
TEST_F(LocalizationTest, LoadDictionaryReadsTheMainTableOnlyOnItsFirstCall) {
    resources["Localization"] = kTable;
    resources["German"] = "HELLO = Hallo\nONLY_HERE = Nur hier\n";
    EXPECT_TRUE(L::LoadDictionary("German"));
    EXPECT_EQ(L::knownLanguages().size(), 6u);
    EXPECT_TRUE(L::LoadDictionary("German")) << "later calls read the per-language resource";
    EXPECT_EQ(fetched, (std::vector<std::string>{"Localization", "German"}));
    EXPECT_EQ(L::knownLanguages(), std::vector<std::string>{"German"});
    EXPECT_EQ(StoredLanguage(), "German");
    EXPECT_EQ(L::Get("ONLY_HERE"), "Nur hier");
    EXPECT_EQ(L::Get("HELLO"), "Ciao") << "the multi-language table, still present, answers first";
}

TEST_F(LocalizationTest, LoadDictionaryFallsBackToThePerLanguageResource) {
    resources["IT"] = "A = a\n";
    EXPECT_TRUE(L::LoadDictionary("IT"));
    EXPECT_EQ(L::Get("A"), "a");
    EXPECT_EQ(L::language(), "IT");

    LocalizationTestAccess::ResetAll();
    Localization::loadFunction = [](std::string_view) { return std::optional<std::string>(); };
    EXPECT_FALSE(L::LoadDictionary("")) << "no name and no language selected";
}

TEST_F(LocalizationTest, AnUnusableMainTableIsReadAsKeyValueLinesWhenNoOtherResourceExists) {
    // Without the hook, a missing per-language resource leaves the main table's bytes to be read.
    Localization::loadFunction = nullptr;
    // The header has one cell, so the bytes are refused as a table. Read as key and value lines,
    // JUSTONE has no equals sign and adds nothing, and X = y gives the one entry. The temporary
    // stream is destroyed at the end of the statement, which writes the file out before the load.
    std::ofstream(assets / "Resources" / "Localization.csv", std::ios::binary) << "JUSTONE\nX = y\n";
    EXPECT_TRUE(L::LoadDictionary("IT"));
    EXPECT_EQ(Access::oldDictionary(), (StringMap{{"X", "y"}}));
    EXPECT_EQ(L::Get("X"), "y");
}

TEST_F(LocalizationTest, TheAppsTextResourcesServeWithoutALoadingHook) {
    Localization::loadFunction = nullptr;
    std::ofstream(assets / "Resources" / "Localization.csv", std::ios::binary) << kTable;
    std::ofstream(assets / "Resources" / "Extra.txt", std::ios::binary)
        << "KEY,IT,English\nMORE,Altro,More\n";
    EXPECT_EQ(L::Get("HELLO"), "Ciao");
    std::optional<TextResource> extra = TextResource::Load("Extra");
    ASSERT_TRUE(extra);
    EXPECT_TRUE(L::LoadCSV(*extra, true));
    // The second overload takes the bytes apart from the resource. Merging the same data again
    // writes the same texts, so it changes nothing.
    EXPECT_TRUE(L::LoadCSV(extra->data(), *extra, true));
    EXPECT_EQ(L::Get("MORE"), "Altro");
    EXPECT_FALSE(TextResource::Load("Missing"));

    std::ofstream(assets / "Resources" / "French.txt", std::ios::binary) << "MORE = Plus\n";
    // Load takes the language name from the resource's name, French, and reads the contents as key
    // and value lines into the single-language table.
    L::Load(*TextResource::Load("French"));
    EXPECT_EQ(L::language(), "French");
    EXPECT_EQ(Access::oldDictionary(), (StringMap{{"MORE", "Plus"}}));
}

TEST_F(LocalizationTest, SetInstallsASingleLanguageTable) {
    int calls = 0;
    L::onLocalize.Add([&] { ++calls; });
    // Set with a name and bytes acts as load and selection in one: it stores the name, makes it
    // the only known language and notifies once. The last line needs no line feed.
    L::Set("Deutsch", AsBytes("A = eins\nB = zwei"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(StoredLanguage(), "Deutsch");
    EXPECT_EQ(L::knownLanguages(), std::vector<std::string>{"Deutsch"});
    EXPECT_TRUE(L::localizationHasBeenSet);
    EXPECT_TRUE(fetched.empty()) << "a set table is not loaded again";
    EXPECT_EQ(L::Get("B"), "zwei");
    // Two string views pick the overload that writes one entry; the map overload below replaces
    // the whole table, which is why B then comes back as its key.
    L::Set(std::string_view("B"), std::string_view("drei"));
    EXPECT_EQ(L::Get("B"), "drei");
    L::Set("Other", StringMap{{"C", "c"}});
    EXPECT_EQ(L::Get("B"), "B");
    EXPECT_EQ(L::Get("C"), "c");
}

TEST_F(LocalizationTest, TheDictionaryPropertyLoadsLazilyAndCanBeReplaced) {
    resources["Localization"] = kTable;
    EXPECT_EQ(L::dictionary().size(), 6u);
    // Passing no value empties the table and clears the set flag. Passing a table raises the flag,
    // and the getter then returns that table without loading, so the fetch count stays at one.
    L::dictionary(std::nullopt);
    EXPECT_FALSE(L::localizationHasBeenSet);
    EXPECT_TRUE(Access::dictionaryField().empty());
    L::Reset();
    L::dictionary(Dictionary{{"K", {"k"}}});
    EXPECT_TRUE(L::localizationHasBeenSet);
    EXPECT_EQ(L::dictionary().size(), 1u) << "a set table is not replaced by a lazy load";
    EXPECT_EQ(fetched.size(), 1u);
    EXPECT_EQ(L::DefaultLocalizationFileName(), "Localization");
    L::DefaultLocalizationFileName("Other");
    EXPECT_EQ(L::DefaultLocalizationFileName(), "Other");
    EXPECT_TRUE(L::isActive());
}

TEST_F(LocalizationTest, ResetForgetsTheSelectionButKeepsTheTextsUntilTheNextLoad) {
    resources["Localization"] = kTable;
    L::language("French");
    L::ReplaceKey("HELLO", "override");
    // Reset drops the flag, the selected name and the languages, but the texts, the overrides and
    // the stored setting stay. The next lookup therefore loads a second time and finds French in
    // the setting.
    L::Reset();
    EXPECT_FALSE(L::localizationHasBeenSet);
    EXPECT_TRUE(Access::languageField().empty());
    EXPECT_TRUE(Access::languagesField().empty());
    EXPECT_EQ(Access::dictionaryField().size(), 6u);
    EXPECT_EQ(L::Get("HELLO"), "override") << "overrides survive a reset";
    EXPECT_EQ(fetched.size(), 2u) << "the next lookup reloads";
    L::ClearReplacements();
    EXPECT_EQ(L::Get("HELLO"), "Bonjour") << "the stored language is selected again";
}

// ---- The change notification ----------------------------------------------------------------

TEST_F(LocalizationTest, LoadsAndSelectionsNotifySubscribersInOrder) {
    resources["Localization"] = kTable;
    std::vector<int> calls;
    L::onLocalize.Add([&] { calls.push_back(1); });
    L::onLocalize.Add([&] { calls.push_back(2); });
    L::language("IT"); // the load, then the selection
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
    calls.clear();
    L::Get("HELLO");
    EXPECT_TRUE(calls.empty()) << "lookups do not notify";
}

TEST_F(LocalizationTest, ATableLoadedDuringTheNotificationIsMergedAndNotNotifiedAgain) {
    int calls = 0;
    bool mergingSeen = false;
    bool othersSeen = true;
    // During a load's notification the merging flag is up and the subscribers are out of the list.
    // So the inner load joins its French column to the table just read, despite passing false, and
    // reaches nobody, which leaves calls at 1.
    L::onLocalize.Add([&] {
        ++calls;
        mergingSeen = Access::merging();
        othersSeen = L::onLocalize.HasSubscribers();
        if (calls == 1)
            L::LoadCSV(AsBytes("KEY,French\nHELLO,Bonjour\n"), false); // not asked to merge, merged anyway
    });
    ASSERT_TRUE(L::LoadCSV(AsBytes(kBase)));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(mergingSeen);
    EXPECT_FALSE(othersSeen) << "the subscribers are taken out while they are called";
    EXPECT_FALSE(Access::merging());
    EXPECT_EQ(L::knownLanguages(), (std::vector<std::string>{"IT", "English", "French"}));
    EXPECT_EQ(Access::dictionaryField().at("HELLO"), (TextArray{"Ciao", "Hello", "Bonjour"}));
    ASSERT_TRUE(L::LoadCSV(AsBytes(kBase)));
    EXPECT_EQ(calls, 2) << "the subscriber was put back";
}

TEST_F(LocalizationTest, SubscribersChangedDuringTheNotificationKeepTheirChange) {
    int early = 0;
    int late = 0;
    Engine::ListenerId self = 0;
    // Captured by reference, because the id exists only once Add has returned; by the time the
    // subscriber runs it is set. The removal happens while the subscriber is taken out, so putting
    // the subscribers back has to honour it.
    self = L::onLocalize.Add([&] {
        ++early;
        L::onLocalize.Add([&] { ++late; });
        L::onLocalize.Remove(self);
    });
    ASSERT_TRUE(L::LoadCSV(AsBytes(kBase)));
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0) << "one subscribed during the call waits for the next";
    EXPECT_EQ(L::onLocalize.Count(), 1u) << "the one added stays, the one removed is gone";
    ASSERT_TRUE(L::LoadCSV(AsBytes(kBase)));
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

TEST_F(LocalizationTest, SelectionNotifiesWithoutTheGuard) {
    resources["Localization"] = kTable;
    L::language("IT");
    int calls = 0;
    // Starts as true so that the check below proves the subscriber wrote false.
    bool mergingSeen = true;
    L::onLocalize.Add([&] {
        if (++calls == 1)
            mergingSeen = Access::merging();
        // The inner load calls this subscriber again while the first call is still running; the
        // test on calls ends the recursion at 2.
        if (calls == 1) // loading from here is a fresh load that notifies again
            L::LoadCSV(AsBytes(kBase), true);
    });
    EXPECT_TRUE(L::SelectLanguage("English"));
    EXPECT_FALSE(mergingSeen);
    EXPECT_EQ(calls, 2);
}

// An exception from a subscriber passes through LoadCSV to its caller, but the cleanup still runs
// on the way: the flag goes down, or later loads would be taken for merges, and the subscriber is
// put back in the list.
TEST_F(LocalizationTest, TheMergingFlagIsClearedWhenASubscriberThrows) {
    L::onLocalize.Add([] { throw std::runtime_error("subscriber failed"); });
    EXPECT_THROW(L::LoadCSV(AsBytes(kBase)), std::runtime_error);
    EXPECT_FALSE(Access::merging());
    EXPECT_EQ(L::onLocalize.Count(), 1u);
}

// ---- Right-to-left shaping ------------------------------------------------------------------

TEST_F(LocalizationTest, RightToLeftModeShapesTextsAsTheirRecordsAreRead) {
    resources["Localization"] = "KEY,Arabic,English\nHELLO," + kMarhaba + ",Hello\nEMPTY,,x\nLINES,\"" +
                                kMarhaba + "\n" + kMarhaba + "\"\n";
    L::language("Arabic");
    EXPECT_EQ(L::Get("HELLO"), kMarhaba);
    // Shaping happens while records are read, so texts already in the table keep their old form.
    // Changing the mode therefore resets, and the next lookup reads the resource again.
    L::IsRTL(true);
    EXPECT_TRUE(L::IsRTL());
    EXPECT_EQ(L::Get("HELLO"), Engine::ShapeArabicForDisplay(kMarhaba)) << "the lookup reloads the table";
    // Makes sure shaping really alters this word; otherwise the check above would pass without any
    // shaping.
    EXPECT_NE(Engine::ShapeArabicForDisplay(kMarhaba), kMarhaba);
    EXPECT_EQ(L::Get("LINES"), Engine::ShapeArabicForDisplay(kMarhaba + "\n" + kMarhaba));
    EXPECT_EQ(Access::dictionaryField().at("EMPTY")[0], "") << "empty texts are not shaped";
    EXPECT_EQ(L::language(), "Arabic");
    EXPECT_EQ(fetched.size(), 2u);

    L::IsRTL(true);
    EXPECT_FALSE(Access::languagesField().empty()) << "setting the same mode resets nothing";

    L::IsRTL(false);
    EXPECT_EQ(L::Get("HELLO"), kMarhaba);
    EXPECT_EQ(fetched.size(), 3u);
}

TEST_F(LocalizationTest, AMergeShapesOnlyTheTextsItReads) {
    L::IsRTL(true);
    ASSERT_TRUE(L::LoadCSV(AsBytes("KEY,Arabic,English\nHELLO," + kMarhaba + ",Hello\n")));
    ASSERT_TRUE(L::LoadCSV(AsBytes("KEY,English,French\nHELLO,Hi,Salut\n"), true));
    const TextArray& texts = Access::dictionaryField().at("HELLO");
    // The merge brings no Arabic column, so this text must stay as the first load left it. The
    // merged cells go through the shaper whatever their language, Hi and Salut included.
    EXPECT_EQ(texts[0], Engine::ShapeArabicForDisplay(kMarhaba)) << "shaped once, not again by the merge";
    EXPECT_EQ(texts[1], Engine::ShapeArabicForDisplay("Hi"));
    EXPECT_EQ(texts[2], Engine::ShapeArabicForDisplay("Salut"));
}

} // namespace
} // namespace Orvale::Utilities
