/*
 * Checks an event source that tells listeners when the app gains or loses focus, where a listener
 * stays for as long as the connection object returned by Connect. The source starts out focused
 * and passes on only reports that change the state. In the fixture's tests the listeners append to
 * one shared list, which is compared after the reports. Several tests add or remove listeners, or
 * report again, from inside a running notification.
 */
#include "engine/platform/focus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Engine {
namespace {

struct FocusFixture : ::testing::Test {
    FocusEvents events;
    std::vector<std::string> calls;

    // The returned listener copies name but refers to the fixture through this, so it may outlive
    // the call but not the fixture.
    std::function<void(bool)> Recorder(std::string name) {
        return [this, name](bool hasFocus) { calls.push_back(name + (hasFocus ? " gained" : " lost")); };
    }
};

TEST_F(FocusFixture, ListenersHearChangesInTheOrderTheyWereAdded) {
    auto a = events.Connect(Recorder("a"));
    auto b = events.Connect(Recorder("b"));
    EXPECT_TRUE(events.HasFocus());
    events.ReportFocus(false);
    events.ReportFocus(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a lost", "b lost", "a gained", "b gained"}));
}

TEST_F(FocusFixture, AReportThatChangesNothingIsDropped) {
    auto a = events.Connect(Recorder("a"));
    events.ReportFocus(true); // the app starts focused
    events.ReportFocus(false);
    events.ReportFocus(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a lost"}));
    EXPECT_FALSE(events.HasFocus());
}

TEST_F(FocusFixture, AConnectionThatGoesAwayRemovesItsListener) {
    auto a = events.Connect(Recorder("a"));
    {
        // This listener goes with its connection at the end of the block and the other one by
        // Disconnect, so the report below must reach nobody.
        auto b = events.Connect(Recorder("b"));
        EXPECT_TRUE(b.IsConnected());
    }
    a.Disconnect();
    EXPECT_FALSE(a.IsConnected());
    events.ReportFocus(false);
    EXPECT_TRUE(calls.empty());
}

TEST_F(FocusFixture, MovedConnectionsKeepTheListener) {
    FocusConnection kept;
    {
        auto a = events.Connect(Recorder("a"));
        // The move hands the registration to kept, so the destruction of a at the end of the block
        // must not remove the listener.
        kept = std::move(a);
        EXPECT_FALSE(a.IsConnected());
    }
    EXPECT_TRUE(kept.IsConnected());
    events.ReportFocus(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a lost"}));
}

TEST_F(FocusFixture, ListenersAddedDuringANotificationRunNextTime) {
    // Declared before a, and so destroyed after it, because the listener of a refers to this
    // variable.
    std::optional<FocusConnection> late;
    auto a = events.Connect([&](bool hasFocus) {
        calls.push_back(hasFocus ? "a gained" : "a lost");
        // Connects only once; the second report would otherwise replace the late listener with a
        // new one.
        if (!late)
            late = events.Connect(Recorder("late"));
    });
    events.ReportFocus(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a lost"}));
    events.ReportFocus(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a lost", "a gained", "late gained"}));
}

TEST_F(FocusFixture, AListenerRemovedDuringANotificationIsNotCalled) {
    std::optional<FocusConnection> b;
    auto a = events.Connect([&](bool) {
        calls.push_back("a");
        // a was connected first and so runs first, which means that b is removed while its turn in
        // this same notification is still to come.
        b.reset();
    });
    b = events.Connect(Recorder("b"));
    events.ReportFocus(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(FocusFixture, AListenerMayDisconnectItself) {
    std::optional<FocusConnection> self;
    self = events.Connect([&](bool) {
        calls.push_back("self");
        // Ends the connection from inside its own listener, so the second report finds nobody and
        // "self" stays a single entry.
        self.reset();
    });
    events.ReportFocus(false);
    events.ReportFocus(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
}

TEST_F(FocusFixture, AReportMadeByAListenerFollowsTheCurrentOne) {
    auto a = events.Connect([&](bool hasFocus) {
        calls.push_back(hasFocus ? "a gained" : "a lost");
        if (!hasFocus)
            events.ReportFocus(true);
    });
    auto b = events.Connect(Recorder("b"));
    events.ReportFocus(false);
    // Had the inner report run at once, b would have heard "gained" before "lost" and been left
    // with the wrong state.
    EXPECT_EQ(calls, (std::vector<std::string>{"a lost", "b lost", "a gained", "b gained"}));
    EXPECT_TRUE(events.HasFocus());
}

TEST(Focus, AConnectionOutlivingItsEventsIsHarmless) {
    FocusConnection connection;
    {
        FocusEvents events;
        connection = events.Connect([](bool) {});
        EXPECT_TRUE(connection.IsConnected());
    }
    // The source is gone by now, so the connection must read as disconnected and a further
    // Disconnect has nothing to do.
    EXPECT_FALSE(connection.IsConnected());
    connection.Disconnect();
}

} // namespace
} // namespace Engine
