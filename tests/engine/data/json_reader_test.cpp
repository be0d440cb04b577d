/*
 * Checks the JSON reader alone: the tree it builds, how it tells whole numbers from fractional
 * ones, its depth limit and the place its messages name. Text that must be readable goes through
 * Parse, which records a failure and carries on with an empty node. Refused text goes straight to
 * ParseJson, and a fragment of the message is compared.
 */
#include "engine/data/json_reader.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Data;

namespace {

// Uses EXPECT because ASSERT works only in functions returning void. The default node on failure
// spares the caller a null dereference.
DataNode Parse(const std::string& text) {
    std::string error;
    auto node = ParseJson(text, error);
    EXPECT_TRUE(node) << text << ": " << error;
    return node ? *node : DataNode();
}

TEST(JsonReader, WholeNumbersStayApartFromFractionalOnes) {
    struct Case {
        const char* text;
        double value;
        bool integral;
    };
    // The spelling decides, not the value: 1.0 and 1e2 are not integral. 18446744073709551615 is
    // 2^64 - 1, which has no exact double, so the expected value becomes 2^64.
    const Case cases[] = {
        {"7", 7, true},
        {"-3", -3, true},
        {"0", 0, true},
        {"1.0", 1, false},
        {"1e2", 100, false},
        {"-0.25", -0.25, false},
        {"4294967296", 4294967296.0, true},
        {"18446744073709551615", 18446744073709551615.0, true},
    };
    for (const Case& c : cases) {
        DataNode n = Parse(c.text);
        ASSERT_TRUE(n.IsNumber()) << c.text;
        EXPECT_EQ(n.AsNumber(), c.value) << c.text;
        EXPECT_EQ(n.IsIntegral(), c.integral) << c.text;
    }
}

TEST(JsonReader, BuildsTheTreeWithMembersInFileOrder) {
    // With zeta before alpha and b before a, a tree that sorted its keys would fail.
    DataNode n = Parse(R"({"zeta": [true, null, "s\u00e9"], "alpha": {"b": 1, "a": 2.5}, "mid": false})");
    ASSERT_TRUE(n.IsRecord());
    ASSERT_EQ(n.Members().size(), 3u);
    EXPECT_EQ(n.Members()[0].first, "zeta");
    EXPECT_EQ(n.Members()[1].first, "alpha");
    EXPECT_EQ(n.Members()[2].first, "mid");
    const DataNode& list = *n.Member("zeta");
    ASSERT_TRUE(list.IsList());
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_TRUE(list.Items()[0].IsBool() && list.Items()[0].AsBool());
    EXPECT_TRUE(list.Items()[1].IsNull());
    EXPECT_EQ(list.Items()[2].AsString(), "s\xC3\xA9");
    const DataNode& alpha = *n.Member("alpha");
    EXPECT_EQ(alpha.Members()[0].first, "b");
    EXPECT_EQ(alpha.Member("a")->AsNumber(), 2.5);
    EXPECT_FALSE(alpha.Member("a")->IsIntegral());
    EXPECT_TRUE(n.Member("mid")->IsBool());
    EXPECT_FALSE(n.Member("mid")->AsBool());
}

TEST(JsonReader, NestingUpToTheLimitIsRead) {
    std::string text(kMaxJsonDepth, '[');
    text += std::string(kMaxJsonDepth, ']');
    DataNode n = Parse(text);
    int depth = 0;
    for (const DataNode* p = &n; p->IsList(); p = p->Items().empty() ? nullptr : &p->Items()[0]) {
        ++depth;
        // Leaves before the loop's step sets p to null, which the loop condition would then
        // dereference.
        if (p->Items().empty())
            break;
    }
    EXPECT_EQ(depth, kMaxJsonDepth);
}

TEST(JsonReader, RefusedTextNamesWhereTheFaultIs) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected; // a fragment of the message
    };
    // Columns count from 1. In [1, tru] the word covers columns 5 to 7 and the fault is the
    // bracket at 8; the unterminated string has 11 characters, so its fault lies one past the end,
    // at 12. A duplicate key is named by its JSON path instead.
    const Case cases[] = {
        {"empty input", "", "line 1, column 1:"},
        {"a trailing comma, on the third line", "{\n  \"a\": 1,\n  }\n", "line 3, column 3:"},
        {"a bare word", "[1, tru]", "line 1, column 8:"},
        {"text after the value", "{} {}", "line 1, column 4:"},
        {"an unterminated string", "{\"a\": \"open", "line 1, column 12:"},
        {"a comment", "// note\n{}", "line 1, column 1:"},
        {"bytes that are not UTF-8", "[\"\xFF\"]", "line 1, column 3:"},
        {"a key given twice", R"({"a": {"b": [0, {"c": 1, "c": 2}]}})", "a.b[1].c: duplicate key"},
        {"a number too large for a double", "{\"big\":\n [1e999]}", "line 2, column 7: number overflow"},
        {"nesting past the limit", "{\"deep\": " + std::string(kMaxJsonDepth, '[') + "}",
         "nested too deeply"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST(JsonReader, JoinPathWritesMembersWithDotsAndItemsWithBrackets) {
    // An empty parent adds no leading dot.
    EXPECT_EQ(JoinPath("", "objects"), "objects");
    EXPECT_EQ(JoinPath(JoinPath("objects", 2), "name"), "objects[2].name");
}

} // namespace
