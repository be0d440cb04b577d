/*
 * Checks a text comparison that orders strings by the collation rules of a locale read from the
 * process environment, and a comparer object that fixes its locale when it is built. The tests put
 * LC_ALL under a scope guard before they compare, because otherwise the locale of the machine
 * running them would decide the result. Expected results are mostly signs, so a comparison may
 * return a number of a different size without breaking the tables.
 */
#include "engine/platform/culture_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace Engine {
namespace {

// Sets LC_ALL for one test and puts the previous value back.
class ScopedCollationLocale {
public:
    explicit ScopedCollationLocale(const char* locale) {
        // getenv returns a pointer into the environment, which the setenv below may invalidate, so
        // the old value is copied into a string first.
        if (const char* old = std::getenv("LC_ALL"))
            previous_ = old;
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedCollationLocale() {
        if (previous_)
            setenv("LC_ALL", previous_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    // Empty means that LC_ALL was not set at all, and the destructor then unsets it; an LC_ALL set
    // to an empty string comes back as an empty string.
    std::optional<std::string> previous_;
};

// Reduces a comparison result to -1, 0 or 1, so that a result of 7 matches an expected 1.
int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

TEST(CultureCompare, OrdersByTheCurrentLocaleNotByBytes) {
    struct Case {
        const char* locale;
        const char* left;
        const char* right;
        int expected;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "abc", "abd", -1},
        {"en_US.UTF-8", "abc", "abc", 0},
        {"en_US.UTF-8", "a", "B", -1},                    // bytes would put "B" first
        {"en_US.UTF-8", "\xC3\xA9" "clair", "fig", -1},   // "éclair": bytes would put it after "fig"
        {"de_DE.UTF-8", "\xC3\xA4" "pfel", "zebra", -1},  // German: "äpfel" among the a's
        {"sv_SE.UTF-8", "\xC3\xA4" "pple", "zebra", 1},   // Swedish: ä after z
        {"C", "apple", "Banana", -1},                     // no culture: the root collation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.left + " vs " + c.right);
        ScopedCollationLocale locale(c.locale);
        EXPECT_EQ(Sign(CultureCompare(c.left, c.right)), c.expected);
        // Swapping the two texts must flip the sign: "a" against "B" gives -1, so "B" against "a"
        // must give 1, while equal texts stay at 0.
        EXPECT_EQ(Sign(CultureCompare(c.right, c.left)), -c.expected);
    }
}

TEST(CultureCompare, TheLocaleComesFromTheEnvironment) {
    {
        // Both the encoding after the dot and the modifier after the @ are cut off, which leaves
        // "sv_SE".
        ScopedCollationLocale locale("sv_SE.UTF-8@euro");
        EXPECT_EQ(CultureCompareLocale(), "sv_SE");
    }
    {
        ScopedCollationLocale locale("POSIX");
        EXPECT_EQ(CultureCompareLocale(), "root");
    }
}

TEST(CultureCompare, AComparerKeepsTheLocaleItWasMadeWith) {
    const std::string apple = "\xC3\xA4" "pple"; // "äpple"
    std::optional<CultureComparer> swedish;
    {
        ScopedCollationLocale locale("sv_SE.UTF-8");
        // The comparer is built while LC_ALL is Swedish and outlives the guard, so from here on
        // only the locale it stored can make it answer in Swedish.
        swedish.emplace();
    }
    ScopedCollationLocale locale("de_DE.UTF-8");
    EXPECT_EQ(swedish->Locale(), "sv_SE");
    EXPECT_GT(swedish->Compare(apple, "zebra"), 0) << "still Swedish: ä after z";
    EXPECT_LT(CultureCompare(apple, "zebra"), 0) << "the free comparison follows the locale of now";
    const CultureComparer german;
    const CultureComparer copy = german;
    EXPECT_LT(copy.Compare(apple, "zebra"), 0);
    EXPECT_EQ(CultureComparer("xx_NOWHERE").Compare("a", "b"), -1) << "an unknown locale falls back";
}

TEST(CultureCompare, BrokenUtf8IsComparedWithoutReadingPastTheText) {
    ScopedCollationLocale locale("en_US.UTF-8");
    // 0xC3 announces a two-byte character, but the text ends right there, at size 3.
    const std::string broken = "ab\xC3"; // a lead byte without its continuation
    EXPECT_NE(CultureCompare(broken, "abc"), 0);
    EXPECT_EQ(CultureCompare(broken, broken), 0);
    EXPECT_EQ(CultureCompare("", ""), 0);
    EXPECT_LT(CultureCompare("", "a"), 0);
}

} // namespace
} // namespace Engine
