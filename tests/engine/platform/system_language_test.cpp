/*
 * Checks how the user's language is worked out from locale names. A single name is mapped first,
 * then the choice among LC_ALL, LC_MESSAGES and LANG, and then DesktopLanguage reading the real
 * environment. Values that are not UTF-8 are treated as absent when choosing, and
 * KeepLocaleEnvironmentValid removes them from the environment altogether. The remaining tests
 * cover the names of the enumerators and the settable double.
 */
#include "engine/platform/system_language.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "test_support.h"

namespace Engine {
namespace {

TEST(SystemLanguage, LocaleNamesMapToTheirLanguage) {
    struct Case {
        const char* locale;
        SystemLanguage expected;
    };
    // Encoding and modifier are ignored, and the region matters only for Chinese, where a script
    // or region selects the written form and a bare "zh" stays Chinese. The code is matched whole,
    // so "fil" is not cut down to two letters. No locale (empty, C or POSIX) means English, while
    // an unrecognised one means Unknown.
    const Case cases[] = {
        {"it_IT.UTF-8", SystemLanguage::Italian},
        {"it_CH", SystemLanguage::Italian},
        {"en_US.UTF-8", SystemLanguage::English},
        {"en_GB.ISO-8859-1", SystemLanguage::English},
        {"de_DE@euro", SystemLanguage::German},
        {"fr_FR.UTF-8@nonsense", SystemLanguage::French},
        {"es", SystemLanguage::Spanish},
        {"ar_EG.UTF-8", SystemLanguage::Arabic},
        {"af_ZA", SystemLanguage::Afrikaans},
        {"eu_ES.UTF-8", SystemLanguage::Basque},
        {"pt-BR", SystemLanguage::Portuguese},      // BCP 47 form
        {"IT_it", SystemLanguage::Italian},         // case of the language code does not matter
        {"nb_NO.UTF-8", SystemLanguage::Norwegian}, // both written forms of Norwegian
        {"nn_NO", SystemLanguage::Norwegian},
        {"iw_IL", SystemLanguage::Hebrew}, // old code still reported by some systems
        {"he_IL", SystemLanguage::Hebrew},
        {"fil_PH", SystemLanguage::Filipino}, // three-letter code
        {"sr_RS@latin", SystemLanguage::Serbian},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh-Hant-TW", SystemLanguage::ChineseTraditional},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::Chinese},
        {"C", SystemLanguage::English},
        {"C.UTF-8", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},
        {"", SystemLanguage::English},
        {"xx_YY.UTF-8", SystemLanguage::Unknown},
        {"klingon", SystemLanguage::Unknown},
        {"_US", SystemLanguage::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.expected) << "locale '" << c.locale << "'";
}

TEST(SystemLanguage, TheFirstNonEmptyVariableWins) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        SystemLanguage expected;
    };
    // "C" is not empty, so it wins over an Italian LANG and gives English. "\xff" is skipped as if
    // unset, which lets LANG decide. "de_\xc3" ends in the middle of a character, so it is dropped
    // too, and with nothing left the answer is English, not German.
    const Case cases[] = {
        {"it_IT.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", SystemLanguage::Italian},
        {"", "de_DE.UTF-8", "fr_FR.UTF-8", SystemLanguage::German},
        {"", "", "fr_FR.UTF-8", SystemLanguage::French},
        {"", "", "", SystemLanguage::English},
        {"C", "", "it_IT.UTF-8", SystemLanguage::English},    // LC_ALL=C overrides the user's LANG
        {"\xff", "", "it_IT.UTF-8", SystemLanguage::Italian}, // not UTF-8: no locale name at all
        {"", "de_\xc3", "", SystemLanguage::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemLanguageFromLocaleVariables(c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.lcAll << " / " << c.lcMessages << " / " << c.lang;
    }
}

TEST(SystemLanguage, DesktopReadsTheEnvironmentWhenAsked) {
    // Unset because LC_ALL comes first: a value from the machine running the test would hide the
    // two below.
    PlatformTest::ScopedEnvironment all("LC_ALL", std::nullopt);
    PlatformTest::ScopedEnvironment messages("LC_MESSAGES", "es_ES.UTF-8");
    PlatformTest::ScopedEnvironment lang("LANG", "it_IT.UTF-8");
    DesktopLanguage desktop;
    EXPECT_EQ(desktop.GetSystemLanguage(), SystemLanguage::Spanish);
    ::unsetenv("LC_MESSAGES");
    // The same object gives a new answer once LC_MESSAGES is gone, so the environment is read on
    // each call and not when the object is made.
    EXPECT_EQ(desktop.GetSystemLanguage(), SystemLanguage::Italian);
}

TEST(SystemLanguage, LocaleVariablesThatAreNotUtf8AreRemovedBeforeAnythingLoads) {
    // The picture library aborts the process at the first sprite on such a value (LANGUAGE=$'\xff').
    PlatformTest::ScopedEnvironment language("LANGUAGE", "\xff");
    PlatformTest::ScopedEnvironment all("LC_ALL", "it_\xffIT");
    // 0xC3 starts a two-byte character, but 0x28 is not a valid second byte, so this fails
    // although neither byte is out of place as a plain number.
    PlatformTest::ScopedEnvironment messages("LC_MESSAGES", "\xc3\x28");
    // A valid value among the broken ones, to show that removal goes by content and not by name.
    PlatformTest::ScopedEnvironment time("LC_TIME", "de_DE.UTF-8");
    PlatformTest::ScopedEnvironment lang("LANG", "fr_FR.UTF-8");
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    auto removed = KeepLocaleEnvironmentValid();
    // Sorted so that the test does not depend on the order in which the variables are examined.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"LANGUAGE", "LC_ALL", "LC_MESSAGES"}));
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        EXPECT_EQ(std::getenv(name), nullptr) << name;
    EXPECT_STREQ(std::getenv("LC_TIME"), "de_DE.UTF-8");
    EXPECT_STREQ(std::getenv("LANG"), "fr_FR.UTF-8");
    // With LC_ALL and LC_MESSAGES removed, LANG is the first variable left that counts.
    EXPECT_EQ(DesktopLanguage().GetSystemLanguage(), SystemLanguage::French);
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "is not valid UTF-8; it is ignored"), 3);
    EXPECT_TRUE(KeepLocaleEnvironmentValid().empty()) << "a second call finds nothing";
    Log::SetEchoToStderr(true);
}

TEST(SystemLanguage, NamesAreTheEnumeratorsAndParseBack) {
    EXPECT_EQ(ToString(SystemLanguage::Afrikaans), "Afrikaans");
    EXPECT_EQ(ToString(SystemLanguage::Italian), "Italian");
    EXPECT_EQ(ToString(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_EQ(ToString(SystemLanguage::Zulu), "Zulu");
    EXPECT_EQ(ToString(SystemLanguage::Unknown), "Unknown");
    // A value outside the enumeration still gets a name, so ToString can be used on unchecked
    // numbers.
    EXPECT_EQ(ToString(static_cast<SystemLanguage>(9999)), "Unknown");

    // The loop relies on the enumerators running without gaps from 0 to Unknown. A language added
    // in between is covered without touching this test, but it must be placed in alphabetical
    // order.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
        auto language = static_cast<SystemLanguage>(i);
        EXPECT_EQ(ParseSystemLanguage(ToString(language)), language) << ToString(language);
        // Alphabetical, Unknown last: the order scene data relies on.
        if (i > 0 && language != SystemLanguage::Unknown) {
            EXPECT_LT(ToString(static_cast<SystemLanguage>(i - 1)), ToString(language));
        }
    }
    // Parsing is exact, unlike locale names, where case is ignored: a small first letter or a
    // trailing space gives nullopt, not Unknown.
    EXPECT_EQ(ParseSystemLanguage("italian"), std::nullopt);
    EXPECT_EQ(ParseSystemLanguage(""), std::nullopt);
    EXPECT_EQ(ParseSystemLanguage("Italian "), std::nullopt);
}

// The double starts as English whatever the machine's locale is, so tests that do not set a
// language get the same result everywhere.
TEST(SystemLanguage, TheDoubleReportsWhatItIsSet) {
    TestLanguage language;
    EXPECT_EQ(language.GetSystemLanguage(), SystemLanguage::English);
    language.SetSystemLanguage(SystemLanguage::Arabic);
    EXPECT_EQ(language.GetSystemLanguage(), SystemLanguage::Arabic);
}

} // namespace
} // namespace Engine
