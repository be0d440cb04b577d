#include "utilities/natural_sort_comparer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using Orvale::Utilities::NaturalSortComparer;

namespace {

int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// The culture-aware part of the comparison follows the locale; the tests pin one.
class NaturalSortTest : public ::testing::Test {
public:
    NaturalSortTest() {
        if (const char* old = std::getenv("LC_ALL"))
            previous = old;
        setenv("LC_ALL", "en_US.UTF-8", 1);
    }
    ~NaturalSortTest() override {
        if (previous)
            setenv("LC_ALL", previous->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    std::optional<std::string> previous;
};

TEST_F(NaturalSortTest, OrdersNumbersByValueAndIgnoresSpaces) {
    struct Case {
        const char* x;
        const char* y;
        int ascending; // the sign of Compare(x, y) in ascending order
    };
    const Case cases[] = {
        {"x9", "x10", -1},            // numbers by value, not by their first digit
        {"Item2", "Item10", -1},      //
        {"file 2", "file2", 0},       // spaces are removed before splitting
        {"abc", "abd", -1},           // text by the culture-aware comparison
        {"apple", "Banana", -1},      // … which bytes alone would turn round
        {"a1", "a", -1},              // a common beginning: more parts sort first
        {"same", "same", 0},          //
        {"007", "7", 0},              // equal numbers compare equal
        {"n99999999999", "n2", 1},    // past 32 bits a run is no number: compared as text ("9" after "2")
        {"12b", "12a", 1},            // a leading number gives an empty first part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " vs " + c.y);
        NaturalSortComparer<std::string> up(true);
        NaturalSortComparer<std::string> down(false);
        EXPECT_EQ(Sign(up.Compare(c.x, c.y)), c.ascending);
        EXPECT_EQ(Sign(down.Compare(c.x, c.y)), -c.ascending) << "every result is negated when descending";
    }
}

TEST_F(NaturalSortTest, SplitsAtDigitRunsAndKeepsEveryFormForReuse) {
    using Core = Orvale::Utilities::Detail::NaturalSortCore;
    EXPECT_EQ(Core::Split("Item12b"), (std::vector<std::string>{"Item", "12", "b"}));
    EXPECT_EQ(Core::Split("12 b3"), (std::vector<std::string>{"", "12", "b", "3", ""}));
    EXPECT_EQ(Core::Split(""), (std::vector<std::string>{""}));

    NaturalSortComparer<std::string> comparer(true);
    std::vector<std::string> names = {"img12.png", "img10.png", "img2.png", "img1.png", "img3.png"};
    std::sort(names.begin(), names.end(), comparer);
    EXPECT_EQ(names, (std::vector<std::string>{"img1.png", "img2.png", "img3.png", "img10.png", "img12.png"}));
    EXPECT_EQ(comparer.TableSize(), 5u);
    comparer.Dispose();
    EXPECT_EQ(comparer.TableSize(), 0u);
    // Still usable after being disposed.
    EXPECT_LT(comparer.Compare("a2", "a10"), 0);
}

TEST_F(NaturalSortTest, PartCompareTakesNumbersOnlyWhenBothAreNumbers) {
    EXPECT_LT(NaturalSortComparer<int>::PartCompare("9", "10"), 0);
    EXPECT_GT(NaturalSortComparer<int>::PartCompare("9", "10a"), 0) << "text order: '9' after '1'";
    EXPECT_EQ(NaturalSortComparer<int>::PartCompare("0", "000"), 0);
}

} // namespace
