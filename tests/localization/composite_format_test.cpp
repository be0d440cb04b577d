// Composite formatting of localized texts and the table's change notification.

#include "localization/composite_format.h"
#include "localization/localize_event.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Orvale::Utilities {
namespace {

// Checks CompositeFormat against a table of rows, and LocalizeEvent through short scripts of
// subscribing, calling and removing. Each row pairs a format and its arguments with the text it
// must give, or with no value when formatting must fail, and a single loop runs them all, so a new
// rule needs just a new row. The event tests build their own events and share nothing.
struct FormatCase {
    const char* behaviour;
    const char* format;
    std::vector<FormatArgument> arguments;
    std::optional<std::string> expected; // none: formatting fails
};

// Some results hang on details. 2.25 is exact in binary, so F1 meets a true tie and gives 2.2, the
// even digit. The two bytes \xC3\xA9 are one code point, so width 3 adds two spaces, not one. D3
// counts digits without the sign, so -7 becomes -007.
const FormatCase kFormatCases[] = {
    {"placeholders take their argument by index", "{1} before {0}", {"a", "b"}, "b before a"},
    {"an argument may be used twice", "{0}{0}", {7}, "77"},
    {"text without placeholders stays", "plain", {}, "plain"},
    {"doubled braces are braces", "{{0}} {{", {1}, "{0} {"},
    {"a width pads on the left", "[{0,4}]", {42}, "[  42]"},
    {"a negative width pads on the right", "[{0,-4}]", {"ab"}, "[ab  ]"},
    {"widths count code points", "[{0,3}]", {"\xC3\xA9"}, "[  \xC3\xA9]"},
    {"spaces around the width are allowed", "[{0 , 3}]", {1}, "[  1]"},
    {"D pads digits", "{0:D3}", {-7}, "-007"},
    {"X writes hexadecimal in the argument's width",
     "{0:X} {1:x4}",
     {std::int32_t{-1}, 255},
     "FFFFFFFF 00ff"},
    {"F writes decimals", "{0:F1} {1:F}", {2.25, 3}, "2.2 3.00"},
    {"N groups thousands", "{0:N0} {1:N2}", {1234567, -1234.5}, "1,234,567 -1,234.50"},
    {"numbers in their shortest form",
     "{0} {1} {2}",
     {0.1, -3, std::uint64_t{18446744073709551615ull}},
     "0.1 -3 18446744073709551615"},
    {"booleans", "{0}/{1}", {true, false}, "True/False"},
    {"strings ignore the format", "{0:N2}", {"text"}, "text"},
    {"a placeholder without an argument fails", "{0} {1}", {1}, std::nullopt},
    {"no arguments at all", "{0}", {}, std::nullopt},
    {"an unclosed placeholder fails", "{0", {1}, std::nullopt},
    {"a lone closing brace fails", "a } b", {}, std::nullopt},
    {"a placeholder without index fails", "{} {x}", {1}, std::nullopt},
    {"a width without digits fails", "{0,}", {1}, std::nullopt},
    {"a format a number does not take fails", "{0:Q}", {1}, std::nullopt},
    {"D does not take a fraction", "{0:D2}", {1.5}, std::nullopt},
    {"an absurd index fails", "{99999999999}", {1}, std::nullopt},
};

TEST(CompositeFormatTest, FillsPlaceholdersOrFails) {
    for (const FormatCase& c : kFormatCases) {
        std::string error;
        EXPECT_EQ(CompositeFormat(c.format, c.arguments, &error), c.expected) << c.behaviour;
        // The message must agree with the result: empty on success, filled on failure. The string
        // is new for each row, so an earlier message cannot leak in.
        EXPECT_EQ(error.empty(), c.expected.has_value()) << c.behaviour << ": " << error;
    }
}

TEST(LocalizeEventTest, CallsSubscribersInOrderAndForgetsRemovedOnes) {
    LocalizeEvent event;
    std::vector<int> calls;
    const Engine::ListenerId first = event.Add([&] { calls.push_back(1); });
    event.Add([&] { calls.push_back(2); });
    {
        // The connection ends with this block and takes its subscriber along, while the one added
        // without keeping its id stays until RemoveAll.
        Engine::ScopedConnection scoped = event.Connect([&] { calls.push_back(3); });
        event.Invoke();
        EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    }
    calls.clear();
    event.Remove(first);
    event.Invoke();
    EXPECT_EQ(calls, std::vector<int>{2});
    EXPECT_EQ(event.Count(), 1u);
    event.RemoveAll();
    EXPECT_FALSE(event.HasSubscribers());
}

TEST(LocalizeEventTest, SubscribersTakenOutAreInvisibleWhileTheyRun) {
    LocalizeEvent event;
    std::vector<std::string> calls;
    int outerCalls = 0;
    event.Add([&] {
        calls.push_back("outer");
        // The last Invoke calls this subscriber again; without the early return it would add a
        // further one and its checks would fail.
        if (++outerCalls > 1)
            return;
        EXPECT_FALSE(event.HasSubscribers());
        event.Invoke(); // reaches nobody: the subscribers are out
        event.Add([&] { calls.push_back("added"); });
        EXPECT_EQ(event.Count(), 1u) << "one subscribed meanwhile counts";
    });
    event.CallTakenOut();
    EXPECT_EQ(calls, std::vector<std::string>{"outer"});
    EXPECT_EQ(event.Count(), 2u);
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "added"})) << "put back in front of the new one";
}

TEST(LocalizeEventTest, AConnectionOutlivingItsEventIsHarmless) {
    Engine::ScopedConnection connection;
    {
        LocalizeEvent event;
        connection = event.Connect([] {});
    }
    // The event is destroyed at the end of the inner block, before the connection, so Disconnect
    // must cope with having no event left. Getting past this line is the check.
    connection.Disconnect();
    SUCCEED();
}

} // namespace
} // namespace Orvale::Utilities
